#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

class Engine;
class Log;
class Scheduler;
class Trace;

/// The object model's store and lifecycle: every object and scene of one engine, the creation
/// pass, activation, the update lists and deferred destruction. An internal of the engine: game
/// code reaches objects through Engine (CreateObject, Destroy, Find) and GameObject, and never
/// includes this header. The engine's frame (Engine::Step) calls RunStarts, RunUpdates and
/// ProcessDestroys in its order; the scene loader and Instantiate build objects through
/// NewObject and RunCreationPass.
class World {
 public:
  /// `owner` is only handed to objects (GameObject::engine); the world never calls it.
  World(Engine& owner, Scheduler& scheduler, Log& log, Trace& trace);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The world of the engine that exists now; asserts that there is one.
  static World& Current();

  Engine& engine() const { return owner_; }
  Scheduler& scheduler() const { return scheduler_; }
  Log& log() const { return log_; }
  Trace& trace() const { return trace_; }

  // Objects (the public forms are Engine's).
  GameObject* NewObject(std::string name, Scene* scene, Transform* parent, bool live);
  GameObject* CreateObject(std::string name, Transform* parent);
  void Destroy(GameObject* go);
  void Destroy(Component* c);
  void DontDestroyOnLoad(GameObject* go);
  GameObject* Find(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  size_t objectCount() const { return objects_.size(); }

  // Lifecycle steps.
  void RunCreationPass(const std::vector<GameObject*>& roots);
  void ActivateTree(GameObject& go);
  void DeactivateTree(GameObject& go);
  void CreateComponent(Component& c);
  void EnableBehaviour(Behaviour& b);
  void DisableBehaviour(Behaviour& b);
  /// Moves an object's tree to `scene` (reparenting across scenes, surviving loads).
  void MoveToScene(GameObject& go, Scene* scene);
  /// After a reparent: activates or deactivates the tree to match its new parent.
  void ApplyParentActivation(GameObject& go);

  // The frame's steps.
  void RunStarts();
  void RunUpdates(bool late);
  void ProcessDestroys();
  /// Closes the gaps left in the update lists by behaviours that left them this frame.
  void CompactUpdateLists();
  /// Live behaviours (Awake has run, not being destroyed); with `activeOnly`, only those
  /// active and enabled. Held by reference, so a callback may destroy others safely.
  std::vector<Ref<Behaviour>> LiveBehaviours(bool activeOnly) const;

  // Scenes.
  Scene& activeScene() { return *active_; }
  Scene& survivingScene() { return *surviving_; }
  Scene* CreateScene(std::string name, int buildIndex);
  void SetActiveScene(Scene* scene);
  void UnloadScene(Scene& scene);

 private:
  void AddToUpdateLists(Behaviour& b);
  void RemoveFromUpdateLists(Behaviour& b);
  static void Compact(std::vector<Behaviour*>& list, bool late);
  void DestroyNow(GameObject& go);
  void DestroyComponentNow(Component& c);
  void FreeObject(GameObject& go);

  static World* current_;

  Engine& owner_;
  Scheduler& scheduler_;
  Log& log_;
  Trace& trace_;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<std::unique_ptr<Scene>> sceneStore_;
  Scene* active_ = nullptr;
  Scene* surviving_ = nullptr;

  std::vector<Behaviour*> updates_;
  std::vector<Behaviour*> lateUpdates_;
  bool updatesDirty_ = false;
  std::vector<Ref<Behaviour>> pendingStart_;
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
};

}  // namespace engine
