/*
 * Builds small canvas trees in a UiWorld, runs the interface's layout and compares the resulting
 * world corners with rectangles worked out by hand in screen pixels. Tests set up the objects
 * first, call Layout, and only then read corners or positions, because layout is what turns
 * anchors and offsets into world positions. Rectangles are x, y, width, height with the origin at
 * the screen's bottom left and y upwards. The cases go from plain anchoring to canvas scaling,
 * safe-area insets and positions written straight to the transform.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"

namespace {

using engine::RectTransform;

// The five vectors go unchanged into the child's RectTransform, while screenRect is absolute, so
// it already includes the parent's own offset on the screen.
struct LayoutCase {
  const char* name;
  glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  glm::vec4 screenRect;  // expected x, y, width, height in screen pixels
};

// Corner 0 is the bottom left and corner 2 the one diagonally opposite, so their difference is the
// size. This holds for unrotated rectangles only, and the corners are current only after a Layout.
glm::vec4 ScreenRect(const RectTransform& rt) {
  glm::vec3 c[4];
  rt.GetWorldCorners(c);
  return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

// Allows a thousandth of a pixel for float rounding. The checks are EXPECTs, so one failing case
// still reports all four components and the later cases still run.
void ExpectRect(const glm::vec4& got, const glm::vec4& want, const char* name) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << name;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << name;
  EXPECT_NEAR(got.z, want.z, 1e-3f) << name;
  EXPECT_NEAR(got.w, want.w, 1e-3f) << name;
}

TEST(RectTransformTest, AnchorsPivotAndSizePlaceTheRectangleInItsParent) {
  // Parent: 400 × 200 centred on the 1280 × 720 screen, so it spans x 440..840, y 260..460.
  const LayoutCase cases[] = {
      {"centred anchors put the pivot at the parent's centre",
       {.5f, .5f},
       {.5f, .5f},
       {.5f, .5f},
       {0, 0},
       {100, 50},
       {590, 335, 100, 50}},
      {"the anchored position offsets the pivot",
       {.5f, .5f},
       {.5f, .5f},
       {.5f, .5f},
       {10, -20},
       {100, 50},
       {600, 315, 100, 50}},
      {"a bottom-left pivot makes the position the corner",
       {.5f, .5f},
       {.5f, .5f},
       {0, 0},
       {0, 0},
       {100, 50},
       {640, 360, 100, 50}},
      {"a top-right pivot hangs the rectangle below-left",
       {.5f, .5f},
       {.5f, .5f},
       {1, 1},
       {0, 0},
       {100, 50},
       {540, 310, 100, 50}},
      {"bottom-left anchors measure from the parent's corner",
       {0, 0},
       {0, 0},
       {0, 0},
       {5, 5},
       {20, 20},
       {445, 265, 20, 20}},
      {"top-right anchors measure from the opposite corner",
       {1, 1},
       {1, 1},
       {1, 1},
       {-5, -5},
       {20, 20},
       {815, 435, 20, 20}},
      {"stretch anchors fill the parent",
       {0, 0},
       {1, 1},
       {.5f, .5f},
       {0, 0},
       {0, 0},
       {440, 260, 400, 200}},
      {"stretch with a negative size delta leaves margins",
       {0, 0},
       {1, 1},
       {.5f, .5f},
       {0, 0},
       {-20, -40},
       {450, 280, 380, 160}},
      {"horizontal stretch keeps its own height",
       {0, .5f},
       {1, .5f},
       {.5f, .5f},
       {0, 30},
       {0, 40},
       {440, 370, 400, 40}},
      {"split anchors cover their share of the parent",
       {.25f, 0},
       {.75f, .5f},
       {.5f, .5f},
       {0, 0},
       {0, 0},
       {540, 260, 200, 100}},
  };
  // With split anchors the child spans x 440 + 0.25 × 400 = 540 to 440 + 0.75 × 400 = 740, and y
  // 260 to 260 + 0.5 × 200 = 360, giving {540, 260, 200, 100}. With stretch anchors sizeDelta is
  // added to the parent's size: 400 - 20 = 380 wide, and the centred pivot splits the 20 into
  // margins of 10.
  for (const LayoutCase& c : cases) {
    // A new world for each case keeps objects of earlier cases out of the layout.
    uitest::UiWorld w;
    auto* canvas = w.Canvas("Canvas");
    auto* parent = w.Rect("Parent", canvas, {0, 0}, {400, 200});
    auto* child = w.Rect("Child", parent, c.anchoredPosition, c.sizeDelta);
    auto* rt = child->GetComponent<RectTransform>();
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    w.ui->Layout();
    ExpectRect(ScreenRect(*rt), c.screenRect, c.name);
  }
}

// The object in between has only a plain transform and so no size of its own. The stretched child
// must resolve its anchors against the canvas, which at scale 1 is the whole 1280 × 720 screen.
TEST(RectTransformTest, AParentWithoutARectTransformCountsAsTheCanvas) {
  uitest::UiWorld w;
  auto* canvas = w.Canvas("Canvas");
  auto* plain = w.e->CreateObject("Plain", &canvas->transform());
  auto* child = w.e->CreateObject("Child", &plain->transform());
  auto* rt = child->AddComponent<RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  w.ui->Layout();
  ExpectRect(ScreenRect(*rt), {0, 0, 1280, 720}, "full canvas");
}

TEST(RectTransformTest, AReferenceResolutionScalesCanvasUnitsToPixels) {
  struct Case {
    const char* name;
    glm::ivec2 screen;
    float match;
    float scale;
  };
  // The last case has ratios 3200 / 800 = 4 and 600 / 600 = 1. Their base-2 logarithms are 2 and
  // 0, the half-way blend is 1, and 2 to the power 1 gives a scale of 2; a linear average would
  // give 2.5.
  const Case cases[] = {
      {"a screen twice the reference doubles", {1600, 1200}, 0.0f, 2.0f},
      {"matching width follows the width ratio", {1600, 600}, 0.0f, 2.0f},
      {"matching height follows the height ratio", {1600, 600}, 1.0f, 1.0f},
      {"half-way blends the ratios in log space", {3200, 600}, 0.5f, 2.0f},
  };
  for (const Case& c : cases) {
    uitest::UiWorld w;
    // Replaces the fixture's 1280 × 720, from which the expected ratios would not follow.
    w.e->screen().Resize(c.screen.x, c.screen.y);
    auto* canvas = w.Canvas("Canvas");
    auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
    scaler->referenceResolution = {800, 600};
    scaler->matchWidthOrHeight = c.match;
    auto* box = w.Rect("Box", canvas, {0, 0}, {100, 50});
    auto* corner = w.Rect("Corner", canvas, {10, 10}, {20, 20});
    auto* crt = corner->GetComponent<RectTransform>();
    // Anchors and pivot at the bottom left make the offset of 10 units land at 10 × scale pixels
    // from the screen's corner, so position scaling is checked apart from size scaling.
    crt->anchorMin = crt->anchorMax = crt->pivot = {0, 0};
    w.ui->Layout();
    EXPECT_NEAR(canvas->GetComponent<engine::Canvas>()->scaleFactor(), c.scale, 1e-4f) << c.name;
    const glm::vec4 r = ScreenRect(*box->GetComponent<RectTransform>());
    EXPECT_NEAR(r.z, 100 * c.scale, 1e-3f) << c.name;
    EXPECT_NEAR(r.w, 50 * c.scale, 1e-3f) << c.name;
    // Scaling must keep a centred box centred: its middle stays at half the screen's width
    // whatever the factor.
    EXPECT_NEAR(r.x + r.z / 2, c.screen.x / 2.0f, 1e-3f) << c.name;
    const glm::vec4 k = ScreenRect(*crt);
    EXPECT_NEAR(k.x, 10 * c.scale, 1e-3f) << c.name;
    EXPECT_NEAR(k.y, 10 * c.scale, 1e-3f) << c.name;
  }
}

// The insets leave 1280 - 40 - 60 = 1180 by 720 - 10 - 30 = 680 pixels starting at 40, 10. The
// top-right corner is then 1220, 690, and a 50-pixel button hung from it starts at 1170, 640.
TEST(RectTransformTest, ASafeAreaPanelShrinksToTheScreensSafeArea) {
  uitest::UiWorld w;
  w.e->screen().safeAreaInsets = {40, 10, 60, 30};  // left, bottom, right, top
  w.e->screen().Resize(1280, 720);
  auto* canvas = w.Canvas("Canvas");
  // Created with zero size and centred anchors, so the size expected below can come only from the
  // SafeArea component.
  auto* safe = w.Rect("Safe", canvas, {0, 0}, {0, 0});
  safe->AddComponent<engine::SafeArea>();
  auto* topRight = w.Rect("Pause", safe, {0, 0}, {50, 50});
  auto* trt = topRight->GetComponent<RectTransform>();
  trt->anchorMin = trt->anchorMax = trt->pivot = {1, 1};
  w.ui->Layout();
  ExpectRect(ScreenRect(*safe->GetComponent<RectTransform>()), {40, 10, 1180, 680}, "safe panel");
  ExpectRect(ScreenRect(*trt), {1170, 640, 50, 50}, "button in the top-right corner");
}

TEST(RectTransformTest, ASafeAreaOnTheCanvasKeepsItsContentsInsideAndItsBackdropsWhole) {
  uitest::UiWorld w;
  w.e->screen().safeAreaInsets = {40, 10, 60, 30};  // left, bottom, right, top
  w.e->screen().Resize(1280, 720);
  auto* canvas = w.Canvas("Canvas");
  canvas->AddComponent<engine::SafeArea>();
  // Pins a 50 × 50 element to its parent's top-right corner, where the right and top insets both
  // show in the result.
  auto corner = [&](engine::GameObject* parent, const char* name) {
    auto* rt = w.Rect(name, parent, {0, 0}, {50, 50})->GetComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};
    return rt;
  };
  RectTransform* pause = corner(canvas, "Pause");
  auto* dim = w.FullRect("Dim", canvas);          // a modal's backdrop
  auto* panel = w.FullRect("Panel", dim);         // and a whole-screen panel on it
  RectTransform* close = corner(panel, "Close");  // a button in the panel's corner
  // The safe area's centre is 40 + 590 = 630, 10 + 340 = 350, so a 200 × 100 window starts at 530,
  // 300. Its top-right corner is 730, 400, which puts the tab at 680, 350 with no further inset.
  auto* window = w.Rect("Window", dim, {0, 0}, {200, 100});
  RectTransform* inWindow = corner(window, "Tab");    // inside a smaller rectangle: as laid out
  auto* own = w.Rect("Own", canvas, {0, 0}, {0, 0});  // a SafeArea child fits itself once
  own->AddComponent<engine::SafeArea>();
  w.ui->Layout();
  ExpectRect(ScreenRect(*pause), {1170, 640, 50, 50}, "a corner element of the canvas");
  ExpectRect(ScreenRect(*dim->GetComponent<RectTransform>()), {0, 0, 1280, 720}, "backdrop");
  ExpectRect(ScreenRect(*panel->GetComponent<RectTransform>()), {0, 0, 1280, 720}, "panel");
  ExpectRect(ScreenRect(*close), {1170, 640, 50, 50}, "a corner element of the panel");
  ExpectRect(ScreenRect(*window->GetComponent<RectTransform>()), {530, 300, 200, 100},
             "a window centred in the safe area");
  ExpectRect(ScreenRect(*inWindow), {680, 350, 50, 50}, "the window's own corner");
  ExpectRect(ScreenRect(*own->GetComponent<RectTransform>()), {40, 10, 1180, 680},
             "a SafeArea child is not narrowed twice");

  // Drawn, the backdrop covers the whole screen too.
  bool backdropWhole = false;
  // The image is added after the first layout, so another Layout has to run before the canvases'
  // element lists are searched for it.
  auto* image = dim->AddComponent<engine::Image>();
  w.ui->Layout();
  for (const auto& f : w.ui->canvases()) {
    for (const auto& el : f.elements) {
      // The flag starts false, so the test also fails if the image is missing from the lists.
      if (el.graphic == image) backdropWhole = el.rect.z == 1280.0f && el.rect.w == 720.0f;
    }
  }
  EXPECT_TRUE(backdropWhole);
}

// Position and anchoredPosition can both be written between layouts, and the next Layout carries
// the changed one over to the other. The canvas centre is at y 360: offset 100 gives 460, a
// position of 400 gives back offset 40, and offset -10 gives 350.
TEST(RectTransformTest, ATweenMovingTheTransformMovesTheAnchoredPosition) {
  uitest::UiWorld w;
  auto* canvas = w.Canvas("Canvas");
  auto* logo = w.Rect("Logo", canvas, {0, 100}, {50, 50});
  auto* rt = logo->GetComponent<RectTransform>();
  w.ui->Layout();
  EXPECT_NEAR(logo->transform().position().y, 460.0f, 1e-3f);
  // x stays at the centre, 640, so only the vertical offset changes.
  logo->transform().SetPosition({640, 400, 0});
  w.ui->Layout();
  EXPECT_NEAR(rt->anchoredPosition.y, 40.0f, 1e-3f);
  EXPECT_NEAR(logo->transform().position().y, 400.0f, 1e-3f);
  rt->anchoredPosition = {0, -10};
  w.ui->Layout();
  EXPECT_NEAR(logo->transform().position().y, 350.0f, 1e-3f);
}

}  // namespace
