#pragma once
// An engine set up as the game sets itself up for a headless run, on the real assets: for the
// benchmarks of the game's own scenes.
#include <memory>

#include "engine/audio/SoundBank.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameSetup.h"
#include "game/core/PlayerPrefs.h"

namespace benchgame {

/// The game's engine with `level` as the current level and every level unlocked.
inline std::unique_ptr<engine::Engine> MakeGameEngine(int level) {
  game::RegisterGameComponents();
  engine::Engine::Config config;
  config.assetDir = GREASEPAINT_ASSET_DIR;
  auto e = std::make_unique<engine::Engine>(engine::Services::ForTests(), config);
  game::InstallGameModules(*e);
  engine::RegisterSoundBank(e->assets(), 1);
  engine::LoadMaterialLibrary(e->scenes().loader().Parse("materials.json")->root(),
                              "materials.json", e->assets());
  e->scenes().ReadBuildList();
  game::_PlayerPrefs::SetCurrentLevelNumber(level);
  game::_PlayerPrefs::SetLevelNumber(8);
  return e;
}

}  // namespace benchgame
