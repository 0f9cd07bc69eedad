#pragma once

namespace game {

/// Registers the main menu, the level selection and the scene-change buttons with the scene
/// loader.
void RegisterFrontendComponents();

}  // namespace game
