#pragma once

#include <any>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/runtime/Services.h"
#include "engine/scene/Asset.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "engine/services/Trace.h"
#include "engine/time/Time.h"

namespace engine {

class World;

/// Where engine systems (physics, tweens, animation, rendering, input) hook into the frame.
enum class FramePhase {
  InputFeed,  ///< scripted input is applied (the frame's time is already set)
  Input,      ///< the frame's input state is fixed; input routing (UI, touch controls)
  FixedStep,
  Tweens,
  Animation,
  PreRender,  ///< the interface lays itself out and fills the UI draw list
  Render,
  Count
};

/// One running game: its objects and scenes, clocks, routines and services. Exactly one engine
/// exists at a time; Engine::Current() reaches it from code with no object at hand (class-wide
/// game state, static helpers). Destroying the engine destroys every object and resets every
/// class-wide instance, so tests are isolated.
///
/// One frame (Step), in this order:
///   1. input: scripted input (FramePhase::InputFeed), then the frame's input state is fixed
///      and routed (FramePhase::Input)
///   2. fixed steps: physics and trigger events (FramePhase::FixedStep), as many as are due
///   3. Start of behaviours that became active and enabled since the last frame
///   4. Update
///   5. routines waiting for the next frame, for scaled or real seconds, or on a condition
///      (a wait begun in this frame is not due before the next one)
///   6. tweens (FramePhase::Tweens)
///   7. Start of behaviours that became active and enabled in steps 3-6, then LateUpdate
///   8. animation and the IK pass (FramePhase::Animation)
///   9. interface layout (FramePhase::PreRender), then rendering (FramePhase::Render)
///  10. routines waiting for the end of the frame
///  11. deferred destroys, then a pending scene load (destroy old, build new, its creation pass)
///  12. the preferences written in the frame reach the disk in one write (PrefStore::Flush; also
///      on focus loss and at shutdown)
///  13. two frames after a scene load, once the modules have let go of what the old scene used,
///      the memory freed is handed back to the system (where the C library can)
/// The creation pass (Awake, OnEnable) of a scene runs for the whole scene when it is loaded,
/// before the first Start of any of its behaviours. An object destroyed from a creation step
/// gets no further calls but OnDestroy of its components whose Awake ran; its components and
/// children not yet created are never created.
class Engine {
 public:
  struct Config {
    std::filesystem::path assetDir;  ///< holds scenes/, prefabs/ and the build list
  };

  Engine(Services services, Config config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The engine that exists now; asserts that there is one.
  static Engine& Current();
  static Engine* TryCurrent();

  // Services and modules.
  Time& time() { return time_; }
  Scheduler& scheduler() { return scheduler_; }
  SceneManager& scenes() { return *scenes_; }
  AssetRegistry& assets() { return assets_; }
  Trace& trace() { return trace_; }
  Log& log() { return log_; }
  Prefs& prefs() { return *prefs_; }
  Random& random() { return random_; }
  Input& input() { return input_; }
  Screen& screen() { return screen_; }
  /// Finds the object whose collider a ray meets first, for pointer events on objects; installed
  /// by the physics module. Null when nothing answers.
  std::function<GameObject*(const Ray& ray, float maxDistance)> pickCollider;
  Services& services() { return services_; }
  NetworkReachability internetReachability() const { return services_.reachability; }
  bool OpenURL(std::string_view url);
  const Config& config() const { return config_; }

  // Objects.
  /// A new active object with only a Transform, at the root of the active scene or under
  /// `parent`; it is created at once when active in the hierarchy.
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  /// Deferred to the end of the frame; from this call on the object and its descendants get no
  /// further calls except OnDisable and OnDestroy when they are removed. While the engine itself
  /// is being destroyed (an OnDestroy tidying up), it does nothing: every object goes anyway.
  void Destroy(GameObject* go);
  void Destroy(Component* c);
  /// A copy of the object and its descendants with every described field copied; references
  /// into the copied tree point at the copy, references outside stay. Created at once when
  /// active.
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
  /// Moves the object's root to the surviving scene, so it outlives scene loads.
  void DontDestroyOnLoad(GameObject* go);
  GameObject* Find(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;

  Scene& activeScene();
  Scene& survivingScene();

  // Frames.
  /// Runs one frame that took `realDelta` seconds of real time.
  void Step(double realDelta);
  void AddSystem(FramePhase phase, std::function<void()> fn);
  /// Asks the application to quit after this frame (a player's quit or code's).
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  /// OnApplicationQuit on every live behaviour, then tears every object down. Idempotent.
  void Shutdown();
  /// Reports a focus change to every live behaviour (OnApplicationFocus), once per change.
  void SetApplicationFocus(bool hasFocus);
  /// Called on every focus change, after the behaviours' OnApplicationFocus, whatever scene is
  /// loaded (for modules that outlive scenes); in the order added.
  void AddFocusListener(std::function<void(bool hasFocus)> listener);
  bool applicationHasFocus() const { return hasFocus_; }
  /// Bad content found after start (a scene that fails to load): logged, the app exits with 2.
  void Fail(const std::string& message);
  const std::string& fatalError() const { return fatalError_; }

  /// A class-wide instance owned by this engine (created on first use, destroyed with it), for
  /// game state that lives for the launch.
  template <class T>
  T& Singleton() {
    auto it = singletons_.find(typeid(T));
    if (it == singletons_.end()) {
      it = singletons_.emplace(typeid(T), std::make_shared<T>()).first;
    }
    return *std::static_pointer_cast<T>(it->second);
  }

  /// The object store and lifecycle (engine/core/World.h): for engine modules, never for game
  /// code.
  World& world() { return *world_; }
  size_t objectCount() const;

 private:
  void RunPhase(FramePhase phase);

  static Engine* current_;

  Config config_;
  Services services_;
  Time time_;
  Log log_;
  Trace trace_;
  Random random_;
  Scheduler scheduler_;
  AssetRegistry assets_;
  Input input_;
  Screen screen_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<SceneManager> scenes_;

  std::unique_ptr<World> world_;
  std::vector<std::function<void()>> systems_[static_cast<size_t>(FramePhase::Count)];

  std::unordered_map<std::type_index, std::shared_ptr<void>> singletons_;
  bool quitRequested_ = false;
  bool hasFocus_ = true;
  std::vector<std::function<void(bool)>> focusListeners_;
  bool shutDown_ = false;
  int returnMemoryIn_ = 0;  // frames until freed memory is handed back after a scene load
  std::string fatalError_;
};

}  // namespace engine
