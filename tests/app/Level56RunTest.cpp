// Plays levels 5 and 6 through, headless, the way a player would: the real game binary, the
// gameplay scene with the clown on its patrol, `--seed 1` and an input script that waits for
// the game. The seed fixes where the key lies and how the clown walks. Every step waits for the
// one before it (a walk's end, a door's swing); only the end of each hold is a time on the
// level's clock, which is the clown's: timed for the patrol as it stands (a changed house or
// patrol means re-timing those, a changed walk does not).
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

constexpr const char* kComplete = "UI/GameplayCanvas/Popups/LevelCompletePanel";
constexpr const char* kFailed = "UI/GameplayCanvas/Popups/LevelFailedPanel";

/// The key put out in the first frame (the path of the one Key switched on), or "".
std::string DrawnKey(const RunResult& r) {
  for (const auto& j : r.Events("active")) {
    const std::string path = j["path"];
    if (j["value"] == true && path.find("/KeySpots/") != std::string::npos) return path;
  }
  return "";
}

/// A door swinging open: the sound it starts with.
nlohmann::json Opens(const std::string& door) {
  return {{"ev", "sound"}, {"path", door}, {"action", "play"}};
}

/// A winning run: the key taken, the door opened after it, the win and nothing caught.
void ExpectWon(const RunResult& r, const std::string& key, const std::string& door, int next) {
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
  ASSERT_EQ(DrawnKey(r), key) << "seed 1 draws another key now: re-time the route for it";
  const double taken = r.Switched(key, false);
  ASSERT_GT(taken, 0.5) << "the key was not picked up";
  EXPECT_LT(r.First("sound", "path", "Systems/Sounds/clownNotice"), 0.0)
      << "the clown saw the player";
  const double opened = r.First("sound", "path", door, taken);
  ASSERT_GT(opened, taken) << door << " did not open with the key";
  const double won = r.First("active", "path", kComplete);
  ASSERT_GT(won, opened);
  EXPECT_GT(r.First("analytics", "status", "complete"), 0.0);
  EXPECT_LT(r.First("active", "path", kFailed), 0.0);
  EXPECT_TRUE(r.Stored("Level", next));
}

/// A capture: the failed panel (slot 1), the fail event and the faint, within 150 s, no win.
void ExpectCaught(const RunResult& r) {
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const double notice = r.First("sound", "path", "Systems/Sounds/clownNotice");
  ASSERT_GT(notice, 0.5) << "the clown never saw the player";
  const double faint = r.First("sound", "path", "Systems/Sounds/PlayerFaint", notice);
  EXPECT_NEAR(faint - notice, 4.5, 0.1);
  const double failed = r.First("active", "path", kFailed);
  ASSERT_GT(failed, faint);
  EXPECT_NEAR(failed - notice, 9.3, 0.1);
  EXPECT_LT(failed, 150.0);
  EXPECT_NEAR(r.First("analytics", "status", "fail"), failed, 0.05);
  EXPECT_LT(r.First("active", "path", kComplete), 0.0);
}

}  // namespace

namespace {

// The level-5 route: to the hall statue and a hold while the clown leaves the dining room; the
// key on the sideboard; the long hold behind the costume rails until the clown's corridor legs
// are over; the hall door and the exit behind it.
TEST_F(HeadlessRun, LevelFiveIsWonWithTheKeyTheSeedPutsOut) {
  Script route;
  route.Walk("HideHallStatue", 0.5)
      .WalkAt(7.0, "Key")  // the clown has left the dining room
      .Use("Key", 0.3)
      .Walk("HideCostumeRoom", 0.5)
      .WalkAt(36.0, "HallDoor")  // the clown's corridor legs are over
      .Use("HallDoor", 0.3)
      .When(Opens("World/DoorSlots/HallDoor"))
      .Walk("Exit", 1.2);
  const fs::path script = Write("level5.jsonl", route.text());
  const RunResult r = Start(
      "--pref Level=5 --pref levelConditions=5 --scene 2_Gameplay --seed 1 "
      "--seconds 60 --input " +
      script.string());
  ExpectWon(r, "Levels/Level5/KeySpots/Sideboard/Key", "World/DoorSlots/HallDoor", 6);
  EXPECT_GT(r.First("active", "path", kComplete), r.Expect("input", "target", "Exit"))
      << "won before the last leg";
}

// The level-6 route: through doorway B behind the costume rails; the key on the mirror table in
// the same room; back behind the rails; down the south corridor to the ring door and in.
TEST_F(HeadlessRun, LevelSixIsWonWithTheKeyTheSeedPutsOut) {
  Script route;
  route.Walk("HideCostumeRoom", 0.5)
      .WalkAt(6.0, "Key")
      .Use("Key", 0.3)
      .Walk("HideCostumeRoom", 0.5)
      .WalkAt(20.0, "RingDoor")
      .Use("RingDoor", 0.3)
      .When(Opens("World/DoorSlots/RingDoor"))
      .Walk("Exit", 1.2);
  const fs::path script = Write("level6.jsonl", route.text());
  const RunResult r = Start(
      "--pref Level=6 --pref levelConditions=6 --scene 2_Gameplay --seed 1 "
      "--seconds 45 --input " +
      script.string());
  ExpectWon(r, "Levels/Level6/KeySpots/MirrorTable/Key", "World/DoorSlots/RingDoor", 7);
  EXPECT_GT(r.First("active", "path", kComplete), r.Expect("input", "target", "Exit"))
      << "won before the last leg";
  // The friend sobs in the cage from the start.
  EXPECT_GE(r.First("sound", "path", "Levels/Level6/L6Friend"), 0.0);
}

// Standing on the corridor's centre line, where the clown's corridor legs pass: caught.
class CorridorCatch : public HeadlessRun, public ::testing::WithParamInterface<int> {};

TEST_P(CorridorCatch, WaitingInTheCorridorIsCaught) {
  const int level = GetParam();
  const fs::path script = Write("catch.jsonl", Script().Walk("CatchSpot", 0.5).text());
  const RunResult r = Start("--pref Level=" + std::to_string(level) +
                            " --pref levelConditions=" + std::to_string(level) +
                            " --scene 2_Gameplay --seed 1 --seconds 150 "
                            "--input " +
                            script.string());
  ExpectCaught(r);
}

INSTANTIATE_TEST_SUITE_P(Levels, CorridorCatch, ::testing::Values(5, 6),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Level" + std::to_string(info.param);
                         });

}  // namespace
