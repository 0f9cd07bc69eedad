/*
 * Runs level 2 from the hiding place to the win. The first Hide switches to the hiding camera and
 * starts StartCutScene, which times the fades, the camera cuts, the falling map and the engine
 * sound with fixed waits. Beside it runs a chain of tweens, C0 to C11, that walks the clown round
 * the truck and drives it away, each step starting the next on completion. The two meet only
 * through their durations, so a change in one has to be matched in the other. C11 brings the
 * button back, the second Hide returns the player's view, and Picked starts the closing sequence.
 */
#include "game/levels/L2Script.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/device/Haptics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/effects/MotionBehaviours.h"
#include "game/gameplay/FadeScript.h"
#include "game/gameplay/GamePlayScript.h"
#include "game/gameplay/Game_Controller.h"

namespace game {

engine::Ref<L2Script> L2Script::Static;

namespace {

constexpr const char* kMapObjective = "Go & Pickup the Map dropped by clown.";

// The clown in the closed cargo bay when the doors open, and its walk: out north to the
// junction, west, south along the truck's west side, east in front of it, north to the cab.
constexpr glm::vec3 kClownInTruck{85.0f, 25.5f, -13.0f};
constexpr glm::vec3 kClownOut{85.0f, 25.06f, -9.7f};
constexpr glm::vec3 kClownWest{82.23f, 25.06f, -9.7f};
constexpr glm::vec3 kClownSouth{82.23f, 25.06f, -22.0f};
constexpr glm::vec3 kClownEast{88.07f, 25.06f, -22.0f};
constexpr glm::vec3 kClownAtCab{88.07f, 25.06f, -18.5f};
constexpr glm::vec3 kFacingNorth{0.0f, 0.0f, 0.0f};
constexpr glm::vec3 kFacingEast{0.0f, 90.0f, 0.0f};
constexpr glm::vec3 kFacingSouth{0.0f, 180.0f, 0.0f};
constexpr glm::vec3 kFacingWest{0.0f, 270.0f, 0.0f};
// Used by four turns, C1, C3, C5 and C7. Adding 0.1 s would start the truck 0.4 s later, while the
// engine sound in StartCutScene would keep its old time.
constexpr float kTurnSeconds = 0.5f;

// The second camera: the open doors and the clown's face, then its back walking south.
constexpr glm::vec3 kCamDoors{85.043f, 27.17f, -7.8f};
constexpr glm::vec3 kCamSouth{82.4f, 27.17f, -7.8f};

// The rear doors: both leaves swing out to the north and back.
constexpr glm::vec3 kDoor1Open{0.0f, 90.0f, 0.0f};
constexpr glm::vec3 kDoor2Open{0.0f, 270.0f, 0.0f};
constexpr glm::vec3 kDoorShut{0.0f, 0.0f, 0.0f};

// The truck drives south into the fog by the fairground arch.
constexpr glm::vec3 kTruckGone{84.36f, 25.03f, -35.0f};

// Accepts null, so the result of Need or get() can be passed in directly.
void PlaySource(engine::GameObject* go) {
  if (!go) return;
  if (auto* source = go->GetComponent<engine::AudioSource>()) source->Play();
}

void EnableLoopRotate(engine::GameObject* wheel) {
  if (!wheel) return;
  if (auto* spin = wheel->GetComponent<LoopRotate>()) spin->SetEnabled(true);
}

}  // namespace

void L2Script::Awake() {
  Static = this;
}

void L2Script::Start() {
  // Makes the next call of Hide take the entering branch.
  hide = false;
  if (engine::GameObject* go = Need(map, "map")) go->SetActive(true);
  if (engine::GameObject* go = Need(kid, "kid")) {
    if (auto* animator = go->GetComponent<engine::Animator>()) {
      animator->Play("Sit");
    } else {
      engine().log().Warning(go->path() + ": level 2's kid needs an Animator");
    }
  }
}

void L2Script::Reflect(engine::Reflector& r) {
  r.Field("hidePlaceCamera", hidePlaceCamera);
  r.Field("hideButton", hideButton);
  r.Field("interactCollider", interactCollider);
  r.Field("door1", door1);
  r.Field("door2", door2);
  r.Field("cam2", cam2);
  r.Field("map", map);
  r.Field("orgMap", orgMap);
  r.Field("truck", truck);
  r.Field("driveOff", driveOff);
  r.Field("wheel1", wheel1);
  r.Field("wheel2", wheel2);
  r.Field("line", line);
  r.Field("kid", kid);
  r.Operation("Hide", this, &L2Script::Hide);
  r.Operation("Picked", this, &L2Script::Picked);
}

engine::GameObject* L2Script::Need(const engine::Ref<engine::GameObject>& ref, const char* field) {
  if (engine::GameObject* go = ref.get()) return go;
  engine().log().Warning(gameObject().path() + ": L2Script has no " + field +
                         "; its step of level 2 is skipped (fill it in the scene)");
  return nullptr;
}

// Looked up on each use and not stored, so the steps of the chain work on whatever clown
// Game_Controller holds at that time.
engine::GameObject* L2Script::Clown() {
  Game_Controller* controller = Game_Controller::Static.get();
  engine::GameObject* clown = controller ? controller->clown.get() : nullptr;
  if (!clown) {
    engine().log().Warning(gameObject().path() +
                           ": level 2's cut scene needs the clown (Game_Controller.clown)");
  }
  return clown;
}

// Switches the on-screen controls, the pause button and the first-person canvas together, so
// entering and leaving the hiding place use the same list. Empty entries in controls are skipped.
void L2Script::ShowPlayerView(bool show) {
  GamePlayScript* gameplay = GamePlayScript::Static.get();
  if (!gameplay) return;
  for (auto& group : gameplay->controls) {
    if (group) group->SetActive(show);
  }
  if (gameplay->pause) gameplay->pause->SetActive(show);
  if (gameplay->firstPersonCanvas) gameplay->firstPersonCanvas->SetEnabled(show);
}

void L2Script::FadeToBlack() {
  if (FadeScript* fade = FadeScript::Static.get()) fade->FadeIn();
}

void L2Script::FadeFromBlack() {
  if (FadeScript* fade = FadeScript::Static.get()) fade->FadeOut();
}

// -----------------------------------------------------------------------------------------------
// The hiding place

void L2Script::Hide() {
  if (!hide) {
    hide = true;
    if (engine::GameObject* go = Need(hidePlaceCamera, "hidePlaceCamera")) go->SetActive(true);
    if (engine::GameObject* go = Need(hideButton, "hideButton")) {
      go->SetActive(false);
      // The button comes back after the cut scene as the way out of the hiding place: it says
      // so, not "Hide" again.
      if (auto* label = go->GetComponentInChildren<engine::Text>(true)) label->SetText("Leave");
    }
    if (engine::GameObject* go = Need(interactCollider, "interactCollider")) go->SetActive(false);
    ShowPlayerView(false);
    // Fades out the hint on screen, which C11 later replaces with the map objective.
    if (GamePlayScript* gameplay = GamePlayScript::Static.get()) gameplay->FadeOut();
    StartCoroutine(StartCutScene());
    return;
  }
  hide = false;
  // The entering branch has already warned if this camera or the button is missing, so both are
  // read quietly here.
  if (engine::GameObject* go = hidePlaceCamera.get()) go->SetActive(false);
  if (engine::GameObject* go = hideButton.get()) go->SetActive(false);
  // The map that fell in the cut scene is exchanged for orgMap in the same step, so the player
  // comes back to one map and not two.
  if (engine::GameObject* go = Need(map, "map")) go->SetActive(false);
  if (engine::GameObject* go = Need(orgMap, "orgMap")) go->SetActive(true);
  ShowPlayerView(true);
}

// -----------------------------------------------------------------------------------------------
// The cut scene: the routine

engine::Routine L2Script::StartCutScene() {
  co_await engine::WaitForSeconds{1.5f};
  FadeToBlack();
  co_await engine::WaitForSeconds{1.0f};
  FadeFromBlack();
  if (engine::GameObject* go = hidePlaceCamera.get()) go->SetActive(false);
  if (engine::GameObject* go = Need(cam2, "cam2")) go->SetActive(true);
  co_await engine::WaitForSeconds{0.5f};

  if (engine::GameObject* clown = Clown()) {
    clown->transform().SetLocalPosition(kClownInTruck);
    clown->transform().SetLocalEulerAngles(kFacingNorth);
  }
  PlaySource(Need(door1, "door1"));
  // Starts the tween chain and returns at once; from here the chain and the waits below run side
  // by side.
  SwingDoors(kDoor1Open, kDoor2Open, 1.0f, &L2Script::C0);
  co_await engine::WaitForSeconds{8.0f};

  FadeToBlack();
  co_await engine::WaitForSeconds{0.5f};
  FadeFromBlack();
  // The clown is still walking south at this point, so the rest of its walk is seen from the
  // hiding place.
  if (engine::GameObject* go = cam2.get()) go->SetActive(false);
  if (engine::GameObject* go = hidePlaceCamera.get()) go->SetActive(true);
  co_await engine::WaitForSeconds{1.3f};

  // At 12.8 s the clown is 4.8 s into the 8 s walk of C4, which is 0.6 of the way, at about z
  // −17.1. Changing an earlier duration on either side moves the drop to another place on its
  // path.
  DropMap();
  co_await engine::WaitForSeconds{9.5f};

  // The truck starts to move at 22.1 s, after its delay in C10, so the sound and the wheels follow
  // 0.2 s later.
  DriveOffSound();
}

void L2Script::DropMap() {
  engine::GameObject* go = Need(map, "map");
  if (!go) return;
  // Detached from its parent first, so the map falls on its own and is not carried along by what
  // held it.
  go->transform().SetParent(nullptr, true);
  if (auto* body = go->GetComponent<engine::Rigidbody>()) {
    // Until now physics left the body where it was; no longer kinematic, it falls under gravity.
    body->isKinematic = false;
  } else {
    engine().log().Warning(go->path() + ": level 2's map needs a Rigidbody to fall");
  }
}

void L2Script::DriveOffSound() {
  if (engine::GameObject* go = Need(truck, "truck")) {
    if (auto* source = go->GetComponent<engine::AudioSource>()) {
      // The source is stopped before its clip is exchanged, and Play then starts driveOff from the
      // beginning.
      source->Stop();
      source->clip = driveOff;
      source->Play();
    }
  }
  EnableLoopRotate(Need(wheel1, "wheel1"));
  EnableLoopRotate(Need(wheel2, "wheel2"));
}

// -----------------------------------------------------------------------------------------------
// The cut scene: the tween chain

void L2Script::SwingDoors(const glm::vec3& door1Angles, const glm::vec3& door2Angles, float seconds,
                          void (L2Script::*then)()) {
  // This leaf turns without a callback; only the second one reports the end, so the chain moves on
  // once and not twice. Both take the same time. A missing first door was already reported in
  // StartCutScene.
  if (engine::GameObject* go = door1.get()) {
    engine::Tween::RotateLocal(*go, door1Angles, seconds).Ease(engine::Ease::Linear);
  }
  engine::GameObject* go = Need(door2, "door2");
  if (!go) {
    (this->*then)();  // no door to wait for: the chain goes straight on
    return;
  }
  engine::Ref<L2Script> self = this;
  engine::Tween::RotateLocal(*go, door2Angles, seconds)
      .Ease(engine::Ease::Linear)
      .OnComplete([self, then] {
        if (L2Script* director = self.get()) (director->*then)();
      });
}

// Runs one leg of the walk and then calls the given step. The target is a position when turn is
// false and a set of Euler angles when it is true, so the flag has to match the constant passed
// in.
void L2Script::ClownStep(const glm::vec3& target, float seconds, bool turn,
                         void (L2Script::*then)()) {
  engine::GameObject* clown = Clown();
  if (!clown) return;  // without the clown its walk, and what follows it, cannot run
  engine::Ref<L2Script> self = this;
  auto next = [self, then] {
    if (L2Script* director = self.get()) (director->*then)();
  };
  if (turn) {
    engine::Tween::Rotate(*clown, target, seconds).Ease(engine::Ease::Linear).OnComplete(next);
  } else {
    engine::Tween::Move(*clown, target, seconds).Ease(engine::Ease::Linear).OnComplete(next);
  }
}

// Nothing waits for this move, so it never holds up the clown. A missing camera has already been
// reported by StartCutScene.
void L2Script::CameraMove(const glm::vec3& target) {
  if (engine::GameObject* go = cam2.get()) {
    engine::Tween::Move(*go, target, 1.0f).Ease(engine::Ease::Linear);
  }
}

void L2Script::C0() {
  if (engine::GameObject* clown = Clown()) {
    PlaySource(clown);
    // "Walk1" is set once here and no later step gives the clown another state, so the turns are
    // made in the same animation.
    if (auto* animator = clown->GetComponent<engine::Animator>()) animator->Play("Walk1");
  }
  CameraMove(kCamDoors);
  ClownStep(kClownOut, 1.0f, false, &L2Script::C1);
}

void L2Script::C1() {
  ClownStep(kFacingWest, kTurnSeconds, true, &L2Script::C2);
}
void L2Script::C2() {
  ClownStep(kClownWest, 2.0f, false, &L2Script::C3);
}
void L2Script::C3() {
  ClownStep(kFacingSouth, kTurnSeconds, true, &L2Script::C4);
}

// The camera needs 1 s to reach its place behind the clown, while the clown walks for 8 s, so most
// of the walk is seen from a camera at rest.
void L2Script::C4() {
  CameraMove(kCamSouth);
  ClownStep(kClownSouth, 8.0f, false, &L2Script::C5);
}

void L2Script::C5() {
  ClownStep(kFacingEast, kTurnSeconds, true, &L2Script::C6);
}
void L2Script::C6() {
  ClownStep(kClownEast, 2.0f, false, &L2Script::C7);
}
void L2Script::C7() {
  ClownStep(kFacingNorth, kTurnSeconds, true, &L2Script::C8);
}
void L2Script::C8() {
  ClownStep(kClownAtCab, 2.0f, false, &L2Script::C9);
}

// Reached 21 s after the press. The clown is switched off before the doors close, as if it had got
// into the cab.
void L2Script::C9() {
  if (Game_Controller* controller = Game_Controller::Static.get();
      controller && controller->clown) {
    controller->clown->SetActive(false);
  }
  // The closing sound comes from the second door, while the opening sound came from the first.
  PlaySource(door2.get());
  SwingDoors(kDoorShut, kDoorShut, 0.5f, &L2Script::C10);
}

void L2Script::C10() {
  engine::GameObject* go = Need(truck, "truck");
  if (!go) {
    // Without a truck the ending comes at once, so the player still gets the button and the
    // objective.
    C11();
    return;
  }
  engine::Ref<L2Script> self = this;
  // With the doors shut at 21.5 s, the delay of 0.6 s and the drive of 3 s bring C11 at 25.1 s.
  engine::Tween::Move(*go, kTruckGone, 3.0f)
      .Ease(engine::Ease::Linear)
      .Delay(0.6f)
      .OnComplete([self] {
        if (L2Script* director = self.get()) director->C11();
      });
}

void L2Script::C11() {
  if (engine::GameObject* go = truck.get()) go->SetActive(false);
  if (engine::GameObject* go = Need(line, "line")) go->SetActive(false);
  // The button is now labelled "Leave", and pressing it takes the second branch of Hide.
  if (engine::GameObject* go = Need(hideButton, "hideButton")) go->SetActive(true);
  if (GamePlayScript* gameplay = GamePlayScript::Static.get()) {
    if (gameplay->hintText) gameplay->hintText->SetText(kMapObjective);
    gameplay->FadeIn();
  }
}

// -----------------------------------------------------------------------------------------------
// The map and the closing sequence

void L2Script::Picked() {
  if (GameManager::Instance().isVibrate) {
    engine::Haptics::Of(engine()).Play(engine::HapticType::MediumImpact);
  }
  StartCoroutine(LevelWin());
}

engine::Routine L2Script::LevelWin() {
  // Set before the first wait, so the level already counts as won during the 3 s until the panel.
  GameManager::Instance().win = true;
  if (GamePlayScript* gameplay = GamePlayScript::Static.get()) {
    if (gameplay->pause) gameplay->pause->SetActive(false);
    if (gameplay->firstPersonCanvas) gameplay->firstPersonCanvas->SetEnabled(false);
  }
  co_await engine::WaitForSeconds{2.0f};
  FadeToBlack();
  co_await engine::WaitForSeconds{1.0f};
  // Looked up again after the waits instead of keeping the pointer from before them, since the
  // object may have gone in the meantime.
  if (GamePlayScript* gameplay = GamePlayScript::Static.get()) gameplay->LevelWin();
}

}  // namespace game
