/*
 * Exercises a slider through its two inputs, values set by code and a dragging finger, and checks
 * the stored value, the change events and the placement of fill and handle. The shared world
 * builds the slider's object tree and records the value at each event. Fill and handle are read
 * after a layout pass, while finger input takes effect when a frame is stepped.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Slider.h"

namespace {

using engine::Slider;

// The listener captures this, so a world must stay where it was constructed and can't be copied or
// moved while events may still arrive.
struct SliderWorld : uitest::UiWorld {
  Slider* slider = nullptr;
  engine::RectTransform* fill = nullptr;
  engine::RectTransform* handle = nullptr;
  std::vector<float> changes;

  SliderWorld() {
    auto* canvas = Canvas("Canvas");
    auto* go = Rect("Sensitivity", canvas, {0, 0}, {400, 40});  // x 440..840 on the screen
    go->AddComponent<engine::Image>();
    slider = go->AddComponent<Slider>();
    auto* fillArea = FullRect("Fill Area", go);
    fill = FullRect("Fill", fillArea)->GetComponent<engine::RectTransform>();
    auto* handleArea = FullRect("Handle Slide Area", go);
    auto* h = Rect("Handle", handleArea, {0, 0}, {20, 0});
    handle = h->GetComponent<engine::RectTransform>();
    h->AddComponent<engine::Image>();
    slider->fillRect = fill;
    slider->handleRect = handle;
    // Reads the value back from the slider inside the callback, so the recorded numbers also prove
    // that the new value is stored before the event is raised.
    slider->onValueChanged.AddListener([this] { changes.push_back(slider->value()); });
  }
};

TEST(SliderTest, ValuesSetByCodeAreClampedRoundedAndRaiseValueChanged) {
  struct Case {
    const char* name;
    float min, max;
    bool whole;
    float set;
    float value;
  };
  const Case cases[] = {
      {"a value in range is kept", 0.5f, 3.0f, false, 1.25f, 1.25f},
      {"below the range is clamped to the minimum", 0.5f, 3.0f, false, 0.1f, 0.5f},
      {"above the range is clamped to the maximum", 0.5f, 3.0f, false, 7.0f, 3.0f},
      {"whole numbers round", 0.0f, 10.0f, true, 3.6f, 4.0f},
      {"whole numbers clamp then round", 0.0f, 10.0f, true, 12.2f, 10.0f},
  };
  for (const Case& c : cases) {
    SliderWorld w;
    w.slider->minValue = c.min;
    w.slider->maxValue = c.max;
    w.slider->wholeNumbers = c.whole;
    w.slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(w.slider->value(), c.value) << c.name;
    // One event in total also means that writing the range fields above raised none. ASSERT stops
    // here because the next line indexes the first entry.
    ASSERT_EQ(w.changes.size(), 1u) << c.name;
    EXPECT_FLOAT_EQ(w.changes[0], c.value) << c.name;
    // The comparison is made on the adjusted value: setting 7 again clamps to 3 again, which
    // equals what is stored.
    w.slider->SetValue(c.set);  // no change, no event
    EXPECT_EQ(w.changes.size(), 1u) << c.name;
  }
}

TEST(SliderTest, FillAndHandleFollowTheValue) {
  SliderWorld w;
  w.slider->maxValue = 4.0f;
  w.slider->SetValue(1.0f);
  w.ui->Layout();
  // The value drives anchors, not sizes: 1 of 4 puts the anchor at 0.25, which is 100 px of the
  // 400 px track and a handle centre at 440 + 100 = 540.
  EXPECT_FLOAT_EQ(w.fill->anchorMax.x, 0.25f);
  EXPECT_FLOAT_EQ(w.handle->anchorMin.x, 0.25f);
  glm::vec3 c[4];
  w.fill->GetWorldCorners(c);
  EXPECT_NEAR(c[2].x - c[0].x, 100.0f, 1e-3f);
  EXPECT_NEAR(w.handle->worldCenter().x, 540.0f, 1e-3f);
}

TEST(SliderTest, DraggingMovesTheValueToThePointer) {
  SliderWorld w;
  w.e->input().SetFinger(1, {540, 360}, true);  // a quarter along
  test::StepFrames(*w.e, 1);
  EXPECT_NEAR(w.slider->value(), 0.25f, 1e-4f);
  // The finger is now beyond the slider and even the screen, yet it still drives the slider it was
  // pressed on.
  w.e->input().SetFinger(1, {2000, 360}, true);  // past the end: clamped
  test::StepFrames(*w.e, 1);
  EXPECT_FLOAT_EQ(w.slider->value(), 1.0f);
  w.e->input().SetFinger(1, {2000, 360}, false);
  test::StepFrames(*w.e, 1);
  // The press and the move each changed the value once; lifting the finger adds no event.
  EXPECT_EQ(w.changes.size(), 2u);

  w.slider->interactable = false;
  // The middle of the track would mean 0.5, so an unchanged 1.0 shows that the tap was ignored.
  w.Tap({640, 360});
  EXPECT_FLOAT_EQ(w.slider->value(), 1.0f);
}

}  // namespace
