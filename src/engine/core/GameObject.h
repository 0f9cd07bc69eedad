#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Engine;
class Scene;
class World;
namespace detail {
struct ObjectAccess;
}

/// A node of the scene tree: a name, tag and layer, an own active switch, a transform and a
/// list of components. Created through Engine::CreateObject, the scene loader or Instantiate;
/// removed through Destroy at the end of the frame.
class GameObject final : public Object {
 public:
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  /// Exact, case-sensitive comparison.
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  /// Marked static in scene data: never moves, so the renderer may merge its geometry.
  bool isStatic() const { return static_; }
  void SetStatic(bool value) { static_ = value; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Takes effect inside the call: activating creates (Awake) never-created components and
  /// enables behaviours below; deactivating disables them and stops their routines and
  /// pending named calls.
  void SetActive(bool value);

  Transform& transform() const { return *transform_; }
  Scene* scene() const { return scene_; }
  Engine& engine() const { return *engine_; }
  /// The object store this object lives in (engine/core/World.h); for engine modules.
  World& world() const { return *world_; }
  /// True once Destroy was requested on this object or an ancestor.
  bool isDestroying() const { return destroying_; }
  /// Names from the scene root joined by '/', as the trace writes them.
  std::string path() const;

  /// Adds a component. On an object active in the hierarchy it is created (Awake, OnEnable) in
  /// the call, and started before its first Update.
  template <class T>
  T* AddComponent();

  /// First component of type T (or derived) on this object; null if none.
  template <class T>
  T* GetComponent() const;
  /// First on this object or its descendants, depth first; inactive descendants are skipped
  /// unless `includeInactive`.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  /// First on this object or its ancestors; inactive ones are skipped unless `includeInactive`.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponents() const;
  /// All on this object and its descendants. Disabled components count; components under
  /// inactive descendants only with `includeInactive`.
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// The active object with this name, in the loaded and the surviving scenes, skipping objects
  /// being destroyed; null if none. Uses the current engine.
  static GameObject* Find(std::string_view name);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

 private:
  friend class World;
  friend class Scene;
  friend class Transform;
  friend struct detail::ObjectAccess;
  GameObject(World& world, std::string name);
  Component* AttachComponent(std::unique_ptr<Component> c, const char* typeName,
                             const HookMask& hooks);
  void CollectDepthFirst(std::vector<GameObject*>& out, bool activeOnly) const;
  template <class T>
  static T* FindIn(const GameObject& go);

  Engine* engine_;
  World* world_;
  Scene* scene_ = nullptr;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroying_ = false;
  bool static_ = false;
  bool created_ = false;  // the creation pass has run for this object
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  size_t slot_ = 0;  // index in the world's object table
};

namespace detail {
/// Privileged steps of the scene loader and Instantiate, which build objects before their
/// creation pass: no lifecycle call and no trace line.
struct ObjectAccess {
  static void SetActiveSelf(GameObject& go, bool value) { go.activeSelf_ = value; }
  static void SetEnabled(Behaviour& b, bool value) { b.enabled_ = value; }
  static Component* Attach(GameObject& go, std::unique_ptr<Component> c, const char* typeName,
                           const HookMask& hooks) {
    return go.AttachComponent(std::move(c), typeName, hooks);
  }
};
}  // namespace detail

/// Name under which a component type is registered; falls back to the C++ type name.
const char* ComponentTypeName(const std::type_info& type);

template <class T>
T* GameObject::AddComponent() {
  static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
  static_assert(!std::is_same_v<T, Transform>, "every object already has its Transform");
  return static_cast<T*>(
      AttachComponent(std::make_unique<T>(), ComponentTypeName(typeid(T)), HookMaskOf<T>()));
}

template <class T>
T* GameObject::FindIn(const GameObject& go) {
  for (const auto& c : go.components_) {
    if (c->isDestroying()) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
T* GameObject::GetComponent() const {
  return FindIn<T>(*this);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  std::vector<GameObject*> all;
  CollectDepthFirst(all, !includeInactive);
  for (GameObject* go : all) {
    if (T* t = FindIn<T>(*go)) return t;
  }
  return nullptr;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const Transform* t = transform_; t; t = t->parent()) {
    const GameObject& go = t->gameObject();
    if (!includeInactive && !go.activeInHierarchy_ && go.created_) continue;
    if (T* found = FindIn<T>(go)) return found;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (c->isDestroying()) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<GameObject*> all;
  CollectDepthFirst(all, !includeInactive);
  std::vector<T*> out;
  for (GameObject* go : all) {
    for (const auto& c : go->components_) {
      if (c->isDestroying()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
  }
  return out;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

}  // namespace engine
