#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

namespace game {

/// The director of level 1, "The window", on the level's root: the window prompt, the window
/// opening and the cut scene seen through it.
///
/// Before its first frame it activates the key in the drawers (`key`) and the cut-scene set
/// (`cutScene`). The first drag over the look area starts ActiveWindow (on the level set-up,
/// Game_Controller::Drag): 3 s later the window objective fades in and the window's prompt
/// (WindowHandler, on `window` or a child) is armed. The press at the window calls OpenWindow:
/// the creak, a light haptic, a 1 s turn of the window to the world angles (0, 0, 90); when it
/// has turned, the exit (`winCollider`) and `dummyCollider` come on and PlayCutScene starts the
/// cut scene, ≈ 24.3 s on game time:
///
///   t 0      the cut-scene camera on; clown "LookAround"; kid "Walk" to (82, 25, −14.2) over
///            10 s; the camera flies to (75.85, 27.5, −15.725) from t 4 to 10
///   t 6.8    clown "LookPose"
///   t 10     the kid arrives: faces (0, 90, 0), "Idle2"; StartScene begins
///   t 11.5   clown "Throw"; 11.8 smoke on; 12.07 the blow sound
///   t 16.07  clown "Idle", kid "Die"; 16.77 the kid's cry
///   t 18.07  smoke off; the camera whips back to the window (t 20.57 to 21.07); 19.07 the laugh
///   t 21.07  the camera dips below the sill (0.2 s)
///   t 21.27  the kid gone; the clown "Idle" on the truck's step at (84.83, 25.5, −13.63),
///            heading 90; the camera rises again from t 23.27 to 24.27
///   t 24.27  camera off; both canvases and every on-screen control on; the key objective
///   t 30.07  the objective fades out (11 s after the laugh)
///
/// Every tween is linear and targets world positions. A reference the scene left empty skips
/// its step with a warning naming the field; nothing else changes (without the camera, the steps
/// its moves would have timed still come at their times).
class L1Script final : public engine::Behaviour {
 public:
  static engine::Ref<L1Script> Static;

  engine::Ref<engine::GameObject> cutScene;       ///< the cut-scene set
  engine::Ref<engine::GameObject> kid;            ///< animator (Walk, Idle2, Die) and its cry
  engine::Ref<engine::GameObject> smoke;          ///< the cloud the clown blows
  engine::Ref<engine::GameObject> cameraAnim;     ///< the cut-scene camera
  engine::Ref<engine::GameObject> window;         ///< opening sound; WindowHandler on it or below
  engine::Ref<engine::GameObject> key;            ///< the key in the drawers
  engine::Ref<engine::GameObject> winCollider;    ///< the exit trigger, on once the window opened
  engine::Ref<engine::GameObject> dummyCollider;  ///< switched on with winCollider

  /// When created (with the level's root): publishes Static.
  void Awake() override;
  /// Before the first frame: activates `key` and `cutScene`.
  void Start() override;
  void Reflect(engine::Reflector& r) override;

  /// The window prompt, started by the first drag on the level set-up component: 3 s of game
  /// time, the window objective faded in, the window armed.
  engine::Routine ActiveWindow();
  /// Called by the armed window's prompt when the player presses "Interact" at it.
  void OpenWindow();
  /// Starts the cut scene (the completion of the window's turn).
  void PlayCutScene();
  /// The clown's second pose, 6.8 s into the cut scene.
  engine::Routine ChangeAnimationState();
  /// From the kid's arrival: the blow, the fall, the laugh and, 11 s after it, the objective
  /// faded out.
  engine::Routine StartScene();

 private:
  /// The object, or null with a warning naming the field.
  engine::GameObject* Need(const engine::Ref<engine::GameObject>& ref, const char* field);
  /// The clown's animator (Game_Controller::clown), or null with a warning.
  engine::Animator* ClownAnimator();
  /// The kid's animator, or null with a warning.
  engine::Animator* KidAnimator();
  void SetObjective(const std::string& text);
  /// The cut-scene camera's three last moves (completion callbacks A, B and C).
  void CameraDip();
  void KidTaken();
  void HandBackControl();
  /// Runs `step` after `seconds` of game time: the camera callbacks' timing when the scene has
  /// no cut-scene camera.
  engine::Routine After(float seconds, void (L1Script::*step)());
};

}  // namespace game
