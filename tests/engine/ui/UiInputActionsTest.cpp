/*
 * Drives the interface from script lines such as clicks, drags and slider changes, and checks what
 * reaches the components. The script world registers these actions, parses a script and applies it
 * in the input phase of every stepped frame. Most tests play a few timed lines for enough frames
 * and then inspect counters, recorded hooks or values. The last one only parses, since malformed
 * lines must fail before anything runs.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/qa/InputScript.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiInputActions.h"

namespace {

struct ScriptWorld : uitest::UiWorld {
  engine::InputScript script;
  ScriptWorld() {
    engine::RegisterUiInputActions(script);
    // The times in a script are compared with the engine's clock since startup, not with the
    // moment Play() is called. The lambda captures this, so the world must not be moved.
    e->AddSystem(engine::FramePhase::InputFeed,
                 [this] { script.Apply(*e, e->time().realtimeSinceStartup()); });
  }
  void Play(const std::string& text, int frames) {
    std::string error;
    // A failed ASSERT leaves only this method. The calling test carries on, though no frames have
    // been stepped.
    ASSERT_TRUE(script.Parse(text, "test", &error)) << error;
    test::StepFrames(*e, frames);
  }
};

TEST(UiInputActionsTest, AScriptedClickGoesThroughRoutingSoABlockingOverlayStopsIt) {
  // The second pass is the control: with the same cover not blocking, the click arrives, so the
  // zero in the first pass is due to the blocking alone.
  for (bool blocks : {true, false}) {
    ScriptWorld w;
    int clicks = 0;
    auto* menu = w.Canvas("Menu");
    w.ButtonRect("BtnPlay", menu, {300, -200}, {120, 60}, &clicks);
    // Sorting order 1 puts this canvas above the menu at 0, and its cover spans the whole screen,
    // button included.
    auto* loading = w.Canvas("Loading", 1);
    auto* cover = w.FullRect("Cover", loading);
    cover->AddComponent<engine::Image>();
    cover->AddComponent<engine::CanvasGroup>()->blocksRaycasts = blocks;
    w.Play(R"({"at": 0.05, "do": "click", "target": "BtnPlay"})", 30);
    EXPECT_EQ(clicks, blocks ? 0 : 1) << (blocks ? "blocked" : "passed");
  }
}

TEST(UiInputActionsTest, AClickFindsTheFirstActiveInteractableButtonByNameOrPath) {
  ScriptWorld w;
  int hidden = 0, shown = 0, locked = 0;
  auto* menu = w.Canvas("Menu");
  auto* pausePanel = w.Rect("PausePanel", menu, {0, 0}, {400, 400});
  w.ButtonRect("BtnHome", pausePanel, {0, 100}, {100, 50}, &hidden);
  // Deactivates the parent and not the button, so the search has to take inactive ancestors into
  // account.
  pausePanel->SetActive(false);
  auto* winPanel = w.Rect("WinPanel", menu, {0, 0}, {400, 400});
  w.ButtonRect("BtnHome", winPanel, {0, -100}, {100, 50}, &locked)->interactable = false;
  // Shares both name and path with the locked button, so even the full path is ambiguous and only
  // the interactable state picks this one.
  w.ButtonRect("BtnHome", winPanel, {100, -100}, {100, 50}, &shown);
  w.Play(R"({"at": 0.05, "do": "click", "target": "BtnHome"}
{"at": 0.5, "do": "click", "target": "Menu/WinPanel/BtnHome"})",
         60);
  // Separate counters show which of the three buttons was hit. Both lines, by name and by path,
  // must reach the last one.
  EXPECT_EQ(hidden, 0);
  EXPECT_EQ(locked, 0);
  EXPECT_EQ(shown, 2);
}

TEST(UiInputActionsTest, ADragMovesOneFingerEvenlyAndLiftsItAtTheEnd) {
  ScriptWorld w;
  auto* canvas = w.Canvas("Canvas");
  auto* look = w.FullRect("LookArea", canvas);
  look->AddComponent<engine::Image>();
  auto* rec = look->AddComponent<uitest::PointerRecorder>();
  // At 60 frames a second the drag takes 30 frames; the other 15 leave room for the lift.
  w.Play(R"({"at": 0, "do": "drag", "from": [100, 100], "to": [400, 100], "for": 0.5})", 45);
  // Guards the indexing below, where entry 0 is the press and entries 1 and 2 are the first drag
  // records.
  ASSERT_GE(rec->calls.size(), 3u);
  EXPECT_EQ(rec->calls.front().hook, "down");
  EXPECT_EQ(rec->calls.front().position, glm::vec2(100, 100));
  // Scripted fingers use ids from 1000 up, which keeps them apart from finger 1 of the fixture's
  // Tap().
  EXPECT_GE(rec->calls.front().fingerId, 1000);
  EXPECT_EQ(rec->calls.back().hook, "up");
  EXPECT_NEAR(rec->calls.back().position.x, 400.0f, 1e-3f);
  // Each drag frame moves the same step: 300 px over 30 frames.
  EXPECT_NEAR(rec->calls[2].position.x - rec->calls[1].position.x, 10.0f, 1e-2f);
}

TEST(UiInputActionsTest, ASliderLineSetsTheValueAndRaisesValueChanged) {
  ScriptWorld w;
  auto* canvas = w.Canvas("Canvas");
  auto* go = w.Rect("Sensitivity", canvas, {0, 0}, {300, 30});
  auto* slider = go->AddComponent<engine::Slider>();
  slider->maxValue = 5.0f;
  int changes = 0;
  slider->onValueChanged.AddListener([&] { ++changes; });
  // 9 lies above the maximum of 5, so the script's value goes through the same clamping as one set
  // by code, and raises a single event.
  w.Play(R"({"at": 0.05, "do": "slider", "target": "Sensitivity", "value": 9})", 10);
  EXPECT_FLOAT_EQ(slider->value(), 5.0f);
  EXPECT_EQ(changes, 1);
}

TEST(UiInputActionsTest, BadLinesAreRejectedAtParseTime) {
  struct Case {
    const char* line;
    const char* says;
  };
  // A point with one coordinate is reported just like one that is absent.
  const Case cases[] = {
      {R"({"at": 0, "do": "click"})", "needs \"target\""},
      {R"({"at": 0, "do": "drag", "from": [1], "to": [2, 3]})", "needs \"from\""},
      {R"({"at": 0, "do": "drag", "from": [1, 2]})", "needs \"to\""},
      {R"({"at": 0, "do": "slider", "target": "S"})", "needs \"value\""},
  };
  for (const Case& c : cases) {
    engine::InputScript script;
    // The actions are registered first because the expected messages concern the fields of these
    // actions.
    engine::RegisterUiInputActions(script);
    std::string error;
    EXPECT_FALSE(script.Parse(c.line, "s.txt", &error)) << c.line;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // The message must name the source passed to Parse() and the line within it, counted from 1.
    EXPECT_NE(error.find("s.txt:1"), std::string::npos) << error;
  }
}

}  // namespace
