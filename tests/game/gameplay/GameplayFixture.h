#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/SoundBank.h"
#include "engine/modules/EngineComponents.h"
#include "engine/runtime/Engine.h"
#include "game/clown/ClownComponents.h"
#include "game/core/CoreComponents.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerPrefs.h"
#include "game/gameplay/GamePlayScript.h"
#include "game/gameplay/Game_Controller.h"
#include "game/gameplay/GameplayComponents.h"
#include "game/player/PlayerComponents.h"
#include "kit/fps/FpsKit.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

namespace gameplaytest {

/// One frame of the scripted clock.
constexpr double kFrame = 1.0 / 60.0;

/// The test gameplay scene (tests/assets/scenes/gameplay_test.json): every reference of the
/// controller, the level set-up, the fade and the clock filled; 9 panels, 3 control groups,
/// 8 level roots, 8 player and 8 clown markers under a parent turned 90°, 6 doors, a player
/// with a first-person look, a clown with a disabled navigation agent, the ad manager and the
/// menus' music object "AudioSource".
class GameplayScene : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::fps::RegisterFpsKitComponents();
    game::RegisterCoreComponents();
    game::RegisterGameplayComponents();
    game::RegisterPlayerComponents();
    game::RegisterClownComponents();
    e = MakeEngine(online_);
    e->scenes().ReadBuildList();
    engine::RegisterSoundBank(e->assets(), 7);
    e->log().AddSink([this](engine::LogLevel level, std::string_view line) {
      if (level != engine::LogLevel::Info) warnings.emplace_back(line);
    });
  }

  static std::unique_ptr<engine::Engine> MakeEngine(bool online) {
    if (online) return test::MakeEngine();
    engine::RegisterEngineComponents();
    engine::Services services = engine::Services::ForTests();
    services.reachability = engine::NetworkReachability::NotReachable;
    engine::Engine::Config config;
    config.assetDir = GREASEPAINT_TEST_ASSETS;
    auto offline = std::make_unique<engine::Engine>(std::move(services), config);
    offline->trace().SetCapture(true);
    return offline;
  }

  /// Stores `level` as the current level and loads the scene (its creation pass runs now);
  /// `frames` frames follow, the first one running every Start.
  void Load(int level, int frames = 1, const char* scene = "gameplay_test") {
    game::_PlayerPrefs::SetCurrentLevelNumber(level);
    e->scenes().LoadNow(scene);
    Step(frames);
  }

  void Step(int frames = 1) { test::StepFrames(*e, frames, kFrame); }
  /// Steps until `seconds` of real time have passed since `from`.
  void StepUntilReal(double from, double seconds) {
    while (e->time().realtimeSinceStartup() < from + seconds - 1e-9) Step();
  }
  double Now() const { return e->time().realtimeSinceStartup(); }

  game::GamePlayScript& gps() { return *game::GamePlayScript::Static; }
  game::Game_Controller& gc() { return *game::Game_Controller::Static; }
  game::GameManager& gm() { return game::GameManager::Instance(); }
  bool PanelShown(size_t slot) { return gps().popups.at(slot)->activeSelf(); }

  /// Design-event identifiers sent so far ("GamePlay:Pause:1").
  std::vector<std::string> DesignEvents() const {
    std::vector<std::string> ids;
    for (const auto& ev : test::CapturedEvents(e->trace(), "analytics")) {
      if (ev["kind"] == "design") ids.push_back(ev["id"]);
    }
    return ids;
  }
  bool Sent(const std::string& id) const {
    for (const auto& s : DesignEvents()) {
      if (s == id) return true;
    }
    return false;
  }
  /// Progression events as "start 3", "complete 3", "fail 3".
  std::vector<std::string> Progression() const {
    std::vector<std::string> out;
    for (const auto& ev : test::CapturedEvents(e->trace(), "analytics")) {
      if (ev["kind"] == "progression") {
        out.push_back(ev["status"].get<std::string>() + " " +
                      std::to_string(ev["score"].get<int>()));
      }
    }
    return out;
  }
  /// Real times of the ad manager's calls named `call`.
  std::vector<double> AdCalls(const std::string& call) const {
    std::vector<double> at;
    for (const auto& ev : test::CapturedEvents(e->trace(), "ads")) {
      if (ev["call"] == call) at.push_back(ev["rt"]);
    }
    return at;
  }
  /// Sources (by object name) that started playing.
  std::vector<std::string> Played() const {
    std::vector<std::string> names;
    for (const auto& ev : test::CapturedEvents(e->trace(), "sound")) {
      if (ev["action"] == "play") {
        const std::string path = ev["path"];
        names.push_back(path.substr(path.rfind('/') + 1));
      }
    }
    return names;
  }
  int WarningsMentioning(const std::string& text) const {
    int n = 0;
    for (const auto& w : warnings) n += w.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  bool online_ = true;
  std::unique_ptr<engine::Engine> e;
  std::vector<std::string> warnings;
};

}  // namespace gameplaytest
