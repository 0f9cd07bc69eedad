// The built-in player bot (--autoplay) plays the real game binary headless: it wins the levels,
// plays on from a win into the next level, starts from the title screen, and everything it does
// is an input line in the trace that replays the same run.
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

constexpr const char* kComplete = "UI/GameplayCanvas/Popups/LevelCompletePanel";
constexpr const char* kFinal = "UI/GameplayCanvas/Popups/FinalLevelCompletePanel";
constexpr const char* kFailed = "UI/GameplayCanvas/Popups/LevelFailedPanel";

/// Real times at which the object at `path` was switched on.
std::vector<double> ShownAt(const RunResult& r, const std::string& path) {
  std::vector<double> at;
  for (const auto& j : r.Events("active")) {
    if (j["path"] == path && j["value"] == true) at.push_back(j["rt"].get<double>());
  }
  return at;
}

bool Stored(const RunResult& r, const std::string& key, int value) {
  for (const auto& j : r.Events("prefs")) {
    if (j["key"] == key && j["value"] == value && j["rt"].get<double>() > 0.0) return true;
  }
  return false;
}

/// Warnings and errors logged before real time `until`.
std::vector<std::string> ProblemsBefore(const RunResult& r, double until) {
  std::vector<std::string> out;
  for (const auto& j : r.Events("log")) {
    if (j["level"] != "info" && j["rt"].get<double>() < until) out.push_back(j["msg"]);
  }
  return out;
}

/// The run ended by itself or by its time limit, or in a level after `level` (the bot plays on,
/// and a later level is not what the test is about): an error line of the bot naming it.
void ExpectEndAfter(const RunResult& r, int level) {
  if (r.exitCode == 0) return;
  EXPECT_EQ(r.exitCode, 2) << r.err;
  const size_t at = r.err.find("error: autoplay: ");
  ASSERT_NE(at, std::string::npos) << r.err;
  const size_t number = r.err.find("level ", at);
  ASSERT_NE(number, std::string::npos) << r.err;
  EXPECT_GT(std::stoi(r.err.substr(number + 6)), level) << r.err;
}

/// The bot's inputs as an input script: the trace's `input` lines without the trace's fields.
std::string InputsAsScript(const RunResult& r) {
  std::string script;
  for (nlohmann::json j : r.Events("input")) {
    for (const char* field : {"frame", "t", "rt", "ev"}) j.erase(field);
    script += j.dump() + "\n";
  }
  return script;
}

std::string LevelArgs(int level, int seed, double seconds) {
  return "--pref Level=" + std::to_string(level) +
         " --pref levelConditions=" + std::to_string(level) + " --scene 2_Gameplay --seed " +
         std::to_string(seed) + " --seconds " + std::to_string(seconds) + " --autoplay";
}

// Levels 1 to 4 do not depend on the seed: one run each, with room after the win (the bot
// plays on into the next level, which is not what these cases check).
struct OpenLevel {
  int level;
  double seconds;
};

class AutoplayOpenLevel : public HeadlessRun, public ::testing::WithParamInterface<OpenLevel> {};

TEST_P(AutoplayOpenLevel, TheBotWinsTheLevelAndUnlocksTheNext) {
  const OpenLevel c = GetParam();
  const RunResult r = Start(LevelArgs(c.level, 1, c.seconds));
  ExpectEndAfter(r, c.level);
  const std::vector<double> won = ShownAt(r, kComplete);
  ASSERT_FALSE(won.empty()) << "level " << c.level << " was not won\n" << r.err;
  EXPECT_TRUE(ShownAt(r, kFailed).empty());
  EXPECT_EQ(ProblemsBefore(r, won.front()), std::vector<std::string>{}) << "a clean first attempt";
  EXPECT_TRUE(Stored(r, "Level", c.level + 1));
  // Between the win and the next level the bot's one input is the press onward.
  const double next = r.First("scene_load", "name", "2_Gameplay", won.front());
  for (const auto& j : r.Events("input")) {
    const double at = j["rt"].get<double>();
    if (at > won.front() && (next < 0.0 || at < next)) {
      EXPECT_EQ(j.value("target", ""), "BtnNextLevel") << j.dump();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, AutoplayOpenLevel,
                         ::testing::Values(OpenLevel{1, 60}, OpenLevel{2, 52}, OpenLevel{3, 34},
                                           OpenLevel{4, 38}),
                         [](const auto& info) {
                           return "Level" + std::to_string(info.param.level);
                         });

// Levels 5 to 8 are played in the clown's house: the seed fixes the clown's patrol (and in
// levels 5 and 6 the key drawn), so each level is played on several seeds, each its own case.
// The time limit is the level's slowest win on those seeds with room to spare.
struct HouseRun {
  int level;
  int seed;
  double seconds;
};

class AutoplayHouseLevel : public HeadlessRun, public ::testing::WithParamInterface<HouseRun> {};

TEST_P(AutoplayHouseLevel, TheBotWinsTheLevelWithoutBeingCaught) {
  const HouseRun c = GetParam();
  const RunResult r = Start(LevelArgs(c.level, c.seed, c.seconds));
  ExpectEndAfter(r, c.level);
  const std::vector<double> won = ShownAt(r, c.level == 8 ? kFinal : kComplete);
  ASSERT_FALSE(won.empty()) << "level " << c.level << " seed " << c.seed << " was not won\n"
                            << r.err;
  const std::vector<double> caught = ShownAt(r, kFailed);
  EXPECT_TRUE(caught.empty() || caught.front() > won.front()) << "caught at " << caught.front();
}

std::vector<HouseRun> HouseRuns() {
  // Level 6's seeds draw the mirror table's, the bedside table's and the kitchen island's key
  // (the sink's and the carousel horse's cannot be taken: the bot starts the level again until
  // another is drawn, which takes longer than a case should).
  struct Level {
    int level;
    std::vector<int> seeds;
    double seconds;
  };
  const Level levels[] = {{5, {1, 2, 3, 4, 5}, 75.0},
                          {6, {1, 2, 3}, 60.0},
                          {7, {1, 2, 3, 4, 5}, 15.0},
                          {8, {1, 2, 3, 4, 5}, 40.0}};
  std::vector<HouseRun> runs;
  for (const Level& l : levels) {
    for (int seed : l.seeds) runs.push_back({l.level, seed, l.seconds});
  }
  return runs;
}

INSTANTIATE_TEST_SUITE_P(Levels, AutoplayHouseLevel, ::testing::ValuesIn(HouseRuns()),
                         [](const auto& info) {
                           return "Level" + std::to_string(info.param.level) + "Seed" +
                                  std::to_string(info.param.seed);
                         });

TEST_F(HeadlessRun, TheBotPressesNextLevelAfterAWinAndPlaysTheNextLevelThroughToTheEnd) {
  const RunResult r = Start(LevelArgs(7, 1, 60));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<double> won = ShownAt(r, kComplete);
  ASSERT_EQ(won.size(), 1u) << r.err;
  const double pressed = r.First("input", "target", "BtnNextLevel", won[0]);
  ASSERT_GT(pressed, won[0]);
  EXPECT_LT(pressed, won[0] + 2.0) << "the bot presses on at once";
  EXPECT_GT(r.First("scene_loaded", "name", "2_Gameplay", pressed), pressed);
  const double built = r.First("active", "path", "Levels/Level8", pressed);
  ASSERT_GT(built, pressed);
  const std::vector<double> escaped = ShownAt(r, kFinal);
  ASSERT_EQ(escaped.size(), 1u) << r.err;
  EXPECT_GT(escaped[0], built) << "level 8 was won after it began";
  // The game is over: the run ends by the bot's quit, well before the time limit.
  const double quit = r.First("input", "do", "quit", escaped[0]);
  EXPECT_NEAR(quit - escaped[0], 3.0, 0.1);
  EXPECT_LT(r.trace.back()["rt"].get<double>(), quit + 0.1);
}

TEST_F(HeadlessRun, FromTheTitleScreenTheBotAcceptsThePolicyAndStartsTheCurrentLevel) {
  const RunResult r =
      Start("--pref Level=3 --pref levelConditions=3 --seed 1 --seconds 40 --autoplay");
  ExpectEndAfter(r, 3);
  std::vector<std::string> scenes;
  for (const auto& j : r.Events("scene_loaded")) scenes.push_back(j["name"]);
  ASSERT_GE(scenes.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(scenes.begin(), scenes.begin() + 3),
            (std::vector<std::string>{"0_MainMenu", "1_LevelSelection", "2_Gameplay"}));
  EXPECT_TRUE(Stored(r, "Policy", 1));
  EXPECT_GE(r.First("input", "target", "Level3"), 0.0) << "the framed level is the one started";
  EXPECT_GE(r.First("active", "path", "Levels/Level3"), 0.0);
  EXPECT_FALSE(ShownAt(r, kComplete).empty()) << r.err;
}

TEST_F(HeadlessRun, TheBotsInputLinesReplayTheSameRunAsAScript) {
  // Level 5 on seed 2: holds timed against the clown's patrol, a key, a door and the exit.
  const RunResult bot = Start(LevelArgs(5, 2, 35));
  ASSERT_EQ(bot.exitCode, 0) << bot.err;
  const std::vector<double> won = ShownAt(bot, kComplete);
  ASSERT_FALSE(won.empty()) << bot.err;
  const fs::path script = Write("bot.jsonl", InputsAsScript(bot));
  // A fresh data folder, as the bot's run had (the later --data-dir wins).
  const RunResult replay = Start("--data-dir " + (dir_ / "replay").string() +
                                 " --pref Level=5 --pref levelConditions=5 --scene 2_Gameplay "
                                 "--seed 2 --seconds 35 --input " +
                                 script.string());
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  // The same frames: everything but the bot's own log lines is the same, line for line.
  std::vector<nlohmann::json> expected;
  for (const auto& j : bot.trace) {
    if (j["ev"] != "log" || j["msg"].get<std::string>().rfind("autoplay:", 0) != 0)
      expected.push_back(j);
  }
  ASSERT_EQ(replay.trace.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(replay.trace[i], expected[i]) << "line " << i;
}

TEST_F(HeadlessRun, TheBotRefusesWhatItCannotPlayInOneLineAndANonZeroExit) {
  const RunResult room = Start("--scene TestRoom --seconds 5 --autoplay");
  EXPECT_EQ(room.exitCode, 2);
  EXPECT_NE(room.err.find("autoplay: there is nothing to play in scene 'TestRoom'"),
            std::string::npos)
      << room.err;

  const fs::path script = Write("s.jsonl", R"({"at": 1.0, "do": "quit"})");
  const RunResult both = Start("--autoplay --seconds 5 --input " + script.string());
  EXPECT_EQ(both.exitCode, 2);
  EXPECT_NE(both.err.find("--autoplay plays by itself"), std::string::npos) << both.err;
  EXPECT_TRUE(both.trace.empty()) << "the game does not start half-configured";
}

// Two runs from fresh data folders with one seed write the same trace, line for
// line: events inside a frame (the clown's two feet touching down together) come in a fixed
// order, so a trace diff between runs shows only real differences.
TEST_F(HeadlessRun, TwoRunsWithOneSeedWriteTheSameTraceLineForLine) {
  const std::string args = "--autoplay --seed 3 --seconds 300";  // title screen to level 8
  fs::remove_all(dir_ / "data");
  const RunResult first = Start(args);
  fs::remove_all(dir_ / "data");
  const RunResult second = Start(args);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_GT(first.trace.size(), 100u);
  ASSERT_EQ(first.trace.size(), second.trace.size());
  for (size_t i = 0; i < first.trace.size(); ++i) {
    ASSERT_EQ(first.trace[i], second.trace[i]) << "trace line " << i + 1;
  }
}

}  // namespace
