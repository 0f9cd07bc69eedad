#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {

class Collider;
struct PointerEvent;
namespace detail {
struct ObjectAccess;
}

/// Which per-frame hooks a behaviour type overrides, found at compile time so the engine only
/// calls the hooks a type has.
struct HookMask {
  bool update = false;
  bool lateUpdate = false;
};

/// A component with an enabled switch and the lifecycle hooks. The engine calls them in the
/// order written in docs/lifecycle.md and in Engine::Step.
class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  /// Switches the behaviour. Calls OnEnable/OnDisable inside the call when the object is
  /// active in the hierarchy; routines keep running either way.
  void SetEnabled(bool value);
  /// Enabled and on an object that is active in the hierarchy (and not being destroyed).
  bool isActiveAndEnabled() const;

  /// Once per lifetime, when the object is first active in the hierarchy (at scene load for
  /// active objects, inside SetActive for objects that start inactive). Other components of
  /// the scene exist but may not have been created yet; do not rely on their Awake.
  virtual void Awake() {}
  /// Each time the behaviour becomes enabled and active; the first time right after Awake.
  virtual void OnEnable() {}
  /// Once, before the first Update, at the start of the first frame in which the behaviour is
  /// active and enabled. Every Awake of the scene has run by then.
  virtual void Start() {}
  /// Every frame while active and enabled, also at time scale 0.
  virtual void Update() {}
  /// Every frame after Update, routines and tweens.
  virtual void LateUpdate() {}
  /// Each time the behaviour stops being active and enabled, also before OnDestroy.
  virtual void OnDisable() {}
  /// When the component is removed (end of the frame of Destroy, scene unload, shutdown); only
  /// for components whose Awake ran.
  virtual void OnDestroy() {}
  /// Once when the application quits (player quit, code quit, end of a QA run), before the
  /// scene is torn down.
  virtual void OnApplicationQuit() {}
  /// The application lost (false) or regained (true) the input focus: the window went to the
  /// background, a phone call came in.
  virtual void OnApplicationFocus(bool hasFocus) {}

  /// Physics: a collider entered / left a trigger volume of this object (or this object's
  /// collider entered one). Delivered in the fixed step.
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  /// Input: a press began on this object's collider, moved while held (even off the collider),
  /// and ended wherever it was released.
  virtual void OnPointerDown(const PointerEvent& e) {}
  virtual void OnPointerDrag(const PointerEvent& e) {}
  virtual void OnPointerUp(const PointerEvent& e) {}
  /// Animation: the IK pass, after the animator of this object has posed the rig this frame.
  virtual void OnAnimatorIK(int layer) {}

  /// Starts a routine owned by this behaviour; its first step runs inside this call up to its
  /// first wait. Refused with a log line when the object is inactive (returns a null handle).
  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(const Coroutine& routine);
  /// Stops every routine and every pending named call of this behaviour.
  void StopAllCoroutines();

  /// Calls the operation named `op` (declared in Reflect) after `seconds` of scaled game time.
  /// Fires while the behaviour is disabled; dropped when the object is deactivated or destroyed.
  void Invoke(std::string_view op, float seconds);
  /// Cancels every pending named call of this behaviour.
  void CancelInvoke();
  bool IsInvoking() const;

  const HookMask& hooks() const { return hooks_; }

 protected:
  Behaviour() = default;
  ~Behaviour() override;

 private:
  friend class World;
  friend class GameObject;
  friend class Scheduler;
  friend struct detail::ObjectAccess;
  bool enabled_ = true;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
  bool queuedForStart_ = false;
  HookMask hooks_;
  int32_t updateSlot_ = -1;
  int32_t lateUpdateSlot_ = -1;
  std::vector<detail::RoutineState*> routines_;
};

/// The hook mask of a behaviour type: a hook counts as present when T or one of its bases
/// below Behaviour declares it.
template <class T>
constexpr HookMask HookMaskOf() {
  HookMask m;
  if constexpr (std::is_base_of_v<Behaviour, T>) {
    m.update = !std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>;
    m.lateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>;
  }
  return m;
}

}  // namespace engine
