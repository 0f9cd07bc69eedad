// Plays levels 3 and 4 through, headless, the way a player would: the real game binary, the
// gameplay scene and an input script that waits for the game.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;
using scenario::HeadlessRun;
using scenario::RunResult;
using scenario::Script;

/// How many times the sound at `path` started.
int Plays(const RunResult& r, const std::string& path) {
  int n = 0;
  for (const auto& j : r.Events("sound")) n += j["path"] == path && j["action"] == "play";
  return n;
}

nlohmann::json Sound(const std::string& path) {
  return {{"ev", "sound"}, {"path", path}, {"action", "play"}};
}

constexpr const char* kComplete = "UI/GameplayCanvas/Popups/LevelCompletePanel";
constexpr const char* kFailed = "UI/GameplayCanvas/Popups/LevelFailedPanel";
constexpr const char* kShedDoor = "World/ClownYard/Shed/ShedDoor";

/// From level 4's start to the shed door, opened; the next line waits for it to start to swing.
Script& OpenTheShed(Script& route, double after) {
  return route.Walk("ShedDoor", after).Use("ShedDoor", 0.3).When(Sound(kShedDoor));
}

TEST_F(HeadlessRun, LevelThreeIsWonByFollowingTheTrailThroughTheFairgroundToTheYardGate) {
  const fs::path script = Write("level3.jsonl", Script().Walk("Exit", 0.5).text());
  const RunResult r = Start(
      "--pref Level=3 --pref levelConditions=3 --scene 2_Gameplay "
      "--seconds 40 --input " +
      script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
  const double objective3 =
      r.First("text", "value", "Follow the Footprints to find the clown House.");
  EXPECT_GE(objective3, 0.0);
  EXPECT_LT(objective3, 0.1) << "the objective is set in the first frame";

  // The trail is about 70 m long: the walk takes well over ten seconds, and nothing but the
  // exit ends the level.
  const double set = r.Expect("input", "target", "Exit");
  const double won = r.First("active", "path", kComplete);
  ASSERT_GT(won - set, 11.5) << "the trail is the only way: no shortcut to the gate";
  EXPECT_LT(won - set, 31.5);
  EXPECT_LT(r.First("active", "path", kFailed), 0.0);
  EXPECT_TRUE(r.Stored("Level", 4));
}

// The route stands in front of the truck's rear (on its ramp) to open it, clear of the leaf's
// swing, and goes through the front door in a straight line from the porch: the walking bot's
// mesh does not lead through the 1 m doorway, while the player fits through it. Each door is
// given its swing (from its sound) before the walk through it.
TEST_F(HeadlessRun, LevelFourIsWonThroughTheShedTheTruckAndTheMainDoor) {
  Script route;
  OpenTheShed(route, 0.5)
      .Walk("TruckKey", 1.2)
      .Use("TruckKey", 0.3)
      .When({{"ev", "text"}, {"path", "UI/FirstPersonHud/Items"}, {"value", "Truck Key"}})
      .Walk("RearRamp", 0.5)
      .Use("TruckDoor", 0.5)
      .When(Sound("Levels/Level4/L4Truck/TruckDoor"))
      .Walk("MainDoorKey", 1.7)
      .Use("MainDoorKey", 0.3)
      .When({{"ev", "text"}, {"value", "Enter into to house."}})
      .Walk("MainDoor", 0.7)
      .Use("MainDoor", 0.3)
      .When(Sound("World/DoorSlots/MainDoor"))
      .Walk("PorchBulb", 1.2)
      .Do(2.0, R"("do": "aim", "target": "Exit")")
      .Do(0.2, R"("do": "axis", "name": "Vertical", "value": 1, "for": 1.2)");
  const fs::path script = Write("level4.jsonl", route.text());
  const RunResult r = Start(
      "--pref Level=4 --pref levelConditions=4 --scene 2_Gameplay "
      "--seconds 45 --input " +
      script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
  const double objective4 = r.First("text", "value", "Find the key to open the clown truck.");
  EXPECT_GE(objective4, 0.0);
  EXPECT_LT(objective4, 0.1) << "the objective is set in the first frame";

  // The shed door is the first outward door: the shock comes 0.2 s after it starts to open,
  // and only once in the run although the truck's door swings outward too.
  const double shedOpened =
      r.First("sound", "path", kShedDoor, r.Expect("input", "name", "Interact"));
  ASSERT_GT(shedOpened, 0.0) << "the shed door did not open";
  const double shock = r.First("sound", "path", "Systems/Sounds/shocking1");
  EXPECT_NEAR(shock - shedOpened, 0.2, 0.05);
  EXPECT_EQ(Plays(r, "Systems/Sounds/shocking1"), 1);

  // The truck key opens the truck and is used up inside it; the house key then shows the way
  // in for 5 s and makes the main door usable.
  const double truckUsed = r.Expect("input", "target", "TruckDoor");
  const double truckOpened = r.First("sound", "path", "Levels/Level4/L4Truck/TruckDoor", truckUsed);
  EXPECT_GT(truckOpened, 0.0) << "the truck stayed shut";
  // Held in the hand, the key is under the camera when the cargo bay's trigger takes it.
  const double keyGone = r.First("active", "path", "Player/MainCamera/Hand/TruckKey");
  EXPECT_GT(keyGone, truckOpened) << "the truck key is used up in the cargo bay";
  EXPECT_LT(r.First("sound", "path", "Systems/Sounds/throwSound"), 0.0)
      << "the used-up key was dropped";
  const double enter = r.First("text", "value", "Enter into to house.");
  EXPECT_GT(enter, keyGone);
  EXPECT_GT(r.First("enabled", "path", "World/DoorSlots/MainDoor"), 0.0);
  EXPECT_GT(r.First("sound", "path", "World/DoorSlots/MainDoor", enter), 0.0)
      << "the main door stayed shut";

  const double won = r.First("active", "path", kComplete);
  ASSERT_GT(won, enter);
  EXPECT_LT(r.First("active", "path", kFailed), 0.0);
  EXPECT_TRUE(r.Stored("Level", 5));
}

TEST_F(HeadlessRun, LevelFoursShockPlaysAgainAtTheShedAfterAReplay) {
  Script route;
  OpenTheShed(route, 0.5)
      .Click("BtnPause", 1.2)
      .Click("BtnReplay", 0.5)
      .When({{"ev", "scene_loaded"}, {"name", "2_Gameplay"}});
  OpenTheShed(route, 1.9);
  const fs::path script = Write("replay.jsonl", route.text());
  const RunResult r = Start(
      "--pref Level=4 --pref levelConditions=4 --scene 2_Gameplay "
      "--seconds 20 --input " +
      script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const double reloaded = r.First("scene_loaded", "name", "2_Gameplay", 0.1);
  ASSERT_GT(reloaded, r.Expect("input", "target", "BtnReplay"));
  std::vector<double> opened, shocks;
  for (const auto& j : r.Events("sound")) {
    if (j["action"] != "play") continue;
    if (j["path"] == kShedDoor) opened.push_back(j["rt"]);
    if (j["path"] == "Systems/Sounds/shocking1") shocks.push_back(j["rt"]);
  }
  ASSERT_EQ(opened.size(), 2u);
  ASSERT_EQ(shocks.size(), 2u) << "once per run, and the replay is a new run";
  EXPECT_LT(opened[0], reloaded);
  EXPECT_GT(opened[1], reloaded);
  for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(shocks[i] - opened[i], 0.2, 0.05);
}

}  // namespace
