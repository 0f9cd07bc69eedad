#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Engine;
class GameObject;
class Reflector;
class Transform;

/// A piece of behaviour or data attached to a game object. The object owns it; everything
/// else refers to it through Ref<T>.
class Component : public Object {
 public:
  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  Engine& engine() const;

  /// Registered type name ("Transform", "GamePlayScript"); used in errors, traces and scene data.
  const char* typeName() const { return typeName_; }

  /// Describes the component's scene fields and operations once. The same description fills
  /// the component from scene data, copies it on Instantiate, resolves operation names for
  /// button bindings and Invoke, and feeds debugging overlays and tests.
  virtual void Reflect(Reflector& r) {}

  /// True once Destroy was requested on this component or its object; it then gets no
  /// further calls and is removed at the end of the frame.
  bool isDestroying() const;
  /// True once the component's creation step (Awake) has run.
  bool awoken() const { return awoken_; }

  template <class T>
  T* GetComponent() const;

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class World;
  friend class Scheduler;
  GameObject* gameObject_ = nullptr;
  const char* typeName_ = "Component";
  bool destroying_ = false;
  bool awoken_ = false;
};

}  // namespace engine
