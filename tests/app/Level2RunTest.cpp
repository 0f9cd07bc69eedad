// Level 2 played headless through the command line, from the start on the pavement to the
// level-complete panel: into the ticket hut, the hide, the cut scene, out of hiding, the map.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;
using scenario::HeadlessRun;
using scenario::RunResult;
using scenario::Script;

constexpr const char* kHide = "Levels/Level2/L2HideCanvas/Hide";

TEST_F(HeadlessRun, LevelTwoIsWonByHidingInTheHutAndPickingUpTheDroppedMap) {
  Script route;
  route.Walk("L2Collider", 0.5)
      .Click("Hide", 0.5)
      .When({{"ev", "active"}, {"path", kHide}, {"value", true}})  // the cut scene is over
      .Click("Hide", 0.8)
      .When({{"ev", "active"}, {"path", "Levels/Level2/Map"}, {"value", true}})
      .Walk("Map", 0.4)
      .Use("Map", 0.3);
  const fs::path script = Write("level2.jsonl", route.text());
  const RunResult r = Start(
      "--pref Level=2 --pref levelConditions=2 --scene 2_Gameplay "
      "--seconds 60 --input " +
      script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;

  // Walking into the hut offers the hide button before the press.
  const double offered = r.Switched(kHide, true);
  ASSERT_GT(offered, 0.5) << "the bot never reached the hut";
  const double click = r.Expect("input", "target", "Hide");
  EXPECT_LT(offered, click);

  // The press (a click releases 0.1 s after it starts) hides the player: the button, the hut's
  // volume and the controls go at once.
  const double pressed = r.Switched(kHide, false, offered);
  ASSERT_GT(pressed, click);
  EXPECT_NEAR(pressed, click + 0.1, 0.05);
  EXPECT_NEAR(r.Switched("Levels/Level2/L2Collider", false), pressed, 0.02);
  EXPECT_NEAR(r.Switched("UI/GameplayCanvas/BtnPause", false, offered), pressed, 0.02);
  EXPECT_NEAR(r.Switched("Levels/Level2/L2HideCamera", true), pressed, 0.02);

  // The cut scene on its clock: the doors open at 3.0, the second camera hands back at 11.5,
  // the doors slam at 21.0, the hide button returns with the map objective at 25.1.
  EXPECT_NEAR(r.First("sound", "path", "Levels/Level2/L2Truck/L2TruckDoor1") - pressed, 3.0, 0.05);
  const double cam2 = r.Switched("Levels/Level2/L2Cam2", true);
  EXPECT_NEAR(cam2 - pressed, 2.5, 0.05);
  EXPECT_NEAR(r.Switched("Levels/Level2/L2Cam2", false, cam2) - pressed, 11.5, 0.05);
  EXPECT_NEAR(r.Switched("Clown", false, pressed) - pressed, 21.0, 0.1);
  EXPECT_NEAR(r.First("sound", "path", "Levels/Level2/L2Truck/L2TruckDoor2") - pressed, 21.0, 0.1);
  const double back = r.Switched(kHide, true, pressed);
  EXPECT_NEAR(back - pressed, 25.1, 0.1);
  EXPECT_NEAR(r.First("text", "value", "Go & Pickup the Map dropped by clown."), back, 0.02);

  // The second press: out of hiding, the pickable map shows, and only now is the pause button
  // back (it stayed away through the whole cut scene).
  const double again = r.Expect("input", "target", "Hide", back);
  const double out = r.Switched("Levels/Level2/Map", true);
  EXPECT_NEAR(out, again + 0.1, 0.05);
  EXPECT_NEAR(r.Switched("UI/GameplayCanvas/BtnPause", true, pressed), out, 0.02);
  EXPECT_NEAR(r.Switched("UI/MobileControls/SafeArea/MoveStick", true, pressed), out, 0.02);

  // The pickup, then 3 s of game time to the panel, and level 3 unlocked.
  const double pickup = r.Expect("input", "name", "Interact", out);
  const double won = r.Switched("UI/GameplayCanvas/Popups/LevelCompletePanel", true);
  ASSERT_GT(won, pickup) << "level 2 was not won";
  EXPECT_NEAR(won - pickup, 3.0, 0.2);
  EXPECT_TRUE(r.Stored("Level", 3)) << "winning level 2 unlocks level 3";
}

}  // namespace
