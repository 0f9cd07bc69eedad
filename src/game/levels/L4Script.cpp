/*
 * Turns the pickup of the main door key into a usable main door and a timed on-screen objective.
 * The scene can bind MainDoorKeyPickup as an operation; it changes the door and the text at once,
 * then leaves the fade-out to a coroutine.
 */
#include "game/levels/L4Script.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Text.h"
#include "game/gameplay/GamePlayScript.h"
#include "kit/fps/InteractionManager.h"

namespace game {

namespace {
constexpr const char* kEnterObjective = "Enter into to house.";
constexpr float kObjectiveSeconds = 5.0f;
}  // namespace

engine::Ref<L4Script> L4Script::Static;

void L4Script::Awake() {
  Static = this;
}

void L4Script::Reflect(engine::Reflector& r) {
  r.Field("truckKey", truckKey);
  r.Field("mainDoorCollider", mainDoorCollider);
  r.Field("interactionManager", interactionManager);
  r.Operation("MainDoorKeyPickup", this, &L4Script::MainDoorKeyPickup);
}

void L4Script::MainDoorKeyPickup() {
  if (truckKey) truckKey->SetActive(false);
  if (mainDoorCollider) mainDoorCollider->SetEnabled(true);
  if (GamePlayScript* gameplay = GamePlayScript::Static.get()) {
    if (gameplay->hintText) gameplay->hintText->SetText(kEnterObjective);
    gameplay->FadeIn();
  }
  StartCoroutine(DelayStoryFade());
}

engine::Routine L4Script::DelayStoryFade() {
  co_await engine::WaitForSeconds{kObjectiveSeconds};
  // Static is looked up afresh, because the pointer fetched before the wait may no longer be valid
  // when the routine resumes.
  if (GamePlayScript* gameplay = GamePlayScript::Static.get()) gameplay->FadeOut();
}

}  // namespace game
