// The layers of dread heard in the game binary, headless, from the trace: each place's bed where
// the level starts, the house's noises at seeded moments, and level 8's escape with the
// heartbeat while the clown walks near, the beds following the player out of the house and the
// chase music from the escape trigger to the gate.
#include <algorithm>
#include <filesystem>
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

constexpr const char* kBeds[3] = {"Systems/Dread/OutsideBed", "Systems/Dread/HouseBed",
                                  "Systems/Dread/RingBed"};
constexpr const char* kHeartbeat = "Systems/Dread/Heartbeat";
constexpr const char* kChase = "Systems/Dread/ChaseMusic";

/// The real times `path` started (or stopped) playing, in order.
std::vector<double> Times(const RunResult& r, const std::string& path,
                          const std::string& action = "play") {
  std::vector<double> out;
  for (const auto& j : r.Events("sound")) {
    if (j["path"] == path && j["action"] == action) out.push_back(j["rt"].get<double>());
  }
  return out;
}

std::string Level(int level, int seed) {
  return "--pref Level=" + std::to_string(level) +
         " --pref levelConditions=" + std::to_string(level) + " --seed " + std::to_string(seed) +
         " --scene 2_Gameplay ";
}

TEST_F(HeadlessRun, EachLevelStartsWithTheBedOfThePlaceThePlayerWakesIn) {
  struct Case {
    int level;
    const char* bed;  // the kid's bedroom, the fairground, the ring room
  };
  for (const Case c : {Case{1, kBeds[1]}, Case{3, kBeds[0]}, Case{7, kBeds[2]}}) {
    SCOPED_TRACE(c.level);
    const RunResult r = Start(Level(c.level, 1) + "--seconds 3");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* bed : kBeds) {
      const std::vector<double> plays = Times(r, bed);
      if (bed == c.bed) {
        ASSERT_EQ(plays.size(), 1u);
        EXPECT_LT(plays[0], 0.05) << "from the first frame";
      } else {
        EXPECT_TRUE(plays.empty()) << bed << " is another place's";
      }
    }
  }
}

TEST_F(HeadlessRun, TheHouseNoisesComeAtMomentsTheSeedDecides) {
  // Level 1's bedroom, standing still for 60 s: a noise every 8 to 20 s, the first after 4 to
  // 10 s; the same seed gives the same moments, another seed others.
  std::vector<double> runs[3];
  const int seeds[3] = {3, 3, 4};
  for (int i = 0; i < 3; ++i) {
    const RunResult r = Start(Level(1, seeds[i]) + "--seconds 60");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    runs[i] = Times(r, "Systems/Dread/HouseNoise");
  }
  ASSERT_GE(runs[0].size(), 3u);
  EXPECT_GE(runs[0][0], 4.0);
  EXPECT_LE(runs[0][0], 10.1);
  for (size_t k = 1; k < runs[0].size(); ++k) {
    EXPECT_GE(runs[0][k] - runs[0][k - 1], 8.0);
    EXPECT_LE(runs[0][k] - runs[0][k - 1], 20.1);
  }
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_NE(runs[0], runs[2]);
}

/// Level 8's winning route (as in Level8RunTest): out of the ring room into the costume room,
/// a hold while the clown walks the front rooms, along the corridor and through the kitchen to
/// the side door, out into the side yard, and the run for the gate.
Script EscapeRoute() {
  Script route;
  route.Walk("HideCostumeRoom", 0.5)
      .WalkAt(8.0, "SideDoor")
      .Use("SideDoor", 0.1)
      .When({{"ev", "sound"}, {"path", "World/ClownHouse/Doors/SideDoor"}, {"action", "play"}})
      .Walk("L8Collider", 0.8)
      .Walk("Exit", 0.2);
  return route;
}

TEST_F(HeadlessRun, LevelEightsDreadFollowsThePlayerFromTheRingToTheChaseAndTheGate) {
  const fs::path script = Write("dread8.jsonl", EscapeRoute().text());
  const RunResult r = Start(Level(8, 1) + "--seconds 35 --input " + script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;

  // The beds: the ring's hum where the player wakes, the house's once out of the ring room, the
  // night outside once through the side door.
  const double ring = r.Expect("sound", "path", kBeds[2]);
  EXPECT_LT(ring, 0.05);
  const double hidden = r.Expect("walked", "target", "HideCostumeRoom");
  const double house = r.Expect("sound", "path", kBeds[1]);
  EXPECT_GT(house, ring);
  EXPECT_LT(house, hidden) << "the costume room is in the house";
  const double outside = r.Expect("sound", "path", kBeds[0]);
  EXPECT_GT(outside, r.Expect("sound", "path", "World/ClownHouse/Doors/SideDoor"));

  // The heartbeat: the patrol passes near the hiding player unseen — up by at least half, then
  // back to nothing — and says nothing in the chase.
  double peak = 0.0;
  bool fellBack = false;
  double chaseStart = -1.0;
  for (const auto& j : r.trace) {
    if (j["ev"] == "enabled" && j["component"] == "ClownHandler1" && j["value"] == true)
      chaseStart = j["rt"].get<double>();
    if (j["ev"] != "sound_level" || j["path"] != kHeartbeat) continue;
    const double level = j["level"].get<double>();
    if (chaseStart >= 0.0) {
      EXPECT_EQ(level, 0.0) << "the chase at " << j["rt"];
      continue;
    }
    peak = std::max(peak, level);
    fellBack = fellBack || (peak >= 0.5 && level == 0.0);
  }
  EXPECT_GE(peak, 0.5) << "the clown came near";
  EXPECT_TRUE(fellBack) << "and went again";
  ASSERT_GT(chaseStart, 0.0) << "the chase never started";
  EXPECT_LT(outside, chaseStart) << "out of the house before the escape trigger";

  // The chase music: from the frame the chase starts, until the gate takes the clown away.
  const std::vector<double> chase = Times(r, kChase);
  ASSERT_EQ(chase.size(), 1u);
  EXPECT_NEAR(chase[0], chaseStart, 0.02);
  const double atGate = r.Switched("Clown", false, chaseStart);
  ASSERT_GT(atGate, chaseStart);
  const std::vector<double> chaseEnd = Times(r, kChase, "stop");
  ASSERT_EQ(chaseEnd.size(), 1u);
  EXPECT_GT(chaseEnd[0], atGate);
  EXPECT_LT(chaseEnd[0], atGate + 1.0) << "a short fade, then silence";
}

}  // namespace
