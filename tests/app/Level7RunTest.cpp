// Level 7 played headless through the command line: from the ring room's start to the keypad,
// the code, the cage door and the level-complete panel; and the same after the rewarded hint.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;
using scenario::HeadlessRun;
using scenario::RunResult;

constexpr const char* kComplete = "UI/GameplayCanvas/Popups/LevelCompletePanel";
constexpr const char* kFailed = "UI/GameplayCanvas/Popups/LevelFailedPanel";
constexpr const char* kHintPanel = "UI/GameplayCanvas/Popups/HintPanel";

/// The first time the object at `path` was switched to `on`, at or after `from`; -1 when never.
double Switched(const RunResult& r, const std::string& path, bool on, double from = 0.0) {
  for (const auto& j : r.Events("active")) {
    if (j["path"] == path && j["value"] == on && j["rt"].get<double>() >= from) {
      return j["rt"].get<double>();
    }
  }
  return -1.0;
}

bool StoredLevel(const RunResult& r, int level) {
  for (const auto& j : r.Events("prefs")) {
    if (j["key"] == "Level" && j["value"] == level && j["rt"].get<double>() > 0.0) return true;
  }
  return false;
}

/// The keypad and the cage, `shift` seconds after the level's own start: walk to the post, use
/// the keypad, key in 1-3-5-8 (the fourth digit decides: the kit's keypad has no Enter key), aim
/// at the cage door and open it.
std::string CageRoute(double shift) {
  std::string out;
  auto line = [&](double at, const std::string& rest) {
    out += "{\"at\": " + std::to_string(shift + at) + ", " + rest + "}\n";
  };
  line(0.5, R"("do": "walk", "target": "Keypad")");
  line(1.5, R"("do": "aim", "target": "Keypad")");
  line(1.8, R"("do": "button", "name": "Interact", "for": 0.1)");
  line(2.5, R"("do": "click", "target": "Key1")");
  line(2.8, R"("do": "click", "target": "Key3")");
  line(3.1, R"("do": "click", "target": "Key5")");
  line(3.4, R"("do": "click", "target": "Key8")");
  line(4.5, R"("do": "aim", "target": "SecurityDoor")");
  line(4.8, R"("do": "button", "name": "Interact", "for": 0.1)");
  return out;
}

TEST_F(HeadlessRun, LevelSevenIsWonByKeyingTheBalloonCodeAndOpeningTheCage) {
  const fs::path script = Write("level7.jsonl", CageRoute(0.0));
  const RunResult r = Start(
      "--pref Level=7 --pref levelConditions=7 --scene 2_Gameplay --seed 1 --seconds 10 --input " +
      script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;

  // The keypad opens on the press; the accepted code stays on its display 0.8 s after the
  // fourth digit (released at 3.5), then it closes.
  const double shown = Switched(r, "Keypad Keypad", true);
  EXPECT_NEAR(shown, 1.8, 0.05) << "the keypad never opened";
  EXPECT_NEAR(Switched(r, "Keypad Keypad", false, shown + 0.01), 4.3, 0.05)
      << "the code was not accepted";
  EXPECT_GT(r.First("haptic", "type", "Success"), 3.4);

  // The cage door opens on the press; the level-complete panel follows 3 s later.
  const double opened = r.First("sound", "path", "Levels/Level7/SecurityDoor");
  EXPECT_NEAR(opened, 4.8, 0.05) << "the cage door did not open";
  EXPECT_NEAR(Switched(r, "UI/GameplayCanvas/BtnPause", false, 1.0), opened, 0.05);
  const double won = Switched(r, kComplete, true);
  EXPECT_NEAR(won - opened, 3.0, 0.05);
  EXPECT_EQ(Switched(r, kFailed, true), -1.0);
  EXPECT_TRUE(StoredLevel(r, 8));
}

TEST_F(HeadlessRun, LevelSevensRewardedHintShowsItsPanelAndTheCodeStillOpensTheCage) {
  // From the menu, whose start initialises the advertisements (the policy answered before), to
  // the level list and level 7; the gameplay scene is built at 8.6 s.
  const fs::path script = Write("level7hint.jsonl", std::string(R"(
{"at": 0.5, "do": "click", "target": "BtnPlay"}
{"at": 3.5, "do": "click", "target": "Level7"}
{"at": 9.5, "do": "click", "target": "AdConfirmationPopup"}
{"at": 10.0, "do": "click", "target": "ShowRewardedAd"}
{"at": 13.5, "do": "click", "target": "BtnOkHint"}
)") + CageRoute(13.5));
  const RunResult r =
      Start("--pref Policy=1 --pref Level=7 --seed 1 --ads fill --seconds 22.5 --input " +
            script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;

  // The rewarded advertisement plays for 3 s and its reward opens the hint panel.
  const double hint = Switched(r, kHintPanel, true);
  ASSERT_GT(hint, 10.0) << "the hint panel never showed";
  EXPECT_NEAR(hint, 13.1, 0.1);
  EXPECT_NEAR(Switched(r, kHintPanel, false, hint), 13.6, 0.05);
  const double won = Switched(r, kComplete, true);
  EXPECT_NEAR(won, 13.5 + 7.8, 0.1);
  EXPECT_TRUE(StoredLevel(r, 8));
}

TEST_F(HeadlessRun, LevelSevenIsLostByStandingInThePatrolledCorridor) {
  const fs::path script =
      Write("level7catch.jsonl", R"({"at": 0.5, "do": "walk", "target": "CatchSpot"})");
  const RunResult r = Start(
      "--pref Level=7 --pref levelConditions=7 --scene 2_Gameplay --seed 1 --seconds 60 --input " +
      script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const double failed = Switched(r, kFailed, true);
  ASSERT_GT(failed, 0.5) << "the clown never caught the player";
  EXPECT_GT(r.First("sound", "path", "Systems/Sounds/PlayerFaint"), 0.5);
  EXPECT_NEAR(r.First("analytics", "status", "fail"), failed, 0.02);
  EXPECT_EQ(Switched(r, kComplete, true), -1.0);
  EXPECT_FALSE(StoredLevel(r, 8));
}

}  // namespace
