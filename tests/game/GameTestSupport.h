#pragma once

#include <memory>

#include "engine/audio/SoundBank.h"
#include "engine/core/Engine.h"
#include "engine/render/MaterialLibrary.h"
#include "game/GameSetup.h"

namespace gametest {

/// An engine on the game's own assets with every component the game's scenes use, its sounds,
/// materials and build list, the trace captured: the state a launch is in before a scene loads.
inline std::unique_ptr<engine::Engine> MakeGameEngine() {
  game::RegisterGameComponents();
  engine::Engine::Config config;
  config.assetDir = GREASEPAINT_GAME_ASSETS;
  auto e = std::make_unique<engine::Engine>(engine::Services::ForTests(), config);
  e->trace().SetCapture(true);
  game::InstallGameModules(*e);
  engine::RegisterSoundBank(e->assets(), 1);
  engine::LoadMaterialLibrary(e->scenes().loader().Parse("materials.json")->root(),
                              "materials.json", e->assets());
  e->scenes().ReadBuildList();
  return e;
}

}  // namespace gametest
