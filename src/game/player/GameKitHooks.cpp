/*
 * Connects the first-person kit to the game by storing small lambdas in the engine's hook table,
 * so the kit can raise events without knowing the game's types. The lambdas capture nothing: each
 * finds the managers, sound registry or level director at the moment it runs, so the table holds
 * no pointer into a scene. Where a hook needs the engine or a routine owner, it takes it from the
 * door or panel passed in.
 */
#include "game/player/GameKitHooks.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Routine.h"
#include "engine/device/Haptics.h"
#include "engine/runtime/Engine.h"
#include "game/core/ComfortSettings.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerPrefs.h"
#include "game/core/SoundController.h"
#include "game/levels/L7Script.h"
#include "kit/fps/CodePanel.h"
#include "kit/fps/KitHooks.h"
#include "kit/fps/SwingDoor.h"

namespace game {

namespace {

constexpr int kShockLevel = 4;
constexpr float kShockDelay = 0.2f;
constexpr int kCageLevel = 7;
constexpr const char* kCageDoor = "SecurityDoor";

// Reads the setting on each call, so switching vibration off takes effect at the next event.
void HapticIfVibrating(engine::Engine& engine, engine::HapticType type) {
  if (GameManager::Instance().isVibrate) engine::Haptics::Of(engine).Play(type);
}

/// Runs on the door that started the shock; the sound registry is looked up when it is due,
/// so a scene without one (or without the source) plays nothing.
engine::Routine PlayShockLater() {
  co_await engine::WaitForSeconds{kShockDelay};
  SoundController* sounds = SoundController::Static.get();
  if (engine::AudioSource* shock = sounds ? sounds->shocking1.get() : nullptr) shock->Play();
}

}  // namespace

void InstallGameKitHooks(engine::Engine& engine) {
  kit::fps::KitHooks& hooks = kit::fps::KitHooks::Of(engine);
  hooks.useOnScreenInput = [] { return GameManager::Instance().MobileController; };
  hooks.invertLook = [] { return ComfortSettings::InvertLook(); };
  hooks.heldObjectDropped = [](engine::GameObject&) {
    SoundController* sounds = SoundController::Static.get();
    engine::AudioSource* drop = sounds ? sounds->throwSound.get() : nullptr;
    // A second drop during the sound lets it finish instead of restarting it.
    if (drop && !drop->isPlaying()) drop->Play();
  };
  hooks.lockedDoorWithoutKey = [](kit::fps::SwingDoor& door) {
    HapticIfVibrating(door.engine(), engine::HapticType::Failure);
  };
  hooks.codeAccepted = [](kit::fps::CodePanel& panel) {
    HapticIfVibrating(panel.engine(), engine::HapticType::Success);
  };
  hooks.codeRejected = [](kit::fps::CodePanel& panel) {
    HapticIfVibrating(panel.engine(), engine::HapticType::Failure);
  };
  // Level 7: using the cage door (after its own open or close) ends the level.
  hooks.doorActivated = [](kit::fps::SwingDoor& door) {
    if (door.gameObject().name() != kCageDoor) return;
    // Name and level must both match, so a door of the same name in another level does nothing
    // here.
    if (_PlayerPrefs::GetCurrentLevelNumber() != kCageLevel) return;
    if (L7Script* director = L7Script::Static.get()) director->Opened();
  };
  hooks.outwardDoorStartedOpening = [](kit::fps::SwingDoor& door) {
    GameManager& gm = GameManager::Instance();
    if (_PlayerPrefs::GetCurrentLevelNumber() != kShockLevel || gm.isPlayShockingSound) return;
    // Set before the routine starts, so another door opened during the delay fails the test above
    // and cannot schedule a second shock.
    gm.isPlayShockingSound = true;
    door.StartCoroutine(PlayShockLater());
  };
}

}  // namespace game
