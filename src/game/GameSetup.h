#pragma once

namespace engine {
class Engine;
}

namespace game {

/// Registers every component the game's scenes name: the engine's, both kits' and the game's.
/// Call once before the first engine is made.
void RegisterGameComponents();

/// Gives a new engine what the game's scenes need before the first one loads: the built-in
/// meshes, textures, on-screen control and menu sprites, the interface, the virtual input (fixed
/// after the interface routes touches) fed by keyboard and gamepad, physics and the game's hooks
/// into the first-person kit. Sounds and materials are left to the caller (their seed and their
/// errors are the caller's business).
void InstallGameModules(engine::Engine& engine);

}  // namespace game
