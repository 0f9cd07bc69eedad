#pragma once

namespace engine {
class Engine;
}

namespace game {

/// Fills the first-person kit's hooks (kit::fps::KitHooks::Of(engine)) with the game's
/// reactions; call once when the engine starts, before the first scene is built. Every hook
/// reads the game state at the moment the kit raises it:
/// - useOnScreenInput: GameManager::MobileController;
/// - invertLook: ComfortSettings::InvertLook(), read in every frame the view turns;
/// - heldObjectDropped: SoundController::throwSound plays, unless it is playing;
/// - lockedDoorWithoutKey, codeRejected: the failure haptic, only while GameManager::isVibrate;
/// - codeAccepted: the success haptic, only while GameManager::isVibrate;
/// - outwardDoorStartedOpening: in level 4 (the stored current level), while
///   GameManager::isPlayShockingSound is clear, sets it and plays SoundController::shocking1
///   0.2 s of game time later, on a routine of the door (a door deactivated or destroyed
///   meanwhile plays nothing).
/// - doorActivated: in level 7, a door named "SecurityDoor" (the cage door) calls
///   L7Script::Static->Opened() (docs/level7.md).
void InstallGameKitHooks(engine::Engine& engine);

}  // namespace game
