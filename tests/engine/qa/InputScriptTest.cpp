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
    note.validate = [](const nlohmann::json&) { return std::string(); };
    note.begin = [this](engine::Engine& en, const nlohmann::json& j) {
      ran.emplace_back(j["name"].get<std::string>(), en.time().realtimeSinceStartup());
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
