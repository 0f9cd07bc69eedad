// Level 2 played headless through the command line, from the start on the pavement to the
// level-complete panel: into the ticket hut, the hide, the cut scene, out of hiding, the map.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;
using scenario::HeadlessRun;
using scenario::RunResult;

/// The first `ev` line at or after `from` (real time) whose `key` equals `value`; -1 when none.
double At(const RunResult& r, const std::string& ev, const std::string& key,
          const nlohmann::json& value, double from = 0.0) {
  return r.First(ev, key, value, from);
}

/// The first time the object at `path` was switched to `on`, at or after `from`; -1 when never.
double Switched(const RunResult& r, const std::string& path, bool on, double from = 0.0) {
  for (const auto& j : r.Events("active")) {
    if (j["path"] == path && j["value"] == on && j["rt"].get<double>() >= from) {
      return j["rt"].get<double>();
    }
  }
  return -1.0;
}

constexpr const char* kHide = "Levels/Level2/L2HideCanvas/Hide";

TEST_F(HeadlessRun, LevelTwoIsWonByHidingInTheHutAndPickingUpTheDroppedMap) {
  const fs::path script = Write("level2.jsonl", R"(
{"at": 0.5, "do": "walk", "target": "L2Collider"}
{"at": 6.5, "do": "click", "target": "Hide"}
{"at": 32.5, "do": "click", "target": "Hide"}
{"at": 33.0, "do": "walk", "target": "Map"}
{"at": 37.0, "do": "aim", "target": "Map"}
{"at": 37.3, "do": "button", "name": "Interact", "for": 0.1}
)");
  const RunResult r = Start(
      "--pref Level=2 --pref levelConditions=2 --scene 2_Gameplay "
      "--seconds 44 --input " +
      script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;

  // Walking into the hut offers the hide button before the press.
  const double offered = Switched(r, kHide, true);
  ASSERT_GT(offered, 0.5) << "the bot never reached the hut";
  EXPECT_LT(offered, 6.5);

  // The press (a click releases 0.1 s after it starts) hides the player: the button, the hut's
  // volume and the controls go at once.
  const double pressed = Switched(r, kHide, false, offered);
  ASSERT_GT(pressed, 6.4);
  EXPECT_NEAR(pressed, 6.6, 0.05);
  EXPECT_NEAR(Switched(r, "Levels/Level2/L2Collider", false), pressed, 0.02);
  EXPECT_NEAR(Switched(r, "UI/GameplayCanvas/BtnPause", false, offered), pressed, 0.02);
  EXPECT_NEAR(Switched(r, "Levels/Level2/L2HideCamera", true), pressed, 0.02);

  // The cut scene on its clock: the doors open at 3.0, the second camera hands back at 11.5,
  // the doors slam at 21.0, the hide button returns with the map objective at 25.1.
  EXPECT_NEAR(At(r, "sound", "path", "Levels/Level2/L2Truck/L2TruckDoor1") - pressed, 3.0, 0.05);
  const double cam2 = Switched(r, "Levels/Level2/L2Cam2", true);
  EXPECT_NEAR(cam2 - pressed, 2.5, 0.05);
  EXPECT_NEAR(Switched(r, "Levels/Level2/L2Cam2", false, cam2) - pressed, 11.5, 0.05);
  EXPECT_NEAR(Switched(r, "Clown", false, pressed) - pressed, 21.0, 0.1);
  EXPECT_NEAR(At(r, "sound", "path", "Levels/Level2/L2Truck/L2TruckDoor2") - pressed, 21.0, 0.1);
  const double back = Switched(r, kHide, true, pressed);
  EXPECT_NEAR(back - pressed, 25.1, 0.1);
  EXPECT_NEAR(At(r, "text", "value", "Go & Pickup the Map dropped by clown."), back, 0.02);

  // The second press: out of hiding, the pickable map shows, and only now is the pause button
  // back (it stayed away through the whole cut scene).
  const double out = Switched(r, "Levels/Level2/Map", true);
  EXPECT_NEAR(out, 32.6, 0.05);
  EXPECT_NEAR(Switched(r, "UI/GameplayCanvas/BtnPause", true, pressed), out, 0.02);
  EXPECT_NEAR(Switched(r, "UI/MobileControls/SafeArea/MoveStick", true, pressed), out, 0.02);

  // The pickup, then 3 s of game time to the panel, and level 3 unlocked.
  const double won = Switched(r, "UI/GameplayCanvas/Popups/LevelCompletePanel", true);
  ASSERT_GT(won, 37.3) << "level 2 was not won";
  EXPECT_NEAR(won - 37.3, 3.0, 0.2);
  bool stored = false;
  for (const auto& j : r.Events("prefs")) stored |= j["key"] == "Level" && j["value"] == 3;
  EXPECT_TRUE(stored) << "winning level 2 unlocks level 3";
}

}  // namespace
