/*
 * Checks what UI layout and drawing write to a draw list: alpha from canvas groups, vertex
 * positions, batches, layer order, screen cover and filled images. A test builds a small object
 * tree in a UiWorld, sets component fields, calls LayoutAndBuild and reads back the layers,
 * batches, vertices and indices. A change to an object reaches the list only at the next
 * LayoutAndBuild, so tests that alter a component build again before they look. DrawnAlpha reads
 * the laid-out canvas frames rather than the vertices, which keeps the group alpha apart from the
 * graphic's own colour.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiLayout.h"
#include "support/TraceEvents.h"

namespace {

using engine::CanvasGroup;
using engine::Image;

/// The alpha of the first vertex drawn for the object's image.
float DrawnAlpha(uitest::UiWorld& w, const engine::GameObject* go) {
  engine::UiDrawList list;
  // The layout must run first, as it brings the frames read below up to date with the objects.
  w.ui->LayoutAndBuild(list);
  const auto& frames = w.ui->canvases();
  for (const auto& f : frames) {
    for (const auto& e : f.elements) {
      // Elements are matched by object address. The alpha is the product of the groups alone: an
      // icon with colour alpha 0.8 under two groups of 0.5 gives 0.25 here, not 0.2.
      if (&e.graphic->gameObject() == go) return e.alpha;
    }
  }
  // An applied alpha lies between 0 and 1, so -1 can only mean that the object had no laid-out
  // element.
  return -1.0f;
}

TEST(UiLayoutTest, CanvasGroupAlphaIsKeptAsWrittenAndAppliedClamped) {
  struct Case {
    const char* name;
    float written;
    float applied;
  };
  const Case cases[] = {
      {"a fade writing 3 draws fully opaque", 3.0f, 1.0f},
      {"a negative alpha draws nothing", -1.0f, 0.0f},
      {"a value in range is applied as is", 0.4f, 0.4f},
  };
  for (const Case& c : cases) {
    uitest::UiWorld w;
    auto* canvas = w.Canvas("Canvas");
    auto* overlay = w.ImageRect("Overlay", canvas, {0, 0}, {100, 100});
    auto* group = overlay->AddComponent<CanvasGroup>();
    group->alpha = c.written;
    // The field keeps the raw value, because clamping belongs to drawing; a write of 3 must still
    // read back as 3.
    EXPECT_FLOAT_EQ(group->alpha, c.written) << c.name;
    EXPECT_FLOAT_EQ(DrawnAlpha(w, overlay), c.applied) << c.name;
  }
}

TEST(UiLayoutTest, NestedGroupsMultiplyAndReachEveryGraphicBelow) {
  uitest::UiWorld w;
  auto* canvas = w.Canvas("Canvas");
  auto* panel = w.ImageRect("Panel", canvas, {0, 0}, {400, 400});
  panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
  // Inner has a group but no image, so it passes its alpha on without adding a quad of its own.
  auto* inner = w.Rect("Inner", panel, {0, 0}, {200, 200});
  inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
  auto* icon = w.ImageRect("Icon", inner, {0, 0}, {50, 50});
  icon->GetComponent<Image>()->color = {1, 0, 0, 0.8f};
  EXPECT_FLOAT_EQ(DrawnAlpha(w, panel), 0.5f);
  EXPECT_FLOAT_EQ(DrawnAlpha(w, icon), 0.25f);

  engine::UiDrawList list;
  w.ui->LayoutAndBuild(list);
  ASSERT_EQ(list.layers.size(), 1u);
  // Two quads of four vertices: the panel takes 0 to 3 and its descendant, the icon, 4 to 7, since
  // a parent is drawn before its children.
  ASSERT_EQ(list.vertices.size(), 8u);
  EXPECT_FLOAT_EQ(list.vertices[4].color.a, 0.8f * 0.25f);  // the icon: colour alpha × groups
  EXPECT_FLOAT_EQ(list.vertices[4].color.r, 1.0f);

  // A disabled group drops out of the product, which leaves the panel's 0.5 alone.
  inner->GetComponent<CanvasGroup>()->SetEnabled(false);
  EXPECT_FLOAT_EQ(DrawnAlpha(w, icon), 0.5f);
}

TEST(UiLayoutTest, ScreenSpaceVerticesArePixelsAndSameTextureQuadsShareABatch) {
  uitest::UiWorld w;
  auto* canvas = w.Canvas("Canvas");
  w.ImageRect("A", canvas, {-100, 0}, {20, 10});
  w.ImageRect("B", canvas, {100, 0}, {20, 10});
  auto* raw = w.ImageRect("C", canvas, {0, 0}, {10, 10});
  // With the plain image off, the RawImage is the one graphic that C draws.
  raw->GetComponent<Image>()->SetEnabled(false);
  auto tex = std::make_shared<engine::Texture>(4, 4);
  raw->AddComponent<engine::RawImage>()->SetTexture(tex);
  w.ImageRect("D", canvas, {0, 100}, {10, 10});
  engine::UiDrawList list;
  w.ui->LayoutAndBuild(list);
  ASSERT_EQ(list.layers.size(), 1u);
  EXPECT_FALSE(list.layers[0].worldSpace);
  const auto& b = list.layers[0].batches;
  ASSERT_EQ(b.size(), 3u);  // A+B plain, C textured, D plain
  EXPECT_EQ(b[0].texture, nullptr);
  // Two quads of six indices each. C adds six more, so D starts at index 18; it cannot join A and
  // B, because C lies between them in draw order.
  EXPECT_EQ(b[0].indexCount, 12u);
  EXPECT_EQ(b[1].texture, tex.get());
  EXPECT_EQ(b[2].texture, nullptr);
  EXPECT_EQ(b[2].firstIndex, 18u);
  // The screen centre is (640, 360). A sits 100 to its left and is 20 by 10, so x = 640 - 100 - 10
  // = 530 and y = 360 - 5 = 355; vertex 2 is the opposite corner.
  EXPECT_EQ(list.vertices[0].position, glm::vec2(530, 355));  // A's bottom-left corner
  EXPECT_EQ(list.vertices[2].position, glm::vec2(550, 365));
}

TEST(UiLayoutTest, ADisabledCanvasOrInactiveObjectDrawsNothing) {
  uitest::UiWorld w;
  auto* canvas = w.Canvas("Canvas");
  auto* panel = w.ImageRect("Panel", canvas, {0, 0}, {100, 100});
  engine::UiDrawList list;
  w.ui->LayoutAndBuild(list);
  EXPECT_EQ(list.layers.size(), 1u);

  panel->SetActive(false);
  // The same list is used again on purpose: each build has to clear what the last one left, and a
  // canvas with nothing to draw adds no layer.
  w.ui->LayoutAndBuild(list);
  EXPECT_TRUE(list.layers.empty());

  panel->SetActive(true);
  canvas->GetComponent<engine::Canvas>()->SetEnabled(false);
  w.ui->LayoutAndBuild(list);
  EXPECT_TRUE(list.layers.empty());
  ASSERT_FALSE(test::CapturedEvents(w.e->trace(), "enabled").empty());
  EXPECT_EQ(test::CapturedEvents(w.e->trace(), "enabled").back()["component"], "Canvas");
}

TEST(UiLayoutTest, LayersFollowSortingOrder) {
  uitest::UiWorld w;
  // The higher order is created first, so creation order alone would give the wrong result.
  auto* top = w.Canvas("Loading", 10);
  w.ImageRect("Cover", top, {0, 0}, {10, 10});
  auto* bottom = w.Canvas("Menu", 0);
  w.ImageRect("Button", bottom, {0, 0}, {10, 10});
  engine::UiDrawList list;
  w.ui->LayoutAndBuild(list);
  ASSERT_EQ(list.layers.size(), 2u);
  EXPECT_EQ(list.layers[0].sortingOrder, 0);
  EXPECT_EQ(list.layers[1].sortingOrder, 10);
}

TEST(UiLayoutTest, OnlyAnOpaquePlainQuadOverTheWholeScreenCoversIt) {
  struct Case {
    const char* name;
    glm::vec4 color;
    bool textured;
    bool full;
    bool covers;
  };
  const Case cases[] = {
      {"an opaque backdrop over the whole screen", {0.1f, 0.1f, 0.1f, 1}, false, true, true},
      {"a fade that lets the scene through", {0, 0, 0, 0.97f}, false, true, false},
      {"a textured backdrop (its texels may be clear)", {1, 1, 1, 1}, true, true, false},
      {"an opaque panel short of the edges", {0, 0, 0, 1}, false, false, false},
  };
  for (const Case& c : cases) {
    uitest::UiWorld w;
    auto* canvas = w.Canvas("Canvas");
    w.ImageRect("Button", canvas, {0, 0}, {10, 10});
    // On the 1280 by 720 screen a centred 1270 by 710 panel leaves a border of 5 pixels on each
    // side.
    auto* back = c.full ? w.FullRect("Back", canvas) : w.Rect("Back", canvas, {0, 0}, {1270, 710});
    auto* image = back->AddComponent<Image>();
    image->color = c.color;
    // The sprite is tinted opaque white, so the texture is the only thing that rules this case
    // out.
    if (c.textured) {
      auto tex = std::make_shared<engine::Texture>(4, 4);
      auto sprite = std::make_shared<engine::Sprite>();
      sprite->texture = tex;
      image->sprite = engine::Asset<engine::Sprite>{"Back", sprite};
    }
    w.ImageRect("Label", canvas, {0, 0}, {10, 10});
    engine::UiDrawList list;
    w.ui->LayoutAndBuild(list);
    ASSERT_EQ(list.layers.size(), 1u) << c.name;
    EXPECT_EQ(list.Covered(), c.covers) << c.name;
    // The button drawn before it is hidden; the label after it is not.
    EXPECT_EQ(list.layers[0].coverIndex, c.covers ? 6 : -1) << c.name;
  }
}

TEST(UiLayoutTest, FilledImagesDrawTheirFillAmount) {
  uitest::UiWorld w;
  auto* canvas = w.Canvas("Canvas");
  auto* bar = w.ImageRect("Bar", canvas, {0, 0}, {200, 20});
  auto* img = bar->GetComponent<Image>();
  img->type = engine::ImageType::Filled;
  img->fillMethod = engine::FillMethod::Horizontal;
  img->fillAmount = 1.5f;  // clamped
  engine::UiDrawList list;
  w.ui->LayoutAndBuild(list);
  EXPECT_FLOAT_EQ(list.vertices[1].position.x - list.vertices[0].position.x, 200.0f);
  img->fillAmount = 0.25f;
  w.ui->LayoutAndBuild(list);
  EXPECT_FLOAT_EQ(list.vertices[1].position.x - list.vertices[0].position.x, 50.0f);
  // The fill cuts the picture off at a quarter of its width instead of squeezing all of it into 50
  // pixels.
  EXPECT_FLOAT_EQ(list.vertices[1].uv.x, 0.25f);

  // A radial fill of a quarter covers a quarter of the area.
  img->fillMethod = engine::FillMethod::Radial360;
  w.ui->LayoutAndBuild(list);
  float area = 0.0f;
  for (size_t i = 0; i + 2 < list.indices.size(); i += 3) {
    const glm::vec2 a = list.vertices[list.indices[i]].position;
    const glm::vec2 b = list.vertices[list.indices[i + 1]].position;
    const glm::vec2 c = list.vertices[list.indices[i + 2]].position;
    // Half the cross product of two edges is a triangle's area; the absolute value makes the
    // winding irrelevant. The fill amount is still 0.25, so the sum should be 1000, and
    // overlapping triangles would push it higher.
    area += 0.5f * std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
  }
  EXPECT_NEAR(area, 200.0f * 20.0f * 0.25f, 1e-1f);
}

}  // namespace
