// Plays levels 5 and 6 through, headless, the way a player would: the real game binary, the
// gameplay scene with the clown on its patrol, `--seed 1` and a timed input script. The seed
// fixes where the key lies and how the clown walks; the holds are fixed waits, timed for the
// house as it stands (a changed house or patrol means re-timing them).
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;
using scenario::HeadlessRun;
using scenario::RunResult;

constexpr const char* kComplete = "UI/GameplayCanvas/Popups/LevelCompletePanel";
constexpr const char* kFailed = "UI/GameplayCanvas/Popups/LevelFailedPanel";

bool StoredLevel(const RunResult& r, int level) {
  for (const auto& j : r.Events("prefs")) {
    if (j["key"] == "Level" && j["value"] == level && j["rt"].get<double>() > 0.0) return true;
  }
  return false;
}

/// The key put out in the first frame (the path of the one Key switched on), or "".
std::string DrawnKey(const RunResult& r) {
  for (const auto& j : r.Events("active")) {
    const std::string path = j["path"];
    if (j["value"] == true && path.find("/KeySpots/") != std::string::npos) return path;
  }
  return "";
}

/// The real time the object at `path` was first switched off; -1 if never.
double SwitchedOff(const RunResult& r, const std::string& path) {
  for (const auto& j : r.Events("active")) {
    if (j["path"] == path && j["value"] == false) return j["rt"].get<double>();
  }
  return -1.0;
}

/// The real time of the analytics progression event with `status`; -1 if none.
double Progression(const RunResult& r, const std::string& status) {
  for (const auto& j : r.Events("analytics")) {
    if (j["kind"] == "progression" && j.value("status", "") == status) return j["rt"].get<double>();
  }
  return -1.0;
}

/// A winning run: the key taken, the door opened after it, the win and nothing caught.
void ExpectWon(const RunResult& r, const std::string& key, const std::string& door, int next) {
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
  ASSERT_EQ(DrawnKey(r), key) << "seed 1 draws another key now: re-time the route for it";
  const double taken = SwitchedOff(r, key);
  ASSERT_GT(taken, 0.5) << "the key was not picked up";
  EXPECT_LT(r.First("sound", "path", "Systems/Sounds/clownNotice"), 0.0)
      << "the clown saw the player";
  const double opened = r.First("sound", "path", door, taken);
  ASSERT_GT(opened, taken) << door << " did not open with the key";
  const double won = r.First("active", "path", kComplete);
  ASSERT_GT(won, opened);
  EXPECT_GT(Progression(r, "complete"), 0.0);
  EXPECT_LT(r.First("active", "path", kFailed), 0.0);
  EXPECT_TRUE(StoredLevel(r, next));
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
  EXPECT_NEAR(Progression(r, "fail"), failed, 0.05);
  EXPECT_LT(r.First("active", "path", kComplete), 0.0);
}

}  // namespace

namespace {

// The level-5 route: to the hall statue and a hold while the clown leaves the dining room; the
// key on the sideboard; the long hold behind the costume rails until the clown's corridor legs
// are over; the hall door and the exit behind it.
TEST_F(HeadlessRun, LevelFiveIsWonWithTheKeyTheSeedPutsOut) {
  const fs::path script = Write("level5.jsonl", R"(
{"at": 0.5, "do": "walk", "target": "HideHallStatue"}
{"at": 7.0, "do": "walk", "target": "Key"}
{"at": 11.5, "do": "aim", "target": "Key"}
{"at": 11.8, "do": "button", "name": "Interact", "for": 0.1}
{"at": 12.3, "do": "walk", "target": "HideCostumeRoom"}
{"at": 36.0, "do": "walk", "target": "HallDoor"}
{"at": 40.0, "do": "aim", "target": "HallDoor"}
{"at": 40.3, "do": "button", "name": "Interact", "for": 0.1}
{"at": 41.5, "do": "walk", "target": "Exit"}
)");
  const RunResult r = Start(
      "--pref Level=5 --pref levelConditions=5 --scene 2_Gameplay --seed 1 "
      "--seconds 60 --input " +
      script.string());
  ExpectWon(r, "Levels/Level5/KeySpots/Sideboard/Key", "World/DoorSlots/HallDoor", 6);
  EXPECT_GT(r.First("active", "path", kComplete), 41.5) << "won before the last leg";
}

// The level-6 route: through doorway B behind the costume rails; the key on the mirror table in
// the same room; back behind the rails; down the south corridor to the ring door and in.
TEST_F(HeadlessRun, LevelSixIsWonWithTheKeyTheSeedPutsOut) {
  const fs::path script = Write("level6.jsonl", R"(
{"at": 0.5, "do": "walk", "target": "HideCostumeRoom"}
{"at": 6.0, "do": "walk", "target": "Key"}
{"at": 8.5, "do": "aim", "target": "Key"}
{"at": 8.8, "do": "button", "name": "Interact", "for": 0.1}
{"at": 9.3, "do": "walk", "target": "HideCostumeRoom"}
{"at": 20.0, "do": "walk", "target": "RingDoor"}
{"at": 26.0, "do": "aim", "target": "RingDoor"}
{"at": 26.3, "do": "button", "name": "Interact", "for": 0.1}
{"at": 27.5, "do": "walk", "target": "Exit"}
)");
  const RunResult r = Start(
      "--pref Level=6 --pref levelConditions=6 --scene 2_Gameplay --seed 1 "
      "--seconds 45 --input " +
      script.string());
  ExpectWon(r, "Levels/Level6/KeySpots/MirrorTable/Key", "World/DoorSlots/RingDoor", 7);
  EXPECT_GT(r.First("active", "path", kComplete), 27.5) << "won before the last leg";
  // The friend sobs in the cage from the start.
  EXPECT_GE(r.First("sound", "path", "Levels/Level6/L6Friend"), 0.0);
}

// Standing on the corridor's centre line, where the clown's corridor legs pass: caught.
class CorridorCatch : public HeadlessRun, public ::testing::WithParamInterface<int> {};

TEST_P(CorridorCatch, WaitingInTheCorridorIsCaught) {
  const int level = GetParam();
  const fs::path script =
      Write("catch.jsonl", R"({"at": 0.5, "do": "walk", "target": "CatchSpot"})");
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
