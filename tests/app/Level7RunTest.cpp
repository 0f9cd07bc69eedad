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
using scenario::Script;

constexpr const char* kComplete = "UI/GameplayCanvas/Popups/LevelCompletePanel";
constexpr const char* kFailed = "UI/GameplayCanvas/Popups/LevelFailedPanel";
constexpr const char* kHintPanel = "UI/GameplayCanvas/Popups/HintPanel";
constexpr const char* kKeypad = "Keypad Keypad";

nlohmann::json Shown(const std::string& path, bool on) {
  return {{"ev", "active"}, {"path", path}, {"value", on}};
}

/// The keypad and the cage, `after` seconds after the line before: walk to the post, use the
/// keypad, key in 1-3-5-8 once it is up (the fourth digit decides: the kit's keypad has no
/// Enter key), and once it has closed on the code, aim at the cage door and open it.
Script& CageRoute(Script& route, double after) {
  return route.Walk("Keypad", after)
      .Use("Keypad", 0.3)
      .When(Shown(kKeypad, true))
      .Click("Key1", 0.6)
      .Click("Key3", 0.3)
      .Click("Key5", 0.3)
      .Click("Key8", 0.3)
      .When(Shown(kKeypad, false))
      .Use("SecurityDoor", 0.2);
}

TEST_F(HeadlessRun, LevelSevenIsWonByKeyingTheBalloonCodeAndOpeningTheCage) {
  Script route;
  const fs::path script = Write("level7.jsonl", CageRoute(route, 0.5).text());
  const RunResult r = Start(
      "--pref Level=7 --pref levelConditions=7 --scene 2_Gameplay --seed 1 --seconds 15 --input " +
      script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;

  // The keypad opens on the press; the accepted code stays on its display 0.8 s after the
  // fourth digit (released 0.1 s after its click), then it closes.
  const double press = r.Expect("input", "name", "Interact");
  const double shown = r.Switched(kKeypad, true);
  EXPECT_NEAR(shown, press, 0.05) << "the keypad never opened";
  const double fourth = r.Expect("input", "target", "Key8");
  EXPECT_NEAR(r.Switched(kKeypad, false, shown + 0.01), fourth + 0.9, 0.05)
      << "the code was not accepted";
  EXPECT_GT(r.First("haptic", "type", "Success"), fourth);

  // The cage door opens on the press; the level-complete panel follows 3 s later.
  const double opened = r.First("sound", "path", "Levels/Level7/SecurityDoor");
  EXPECT_NEAR(opened, r.Expect("input", "name", "Interact", fourth), 0.05)
      << "the cage door did not open";
  EXPECT_NEAR(r.Switched("UI/GameplayCanvas/BtnPause", false, 1.0), opened, 0.05);
  const double won = r.Switched(kComplete, true);
  EXPECT_NEAR(won - opened, 3.0, 0.05);
  EXPECT_EQ(r.Switched(kFailed, true), -1.0);
  EXPECT_TRUE(r.Stored("Level", 8));
}

TEST_F(HeadlessRun, LevelSevensRewardedHintShowsItsPanelAndTheCodeStillOpensTheCage) {
  // From the menu, whose start initialises the advertisements (the policy answered before), to
  // the level list and level 7, the hint, and the cage once the hint is closed.
  const auto loaded = [](const std::string& scene) -> nlohmann::json {
    return {{"ev", "scene_loaded"}, {"name", scene}};
  };
  Script route;
  route.Click("BtnPlay", 0.5)
      .When(loaded("1_LevelSelection"))
      .Click("Level7", 0.9)
      .When(loaded("2_Gameplay"))
      .Click("AdConfirmationPopup", 0.9)
      .When(Shown("UI/GameplayCanvas/Popups/HintConfirmPanel", true))
      .Click("ShowRewardedAd", 0.4)
      .When(Shown(kHintPanel, true))
      .Click("BtnOkHint", 0.4);
  CageRoute(route, 0.5);
  const fs::path script = Write("level7hint.jsonl", route.text());
  const RunResult r = Start(
      "--pref Policy=1 --pref Level=7 --seed 1 --ads fill --seconds 30 --input " + script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;

  // The rewarded advertisement plays for 3 s (from its button's release) and its reward opens
  // the hint panel.
  const double asked = r.Expect("input", "target", "ShowRewardedAd");
  const double hint = r.Switched(kHintPanel, true);
  ASSERT_GT(hint, asked) << "the hint panel never showed";
  EXPECT_NEAR(hint - asked, 3.1, 0.1);
  EXPECT_NEAR(r.Switched(kHintPanel, false, hint), r.Expect("input", "target", "BtnOkHint") + 0.1,
              0.05);
  const double opened = r.First("sound", "path", "Levels/Level7/SecurityDoor");
  ASSERT_GT(opened, hint) << "the cage door did not open";
  EXPECT_NEAR(r.Switched(kComplete, true) - opened, 3.0, 0.1);
  EXPECT_TRUE(r.Stored("Level", 8));
}

TEST_F(HeadlessRun, LevelSevenIsLostByStandingInThePatrolledCorridor) {
  const fs::path script = Write("level7catch.jsonl", Script().Walk("CatchSpot", 0.5).text());
  const RunResult r = Start(
      "--pref Level=7 --pref levelConditions=7 --scene 2_Gameplay --seed 1 --seconds 60 --input " +
      script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const double failed = r.Switched(kFailed, true);
  ASSERT_GT(failed, 0.5) << "the clown never caught the player";
  EXPECT_GT(r.First("sound", "path", "Systems/Sounds/PlayerFaint"), 0.5);
  EXPECT_NEAR(r.First("analytics", "status", "fail"), failed, 0.02);
  EXPECT_EQ(r.Switched(kComplete, true), -1.0);
  EXPECT_FALSE(r.Stored("Level", 8));
}

}  // namespace
