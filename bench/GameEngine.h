#pragma once
// An engine set up as the game sets itself up for a headless run, on the real assets: for the
// benchmarks of the game's own scenes.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include <glm/vec2.hpp>

#include "engine/audio/SoundBank.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameSetup.h"
#include "game/core/PlayerPrefs.h"

namespace benchgame {

/// What differs between the benchmarks' engines.
struct GameEngineOptions {
  int unlocked = 8;                  ///< the highest unlocked level; 0: the current one
  std::optional<uint64_t> seed;      ///< the engine's seed (the services' default without it)
  std::optional<glm::ivec2> screen;  ///< the screen's size (the engine's default without it)
};

/// The game's engine with `level` as the current level and every level unlocked.
inline std::unique_ptr<engine::Engine> MakeGameEngine(int level,
                                                      const GameEngineOptions& options = {}) {
  game::RegisterGameComponents();
  engine::Engine::Config config;
  config.assetDir = GREASEPAINT_ASSET_DIR;
  auto services = engine::Services::ForTests();
  if (options.seed) services.seed = *options.seed;
  auto e = std::make_unique<engine::Engine>(std::move(services), config);
  if (options.screen) e->screen().Resize(options.screen->x, options.screen->y);
  game::InstallGameModules(*e);
  engine::RegisterSoundBank(e->assets(), 1);
  engine::LoadMaterialLibrary(e->scenes().loader().Parse("materials.json")->root(),
                              "materials.json", e->assets());
  e->scenes().ReadBuildList();
  game::_PlayerPrefs::SetCurrentLevelNumber(level);
  game::_PlayerPrefs::SetLevelNumber(options.unlocked > 0 ? options.unlocked : level);
  return e;
}

}  // namespace benchgame
