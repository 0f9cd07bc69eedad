#pragma once

#include <glm/glm.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/scene/Asset.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

namespace game {

/// The director of level 2, "The ticket hut", on the level's root: the hiding place, the cut
/// scene watched from it and the map the clown drops.
///
/// Before its first frame it clears `hide`, activates the clown's map (`map`) and sits the kid
/// down ("Sit"). The hut's volume (L2Collider, `interactCollider`) offers the hide button while
/// the player is inside; the button calls Hide. The first press hides the player (the hut's
/// camera on; controls, pause button and HUD off; the hut's volume off for good) and starts the
/// cut scene, 25.1 s on game time, run by two independent timers started by the same press, the
/// routine StartCutScene and a chain of linear tweens (C0 to C11):
///
///   t 1.5    fade to black; 2.5 back, the hut's camera off and `cam2` on
///   t 3.0    the clown in the cargo bay at (85, 25.5, −13), heading 0; the truck's rear doors
///            swing open over 1 s (door1's sound)
///   t 4.0    C0: the clown's sound, "Walk1"; out north to (85, 25.06, −9.7), west to x 82.23,
///            south to z −22 (8 s, from t 8.0), `cam2` following
///   t 11.0   fade to black; 11.5 back on the hut's camera
///   t 12.8   the map leaves the clown's hand and falls (its body made non-kinematic)
///   t 16.0   C5 to C8: east in front of the truck to x 88.07, north to the cab at z −18.5
///   t 21.0   C9: the clown gone; the doors swing shut over 0.5 s (door2's sound)
///   t 22.1   C10: the truck drives south to (84.36, 25.03, −35) in 3 s; at 22.3 its sound
///            changes to `driveOff` and the wheels' LoopRotate come on
///   t 25.1   C11: truck and `line` gone; the hide button back; "Go & Pickup the Map dropped by
///            clown."
///
/// Turns take 0.5 s to world angles; moves target world positions; door swings local angles.
/// The next press leaves the hiding place: the player's view, controls, pause button and HUD
/// come back, the dropped map goes and the pickable one (`orgMap`) appears. Picking it up raises
/// Picked: a medium haptic (vibration on), then the closing sequence on game time (2 s, a fade
/// to black, 1 s, GamePlayScript::LevelWin), which a stopped clock holds.
///
/// A reference the scene left empty skips its step with a warning naming the field.
class L2Script final : public engine::Behaviour {
 public:
  static engine::Ref<L2Script> Static;

  engine::Ref<engine::GameObject> hidePlaceCamera;   ///< the view from inside the hut
  engine::Ref<engine::GameObject> hideButton;        ///< the on-screen button bound to Hide
  engine::Ref<engine::GameObject> interactCollider;  ///< the hut's volume (L2Collider)
  engine::Ref<engine::GameObject> door1;             ///< truck door; its sound plays on opening
  engine::Ref<engine::GameObject> door2;             ///< truck door; its sound plays on closing
  engine::Ref<engine::GameObject> cam2;              ///< the camera that follows the clown
  engine::Ref<engine::GameObject> map;               ///< the map in the clown's hand (Rigidbody)
  engine::Ref<engine::GameObject> orgMap;            ///< the map the player picks up
  engine::Ref<engine::GameObject> truck;             ///< the clown's truck, with its sound
  engine::Asset<engine::AudioClip> driveOff;         ///< the truck's departure sound
  engine::Ref<engine::GameObject> wheel1;            ///< carries a disabled LoopRotate
  engine::Ref<engine::GameObject> wheel2;            ///< carries a disabled LoopRotate
  engine::Ref<engine::GameObject> line;              ///< hidden at the end of the cut scene
  engine::Ref<engine::GameObject> kid;               ///< the kid in the truck (Animator)
  bool hide = false;                                 ///< the player is in the hiding place

  /// When created (with the level's root): publishes Static.
  void Awake() override;
  /// Before the first frame: `hide` cleared, `map` on, the kid "Sit".
  void Start() override;
  void Reflect(engine::Reflector& r) override;

  /// The hide button: the first use hides the player and starts the cut scene, the next leaves
  /// the hiding place.
  void Hide();
  /// The pickup of `orgMap`: the haptic and the closing sequence.
  void Picked();
  /// The cut scene's timed steps (fades, cameras, the doors opening, the map's fall, the truck's
  /// departure sound); starts the clown's tween chain.
  engine::Routine StartCutScene();
  /// The closing sequence, on game time.
  engine::Routine LevelWin();

 private:
  engine::GameObject* Need(const engine::Ref<engine::GameObject>& ref, const char* field);
  engine::GameObject* Clown();
  void ShowPlayerView(bool show);
  void FadeToBlack();
  void FadeFromBlack();
  void SwingDoors(const glm::vec3& door1Angles, const glm::vec3& door2Angles, float seconds,
                  void (L2Script::*then)());
  /// Moves (or turns, when `turn`) the clown, then runs `then`.
  void ClownStep(const glm::vec3& target, float seconds, bool turn, void (L2Script::*then)());
  void CameraMove(const glm::vec3& target);
  void DropMap();
  void DriveOffSound();

  // The tween chain's completion callbacks.
  void C0();
  void C1();
  void C2();
  void C3();
  void C4();
  void C5();
  void C6();
  void C7();
  void C8();
  void C9();
  void C10();
  void C11();
};

}  // namespace game
