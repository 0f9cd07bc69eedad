/*
 * Moves scene objects and their components between active and inactive and hands routines to the
 * scheduler. The active and enabled switches store the new value first, write a trace line if
 * tracing is on, and then call the World only when the effective state must change. Components
 * reach the engine and transform through their owning object, so they must be attached before such
 * calls. The static lookups go to the current World.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/World.h"
#include "engine/services/Log.h"
#include "engine/services/Trace.h"

namespace engine {

// ---- Component / Behaviour -------------------------------------------------------------------

Transform& Component::transform() const {
  return gameObject_->transform();
}
Engine& Component::engine() const {
  return gameObject_->engine();
}
bool Component::isDestroying() const {
  return destroying_ || gameObject_->isDestroying();
}

Behaviour::~Behaviour() {
  // The engine stops routines before removing a behaviour; this only guards odd teardown paths.
  for (detail::RoutineState* s : routines_) {
    // The scheduler keeps the states, so they are only unhooked here: a null host keeps Release
    // off this behaviour's list, and stopped makes Step return early.
    s->host = nullptr;
    s->stopped = true;
  }
}

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && gameObject().activeInHierarchy() && !isDestroying();
}

void Behaviour::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  World& w = gameObject().world();
  if (w.trace().enabled()) {
    w.trace().Write("enabled",
                    {{"path", gameObject().path()}, {"component", typeName()}, {"value", value}});
  }
  // In these cases the stored flag is enough, and no enable or disable step runs now.
  if (!awoken() || isDestroying() || !gameObject().activeInHierarchy()) return;
  if (value) {
    w.EnableBehaviour(*this);
  } else {
    w.DisableBehaviour(*this);
  }
}

Coroutine Behaviour::StartCoroutine(Routine routine) {
  if (!routine) return {};
  if (!gameObject().activeInHierarchy() || isDestroying()) {
    gameObject().world().log().Warning("StartCoroutine on " + gameObject().path() + " (" +
                                       typeName() +
                                       ") refused: the object is inactive; activate it first");
    return {};
  }
  // Start steps the routine to its first wait before returning, so its opening code runs inside
  // this call.
  return gameObject().world().scheduler().Start(*this, std::move(routine));
}

void Behaviour::StopCoroutine(const Coroutine& routine) {
  // Finishing or stopping clears host, so an ended routine fails this test, as does one started by
  // another behaviour.
  if (routine.state() && routine.state()->host == this)
    gameObject().world().scheduler().Stop(routine.state().get());
}

void Behaviour::StopAllCoroutines() {
  gameObject().world().scheduler().StopAll(*this);
}

// ---- GameObject ------------------------------------------------------------------------------

GameObject::GameObject(World& world, std::string name)
    : engine_(&world.engine()), world_(&world), name_(std::move(name)) {
  // Set up by hand instead of through AttachComponent, so the transform starts as components_[0]
  // and already counts as awoken.
  auto t = std::unique_ptr<Transform>(new Transform());
  transform_ = t.get();
  t->gameObject_ = this;
  t->typeName_ = "Transform";
  t->awoken_ = true;
  components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

std::string GameObject::path() const {
  std::vector<const GameObject*> chain;
  // Walks from this object up to the root, then joins in reverse: a Hand under Arm under Body
  // gives "Body/Arm/Hand".
  for (const Transform* t = transform_; t; t = t->parent()) chain.push_back(&t->gameObject());
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += (*it)->name_;
  }
  return out;
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  if (world_->trace().enabled()) {
    world_->trace().Write("active", {{"path", path()}, {"value", value}});
  }
  // Before the creation pass or during destruction only the object's own flag changes.
  if (!created_ || destroying_) return;
  const Transform* p = transform_->parent();
  const bool parentActive = !p || p->gameObject().activeInHierarchy_;
  // Under an inactive parent, switching on changes activeSelf_ alone, and the tree below stays
  // inactive.
  if (value && parentActive) {
    world_->ActivateTree(*this);
  } else if (!value && activeInHierarchy_) {
    world_->DeactivateTree(*this);
  }
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c, const char* typeName,
                                       const HookMask& hooks) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  raw->typeName_ = typeName;
  if (auto* b = dynamic_cast<Behaviour*>(raw)) b->hooks_ = hooks;
  components_.push_back(std::move(c));
  // Comes last because creation may run Awake, which needs the owner, hooks and list entry in
  // place.
  if (created_ && activeInHierarchy_ && !destroying_) world_->CreateComponent(*raw);
  return raw;
}

void GameObject::CollectDepthFirst(std::vector<GameObject*>& out, bool activeOnly) const {
  // This object is added without any check; the filters below apply to descendants, and skipping
  // one drops its whole subtree.
  out.push_back(const_cast<GameObject*>(this));
  for (Transform* child : transform_->children()) {
    GameObject& go = child->gameObject();
    if (go.destroying_) continue;
    if (activeOnly && !go.activeInHierarchy_) continue;
    go.CollectDepthFirst(out, activeOnly);
  }
}

GameObject* GameObject::Find(std::string_view name) {
  return World::Current().Find(name);
}
GameObject* GameObject::FindWithTag(std::string_view tag) {
  return World::Current().FindWithTag(tag);
}
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  return World::Current().FindGameObjectsWithTag(tag);
}

// ---- Scene -----------------------------------------------------------------------------------

void Scene::RemoveRoot(GameObject* go) {
  auto it = std::find(roots_.begin(), roots_.end(), go);
  // Erasing keeps the other roots in order; an object that is not a root is ignored.
  if (it != roots_.end()) roots_.erase(it);
}

}  // namespace engine
