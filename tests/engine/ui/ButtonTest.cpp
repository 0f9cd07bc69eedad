/*
 * Checks when a button reports a click and which colour its image takes. Each test builds a small
 * UI world with a canvas and a button at its centre, then feeds it taps or finger input and steps
 * frames. Clicks are counted through a listener that writes to a local counter, so the counter
 * must outlive the world's last frame.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Button.h"

namespace {

// The centre of the canvas. The buttons here are 200 by 80 around it, so they cover x 540 to 740
// and y 320 to 400, and kOff lies well outside.
constexpr glm::vec2 kOn{640, 360};
constexpr glm::vec2 kOff{100, 100};

TEST(ButtonTest, AClickNeedsAPressAndAReleaseOnTheButton) {
  struct Case {
    const char* name;
    glm::vec2 press, release;
    int clicks;
  };
  const Case cases[] = {
      {"press and release on it clicks", kOn, kOn, 1},
      {"sliding off before the release cancels", kOn, kOff, 0},
      {"a release on it after a press elsewhere does nothing", kOff, kOn, 0},
  };
  for (const Case& c : cases) {
    uitest::UiWorld w;
    int clicks = 0;
    auto* canvas = w.Canvas("Canvas");
    w.ButtonRect("BtnPlay", canvas, {0, 0}, {200, 80}, &clicks);
    w.Tap(c.press, c.release);
    EXPECT_EQ(clicks, c.clicks) << c.name;
  }
}

TEST(ButtonTest, AButtonThatIsNotInteractableTakesNoClick) {
  struct Case {
    const char* name;
    void (*setUp)(engine::Button& b, engine::CanvasGroup& g);
  };
  const Case cases[] = {
      {"interactable off", [](engine::Button& b, engine::CanvasGroup&) { b.interactable = false; }},
      {"the button component disabled",
       [](engine::Button& b, engine::CanvasGroup&) { b.SetEnabled(false); }},
      {"a group above it not interactable",
       [](engine::Button&, engine::CanvasGroup& g) { g.interactable = false; }},
  };
  for (const Case& c : cases) {
    uitest::UiWorld w;
    int clicks = 0;
    auto* canvas = w.Canvas("Canvas");
    // The panel sits between the canvas and the button, so that the group is on a parent and has
    // to act on the button from above.
    auto* panel = w.Rect("Panel", canvas, {0, 0}, {400, 400});
    auto* group = panel->AddComponent<engine::CanvasGroup>();
    auto* button = w.ButtonRect("BtnPlay", panel, {0, 0}, {200, 80}, &clicks);
    c.setUp(*button, *group);
    w.Tap(kOn);
    EXPECT_EQ(clicks, 0) << c.name;
  }
}

TEST(ButtonTest, ClicksWorkAtTimeScaleZeroAndRunEveryListener) {
  uitest::UiWorld w;
  int clicks = 0, second = 0;
  auto* canvas = w.Canvas("Canvas");
  auto* button = w.ButtonRect("BtnResume", canvas, {0, 0}, {200, 80}, &clicks);
  button->onClick.AddListener([&] { ++second; });
  w.e->time().SetTimeScale(0.0f);
  // Scaled time stands still here, so neither the press nor the release may wait for it.
  w.Tap(kOn);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(second, 1);
}

TEST(ButtonTest, TheTargetImageIsTintedByState) {
  uitest::UiWorld w;
  int clicks = 0;
  auto* canvas = w.Canvas("Canvas");
  auto* button = w.ButtonRect("BtnPlay", canvas, {0, 0}, {200, 80}, &clicks);
  auto* image = button->GetComponent<engine::Image>();
  test::StepFrames(*w.e, 1);
  EXPECT_EQ(image->tint(), button->normalColor);
  w.e->input().SetFinger(1, kOn, true);
  test::StepFrames(*w.e, 1);
  EXPECT_EQ(image->tint(), button->pressedColor);
  // The finger is lifted before the button is switched off, so the last colour is checked without
  // a press still held.
  w.e->input().SetFinger(1, kOn, false);
  test::StepFrames(*w.e, 1);
  button->interactable = false;
  test::StepFrames(*w.e, 1);
  EXPECT_EQ(image->tint(), button->disabledColor);
}

}  // namespace
