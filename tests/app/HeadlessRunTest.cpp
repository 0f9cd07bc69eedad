// Runs the real game binary headless, as CI and bug reporters do.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/file.h>
#include <unistd.h>

#include "app/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;
using scenario::HeadlessRun;
using scenario::RunResult;
using scenario::Script;

TEST_F(HeadlessRun, TenSecondsEndCleanlyInTheMainMenu) {
  const RunResult r = Start("--seconds 10");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto loaded = r.Events("scene_loaded");
  ASSERT_FALSE(loaded.empty());
  EXPECT_EQ(loaded.front()["name"], "0_MainMenu");
  // Simulated real time: 600 frames of 1/60 s, every line stamped with frame, t and rt.
  const auto& last = r.trace.back();
  EXPECT_TRUE(last.contains("frame") && last.contains("t") && last.contains("rt"));
}

TEST_F(HeadlessRun, PrefsGivenOnTheCommandLineAreTracedAndKeptForTheNextLaunch) {
  RunResult r = Start("--frames 1 --pref Level=3 --pref Senstivity=0.5");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Written before the first scene loads (the menu writes its own once it starts).
  std::vector<nlohmann::json> prefs;
  for (const auto& j : r.Events("prefs")) {
    if (j["frame"] == 0) prefs.push_back(j);
  }
  ASSERT_EQ(prefs.size(), 2u);
  EXPECT_EQ(prefs[0]["key"], "Level");
  EXPECT_EQ(prefs[0]["value"], 3);
  EXPECT_FLOAT_EQ(prefs[1]["value"].get<float>(), 0.5f);
  EXPECT_TRUE(fs::exists(dir_ / "data" / "prefs.json"));
}

// A second copy of the game on a data folder that one already uses plays, saves nothing and
// says so once: two copies writing one store would each undo the other's progress.
TEST_F(HeadlessRun, ASecondCopyOnTheSameDataFolderSavesNothingAndSaysSo) {
  fs::create_directories(dir_ / "data");
  const int held = ::open((dir_ / "data" / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);  // the first copy
  const RunResult second = Start("--frames 30 --pref Level=3");
  ::close(held);
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(std::count(second.err.begin(), second.err.end(), '\n'), 1) << second.err;
  EXPECT_NE(second.err.find("another copy of the game is using the data folder"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "data" / "prefs.json"));

  const RunResult alone = Start("--frames 1 --pref Level=3");  // the lock is free again
  EXPECT_EQ(alone.err, "");
  EXPECT_TRUE(fs::exists(dir_ / "data" / "prefs.json"));
}

TEST_F(HeadlessRun, AQuitLineEndsTheRunAtItsTime) {
  const fs::path script =
      Write("quit.jsonl",
            "{\"at\": 0.5, \"do\": \"key\", \"key\": \"Escape\", \"for\": 0.2}\n"
            "{\"at\": 1.0, \"do\": \"quit\"}\n");
  const RunResult r = Start("--seconds 30 --input " + script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto inputs = r.Events("input");
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_EQ(inputs[0]["do"], "key");
  EXPECT_EQ(inputs[0]["key"], "Escape");
  EXPECT_NEAR(inputs[0]["rt"].get<double>(), 0.5, 1.0 / 60.0);
  EXPECT_EQ(inputs[1]["do"], "quit");
  EXPECT_LT(r.trace.back()["rt"].get<double>(), 1.1);
}

TEST_F(HeadlessRun, BadInputIsAOneLineErrorAndExitCodeTwo) {
  const std::vector<std::pair<std::string, std::string>> scripts = {
      {"{\"at\": 1, \"do\": \"dance\"}\n", "unknown action 'dance'"},
      {"{\"do\": \"quit\"}\n", "\"at\""},
      {"{\"at\": 1, \"do\": \"key\", \"key\": \"Hyper\"}\n", "unknown key"},
      {"not json\n", ":1:"},
      {"{\"at\": 1e400, \"do\": \"quit\"}\n", ":1:"},  // beyond a double: not an abort
      {"{\"at\": 1e9, \"do\": \"quit\"}\n", "\"at\""},
      {"{\"at\": 1, \"do\": \"key\", \"key\": \"A\", \"for\": 1e9}\n", "\"for\""},
  };
  for (const auto& [text, needle] : scripts) {
    const fs::path script = Write("bad.jsonl", text);
    const RunResult r = Start("--frames 5 --input " + script.string());
    EXPECT_EQ(r.exitCode, 2) << text;
    EXPECT_NE(r.err.find(needle), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  const RunResult missing = Start("--input " + (dir_ / "nope.jsonl").string());
  EXPECT_EQ(missing.exitCode, 2);
  const RunResult endless = Start("--input /dev/zero");  // read to a cap, not to exhaustion
  EXPECT_EQ(endless.exitCode, 2);
  EXPECT_NE(endless.err.find("larger than 16 MiB"), std::string::npos) << endless.err;
  const RunResult unknownScene = Start("--scene 9_Nowhere");
  EXPECT_EQ(unknownScene.exitCode, 2);
  EXPECT_NE(unknownScene.err.find("9_Nowhere"), std::string::npos);
}

TEST_F(HeadlessRun, BadSceneContentNamesTheFieldAndExitsWithTwo) {
  Write("assets/scenes/build.json", R"({"scenes": ["Broken"]})");
  Write("assets/scenes/Broken.json",
        R"({"objects": [{"name": "Lamp", "components": [{"type": "NoSuchThing"}]}]})");
  const RunResult r = Start("--scene Broken --frames 3 --assets " + (dir_ / "assets").string());
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("Broken.json"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Lamp"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("NoSuchThing"), std::string::npos) << r.err;
}

}  // namespace

namespace {

TEST_F(HeadlessRun, TheTestRoomsPatrolSeesTheBoxOnlyPastTheWallAndItsTriggerReportsTheVisitor) {
  const RunResult r = Start("--scene TestRoom --seconds 26");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> sight;
  std::vector<std::string> trigger;
  for (const auto& t : r.Events("text")) {
    if (t["path"] == "Canvas/SightStatus") sight.push_back(t["value"]);
    if (t["path"] == "Canvas/TriggerStatus") trigger.push_back(t["value"]);
  }
  // The clown walks its patrol on the navigation mesh: the box is in sight from the first two
  // points and hidden by the partition from the last two, so the ray's answer changes as it goes.
  ASSERT_GE(sight.size(), 3u);
  EXPECT_EQ(sight[0], "The clown sees the box");
  EXPECT_EQ(sight[1], "A wall hides the box");
  EXPECT_EQ(sight[2], "The clown sees the box");
  // A pacing visitor crosses the doorstep volume: enter, then leave, once each.
  ASSERT_GE(trigger.size(), 2u);
  EXPECT_EQ(trigger[0], "Visitor entered Doorstep");
  EXPECT_EQ(trigger[1], "Visitor left Doorstep");
}

// The player, driven only through the QA script's movement, aim and button inputs, opens the
// dresser's drawer, takes the key, opens the locked store-room door with it, enters the code on
// the keypad (through the keypad's own buttons), opens the closet door it unlocked and walks in.
TEST_F(HeadlessRun, TheTestRoomsPlayerTakesTheKeyOpensTheLockedDoorAndTheKeypadsDoor) {
  const auto prompt = [](const std::string& text) -> nlohmann::json {
    return {{"ev", "text"}, {"path", "FirstPersonHud/Prompt"}, {"value", text}};
  };
  const auto used = [](const std::string& door) -> nlohmann::json {
    return {{"ev", "log"}, {"msg", "door used: " + door}};
  };
  const auto keypad = [](bool shown) -> nlohmann::json {
    return {{"ev", "active"}, {"path", "Keypad Keypad"}, {"value", shown}};
  };
  Script route;
  route.Do(0.5, R"("do": "aim", "target": "StoreDoor")")
      .Walk("StoreDoor", 0.2)
      .Use("StoreDoor", 0.3)
      .When({{"ev", "haptic"}, {"type", "Failure"}})  // the prompt said "Locked" before the try
      .Walk("Drawer", 0.5)
      .Use("Drawer", 0.3)
      .When(prompt("Close"))  // the drawer slides open
      .Use("Key", 1.1)
      .When({{"ev", "text"}, {"path", "FirstPersonHud/Items"}, {"value", "Key"}})
      .Walk("StoreDoor", 0.5)
      .Use("StoreDoor", 0.3)
      .When(used("StoreDoor"))
      .Walk("Keypad", 1.3)
      .Use("Keypad", 0.3)
      .When(keypad(true))
      .Click("Key4", 0.6)
      .Click("Key7", 0.3)
      .Click("Key2", 0.3)
      .Click("Key1", 0.3)
      .When(keypad(false))  // the code taken, it closes
      .Walk("ClosetDoor", 0.4)
      .Use("ClosetDoor", 0.3)
      .When(used("ClosetDoor"))
      .Walk("Trophy", 1.3);
  const fs::path script = Write("room.jsonl", route.text());
  const RunResult r = Start("--scene TestRoom --seconds 24 --input " + script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;

  // What the player saw and did, in order, as the trace tells it.
  std::vector<std::string> story;
  for (const auto& j : r.trace) {
    const std::string path = j.value("path", "");
    if (j["ev"] == "text" && (path == "FirstPersonHud/Prompt" || path == "FirstPersonHud/Items" ||
                              path.find("Display") != std::string::npos)) {
      const std::string value = j["value"];
      if (!value.empty() && (story.empty() || story.back() != value)) story.push_back(value);
    } else if (j["ev"] == "haptic") {
      story.push_back(std::string("haptic ") + j["type"].get<std::string>());
    } else if (j["ev"] == "log" && j["msg"].get<std::string>().rfind("door used: ", 0) == 0) {
      story.push_back(j["msg"]);
    } else if (j["ev"] == "text" && path == "Canvas/TriggerStatus" &&
               j["value"] == "Player entered ClosetStep") {
      story.push_back(j["value"]);
    }
  }
  const auto at = [&story](const std::string& what, size_t from) {
    for (size_t i = from; i < story.size(); ++i) {
      if (story[i] == what) return i;
    }
    ADD_FAILURE() << "missing after step " << from << ": " << what;
    return story.size();
  };
  size_t i = 0;
  i = at("Locked", i);          // the store-room door says so before the key,
  i = at("haptic Failure", i);  // and the room turns a try into the failure haptic
  i = at("Pick up Key", i);     // the drawer has been opened
  i = at("Key", i);             // carried
  i = at("Unlock", i);          // back at the door, the key shows what it does there
  i = at("door used: StoreDoor", i);
  i = at("Use keypad", i);
  i = at("4 7 2 1", i);
  i = at("haptic Success", i);
  i = at("door used: ClosetDoor", i);
  i = at("Player entered ClosetStep", i);
}

}  // namespace

namespace {

constexpr const char* kCompletePanel = "UI/GameplayCanvas/Popups/LevelCompletePanel";

TEST_F(HeadlessRun, WalkingToTheExitOfLevelThreeWinsItAndNextLevelBuildsLevelFour) {
  // The press comes after the win's own interstitial request (1 s after the panel).
  Script route;
  route.Walk("Exit", 0.5)
      .When({{"ev", "active"}, {"path", kCompletePanel}, {"value", true}})
      .Click("BtnNextLevel", 2.0);
  const fs::path script = Write("win.jsonl", route.text());
  const RunResult r = Start(
      "--pref Level=3 --pref levelConditions=3 --scene 2_Gameplay "
      "--seconds 40 --input " +
      script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;

  EXPECT_EQ(r.Expect("active", "path", "Levels/Level3"), 0.0);
  const double won = r.Expect("active", "path", kCompletePanel);
  ASSERT_GT(won, 0.5);
  EXPECT_LT(won - 0.5, 23.5) << "the walk along the trail to the exit takes about 20 s";
  EXPECT_EQ(r.Expect("prefs", "key", "Level", 0.1), won);
  for (const auto& j : r.Events("prefs")) {
    if (j["key"] == "Level" && j["rt"].get<double>() > 0.0) {
      EXPECT_EQ(j["value"], 4);
    }
  }
  EXPECT_EQ(r.Expect("analytics", "status", "complete"), won);
  for (const auto& j : r.Events("analytics")) {
    if (j.value("status", "") == "complete") {
      EXPECT_EQ(j["score"], 3);
    }
  }
  EXPECT_NEAR(r.Expect("ads", "call", "ShowInterstitial", won) - won, 1.0, 0.02);
  EXPECT_EQ(r.Expect("timescale", "value", 0.0), won);

  const double click = r.Expect("input", "target", "BtnNextLevel");
  const double pressed = r.Expect("prefs", "key", "levelConditions", click);
  EXPECT_NEAR(pressed, click + 0.1, 0.05);
  EXPECT_NEAR(r.Expect("ads", "call", "ShowInterstitial", pressed) - pressed, 2.0, 0.02);
  const double built = r.Expect("active", "path", "Levels/Level4", pressed);
  EXPECT_NEAR(built - pressed, 5.0, 0.02);
  EXPECT_EQ(r.Expect("analytics", "id", "GamePlay:NextLevel 4:1", pressed), built);
  EXPECT_EQ(r.Expect("analytics", "status", "start", built), built + 1.0 / 60);
}

// Every level's exit is behind its own puzzle (a window, a hut, a trail, locked doors, a cage):
// each level's own scenario test walks it there (Level2RunTest, Level34RunTest, Level56RunTest,
// Level7RunTest, Level8RunTest).

TEST_F(HeadlessRun, PauseTheSliderResumeAndAHintWithoutAVideoGoThroughThePointer) {
  const auto panel = [](const std::string& name, bool shown) -> nlohmann::json {
    return {{"ev", "active"}, {"path", "UI/GameplayCanvas/Popups/" + name}, {"value", shown}};
  };
  Script route;
  route.Click("BtnPause", 1.0)
      .When(panel("PausePanel", true))
      .Do(0.4, R"("do": "slider", "target": "senstivitySlider", "value": 1.5)")
      .Click("BtnResume", 0.5)
      .When(panel("PausePanel", false))
      .Click("AdConfirmationPopup", 0.9)
      .When(panel("HintConfirmPanel", true))
      .Click("ShowRewardedAd", 0.4)
      .When(panel("RewardFailedPanel", true))
      .Click("BtnOk", 0.4);
  const fs::path script = Write("dialogs.jsonl", route.text());
  const RunResult r =
      Start("--pref levelConditions=7 --scene 2_Gameplay --seconds 8 --input " + script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> story;
  for (const auto& j : r.trace) {
    if (j["rt"].get<double>() < 1.0) continue;
    if (j["ev"] == "active" && j["path"].get<std::string>().find("Popups/") != std::string::npos) {
      story.push_back(
          j["path"].get<std::string>().substr(j["path"].get<std::string>().rfind('/') + 1) +
          (j["value"] == true ? " on" : " off"));
    } else if (j["ev"] == "timescale") {
      story.push_back("time " + std::to_string(j["value"].get<int>()));
    } else if (j["ev"] == "prefs") {
      story.push_back(j["key"].get<std::string>() + " " + j["value"].dump());
    }
  }
  EXPECT_EQ(story, (std::vector<std::string>{"PausePanel on", "time 0", "Senstivity 1.5", "time 1",
                                             "PausePanel off", "HintConfirmPanel on", "time 0",
                                             "time 1", "RewardFailedPanel on",
                                             "HintConfirmPanel off", "RewardFailedPanel off"}));
}

}  // namespace

namespace {

TEST_F(HeadlessRun, TheMenusGateAdvertisingOnThePolicyAndLeadToTheUnlockedLevelsAndBack) {
  // A first launch: the policy panel covers the menu until it is answered.
  const auto loaded = [](const std::string& scene) -> nlohmann::json {
    return {{"ev", "scene_loaded"}, {"name", scene}};
  };
  Script route;
  route.Click("BtnPlay", 0.5)
      .Click("BtnAccept", 0.5)
      .Click("BtnPlay", 0.5)
      .When(loaded("1_LevelSelection"))
      .Do(0.9, R"("do": "key", "key": "Escape", "for": 0.1)")
      .When(loaded("0_MainMenu"))
      .Click("BtnPlay", 0.5)
      .When(loaded("1_LevelSelection"))
      .Click("Level3", 0.9)
      .Click("Level2", 0.5)
      .Click("Level1", 0.5);
  const fs::path script = Write("menus.jsonl", route.text());
  const RunResult r = Start("--seconds 20 --input " + script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The first Play is under the policy panel, which takes every touch: the level list loads 2 s
  // after the second (a click lands 0.1 s after it starts).
  const double second =
      r.Expect("input", "target", "BtnPlay", r.Expect("input", "target", "BtnAccept"));
  EXPECT_NEAR(r.Expect("scene_load", "name", "1_LevelSelection") - second, 2.1, 0.05);
  std::vector<std::string> scenes;
  for (const auto& j : r.Events("scene_loaded")) scenes.push_back(j["name"]);
  EXPECT_EQ(scenes, (std::vector<std::string>{"0_MainMenu", "1_LevelSelection", "0_MainMenu",
                                              "1_LevelSelection", "2_Gameplay"}));
  std::vector<std::string> stored;
  for (const auto& j : r.Events("prefs")) {
    stored.push_back(j["key"].get<std::string>() + "=" + j["value"].dump());
  }
  const auto has = [&stored](const std::string& kv) {
    return std::find(stored.begin(), stored.end(), kv) != stored.end();
  };
  EXPECT_TRUE(has("Sound=2") && has("Music=2") && has("Vibration=2")) << "a first start: all on";
  EXPECT_TRUE(has("ConsentSet=1"));
  EXPECT_TRUE(has("Policy=1"));
  EXPECT_TRUE(has("Level=1")) << "the level list opens level 1 of a fresh store";
  // Locked levels 3 and 2 start nothing; level 1 is stored and played.
  int inits = 0;
  for (const auto& j : r.Events("ads")) inits += j["call"] == "InitializeAds";
  EXPECT_EQ(inits, 2) << "on Accept, and at the next start of the menu";
  bool built = false;
  for (const auto& j : r.Events("active"))
    built |= j["path"] == "Levels/Level1" && j["value"] == true;
  EXPECT_TRUE(built);
  bool started = false;
  for (const auto& j : r.Events("analytics"))
    started |= j.value("id", "") == "LevelSelection:StartLevel:1";
  EXPECT_TRUE(started);
}

}  // namespace

namespace {

// Level 1 played as the level design's winning route: the first drag, the window, the cut scene
// seen through it, the key from the drawer, the bedroom door it unlocks, and the walk down to the
// street.
TEST_F(HeadlessRun, LevelOneIsWonThroughTheWindowTheKeyAndTheBedroomDoor) {
  const fs::path script = Write("level1.jsonl", R"(
{"after": 1.0, "do": "drag", "from": [640, 360], "to": [940, 360], "for": 0.5}
{"when": {"ev": "active", "path": "Player/MainCamera/WindowAim", "value": true}, "after": 0.8, "do": "aim", "target": "WindowOpener"}
{"after": 0.2, "do": "button", "name": "Interact", "for": 0.1}
{"when": {"ev": "text", "value": "That kid needs yout help! Find a key in the drawers to get down\nto the street."}, "after": 0.75, "do": "walk", "target": "Drawer2"}
{"after": 3.0, "do": "aim", "target": "Drawer2"}
{"after": 0.2, "do": "button", "name": "Interact", "for": 0.1}
{"after": 1.0, "do": "aim", "target": "Key"}
{"after": 0.2, "do": "button", "name": "Interact", "for": 0.1}
{"after": 0.6, "do": "walk", "target": "BedroomDoor"}
{"after": 4.0, "do": "aim", "target": "BedroomDoor"}
{"after": 0.2, "do": "button", "name": "Interact", "for": 0.1}
{"after": 1.3, "do": "walk", "target": "Exit"}
)");
  const RunResult r = Start(
      "--pref Level=1 --pref levelConditions=1 --scene 2_Gameplay "
      "--seconds 62 --input " +
      script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;

  // The window is armed 3 s after the drag, and the press at it opens it and the exit.
  const double armed = r.Expect("active", "path", "Player/MainCamera/WindowAim");
  EXPECT_NEAR(armed, 4.0, 0.05);
  EXPECT_EQ(r.Expect("text", "value", "Now Look at window and press Interact Button!"), armed);
  EXPECT_NEAR(r.Expect("sound", "path", "Levels/Level1/BedroomWindow"), 5.0, 0.05);
  const double opened = r.Expect("active", "path", "Levels/Level1/Exit");
  EXPECT_NEAR(opened - 5.0, 1.0, 0.05);
  // The cut scene hands control back 24.27 s later.
  const double back =
      r.Expect("text", "value",
               "That kid needs yout help! Find a key in the drawers to get down\nto "
               "the street.");
  EXPECT_NEAR(back - opened, 24.27, 0.05);
  EXPECT_EQ(r.Expect("active", "path", "Levels/Level1/L1CutSceneSet/L1CutCamera", opened + 1),
            back);

  // The key, then the door it unlocks, then the win: the prompts tell it in order.
  std::vector<std::string> prompts;
  for (const auto& j : r.Events("text")) {
    if (j["path"] == "UI/FirstPersonHud/Prompt" && !j["value"].get<std::string>().empty())
      prompts.push_back(j["value"]);
  }
  const auto at = [&prompts](const std::string& what, size_t from) {
    for (size_t i = from; i < prompts.size(); ++i) {
      if (prompts[i] == what) return i;
    }
    ADD_FAILURE() << "no prompt '" << what << "' after " << from;
    return prompts.size();
  };
  // The bedroom door, locked until then, offers "Unlock" with its key.
  at("Close", at("Unlock", at("Pick up Key", at("Close", at("Open", 0)))));
  EXPECT_LT(r.Expect("text", "value", "Key"),
            r.Expect("sound", "path", "Levels/Level1/BedroomDoor"));

  const double won = r.Expect("active", "path", "UI/GameplayCanvas/Popups/LevelCompletePanel");
  EXPECT_GT(won, 44.0);
  EXPECT_LT(won, 60.0);
  bool stored = false;
  for (const auto& j : r.Events("prefs")) stored |= j["key"] == "Level" && j["value"] == 2;
  EXPECT_TRUE(stored) << "winning level 1 unlocks level 2";
}

}  // namespace
