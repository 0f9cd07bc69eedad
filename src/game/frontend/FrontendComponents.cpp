/*
 * Enters each behaviour in the global registry under a string separate from its C++ type, so
 * renaming a class leaves its registered name unchanged.
 */
#include "game/frontend/FrontendComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/frontend/LevelSelection.h"
#include "game/frontend/MainMenu.h"

namespace game {

void RegisterFrontendComponents() {
  auto& r = engine::ComponentRegistry::Global();
  r.Register<MainMenu>("MainMenu");
  r.Register<MainMenuCamera>("MainMenuCamera");
  r.Register<LevelSelection>("LevelSelection");
  r.Register<SwitchScene>("SwitchScene");
  r.Register<Replay>("Replay");
}

}  // namespace game
