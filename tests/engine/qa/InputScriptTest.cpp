#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/qa/InputScript.h"
#include "engine/runtime/Engine.h"
#include "support/TestSupport.h"

namespace {

/// A script whose lines record when they ran, by the key they press.
struct Recorder {
  std::unique_ptr<engine::Engine> e = test::MakeEngine();
  engine::InputScript script;
  std::vector<std::pair<std::string, double>> ran;

  explicit Recorder(const std::string& text) {
    engine::InputScript::Action note;
    note.validate = [](const engine::Value&) { return std::string(); };
    note.begin = [this](engine::Engine& en, const engine::Value& j) {
      ran.emplace_back(j.Get("name").asString(), en.time().realtimeSinceStartup());
    };
    script.RegisterAction("note", note);
    std::string error;
    EXPECT_TRUE(script.Parse(text, "s", &error)) << error;
    e->AddSystem(engine::FramePhase::InputFeed,
                 [this] { script.Apply(*e, e->time().realtimeSinceStartup()); });
  }
};

// Waiting lines run in file order: "when" at the first matching event after the line before,
// "after" seconds after that line (or after the event); lines with "at" keep their times.
TEST(InputScriptTest, WaitingLinesFollowTheGameAndTimedLinesKeepTheirTimes) {
  Recorder r(R"({"when": {"ev": "log", "msg": "door open"}, "do": "note", "name": "through"}
{"after": 0.5, "do": "note", "name": "half a second on"}
{"when": {"ev": "log", "msg": "door open"}, "after": 1.0, "do": "note", "name": "a second after the next"}
{"at": 0.25, "do": "note", "name": "timed"})");
  test::StepFrames(*r.e, 60);  // 1 s: only the timed line
  ASSERT_EQ(r.ran.size(), 1u);
  EXPECT_EQ(r.ran[0].first, "timed");
  r.e->log().Info("door opening");  // not the event: every given field must match
  r.e->log().Info("door open");
  test::StepFrames(*r.e, 120);
  ASSERT_EQ(r.ran.size(), 3u);
  EXPECT_EQ(r.ran[1].first, "through");
  EXPECT_NEAR(r.ran[2].second - r.ran[1].second, 0.5, 1.0 / 60 + 1e-9);
  EXPECT_FALSE(r.script.finished()) << "the last waits for an event after the line before";
  r.e->log().Info("door open");
  const double at = r.e->time().realtimeSinceStartup();
  test::StepFrames(*r.e, 70);
  ASSERT_EQ(r.ran.size(), 4u);
  EXPECT_NEAR(r.ran[3].second - at, 1.0, 1.0 / 60 + 1e-9);
  EXPECT_TRUE(r.script.finished());
}

// A "when" compares numbers by value (1 matches 1.0) and needs every field it names, nested
// objects and arrays too; the line's fields reach the action with their keys in byte order.
TEST(InputScriptTest, AWaitingLineMatchesTraceFieldsByValue) {
  Recorder r(
      R"({"when": {"ev": "door", "open": 1, "at": {"x": 2, "y": [0.5]}}, "do": "note", "name": "in"})");
  r.e->trace().Write("door", {{"open", 1.0}, {"at", {{"y", {0.5}}}}});  // no "x": not yet
  test::StepFrames(*r.e, 2);
  EXPECT_TRUE(r.ran.empty());
  r.e->trace().Write("door", {{"open", 1.0}, {"at", {{"y", {0.5f}}, {"x", 2u}}}, {"more", true}});
  test::StepFrames(*r.e, 2);
  ASSERT_EQ(r.ran.size(), 1u);
  EXPECT_EQ(r.ran[0].first, "in");
}

TEST(InputScriptTest, ALineReachesItsActionWithItsKeysInOrder) {
  engine::InputScript script;
  std::string seen;
  engine::InputScript::Action note;
  note.begin = [&seen](engine::Engine&, const engine::Value& j) { seen = j.Dump(); };
  script.RegisterAction("note", note);
  std::string error;
  ASSERT_TRUE(script.Parse(R"({"z": {"b": 1, "a": 2}, "do": "note", "at": 0})", "s", &error))
      << error;
  auto e = test::MakeEngine();
  script.Apply(*e, 0.0);
  EXPECT_EQ(seen, R"({"at":0,"do":"note","z":{"a":2,"b":1}})");
  const auto input = e->trace().captured().back();
  EXPECT_NE(input.find(R"("ev":"input","at":0,"do":"note","z":{"a":2,"b":1}})"), std::string::npos)
      << input;
}

TEST(InputScriptTest, AWaitingLineIsCheckedLikeATimedOne) {
  engine::InputScript script;
  engine::RegisterEngineInputActions(script);
  for (const char* bad :
       {R"({"at": 1, "after": 1, "do": "quit"})", R"({"when": "door", "do": "quit"})",
        R"({"when": {"msg": "x"}, "do": "quit"})", R"({"after": -1, "do": "quit"})"}) {
    std::string error;
    EXPECT_FALSE(script.Parse(bad, "s", &error)) << bad;
    EXPECT_NE(error.find("s:1:"), std::string::npos) << error;
  }
}

}  // namespace
