// Plays levels 3 and 4 through, headless, the way a player would: the real game binary, the
// gameplay scene and a timed input script.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;
using scenario::HeadlessRun;
using scenario::RunResult;

/// How many times the sound at `path` started.
int Plays(const RunResult& r, const std::string& path) {
  int n = 0;
  for (const auto& j : r.Events("sound")) n += j["path"] == path && j["action"] == "play";
  return n;
}

bool StoredLevel(const RunResult& r, int level) {
  for (const auto& j : r.Events("prefs")) {
    if (j["key"] == "Level" && j["value"] == level && j["rt"].get<double>() > 0.0) return true;
  }
  return false;
}

constexpr const char* kComplete = "UI/GameplayCanvas/Popups/LevelCompletePanel";
constexpr const char* kFailed = "UI/GameplayCanvas/Popups/LevelFailedPanel";

TEST_F(HeadlessRun, LevelThreeIsWonByFollowingTheTrailThroughTheFairgroundToTheYardGate) {
  const fs::path script = Write("level3.jsonl", R"({"at": 0.5, "do": "walk", "target": "Exit"})");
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
  const double won = r.First("active", "path", kComplete);
  ASSERT_GT(won, 12.0) << "the trail is the only way: no shortcut to the gate";
  EXPECT_LT(won, 32.0);
  EXPECT_LT(r.First("active", "path", kFailed), 0.0);
  EXPECT_TRUE(StoredLevel(r, 4));
}

// The route stands in front of the truck's rear (on its ramp) to open it, clear of the leaf's
// swing, and goes through the front door in a straight line from the porch: the walking bot's
// mesh does not lead through the 1 m doorway, while the player fits through it.
TEST_F(HeadlessRun, LevelFourIsWonThroughTheShedTheTruckAndTheMainDoor) {
  const fs::path script = Write("level4.jsonl", R"(
{"at": 0.5, "do": "walk", "target": "ShedDoor"}
{"at": 4.0, "do": "aim", "target": "ShedDoor"}
{"at": 4.3, "do": "button", "name": "Interact", "for": 0.1}
{"at": 5.5, "do": "walk", "target": "TruckKey"}
{"at": 8.0, "do": "aim", "target": "TruckKey"}
{"at": 8.3, "do": "button", "name": "Interact", "for": 0.1}
{"at": 9.0, "do": "walk", "target": "RearRamp"}
{"at": 15.5, "do": "aim", "target": "TruckDoor"}
{"at": 15.8, "do": "button", "name": "Interact", "for": 0.1}
{"at": 17.5, "do": "walk", "target": "MainDoorKey"}
{"at": 21.0, "do": "aim", "target": "MainDoorKey"}
{"at": 21.3, "do": "button", "name": "Interact", "for": 0.1}
{"at": 22.0, "do": "walk", "target": "MainDoor"}
{"at": 26.0, "do": "aim", "target": "MainDoor"}
{"at": 26.3, "do": "button", "name": "Interact", "for": 0.1}
{"at": 27.5, "do": "walk", "target": "PorchBulb"}
{"at": 29.5, "do": "aim", "target": "Exit"}
{"at": 29.7, "do": "axis", "name": "Vertical", "value": 1, "for": 1.2}
)");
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
  const double shedOpened = r.First("sound", "path", "World/ClownYard/Shed/ShedDoor", 4.0);
  ASSERT_GT(shedOpened, 0.0) << "the shed door did not open";
  const double shock = r.First("sound", "path", "Systems/Sounds/shocking1");
  EXPECT_NEAR(shock - shedOpened, 0.2, 0.05);
  EXPECT_EQ(Plays(r, "Systems/Sounds/shocking1"), 1);

  // The truck key opens the truck and is used up inside it; the house key then shows the way
  // in for 5 s and makes the main door usable.
  EXPECT_GT(r.First("sound", "path", "Levels/Level4/L4Truck/TruckDoor", 15.0), 0.0)
      << "the truck stayed shut";
  // Held in the hand, the key is under the camera when the cargo bay's trigger takes it.
  const double keyGone = r.First("active", "path", "Player/MainCamera/Hand/TruckKey");
  EXPECT_GT(keyGone, 16.0) << "the truck key is used up in the cargo bay";
  EXPECT_LT(r.First("sound", "path", "Systems/Sounds/throwSound"), 0.0)
      << "the used-up key was dropped";
  const double enter = r.First("text", "value", "Enter into to house.");
  EXPECT_GT(enter, keyGone);
  EXPECT_GT(r.First("enabled", "path", "World/DoorSlots/MainDoor"), 0.0);
  EXPECT_GT(r.First("sound", "path", "World/DoorSlots/MainDoor", enter), 0.0)
      << "the main door stayed shut";

  const double won = r.First("active", "path", kComplete);
  ASSERT_GT(won, enter);
  EXPECT_LT(won, 40.0);
  EXPECT_LT(r.First("active", "path", kFailed), 0.0);
  EXPECT_TRUE(StoredLevel(r, 5));
}

TEST_F(HeadlessRun, LevelFoursShockPlaysAgainAtTheShedAfterAReplay) {
  const fs::path script = Write("replay.jsonl", R"(
{"at": 0.5, "do": "walk", "target": "ShedDoor"}
{"at": 4.0, "do": "aim", "target": "ShedDoor"}
{"at": 4.3, "do": "button", "name": "Interact", "for": 0.1}
{"at": 5.5, "do": "click", "target": "BtnPause"}
{"at": 6.0, "do": "click", "target": "BtnReplay"}
{"at": 8.0, "do": "walk", "target": "ShedDoor"}
{"at": 11.5, "do": "aim", "target": "ShedDoor"}
{"at": 11.8, "do": "button", "name": "Interact", "for": 0.1}
)");
  const RunResult r = Start(
      "--pref Level=4 --pref levelConditions=4 --scene 2_Gameplay "
      "--seconds 14 --input " +
      script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const double reloaded = r.First("scene_loaded", "name", "2_Gameplay", 5.5);
  ASSERT_GT(reloaded, 5.5);
  std::vector<double> opened, shocks;
  for (const auto& j : r.Events("sound")) {
    if (j["action"] != "play") continue;
    if (j["path"] == "World/ClownYard/Shed/ShedDoor") opened.push_back(j["rt"]);
    if (j["path"] == "Systems/Sounds/shocking1") shocks.push_back(j["rt"]);
  }
  ASSERT_EQ(opened.size(), 2u);
  ASSERT_EQ(shocks.size(), 2u) << "once per run, and the replay is a new run";
  EXPECT_LT(opened[0], reloaded);
  EXPECT_GT(opened[1], reloaded);
  for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(shocks[i] - opened[i], 0.2, 0.05);
}

}  // namespace
