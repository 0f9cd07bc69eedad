/*
 * Owns the game objects and scenes and drives the behaviours' callbacks from Awake to OnDestroy.
 * Activation marks a tree, then wakes and enables its components; newly enabled behaviours wait in
 * pendingStart_ until RunStarts calls Start and puts them in the update lists that RunUpdates
 * walks. Destroy only marks and queues, and ProcessDestroys later runs the closing callbacks and
 * frees the memory. Since callbacks may create, disable or destroy anything, the code sets its
 * flags before calling out, checks state again afterwards and holds Refs across calls.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Scheduler.h"
#include "engine/services/Log.h"

namespace engine {

// Set by the constructor and cleared at the end of the destructor, so callbacks run during
// teardown can still reach Current().
World* World::current_ = nullptr;

World::World(Engine& owner, Scheduler& scheduler, Log& log, Trace& trace)
    : owner_(owner), scheduler_(scheduler), log_(log), trace_(trace) {
  assert(!current_ && "only one world may exist at a time");
  current_ = this;
  // Both scenes must exist before the first object, because NewObject falls back to active_ when
  // it gets neither parent nor scene.
  surviving_ = CreateScene("DontDestroyOnLoad", -1);
  active_ = CreateScene("Untitled", -1);
}

World::~World() {
  // Tear every object down (OnDisable, OnDestroy).
  UnloadScene(*active_);
  UnloadScene(*surviving_);
  ProcessDestroys();
  objects_.clear();
  current_ = nullptr;
}

World& World::Current() {
  assert(current_ && "no engine exists");
  return *current_;
}

// ---- objects ---------------------------------------------------------------------------------

GameObject* World::NewObject(std::string name, Scene* scene, Transform* parent, bool live) {
  auto go = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
  GameObject* raw = go.get();
  // The object's index in objects_, kept current by FreeObject so that removal needs no search.
  raw->slot_ = objects_.size();
  objects_.push_back(std::move(go));
  if (parent) {
    raw->scene_ = parent->gameObject().scene();
    // Linked directly instead of through SetParent: the new transform starts dirty and has no
    // world pose to keep.
    raw->transform_->parent_ = parent;
    parent->children_.push_back(raw->transform_);
  } else {
    raw->scene_ = scene ? scene : active_;
    raw->scene_->AddRoot(raw);
  }
  if (live) {
    // Without `live`, created_ stays false and ApplyParentActivation ignores the object until
    // RunCreationPass has marked it.
    raw->created_ = true;
    const bool parentActive = !parent || parent->gameObject().activeInHierarchy();
    if (parentActive) ActivateTree(*raw);
  }
  return raw;
}

GameObject* World::CreateObject(std::string name, Transform* parent) {
  return NewObject(std::move(name), active_, parent, true);
}

// Changes only the scene pointers of the collected objects. The scenes' root lists are the
// caller's job, as in SetParent and DontDestroyOnLoad.
void World::MoveToScene(GameObject& go, Scene* scene) {
  if (go.scene_ == scene) return;
  std::vector<GameObject*> all;
  go.CollectDepthFirst(all, false);
  for (GameObject* g : all) g->scene_ = scene;
}

// Brings an object in line with its parent after a move. Only a mismatch acts: an object switched
// off itself stays inactive under an active parent, and one that already agrees gets no callbacks.
void World::ApplyParentActivation(GameObject& go) {
  if (!go.created_ || go.destroying_) return;
  const Transform* p = go.transform_->parent();
  const bool parentActive = !p || p->gameObject().activeInHierarchy_;
  if (go.activeSelf_ && parentActive && !go.activeInHierarchy_) {
    ActivateTree(go);
  } else if (go.activeInHierarchy_ && !parentActive) {
    DeactivateTree(go);
  }
}

void World::DontDestroyOnLoad(GameObject* go) {
  if (!go || go->destroying_) return;
  // Scenes list roots only, so a child can survive only if its whole tree moves.
  GameObject& root = go->transform_->root().gameObject();
  if (&root != go) {
    log_.Info("DontDestroyOnLoad: " + go->path() + " is not a root; its root " + root.name() +
              " survives scene loads with it");
  }
  if (root.scene_ == surviving_) return;
  // Uses the old scene pointer, so it has to run before MoveToScene overwrites it.
  if (root.scene_) root.scene_->RemoveRoot(&root);
  surviving_->AddRoot(&root);
  MoveToScene(root, surviving_);
}

namespace {

/// Calls `stop` on every active object not being destroyed, the loaded scene first, then the
/// survivors, depth first in scene order, without copying the tree; ends at the first object
/// for which it returns true and returns that object (null when none).
template <typename Stop>
GameObject* FirstActive(GameObject& go, Stop& stop) {
  if (stop(go)) return &go;
  for (Transform* child : go.transform().children()) {
    GameObject& c = child->gameObject();
    // Skipping a child skips its whole subtree, as nothing below an inactive object is active.
    if (c.isDestroying() || !c.activeInHierarchy()) continue;
    if (GameObject* found = FirstActive(c, stop)) return found;
  }
  return nullptr;
}

template <typename Stop>
GameObject* FirstActive(const Scene& loaded, const Scene& surviving, Stop stop) {
  for (const Scene* scene : {&loaded, &surviving}) {
    for (GameObject* root : scene->rootObjects()) {
      if (!root->activeInHierarchy() || root->isDestroying()) continue;
      if (GameObject* found = FirstActive(*root, stop)) return found;
    }
  }
  return nullptr;
}

}  // namespace

GameObject* World::Find(std::string_view name) const {
  return FirstActive(*active_, *surviving_,
                     [name](const GameObject& go) { return go.name() == name; });
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  // The callback returns false each time, so the walk never ends early and the matches come out in
  // scene order.
  FirstActive(*active_, *surviving_, [tag, &out](GameObject& go) {
    if (go.CompareTag(tag)) out.push_back(&go);
    return false;
  });
  return out;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  return FirstActive(*active_, *surviving_,
                     [tag](const GameObject& go) { return go.CompareTag(tag); });
}

// ---- lifecycle -------------------------------------------------------------------------------

void World::CreateComponent(Component& c) {
  GameObject& go = c.gameObject();
  // A component on an inactive object is left alone here; ActivateTree calls this again once the
  // object becomes active.
  if (c.destroying_ || go.destroying_ || !go.activeInHierarchy_) return;
  auto* b = dynamic_cast<Behaviour*>(&c);
  if (!c.awoken_) {
    // Set before the call so that a nested activation cannot run Awake a second time.
    c.awoken_ = true;
    if (b) b->Awake();
  }
  // Awake may have disabled the behaviour, switched off its object or destroyed either, so
  // everything is checked again.
  if (b && b->enabled_ && !b->enabledCalled_ && go.activeInHierarchy_ && !b->isDestroying()) {
    EnableBehaviour(*b);
  }
}

void World::EnableBehaviour(Behaviour& b) {
  if (b.enabledCalled_) return;
  // This flag pairs the callbacks: OnDisable runs only after an OnEnable, and neither runs twice
  // in a row.
  b.enabledCalled_ = true;
  b.OnEnable();
  // OnEnable may have disabled the behaviour again; going on would list or queue one that is off.
  if (!b.isActiveAndEnabled() || !b.enabledCalled_) return;
  if (b.started_) {
    AddToUpdateLists(b);
  } else if (!b.queuedForStart_) {
    // Keeps a behaviour switched off and on again before its Start from entering the queue twice.
    b.queuedForStart_ = true;
    pendingStart_.emplace_back(&b);
  }
}

void World::DisableBehaviour(Behaviour& b) {
  if (!b.enabledCalled_) return;
  // Cleared before OnDisable, so a nested call returns at once.
  b.enabledCalled_ = false;
  RemoveFromUpdateLists(b);
  b.OnDisable();
}

void World::ActivateTree(GameObject& root) {
  // Mark the whole tree first, so every callback sees the final active state.
  std::vector<GameObject*> became;
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* go = stack.back();
    stack.pop_back();
    // An object switched off itself is passed over together with its children, which are never
    // pushed and so stay inactive.
    if (!go->activeSelf_ || go->activeInHierarchy_ || go->destroying_) continue;
    go->activeInHierarchy_ = true;
    became.push_back(go);
    const auto& kids = go->transform_->children();
    // Pushed in reverse so that the first child is popped first: for children A and B the order is
    // A, A's descendants, then B.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  for (GameObject* go : became) {
    // A callback may free the object. The Ref then reads null and the loop ends before `go` is
    // used again.
    Ref<GameObject> alive(go);
    // Components added by an earlier callback were created when added; index loop on purpose.
    for (size_t i = 0; alive && i < go->components_.size(); ++i) {
      // An earlier component's callback may have switched the object off or destroyed it; the
      // remaining components then wait.
      if (!go->activeInHierarchy_ || go->destroying_) break;
      CreateComponent(*go->components_[i]);
    }
  }
}

void World::DeactivateTree(GameObject& root) {
  std::vector<GameObject*> left;
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* go = stack.back();
    stack.pop_back();
    // An inactive object has no active descendants, so its subtree needs no visit.
    if (!go->activeInHierarchy_) continue;
    go->activeInHierarchy_ = false;
    left.push_back(go);
    const auto& kids = go->transform_->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  for (GameObject* go : left) {
    for (size_t i = 0; i < go->components_.size(); ++i) {
      auto* b = dynamic_cast<Behaviour*>(go->components_[i].get());
      if (!b) continue;
      // Routines stop even for a behaviour that is already disabled, for which DisableBehaviour
      // returns without doing anything.
      scheduler_.StopAll(*b);
      DisableBehaviour(*b);
    }
  }
}

// Marks the objects of all trees as created before any callback runs, so an Awake in the first
// tree that reparents an object of a later one gets normal activation handling. Trees activated
// that way are passed over by ActivateTree when their turn comes.
void World::RunCreationPass(const std::vector<GameObject*>& roots) {
  for (GameObject* root : roots) {
    std::vector<GameObject*> all;
    root->CollectDepthFirst(all, false);
    for (GameObject* go : all) go->created_ = true;
  }
  // Callbacks of one root may free another, so the list is held as Refs and tested at each step.
  std::vector<Ref<GameObject>> keep(roots.begin(), roots.end());
  for (auto& root : keep) {
    if (!root || root->destroying_) continue;
    const Transform* p = root->transform_->parent();
    const bool parentActive = !p || p->gameObject().activeInHierarchy_;
    if (root->activeSelf_ && parentActive) ActivateTree(*root);
  }
}

// Lists a behaviour only for the hooks it has. A slot of -1 means not listed, which makes repeated
// calls harmless; new entries go to the end, so update order is the order of joining.
void World::AddToUpdateLists(Behaviour& b) {
  if (b.hooks_.update && b.updateSlot_ < 0) {
    b.updateSlot_ = static_cast<int32_t>(updates_.size());
    updates_.push_back(&b);
  }
  if (b.hooks_.lateUpdate && b.lateUpdateSlot_ < 0) {
    b.lateUpdateSlot_ = static_cast<int32_t>(lateUpdates_.size());
    lateUpdates_.push_back(&b);
  }
}

void World::RemoveFromUpdateLists(Behaviour& b) {
  if (b.updateSlot_ >= 0) {
    // Nulled rather than erased, because this can happen in the middle of RunUpdates: erasing
    // would shift later entries under its index and falsify their stored slots.
    updates_[static_cast<size_t>(b.updateSlot_)] = nullptr;
    b.updateSlot_ = -1;
    updatesDirty_ = true;
  }
  if (b.lateUpdateSlot_ >= 0) {
    lateUpdates_[static_cast<size_t>(b.lateUpdateSlot_)] = nullptr;
    b.lateUpdateSlot_ = -1;
    updatesDirty_ = true;
  }
}

// Closes the gaps in place and keeps the order: [A, null, B] becomes [A, B], with B's slot going
// from 2 to 1. The write position never passes the read position, so no unread entry is
// overwritten.
void World::Compact(std::vector<Behaviour*>& list, bool late) {
  size_t out = 0;
  for (Behaviour* b : list) {
    if (!b) continue;
    (late ? b->lateUpdateSlot_ : b->updateSlot_) = static_cast<int32_t>(out);
    list[out++] = b;
  }
  list.resize(out);
}

void World::RunStarts() {
  // A Start may enable further behaviours. They go into the emptied queue and are started in this
  // same call, which returns only when none are left.
  while (!pendingStart_.empty()) {
    std::vector<Ref<Behaviour>> batch;
    batch.swap(pendingStart_);
    for (auto& ref : batch) {
      Behaviour* b = ref.get();
      if (!b) continue;
      // Cleared even when the behaviour is skipped below; otherwise EnableBehaviour would never
      // queue it again.
      b->queuedForStart_ = false;
      // A behaviour disabled before its first frame is queued again when next enabled.
      if (b->started_ || !b->enabledCalled_ || !b->isActiveAndEnabled()) continue;
      b->started_ = true;
      b->Start();
      // Start may have disabled the behaviour. As started_ is now set, the next enabling lists it
      // directly.
      if (b->enabledCalled_ && b->isActiveAndEnabled()) AddToUpdateLists(*b);
    }
  }
}

void World::RunUpdates(bool late) {
  std::vector<Behaviour*>& list = late ? lateUpdates_ : updates_;
  // The length is fixed up front, so behaviours that join during the pass first run in the next
  // one. Entries are read by index because joining may reallocate the vector.
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = list[i];
    // Null marks a behaviour that left the list since the last compaction, possibly earlier in
    // this pass.
    if (!b || b->isDestroying()) continue;
    if (late) {
      b->LateUpdate();
    } else {
      b->Update();
    }
  }
}

// ---- destruction -----------------------------------------------------------------------------

void World::Destroy(GameObject* go) {
  // A second request for the same object ends here, so it is queued once. OnDisable and OnDestroy
  // wait for ProcessDestroys, but updates stop at once because the behaviours leave the lists
  // below.
  if (!go || go->destroying_) return;
  std::vector<GameObject*> all;
  go->CollectDepthFirst(all, false);
  for (GameObject* g : all) {
    g->destroying_ = true;
    for (auto& c : g->components_) {
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) RemoveFromUpdateLists(*b);
    }
  }
  destroyQueue_.emplace_back(go);
}

void World::Destroy(Component* c) {
  if (!c || c->isDestroying()) return;
  // Every object is expected to have its Transform: transform_ is used throughout without a null
  // check.
  if (dynamic_cast<Transform*>(c)) {
    log_.Warning("Destroy: the Transform of " + c->gameObject().path() +
                 " cannot be removed; destroy the object instead");
    return;
  }
  c->destroying_ = true;
  if (auto* b = dynamic_cast<Behaviour*>(c)) RemoveFromUpdateLists(*b);
  componentDestroyQueue_.emplace_back(c);
}

void World::DestroyComponentNow(Component& c) {
  auto* b = dynamic_cast<Behaviour*>(&c);
  if (b) {
    scheduler_.StopAll(*b);
    DisableBehaviour(*b);
    if (c.awoken_) b->OnDestroy();
    // Stopped a second time because OnDisable and OnDestroy may have started new routines.
    scheduler_.StopAll(*b);
  }
  GameObject& go = c.gameObject();
  // Searched only now, since the callbacks may have changed the component list. The erase frees
  // `c`, which must not be used afterwards.
  auto it = std::find_if(go.components_.begin(), go.components_.end(),
                         [&](const auto& p) { return p.get() == &c; });
  if (it != go.components_.end()) go.components_.erase(it);
}

void World::DestroyNow(GameObject& root) {
  std::vector<GameObject*> all;
  root.CollectDepthFirst(all, false);
  // Everything below is being destroyed too, pending or not.
  std::vector<GameObject*> below;
  {
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
      GameObject* go = stack.back();
      stack.pop_back();
      // Marked again during the walk, so that children attached after the Destroy call are covered
      // too.
      go->destroying_ = true;
      below.push_back(go);
      for (Transform* c : go->transform_->children()) stack.push_back(&c->gameObject());
    }
  }
  // OnDisable runs for the entire tree before the first OnDestroy, so no OnDestroy meets a
  // behaviour of this tree that still awaits its OnDisable.
  for (GameObject* go : below) {
    for (auto& c : go->components_) {
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
        scheduler_.StopAll(*b);
        DisableBehaviour(*b);
      }
    }
  }
  for (GameObject* go : below) {
    go->activeInHierarchy_ = false;
    for (size_t i = 0; i < go->components_.size(); ++i) {
      Component& c = *go->components_[i];
      auto* b = dynamic_cast<Behaviour*>(&c);
      // A component that never woke gets no OnDestroy, just as it had no Awake.
      if (b && c.awoken_) {
        b->OnDestroy();
        scheduler_.StopAll(*b);  // OnDestroy must not leave routines behind
      }
    }
  }
  // Detach and free, children first.
  if (Transform* p = root.transform_->parent()) {
    // The parent holds plain pointers to its children, so the link must go before the memory does.
    auto& siblings = p->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), root.transform_));
    root.transform_->parent_ = nullptr;
  } else if (root.scene_) {
    root.scene_->RemoveRoot(&root);
  }
  // `below` lists each object ahead of its descendants, so walking it backwards frees descendants
  // first.
  for (auto it = below.rbegin(); it != below.rend(); ++it) FreeObject(**it);
}

void World::FreeObject(GameObject& go) {
  const size_t slot = go.slot_;
  assert(objects_[slot].get() == &go);
  // Fills the gap with the last object instead of shifting the rest: freeing slot 1 of 5 moves the
  // object in slot 4 to slot 1 and updates its slot_. Hence objects_ does not keep creation order.
  if (slot != objects_.size() - 1) {
    objects_[slot] = std::move(objects_.back());
    objects_[slot]->slot_ = slot;
  }
  objects_.pop_back();  // destroys the object; references to it now read null
}

void World::ProcessDestroys() {
  // Callbacks may queue further destructions; swapping the queues out lets them do so while a
  // batch is walked, and the loop runs until both are empty.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    std::vector<Ref<Component>> comps;
    comps.swap(componentDestroyQueue_);
    for (auto& c : comps) {
      // A component whose object is being destroyed as well is left to DestroyNow, which would
      // otherwise come too late for it.
      if (c && !c->gameObject().isDestroying()) DestroyComponentNow(*c);
    }
    std::vector<Ref<GameObject>> batch;
    batch.swap(destroyQueue_);
    for (auto& go : batch) {
      if (go) DestroyNow(*go);
    }
  }
}

// ---- scenes ----------------------------------------------------------------------------------

Scene* World::CreateScene(std::string name, int buildIndex) {
  // Scenes are held by pointer, so the addresses kept in objects and in active_ stay valid when
  // the vector grows.
  sceneStore_.push_back(std::make_unique<Scene>(std::move(name), buildIndex));
  return sceneStore_.back().get();
}

void World::SetActiveScene(Scene* scene) {
  Scene* old = active_;
  // Switched before the old scene is erased, so active_ never points to a freed one.
  active_ = scene;
  // A scene still holding objects (only after the mistake UnloadScene reports) is kept, so
  // their scene pointer never dangles.
  if (old && old != surviving_ && old != scene && old->rootObjects().empty()) {
    sceneStore_.erase(std::remove_if(sceneStore_.begin(), sceneStore_.end(),
                                     [&](const auto& s) { return s.get() == old; }),
                      sceneStore_.end());
  }
}

void World::UnloadScene(Scene& scene) {
  // OnDisable/OnDestroy may create objects, and they land in the scene being closed: they are
  // destroyed with it, in further passes. Creating objects forever is a programmer mistake.
  constexpr int kMaxPasses = 16;
  // Normally one pass is enough. Pass 1 warns once; passes 0 to 15 destroy what they find, and
  // pass 16 gives up and leaves the remaining objects in the scene.
  for (int pass = 0; !scene.rootObjects().empty(); ++pass) {
    if (pass == 1) {
      log_.Warning("objects were created in scene " + scene.name() +
                   " while it was being unloaded (from OnDisable or OnDestroy); they are "
                   "destroyed with it");
    }
    if (pass == kMaxPasses) {
      log_.Error("scene " + scene.name() +
                 " keeps creating objects while it is unloaded; "
                 "stop creating objects from OnDisable/OnDestroy");
      assert(false && "objects keep being created while a scene unloads");
      return;
    }
    // Copied because each destroyed root leaves the scene's own list while the work goes on.
    std::vector<Ref<GameObject>> roots(scene.rootObjects().begin(), scene.rootObjects().end());
    for (auto& r : roots) {
      if (r) Destroy(r.get());
    }
    ProcessDestroys();
  }
}

// Returns Refs so that a caller can run callbacks over the list and notice those that were freed
// meanwhile. Without `activeOnly`, a behaviour qualifies once it has woken, even if it is disabled
// now.
std::vector<Ref<Behaviour>> World::LiveBehaviours(bool activeOnly) const {
  std::vector<Ref<Behaviour>> live;
  for (const auto& go : objects_) {
    if (go->destroying_ || (activeOnly && !go->activeInHierarchy_)) continue;
    for (const auto& c : go->components_) {
      auto* b = dynamic_cast<Behaviour*>(c.get());
      if (!b) continue;
      if (activeOnly ? b->isActiveAndEnabled() : c->awoken_) live.emplace_back(b);
    }
  }
  return live;
}

// Must not run during RunUpdates: it moves entries and shortens the lists, while that loop still
// counts to the old length.
void World::CompactUpdateLists() {
  if (!updatesDirty_) return;
  Compact(updates_, false);
  Compact(lateUpdates_, true);
  updatesDirty_ = false;
}

}  // namespace engine
