// Registration: the render components' flat lists and their tree order. Reads the components'
// enable and disable calls (Add, Remove) and, once a frame in Refresh, the object tree along each
// listed component's path (parents, sibling positions, scene roots, component counts, active and
// destroying flags); writes the lists (sorted into tree order when a path changed), each entry's
// path, scene, nearest Animator and `shown` flag, and each component's slot in its listing.

#include "engine/render/RenderRegistry.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/render/RenderListing.h"
#include "engine/runtime/Engine.h"

namespace engine {

namespace {

template <class T, class U>
uint32_t IndexOf(const std::vector<T*>& list, const U* item) {
  return static_cast<uint32_t>(std::find(list.begin(), list.end(), item) - list.begin());
}

uint32_t SceneRank(Engine& e, const Scene* scene) {
  if (scene == &e.activeScene()) return 0;
  if (scene == &e.survivingScene()) return 1;
  return 2;
}

/// True while the entry's path still holds: every step the same object at the same place, the
/// same scene, the component at the same index and, for a mesh renderer, no component added to
/// or removed from its object or the ancestors up to its character's (so the nearest Animator
/// is the same, and it is not being destroyed). Sets `shown` on the way.
bool PathHolds(RenderRegistry::Entry& en, Engine& e, bool meshes) {
  en.shown = false;
  const GameObject& self = en.component->gameObject();
  const auto& own = self.components();
  if (en.componentIndex >= own.size() || own[en.componentIndex].get() != en.component) {
    return false;
  }
  // Mesh renderers: an Animator added or removed from the object up to the character's would
  // change the character; other kinds do not count components.
  const size_t firstCounted = !meshes               ? en.path.size()
                              : en.animatorStep < 0 ? 0
                                                    : static_cast<size_t>(en.animatorStep);
  bool shown = true;
  const Transform* t = &self.transform();
  for (size_t i = en.path.size(); i-- > 0;) {
    const RenderRegistry::Step& step = en.path[i];
    if (step.node != t) return false;
    const GameObject& go = t->gameObject();
    if (i >= firstCounted && go.components().size() != step.components) return false;
    shown = shown && go.activeInHierarchy() && !go.isDestroying();
    const Transform* parent = t->parent();
    if (i == 0) {
      if (parent) return false;
      const Scene* scene = go.scene();
      if (SceneRank(e, scene) != en.scene) return false;
      if (scene) {
        const auto& roots = scene->rootObjects();
        if (step.index >= roots.size() || roots[step.index] != &go) return false;
      }
    } else {
      if (!parent) return false;
      const auto& siblings = parent->children();
      if (step.index >= siblings.size() || siblings[step.index] != t) return false;
    }
    t = parent;
  }
  if (en.animatorStep >= 0 && (!en.animator || en.animator->isDestroying())) return false;
  en.shown = shown && en.scene < 2;
  return true;
}

/// Tree order: scene, then each step's index from the root down; an object's own components
/// come before its descendants', in their order.
bool TreeOrder(const RenderRegistry::Entry& a, const RenderRegistry::Entry& b) {
  if (a.scene != b.scene) return a.scene < b.scene;
  const size_t n = std::min(a.path.size(), b.path.size());
  for (size_t i = 0; i < n; ++i) {
    if (a.path[i].index != b.path[i].index) return a.path[i].index < b.path[i].index;
  }
  if (a.path.size() != b.path.size()) return a.path.size() < b.path.size();
  return a.componentIndex < b.componentIndex;
}

}  // namespace

void RenderListing::Leave() {
  if (registry_) registry_->Remove(*this);
}

RenderRegistry::~RenderRegistry() {
  for (List& list : lists_) {
    for (Entry& en : list.entries) {
      if (en.listing) en.listing->registry_ = nullptr;
    }
  }
}

RenderRegistry& RenderRegistry::Of(Engine& e) {
  return e.Singleton<RenderRegistry>();
}

void RenderRegistry::Add(Kind kind, Behaviour& component, RenderListing& listing) {
  if (listing.registry_) Remove(listing);
  List& list = lists_[kind];
  listing.registry_ = this;
  listing.list_ = kind;
  listing.slot_ = static_cast<uint32_t>(list.entries.size());
  Entry& en = list.entries.emplace_back();
  en.component = &component;
  en.listing = &listing;
}

void RenderRegistry::Remove(RenderListing& listing) {
  if (listing.registry_ != this) return;
  List& list = lists_[listing.list_];
  list.entries[listing.slot_] = Entry();
  ++list.holes;
  listing.registry_ = nullptr;
  // Without a renderer nothing refreshes the lists: keep the holes from piling up.
  if (list.holes > 32 && list.holes * 2 > list.entries.size()) Compact(list);
}

void RenderRegistry::Compact(List& list) {
  std::erase_if(list.entries, [](const Entry& en) { return en.component == nullptr; });
  for (size_t i = 0; i < list.entries.size(); ++i) {
    list.entries[i].listing->slot_ = static_cast<uint32_t>(i);
  }
  list.holes = 0;
}

void RenderRegistry::TakePath(Entry& en, Engine& e, bool findAnimator) {
  ++pathsTaken_;
  const GameObject& self = en.component->gameObject();
  en.path.clear();
  for (const Transform* t = &self.transform(); t; t = t->parent()) {
    const GameObject& go = t->gameObject();
    Step step;
    step.node = t;
    step.components = static_cast<uint32_t>(go.components().size());
    if (const Transform* parent = t->parent()) {
      step.index = IndexOf(parent->children(), t);
    } else if (const Scene* scene = go.scene()) {
      step.index = IndexOf(scene->rootObjects(), &go);
    }
    en.path.push_back(step);
  }
  std::reverse(en.path.begin(), en.path.end());
  en.scene = SceneRank(e, en.path.front().node->gameObject().scene());
  const auto& own = self.components();
  en.componentIndex = static_cast<uint32_t>(
      std::find_if(own.begin(), own.end(), [&](const auto& c) { return c.get() == en.component; }) -
      own.begin());
  en.animator = nullptr;
  en.animatorStep = -1;
  if (findAnimator) {
    for (size_t i = en.path.size(); i-- > 0;) {
      if (Animator* a = en.path[i].node->gameObject().GetComponent<Animator>()) {
        en.animator = a;
        en.animatorStep = static_cast<int32_t>(i);
        break;
      }
    }
  }
  en.keyed = true;
}

void RenderRegistry::Refresh(Engine& e) {
  for (uint32_t kind = 0; kind < kKinds; ++kind) {
    List& list = lists_[kind];
    if (list.holes > 0) Compact(list);
    bool moved = false;
    for (Entry& en : list.entries) {
      const bool meshes = kind == kMeshes;
      if (en.keyed && PathHolds(en, e, meshes)) continue;
      TakePath(en, e, meshes);
      PathHolds(en, e, meshes);
      moved = true;
    }
    if (!moved) continue;
    std::sort(list.entries.begin(), list.entries.end(), TreeOrder);
    for (size_t i = 0; i < list.entries.size(); ++i) {
      list.entries[i].listing->slot_ = static_cast<uint32_t>(i);
    }
  }
}

}  // namespace engine
