// Level 8 played headless through the command line with the friend in tow: out of the open cage,
// a hold in the costume room while the clown walks the front rooms, through the kitchen to the
// side door, and the run across the side yard and the yard to the gate, with the clown behind.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;
using scenario::HeadlessRun;
using scenario::RunResult;

/// The first time the object at `path` was switched to `on`, at or after `from`; -1 when never.
double Switched(const RunResult& r, const std::string& path, bool on, double from = 0.0) {
  for (const auto& j : r.Events("active")) {
    if (j["path"] == path && j["value"] == on && j["rt"].get<double>() >= from) {
      return j["rt"].get<double>();
    }
  }
  return -1.0;
}

/// The first time the component `component` of `path` was switched on; -1 when never.
double Enabled(const RunResult& r, const std::string& path, const std::string& component) {
  for (const auto& j : r.Events("enabled")) {
    if (j["path"] == path && j["component"] == component && j["value"] == true) {
      return j["rt"].get<double>();
    }
  }
  return -1.0;
}

constexpr const char* kFinal = "UI/GameplayCanvas/Popups/FinalLevelCompletePanel";
constexpr const char* kFailed = "UI/GameplayCanvas/Popups/LevelFailedPanel";
constexpr const char* kFriend = "Levels/Level8/L8Friend";
constexpr const char* kRescue = "Levels/Level8/L8RescueSet";
constexpr const char* kRun = "--pref Level=8 --pref levelConditions=8 --seed 1 --scene 2_Gameplay ";

/// Out of the ring room into the costume room, a hold timed for seed 1's patrol, along the
/// corridor and through the kitchen to the side door, open it, and out into the side yard.
const std::string kToTheSideYard = R"(
{"at": 0.5, "do": "walk", "target": "HideCostumeRoom"}
{"at": 8.0, "do": "walk", "target": "SideDoor"}
{"at": 12.4, "do": "aim", "target": "SideDoor"}
{"at": 12.7, "do": "button", "name": "Interact", "for": 0.1}
{"at": 13.5, "do": "walk", "target": "L8Collider"}
)";

TEST_F(HeadlessRun, LevelEightIsWonByTakingTheFriendOutOfTheSideDoorAndRunningForTheGate) {
  const fs::path script = Write("level8.jsonl", kToTheSideYard + R"(
{"at": 14.3, "do": "walk", "target": "Exit"}
)");
  const RunResult r = Start(std::string(kRun) + "--seconds 30.5 --input " + script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
  EXPECT_GE(r.First("text", "value", "Take your friend and escape from the clown house."), 0.0);
  EXPECT_NEAR(r.First("sound", "path", "Levels/Level8"), 1.5, 0.05) << "the escape sound";

  // The side door opens, the side yard sets the clown on the player, and the gate ends it.
  EXPECT_GT(r.First("sound", "path", "World/ClownHouse/Doors/SideDoor"), 12.6)
      << "the side door stayed shut";
  const double escaped = Enabled(r, "Clown", "ClownHandler1");
  ASSERT_GT(escaped, 13.5) << "the player never reached the side yard";
  // The patrol never noticed the two sneaking out; the first notice is the chase's announcement.
  const double notice = r.First("sound", "path", "Systems/Sounds/clownNotice");
  EXPECT_GE(notice, escaped);
  EXPECT_LT(notice, escaped + 0.2);

  // The rescue ending: the clown goes at the gate, 3 s to the rescue set, 6 s of it, 1 s of
  // black, then the final panel.
  const double atGate = Switched(r, "Clown", false, escaped);
  ASSERT_GT(atGate, escaped) << "the exit was never reached";
  const double rescue = Switched(r, kRescue, true);
  EXPECT_NEAR(rescue - atGate, 3.0, 0.05);
  EXPECT_NEAR(r.First("text", "value",
                      "Thanks my friend for saving my life.\n I will never forget this.", escaped),
              rescue, 0.02);
  const double won = Switched(r, kFinal, true);
  EXPECT_NEAR(won - rescue, 7.0, 0.1);
  EXPECT_NEAR(r.First("analytics", "status", "complete"), won, 0.02);
  EXPECT_LT(Switched(r, kFailed, true), 0.0) << "nobody was caught";
  EXPECT_LT(Switched(r, kFriend, false), 0.0) << "the friend came all the way";
}

TEST_F(HeadlessRun, LevelEightsChaseCatchesAPlayerWhoStopsOutsideAndTakesTheFriend) {
  const fs::path script = Write("capture8.jsonl", kToTheSideYard);
  const RunResult r = Start(std::string(kRun) + "--seconds 28.5 --input " + script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const double escaped = Enabled(r, "Clown", "ClownHandler1");
  ASSERT_GT(escaped, 13.5);

  // The clown comes out through the side door; within 4 m the catch begins, 0.55 s later the
  // friend is gone, and the failure panel follows 9.85 s after the catch began.
  const double gone = Switched(r, kFriend, false, escaped);
  ASSERT_GT(gone, escaped) << "the chase never caught up";
  const double failed = Switched(r, kFailed, true);
  EXPECT_NEAR(failed - (gone - 0.55), 9.85, 0.1);
  EXPECT_NEAR(r.First("analytics", "status", "fail"), failed, 0.02);
  EXPECT_GT(r.First("sound", "path", "Systems/Sounds/PlayerFaint", escaped), gone);
  EXPECT_LT(Switched(r, kRescue, true), 0.0);
  EXPECT_LT(Switched(r, kFinal, true), 0.0);
}

}  // namespace
