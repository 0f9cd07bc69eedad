/*
 * Drives VirtualInput from timed script lines. A line is parsed into an action with a start time
 * and a hold time, the fixture applies the script in each frame's input phase, and the tests read
 * the named buttons and axes after each step. Lines that cannot work must already fail in Parse,
 * with an error that helps the writer.
 */
#include <string>

#include <gtest/gtest.h>

#include "TouchFixture.h"
#include "engine/qa/InputScript.h"
#include "kit/touch/TouchInputActions.h"

namespace {

using kit::touch::VirtualInput;

// The actions are registered before a test calls Parse, which checks names and values against
// them. The system captures this, so the world must stay where it was built while frames run.
struct ScriptWorld : touchtest::TouchWorld {
  engine::InputScript script;
  ScriptWorld() {
    kit::touch::RegisterTouchInputActions(script);
    e->AddSystem(engine::FramePhase::InputFeed,
                 [this] { script.Apply(*e, e->time().realtimeSinceStartup()); });
  }
};

// Frames are 1/60 s: a hold "for" 0.2 s is read in 12 frames, a press in exactly one.
TEST(TouchInputActionsTest, ButtonAndAxisHoldTheirVirtualInputForTheirTime) {
  ScriptWorld w;
  std::string error;
  ASSERT_TRUE(w.script.Parse(R"({"at": 0.1, "do": "button", "name": "Jump", "for": 0.2}
{"at": 0.1, "do": "axis", "name": "Vertical", "value": 0.6, "for": 0.5}
{"at": 0.2, "do": "axis", "name": "Camera X", "value": 2.5}
{"at": 0.5, "do": "button", "name": "Interact"})",
                             "test", &error))
      << error;
  int jumpDowns = 0, jumpUps = 0, jumpHeld = 0, vertical = 0, camera = 0, interact = 0;
  // 90 frames are 1.5 s, while the longest hold ends at 0.1 + 0.5 = 0.6 s, so every release falls
  // inside the loop.
  for (int frame = 0; frame < 90; ++frame) {
    w.Step();
    jumpDowns += w.vi->GetButtonDown("Jump");
    jumpUps += w.vi->GetButtonUp("Jump");
    jumpHeld += w.vi->GetButton("Jump");
    interact += w.vi->GetButtonDown("Interact");
    const float v = w.vi->GetAxis(VirtualInput::kVertical);
    // The value is checked in each frame where it is not 0, so a hold has to start and stop at
    // full strength, without a ramp.
    if (v != 0.0f) {
      EXPECT_FLOAT_EQ(v, 0.6f);
      ++vertical;
    }
    const float c = w.vi->GetAxis(VirtualInput::kCameraX);
    if (c != 0.0f) {
      EXPECT_FLOAT_EQ(c, 2.5f);
      ++camera;
    }
  }
  EXPECT_EQ(jumpDowns, 1);
  EXPECT_EQ(jumpUps, 1);
  // 0.2 s × 60 is 12 frames. One frame either way is allowed because the start and end times fall
  // on frame boundaries, where rounding decides. The edge counts above get no such margin.
  EXPECT_NEAR(jumpHeld, 12, 1);
  EXPECT_NEAR(vertical, 30, 1);
  EXPECT_NEAR(camera, 6, 1);  // the default hold of 0.1 s
  EXPECT_EQ(interact, 1);
  EXPECT_TRUE(w.script.finished());
  EXPECT_FALSE(w.vi->GetButton("Jump"));
  EXPECT_EQ(w.vi->GetAxis(VirtualInput::kVertical), 0.0f);
}

// A scripted hold is one more source: the player's own control keeps its hold when it ends.
TEST(TouchInputActionsTest, AScriptedHoldEndingLeavesOtherSourcesAlone) {
  ScriptWorld w;
  std::string error;
  ASSERT_TRUE(
      w.script.Parse(R"({"at": 0.0, "do": "axis", "name": "Horizontal", "value": 0.5, "for": 0.1})",
                     "test", &error))
      << error;
  // Stands in for a finger or key holding the same axis. Sources add up, so 0.5 + 0.25 reads 0.75,
  // still below the movement limit of 1.
  const int player = w.vi->NewSource();
  w.vi->SetAxis(VirtualInput::kHorizontal, player, 0.25f);
  w.Step(2);
  EXPECT_FLOAT_EQ(w.vi->GetAxis(VirtualInput::kHorizontal), 0.75f);
  // 12 frames, or 0.2 s, have now run, which is past the scripted 0.1 s; only the player's 0.25
  // may remain.
  w.Step(10);
  EXPECT_FLOAT_EQ(w.vi->GetAxis(VirtualInput::kHorizontal), 0.25f);
}

// Each line has one mistake: a missing or unknown name, a name of the other kind, or a missing or
// non-numeric value. Only a fragment of the error is compared, so its wording can change as long
// as it still names the problem or the valid choices.
TEST(TouchInputActionsTest, BadLinesAreRefusedAtParseNamingWhatIsWrong) {
  struct Case {
    const char* line;
    const char* mentions;
  };
  const Case cases[] = {
      {R"({"at": 0, "do": "button"})", "\"Interact\", \"Jump\", \"Crouch\""},
      {R"({"at": 0, "do": "button", "name": "Fire"})", "virtual button"},
      {R"({"at": 0, "do": "button", "name": "Horizontal"})", "virtual button"},
      {R"({"at": 0, "do": "axis", "name": "Jump", "value": 1})", "\"Camera X\""},
      {R"({"at": 0, "do": "axis", "name": "Vertical"})", "value"},
      {R"({"at": 0, "do": "axis", "name": "Vertical", "value": "up"})", "value"},
  };
  for (const Case& c : cases) {
    ScriptWorld w;
    std::string error;
    EXPECT_FALSE(w.script.Parse(c.line, "test", &error)) << c.line;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << c.line << " -> " << error;
  }
}

}  // namespace
