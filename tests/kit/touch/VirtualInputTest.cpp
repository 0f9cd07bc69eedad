#include <gtest/gtest.h>

#include "kit/touch/VirtualInput.h"
#include "support/TestSupport.h"

namespace {

using kit::touch::VirtualInput;

// Two sources hold one button: it stays held until both let go, and "down" / "up" are seen in
// exactly one frame each, even when a press and release fall between two frames.
TEST(VirtualInput, ButtonEdgesComeOncePerPressAcrossSources) {
  auto e = test::MakeEngine();
  VirtualInput& in = VirtualInput::Of(*e);
  const int a = in.NewSource();
  const int b = in.NewSource();

  in.SetButton("Jump", a, true);
  test::StepFrames(*e, 1);
  EXPECT_TRUE(in.GetButton("Jump"));
  EXPECT_TRUE(in.GetButtonDown("Jump"));
  in.SetButton("Jump", b, true);
  test::StepFrames(*e, 1);
  EXPECT_FALSE(in.GetButtonDown("Jump"));  // a second holder is not a second press
  in.SetButton("Jump", a, false);
  test::StepFrames(*e, 1);
  EXPECT_TRUE(in.GetButton("Jump"));
  EXPECT_FALSE(in.GetButtonUp("Jump"));
  in.ReleaseSource(b);
  test::StepFrames(*e, 1);
  EXPECT_FALSE(in.GetButton("Jump"));
  EXPECT_TRUE(in.GetButtonUp("Jump"));
  test::StepFrames(*e, 1);
  EXPECT_FALSE(in.GetButtonUp("Jump"));

  // A tap shorter than a frame still reads as one press.
  in.SetButton("Interact", a, true);
  in.SetButton("Interact", a, false);
  test::StepFrames(*e, 1);
  EXPECT_TRUE(in.GetButtonDown("Interact"));
  EXPECT_TRUE(in.GetButtonUp("Interact"));
  EXPECT_FALSE(in.GetButton("Interact"));
  test::StepFrames(*e, 1);
  EXPECT_FALSE(in.GetButtonDown("Interact"));
}

TEST(VirtualInput, AxesSumTheirSourcesAndOnlyMovementIsClamped) {
  auto e = test::MakeEngine();
  VirtualInput& in = VirtualInput::Of(*e);
  const int stick = in.NewSource();
  const int keys = in.NewSource();
  in.SetAxis("Vertical", stick, 0.8f);
  in.SetAxis("Vertical", keys, 1.0f);
  in.SetAxis("Camera X", stick, 3.0f);
  in.SetAxis("Camera X", keys, 2.5f);
  EXPECT_EQ(in.GetAxis("Vertical"), 0.0f);  // nothing is seen before the frame fixes it
  test::StepFrames(*e, 1);
  EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), 1.0f);
  EXPECT_FLOAT_EQ(in.GetAxis("Camera X"), 5.5f);
  in.ReleaseSource(keys);
  test::StepFrames(*e, 1);
  EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), 0.8f);
  EXPECT_FLOAT_EQ(in.GetAxis("Camera X"), 3.0f);
  EXPECT_EQ(in.GetAxis("No Such Axis"), 0.0f);
  EXPECT_FALSE(in.GetButton("No Such Button"));
}

}  // namespace
