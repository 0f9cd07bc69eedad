#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/SoundBank.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/runtime/Engine.h"
#include "game/GameSetup.h"
#include "game/core/PlayerPrefs.h"
#include "support/TestSupport.h"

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

/// The gameplay scene built for one level (stored as the current and the highest unlocked level),
/// with every warning and error of the log collected.
class LevelScene : public ::testing::Test {
 protected:
  void LoadLevel(int level) {
    e_ = MakeGameEngine();
    e_->log().AddSink([this](engine::LogLevel l, std::string_view line) {
      if (l != engine::LogLevel::Info) warnings_.emplace_back(line);
    });
    game::_PlayerPrefs::SetCurrentLevelNumber(level);
    game::_PlayerPrefs::SetLevelNumber(level);
    e_->scenes().LoadNow("2_Gameplay");
    Step(1);
  }
  void Step(int frames = 1) { test::StepFrames(*e_, frames); }
  void StepSeconds(double s) { Step(static_cast<int>(s * 60.0 + 0.5)); }
  engine::GameObject* Find(const std::string& path) {
    engine::GameObject* found = test::FindPath(*e_, path);
    if (!found) ADD_FAILURE() << "no object at " << path;
    return found;
  }

  std::unique_ptr<engine::Engine> e_;
  std::vector<std::string> warnings_;
};

}  // namespace gametest
