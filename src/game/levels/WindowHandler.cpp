/*
 * Runs the window prompt as a small two-state machine held in windowOpen. EnableWindow sets the
 * flag and shows the button, ray and collider; Update polls for a press made while the aim flag is
 * set, clears the flag and passes the opening on to the level 1 director. Missing scene references
 * are logged or skipped rather than stopping the sequence.
 */
#include "game/levels/WindowHandler.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerPrefs.h"
#include "game/gameplay/GamePlayScript.h"
#include "game/levels/L1Script.h"
#include "kit/touch/VirtualInput.h"

namespace game {

namespace {

/// GamePlayScript::controls slot of the on-screen interact button.
constexpr size_t kInteractControl = 2;

// Slot 2 exists only if controls holds at least three entries, so the size is tested before
// indexing; a short list or an empty slot leaves the button as it is.
void ShowInteractButton(bool show) {
  GamePlayScript* gameplay = GamePlayScript::Static.get();
  if (!gameplay || gameplay->controls.size() <= kInteractControl ||
      !gameplay->controls[kInteractControl]) {
    return;
  }
  gameplay->controls[kInteractControl]->SetActive(show);
}

}  // namespace

void WindowHandler::Start() {
  once = false;
  // An EnableWindow call made before Start would be undone here.
  windowOpen = false;
}

void WindowHandler::Reflect(engine::Reflector& r) {
  r.Field("windowRaycaster", windowRaycaster);
  r.Operation("EnableWindow", this, &WindowHandler::EnableWindow);
  r.Operation("DisableWindow", this, &WindowHandler::DisableWindow);
}

void WindowHandler::SetCollider(bool on) {
  if (auto* box = GetComponent<engine::BoxCollider>()) {
    box->SetEnabled(on);
  } else {
    engine().log().Warning(gameObject().path() +
                           ": WindowHandler needs a BoxCollider on its own object for the aim "
                           "ray to meet; add one in the scene");
  }
}

void WindowHandler::EnableWindow() {
  windowOpen = true;
  ShowInteractButton(true);
  if (windowRaycaster) {
    // A missing ray object costs only a warning; the window still counts as armed.
    windowRaycaster->SetActive(true);
  } else {
    engine().log().Warning(gameObject().path() +
                           ": WindowHandler has no windowRaycaster to switch on; fill it in the "
                           "scene");
  }
  SetCollider(true);
}

void WindowHandler::DisableWindow() {
  SetCollider(false);
}

void WindowHandler::Update() {
  // Aim is tested before input, so both must hold in the same frame: a press made just before the
  // aim arrives is not remembered.
  if (!windowOpen || !GameManager::Instance().isWindowRaycaster) return;
  if (!kit::touch::VirtualInput::Of(engine()).GetButtonDown(kit::touch::VirtualInput::kInteract)) {
    return;
  }
  // Cleared before the level check, so the prompt is used up in any level, though only level 1
  // goes on to open the window. The box collider stays enabled.
  windowOpen = false;
  ShowInteractButton(false);
  if (windowRaycaster) windowRaycaster->SetActive(false);
  if (_PlayerPrefs::GetCurrentLevelNumber() != 1) return;
  if (L1Script* director = L1Script::Static.get()) {
    director->OpenWindow();
  } else {
    engine().log().Warning(gameObject().path() +
                           ": the window was opened in level 1 without a level-1 director (no "
                           "L1Script on the level's root)");
  }
}

}  // namespace game
