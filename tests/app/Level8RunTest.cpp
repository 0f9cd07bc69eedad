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
using scenario::Script;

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

/// Out of the ring room into the costume room, a hold timed for seed 1's patrol (its end on the
/// level's clock), along the corridor and through the kitchen to the side door, open it, and
/// out into the side yard; the next line waits for the player to get there.
Script ToTheSideYard() {
  Script route;
  route.Walk("HideCostumeRoom", 0.5)
      .WalkAt(8.0, "SideDoor")
      .Use("SideDoor", 0.1)
      .When({{"ev", "sound"}, {"path", "World/ClownHouse/Doors/SideDoor"}, {"action", "play"}})
      .Walk("L8Collider", 0.8);
  return route;
}

TEST_F(HeadlessRun, LevelEightIsWonByTakingTheFriendOutOfTheSideDoorAndRunningForTheGate) {
  const fs::path script = Write("level8.jsonl", ToTheSideYard().Walk("Exit", 0.2).text());
  const RunResult r = Start(std::string(kRun) + "--seconds 35 --input " + script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
  EXPECT_GE(r.First("text", "value", "Take your friend and escape from the clown house."), 0.0);
  EXPECT_NEAR(r.First("sound", "path", "Levels/Level8"), 1.5, 0.05) << "the escape sound";

  // The side door opens, the side yard sets the clown on the player, and the gate ends it.
  EXPECT_GE(r.First("sound", "path", "World/ClownHouse/Doors/SideDoor"),
            r.Expect("input", "name", "Interact"))
      << "the side door stayed shut";
  const double escaped = Enabled(r, "Clown", "ClownHandler1");
  ASSERT_GT(escaped, r.Expect("input", "target", "L8Collider"))
      << "the player never reached the side yard";
  // The patrol never noticed the two sneaking out; the first notice is the chase's announcement.
  const double notice = r.First("sound", "path", "Systems/Sounds/clownNotice");
  EXPECT_GE(notice, escaped);
  EXPECT_LT(notice, escaped + 0.2);

  // The rescue ending: the clown goes at the gate, 3 s to the rescue set, 6 s of it, 1 s of
  // black, then the final panel.
  const double atGate = r.Switched("Clown", false, escaped);
  ASSERT_GT(atGate, escaped) << "the exit was never reached";
  const double rescue = r.Switched(kRescue, true);
  EXPECT_NEAR(rescue - atGate, 3.0, 0.05);
  EXPECT_NEAR(r.First("text", "value",
                      "Thanks my friend for saving my life.\n I will never forget this.", escaped),
              rescue, 0.02);
  const double won = r.Switched(kFinal, true);
  EXPECT_NEAR(won - rescue, 7.0, 0.1);
  EXPECT_NEAR(r.First("analytics", "status", "complete"), won, 0.02);
  EXPECT_LT(r.Switched(kFailed, true), 0.0) << "nobody was caught";
  EXPECT_LT(r.Switched(kFriend, false), 0.0) << "the friend came all the way";
}

TEST_F(HeadlessRun, LevelEightsChaseCatchesAPlayerWhoStopsOutsideAndTakesTheFriend) {
  const fs::path script = Write("capture8.jsonl", ToTheSideYard().text());
  const RunResult r = Start(std::string(kRun) + "--seconds 32 --input " + script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const double escaped = Enabled(r, "Clown", "ClownHandler1");
  ASSERT_GT(escaped, r.Expect("input", "target", "L8Collider"));

  // The clown comes out through the side door; within 4 m the catch begins, 0.55 s later the
  // friend is gone, and the failure panel follows 9.85 s after the catch began.
  const double gone = r.Switched(kFriend, false, escaped);
  ASSERT_GT(gone, escaped) << "the chase never caught up";
  const double failed = r.Switched(kFailed, true);
  EXPECT_NEAR(failed - (gone - 0.55), 9.85, 0.1);
  EXPECT_NEAR(r.First("analytics", "status", "fail"), failed, 0.02);
  EXPECT_GT(r.First("sound", "path", "Systems/Sounds/PlayerFaint", escaped), gone);
  EXPECT_LT(r.Switched(kRescue, true), 0.0);
  EXPECT_LT(r.Switched(kFinal, true), 0.0);
}

}  // namespace
