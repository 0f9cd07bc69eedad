/*
 * Runs level 1's window prompt and cut scene as a mix of timed coroutines and tweens whose
 * completion callbacks start the next step. OpenWindow turns the window and leads to PlayCutScene;
 * the kid's arrival starts StartScene, which blows the smoke and sends the camera back; the
 * camera's last moves then run CameraDip, KidTaken and HandBackControl in turn. StartScene keeps
 * running beside those camera moves, so its waits and their durations have to be changed together.
 * Missing objects are mostly bridged by going straight on or by an equal wait.
 */
#include "game/levels/L1Script.h"

#include <glm/glm.hpp>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/device/Haptics.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/SoundController.h"
#include "game/gameplay/GamePlayScript.h"
#include "game/gameplay/Game_Controller.h"
#include "game/levels/WindowHandler.h"

namespace game {

engine::Ref<L1Script> L1Script::Static;

namespace {

constexpr const char* kWindowObjective = "Now Look at window and press Interact Button!";
constexpr const char* kKeyObjective =
    "That kid needs yout help! Find a key in the drawers to get down\nto the street.";

// The window's turn: top-hung, its bottom edge swings out and up to an awning.
constexpr glm::vec3 kWindowOpen{0.0f, 0.0f, 90.0f};
constexpr float kWindowSeconds = 1.0f;

// Where the kid stops, in front of the clown, and where the clown ends up: on the truck's step,
// climbing in after the kid.
constexpr glm::vec3 kKidStop{82.0f, 25.0f, -14.2f};
// Also decides when StartScene begins, since that waits for the arrival. The clown's "Throw" comes
// 1.5 s after it, at 11.5 s; the walk has to stay longer than 5.3 s, or "LookPose" at 6.8 s would
// replace a throw already under way.
constexpr float kKidWalkSeconds = 10.0f;
constexpr glm::vec3 kKidFacing{0.0f, 90.0f, 0.0f};
constexpr glm::vec3 kClownOnStep{84.83f, 25.5f, -13.63f};
constexpr glm::vec3 kClownOnStepFacing{0.0f, 90.0f, 0.0f};

// The cut-scene camera: out over the street, back at the window, dipped below the sill, up.
constexpr glm::vec3 kCameraStreet{75.85f, 27.5f, -15.725f};
constexpr glm::vec3 kCameraWindow{67.566f, 31.1f, -15.725f};
constexpr glm::vec3 kCameraBelowSill{67.566f, 30.4f, -15.725f};

void PlayAnimation(engine::Animator* animator, const char* state) {
  if (animator) animator->Play(state);
}

// Takes a pointer to member, so the caller names the sound and the SoundController is looked up
// only when it is played. Without a controller or a source the step is silent.
void PlaySound(engine::Ref<engine::AudioSource> SoundController::*which) {
  SoundController* sounds = SoundController::Static.get();
  if (sounds && sounds->*which) (sounds->*which)->Play();
}

}  // namespace

void L1Script::Awake() {
  Static = this;
}

void L1Script::Start() {
  if (engine::GameObject* go = Need(key, "key")) go->SetActive(true);
  if (engine::GameObject* go = Need(cutScene, "cutScene")) go->SetActive(true);
}

// The field names match the ones Need puts in its warnings, so a warning can be traced straight to
// the reference to fill.
void L1Script::Reflect(engine::Reflector& r) {
  r.Field("cutScene", cutScene);
  r.Field("kid", kid);
  r.Field("smoke", smoke);
  r.Field("cameraAnim", cameraAnim);
  r.Field("window", window);
  r.Field("key", key);
  r.Field("winCollider", winCollider);
  r.Field("dummyCollider", dummyCollider);
  r.Operation("OpenWindow", this, &L1Script::OpenWindow);
  r.Operation("PlayCutScene", this, &L1Script::PlayCutScene);
}

// Warns on every call that finds the reference empty. Code that runs after such a check often
// reads the reference with get() instead, which keeps the same gap from being logged again.
engine::GameObject* L1Script::Need(const engine::Ref<engine::GameObject>& ref, const char* field) {
  if (engine::GameObject* go = ref.get()) return go;
  engine().log().Warning(gameObject().path() + ": L1Script has no " + field +
                         "; its step of level 1 is skipped (fill it in the scene)");
  return nullptr;
}

engine::Animator* L1Script::ClownAnimator() {
  Game_Controller* controller = Game_Controller::Static.get();
  engine::GameObject* clown = controller ? controller->clown.get() : nullptr;
  auto* animator = clown ? clown->GetComponent<engine::Animator>() : nullptr;
  // One warning covers three cases: no Game_Controller, no clown in it, or a clown without an
  // Animator.
  if (!animator) {
    engine().log().Warning(
        gameObject().path() +
        ": level 1's cut scene needs the clown's Animator (Game_Controller.clown)");
  }
  return animator;
}

engine::Animator* L1Script::KidAnimator() {
  engine::GameObject* go = Need(kid, "kid");
  auto* animator = go ? go->GetComponent<engine::Animator>() : nullptr;
  // Warns only when the kid exists, because Need has already reported a missing one.
  if (go && !animator) engine().log().Warning(go->path() + ": level 1's kid needs an Animator");
  return animator;
}

void L1Script::SetObjective(const std::string& text) {
  if (GamePlayScript* gameplay = GamePlayScript::Static.get()) {
    // The text is changed before the fade starts, so the hint comes in with the new words. The
    // fade runs even if there is no text object.
    if (gameplay->hintText) gameplay->hintText->SetText(text);
    gameplay->FadeIn();
  }
}

// -----------------------------------------------------------------------------------------------
// The window

engine::Routine L1Script::ActiveWindow() {
  co_await engine::WaitForSeconds{3.0f};
  SetObjective(kWindowObjective);
  // Checked after the objective is set, so the hint appears even in a scene without a window.
  engine::GameObject* go = Need(window, "window");
  if (!go) co_return;
  if (WindowHandler* prompt = go->GetComponentInChildren<WindowHandler>(true)) {
    prompt->EnableWindow();
  } else {
    engine().log().Warning(go->path() +
                           ": level 1's window has no WindowHandler on it or below it");
  }
}

void L1Script::OpenWindow() {
  engine::GameObject* go = Need(window, "window");
  if (go) {
    if (auto* creak = go->GetComponent<engine::AudioSource>()) creak->Play();
  }
  if (GameManager::Instance().isVibrate) {
    engine::Haptics::Of(engine()).Play(engine::HapticType::LightImpact);
  }
  // The callback may run a second later, so it holds a Ref and asks it for the director again
  // instead of capturing a bare this.
  engine::Ref<L1Script> self = this;
  // Shared by both paths below: the end of the turn, or an immediate call when there is no window.
  auto opened = [self] {
    L1Script* director = self.get();
    if (!director) return;
    if (engine::GameObject* guard = director->Need(director->dummyCollider, "dummyCollider")) {
      guard->SetActive(true);
    }
    if (engine::GameObject* exit = director->Need(director->winCollider, "winCollider")) {
      exit->SetActive(true);
    }
    // Takes away the window objective that ActiveWindow faded in.
    if (GamePlayScript* gameplay = GamePlayScript::Static.get()) gameplay->FadeOut();
    director->PlayCutScene();
  };
  if (go) {
    engine::Tween::Rotate(*go, kWindowOpen, kWindowSeconds)
        .Ease(engine::Ease::Linear)
        .OnComplete(opened);
  } else {
    opened();  // no window to turn: the level goes on as if it had opened
  }
}

// -----------------------------------------------------------------------------------------------
// The cut scene

void L1Script::PlayCutScene() {
  engine::GameObject* camera = Need(cameraAnim, "cameraAnim");
  if (camera) camera->SetActive(true);
  PlayAnimation(ClownAnimator(), "LookAround");
  PlayAnimation(KidAnimator(), "Walk");
  engine::Ref<L1Script> self = this;
  // Read with get() because KidAnimator, called just above, has already warned about a missing
  // kid.
  if (engine::GameObject* walker = kid.get()) {
    engine::Tween::Move(*walker, kKidStop, kKidWalkSeconds)
        .Ease(engine::Ease::Linear)
        .OnComplete([self] {
          L1Script* director = self.get();
          if (!director) return;
          if (engine::GameObject* arrived = director->kid.get()) {
            arrived->transform().SetLocalEulerAngles(kKidFacing);
          }
          PlayAnimation(director->KidAnimator(), "Idle2");
          // Started from the arrival and not from a fixed wait, so the throw follows the walk
          // whatever its length.
          director->StartCoroutine(director->StartScene());
        });
  } else {
    // Every step of StartScene then comes 10 s earlier than it would after the walk.
    StartCoroutine(StartScene());  // no kid to wait for
  }
  if (camera) {
    // The delay of 4 s and the flight of 6 s add up to the kid's 10 s walk, so camera and kid
    // arrive together.
    engine::Tween::Move(*camera, kCameraStreet, 6.0f).Ease(engine::Ease::Linear).Delay(4.0f);
  }
  // Runs beside the walk: the pose changes at 6.8 s while the kid is still on its way.
  StartCoroutine(ChangeAnimationState());
}

engine::Routine L1Script::ChangeAnimationState() {
  co_await engine::WaitForSeconds{6.8f};
  PlayAnimation(ClownAnimator(), "LookPose");
}

// The waits add up to 8.07 s before the camera is sent back, 9.07 s at the laugh and 20.07 s at
// the final fade. The camera's tweens take none of that time, because the routine does not wait
// for them.
engine::Routine L1Script::StartScene() {
  co_await engine::WaitForSeconds{1.5f};
  PlayAnimation(ClownAnimator(), "Throw");
  co_await engine::WaitForSeconds{0.3f};
  if (engine::GameObject* cloud = Need(smoke, "smoke")) cloud->SetActive(true);
  co_await engine::WaitForSeconds{0.27f};
  PlaySound(&SoundController::clownBlow);
  co_await engine::WaitForSeconds{4.0f};
  PlayAnimation(ClownAnimator(), "Idle");
  PlayAnimation(KidAnimator(), "Die");
  co_await engine::WaitForSeconds{0.7f};
  if (engine::GameObject* go = kid.get()) {
    if (auto* cry = go->GetComponent<engine::AudioSource>()) cry->Play();
  }
  co_await engine::WaitForSeconds{1.3f};
  if (engine::GameObject* cloud = smoke.get()) cloud->SetActive(false);
  if (engine::GameObject* camera = Need(cameraAnim, "cameraAnim")) {
    engine::Ref<L1Script> self = this;
    engine::Tween::Move(*camera, kCameraWindow, 0.5f)
        .Ease(engine::Ease::Linear)
        .Delay(2.5f)
        .OnComplete([self] {
          if (L1Script* director = self.get()) director->CameraDip();
        });
  } else {
    // 3.2 s is the delay of 2.5 s, the move of 0.5 s and the dip of 0.2 s that would otherwise
    // lead to KidTaken.
    StartCoroutine(After(3.2f, &L1Script::KidTaken));  // the camera's moves, without the camera
  }
  co_await engine::WaitForSeconds{1.0f};
  PlaySound(&SoundController::clownLaugh);
  co_await engine::WaitForSeconds{11.0f};
  // HandBackControl sets the key objective 14.27 s after the kid's arrival and this comes at 20.07
  // s, so the objective stays up for about 5.8 s. A longer camera sequence shortens that time.
  if (GamePlayScript* gameplay = GamePlayScript::Static.get()) gameplay->FadeOut();
}

engine::Routine L1Script::After(float seconds, void (L1Script::*step)()) {
  co_await engine::WaitForSeconds{seconds};
  (this->*step)();
}

// Callback A: below the sill, so the view shows only wall while the kid is taken away.
void L1Script::CameraDip() {
  engine::GameObject* camera = cameraAnim.get();
  if (!camera) return;
  engine::Ref<L1Script> self = this;
  engine::Tween::Move(*camera, kCameraBelowSill, 0.2f)
      .Ease(engine::Ease::Linear)
      .OnComplete([self] {
        if (L1Script* director = self.get()) director->KidTaken();
      });
}

// Callback B: the kid is gone and the clown stands on the truck's step.
void L1Script::KidTaken() {
  // Done while the camera is at its lowest point, together with moving the clown, so that neither
  // change happens in view.
  if (engine::GameObject* go = kid.get()) go->SetActive(false);
  PlayAnimation(ClownAnimator(), "Idle");
  if (Game_Controller* controller = Game_Controller::Static.get();
      controller && controller->clown) {
    controller->clown->transform().SetLocalPosition(kClownOnStep);
    controller->clown->transform().SetLocalEulerAngles(kClownOnStepFacing);
  }
  engine::GameObject* camera = cameraAnim.get();
  if (!camera) {
    // Stands in for the 2 s delay and 1 s rise below, so control comes back at the same moment
    // without a camera.
    StartCoroutine(After(3.0f, &L1Script::HandBackControl));
    return;
  }
  engine::Ref<L1Script> self = this;
  engine::Tween::Move(*camera, kCameraWindow, 1.0f)
      .Ease(engine::Ease::Linear)
      .Delay(2.0f)
      .OnComplete([self] {
        if (L1Script* director = self.get()) director->HandBackControl();
      });
}

// Callback C: the player's view and controls come back with the key objective.
void L1Script::HandBackControl() {
  // The cut-scene camera goes off before the canvases and controls come on, and it does so even
  // when there is no GamePlayScript to restore them.
  if (engine::GameObject* camera = cameraAnim.get()) camera->SetActive(false);
  GamePlayScript* gameplay = GamePlayScript::Static.get();
  if (!gameplay) return;
  if (gameplay->canvas) gameplay->canvas->SetEnabled(true);
  if (gameplay->firstPersonCanvas) gameplay->firstPersonCanvas->SetEnabled(true);
  for (auto& group : gameplay->controls) {
    if (group) group->SetActive(true);
  }
  SetObjective(kKeyObjective);
}

}  // namespace game
