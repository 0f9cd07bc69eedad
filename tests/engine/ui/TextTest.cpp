#include <string>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "support/TraceEvents.h"

namespace {

using engine::TextAnchor;
using engine::TextLayout;

/// The real default font at 20 px per em.
struct FontFixture : ::testing::Test {
  engine::Font font{engine::Font::kDefaultPath};
  std::shared_ptr<const engine::FontAtlas> atlas;
  void SetUp() override {
    // The size must match the fontSize used in Lay(), or the widths summed from this atlas would
    // no longer equal those of the laid-out lines. A font that fails to load ends the test here,
    // before the pointer is used.
    atlas = font.Atlas(20);
    ASSERT_NE(atlas, nullptr) << font.error();
  }
  // Adds up advances byte by byte, so it fits only text with one byte per character. The cast
  // keeps a byte above 127 from turning negative and then into a huge code point.
  float Width(const std::string& s) {
    float w = 0;
    for (char ch : s) w += atlas->Find(static_cast<unsigned char>(ch)).advance;
    return w;
  }
  TextLayout Lay(const std::string& text, glm::vec4 rect, TextAnchor a = TextAnchor::UpperLeft,
                 bool wrap = true) {
    engine::TextLayoutSettings s;
    s.fontSize = 20;
    s.alignment = a;
    s.wrap = wrap;
    TextLayout out;
    engine::LayoutText(*atlas, text, rect, s, out);
    return out;
  }
  // The end offset is exclusive, so the length is simply the difference.
  static std::string LineText(const std::string& text, const engine::TextLine& l) {
    return text.substr(l.begin, l.end - l.begin);
  }
};

TEST_F(FontFixture, TheFontCoversTheObjectiveTextsAndLatin1) {
  for (uint32_t cp : {uint32_t('&'), uint32_t('!'), uint32_t('.'), uint32_t(','), uint32_t('?'),
                      uint32_t(0xE9), uint32_t(0xDF), uint32_t(0x2019), uint32_t(0x2026)}) {
    const engine::Glyph& g = atlas->Find(cp);
    EXPECT_GT(g.advance, 0.0f) << cp;
    EXPECT_GT(g.box.z, g.box.x) << cp;
  }
  // The atlas holds coverage in alpha over white.
  EXPECT_EQ(atlas->texture->GetPixel(0, 0).r, 1.0f);
  EXPECT_GT(atlas->ascent, 0.0f);
  EXPECT_LT(atlas->descent, 0.0f);
}

TEST_F(FontFixture, LineBreaksStackLinesByTheLineHeight) {
  const std::string text = "Find the key!\nThen run.";
  // The rectangle is far wider than either line, which leaves the newline as the only cause of a
  // break.
  const TextLayout l = Lay(text, {0, 0, 1000, 200});
  ASSERT_EQ(l.lines.size(), 2u);
  // The newline itself belongs to neither line.
  EXPECT_EQ(LineText(text, l.lines[0]), "Find the key!");
  EXPECT_EQ(LineText(text, l.lines[1]), "Then run.");
  EXPECT_NEAR(l.lines[0].origin.y - l.lines[1].origin.y, l.lineHeight, 1e-4f);
  EXPECT_NEAR(l.lines[0].origin.y, 200.0f - l.ascent, 1e-4f);  // upper: first ascent at the top
  EXPECT_NEAR(l.lines[0].width, Width("Find the key!"), 1e-3f);
  EXPECT_NEAR(l.lineHeight, atlas->ascent - atlas->descent + atlas->lineGap, 1e-4f);
}

TEST_F(FontFixture, WrappingBreaksAtTheLastSpaceThatFits) {
  const std::string text = "run to the door & hide";
  // The spare pixel keeps rounding from pushing out the last word that should fit.
  const float width = Width("run to the door") + 1.0f;
  const TextLayout l = Lay(text, {0, 0, width, 300});
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(LineText(text, l.lines[0]), "run to the door");
  // The space at the break is dropped: it neither ends the first line nor indents the second.
  EXPECT_EQ(LineText(text, l.lines[1]), "& hide");
  for (const auto& line : l.lines) EXPECT_LE(line.width, width);

  // A word wider than the rectangle is broken between letters.
  const TextLayout narrow = Lay("abcdefgh", {0, 0, Width("abc") + 0.5f, 300});
  // Eight letters at about three to a line need three lines.
  ASSERT_EQ(narrow.lines.size(), 3u);
  EXPECT_EQ(LineText("abcdefgh", narrow.lines[0]), "abc");

  // Without wrapping only "\n" breaks.
  EXPECT_EQ(Lay(text, {0, 0, width, 300}, TextAnchor::UpperLeft, false).lines.size(), 1u);
}

TEST_F(FontFixture, AlignmentOffsetsEachLineAndTheBlock) {
  struct Case {
    const char* name;
    TextAnchor anchor;
    float xFactor;  // of the free width
  };
  const Case cases[] = {
      {"left", TextAnchor::MiddleLeft, 0.0f},
      {"centre", TextAnchor::MiddleCenter, 0.5f},
      {"right", TextAnchor::MiddleRight, 1.0f},
  };
  const std::string text = "Level 1\nComplete";
  // Centred on the origin, so the middle of a vertically centred block must come out at 0.
  const glm::vec4 rect{-100, -50, 200, 100};
  for (const Case& c : cases) {
    const TextLayout l = Lay(text, rect, c.anchor);
    ASSERT_EQ(l.lines.size(), 2u);
    for (const auto& line : l.lines) {
      EXPECT_NEAR(line.origin.x, rect.x + (rect.z - line.width) * c.xFactor, 1e-3f) << c.name;
    }
    // Middle: the block from the first ascent to the last descent is centred.
    const float top = l.lines[0].origin.y + l.ascent;
    const float bottom = l.lines[1].origin.y + l.descent;
    EXPECT_NEAR((top + bottom) / 2, 0.0f, 1e-3f) << c.name;
  }
  const TextLayout lower = Lay(text, rect, TextAnchor::LowerCenter);
  // Lower alignment puts the last line's descent, not its baseline, on the bottom edge.
  EXPECT_NEAR(lower.lines[1].origin.y + lower.descent, rect.y, 1e-3f);
}

TEST(TextTest, SettingADifferentStringTracesIt) {
  uitest::UiWorld w;
  auto* canvas = w.Canvas("Canvas");
  auto* go = w.Rect("Objective", canvas, {0, 0}, {300, 60});
  auto* text = go->AddComponent<engine::Text>();
  text->SetText("Find the key");
  text->SetText("Find the key");
  text->SetText("Open the door");
  const auto events = test::CapturedEvents(w.e->trace(), "text");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["path"], "Canvas/Objective");
  EXPECT_EQ(events[1]["value"], "Open the door");

  // Drawn with the default font, one quad per visible glyph.
  engine::UiDrawList list;
  w.ui->LayoutAndBuild(list);
  ASSERT_EQ(list.layers.size(), 1u);
  ASSERT_EQ(list.layers[0].batches.size(), 1u);
  EXPECT_NE(list.layers[0].batches[0].texture, nullptr);
  EXPECT_EQ(list.layers[0].batches[0].indexCount, 6u * 11u);  // "Open the door" less 2 spaces
}

// A scene takes its font sizes with it: once the next scene has been laid out, the sizes only
// the gone scene's texts drew with are let go; a size a surviving text draws with stays.
TEST(TextTest, ASceneLoadLetsGoOfTheFontSizesOnlyTheGoneSceneDrewWith) {
  uitest::UiWorld w;
  w.e->scenes().ReadBuildList();
  w.e->scenes().LoadNow("Empty");
  const auto text = [&w](const std::string& name, int size) {
    auto* canvas = w.Canvas(name + "Canvas");
    auto* t = w.Rect(name, canvas, {0, 0}, {600, 200})->AddComponent<engine::Text>();
    t->fontSize = size;
    t->SetText("Find the key");
    return canvas;
  };
  text("Title", 70);
  w.e->DontDestroyOnLoad(text("Hud", 30));
  test::StepFrames(*w.e, 1);
  engine::Font* font = w.ui->defaultFont();
  ASSERT_EQ(font->atlasCount(), 2u);

  w.e->scenes().LoadNow("Empty");
  test::StepFrames(*w.e, 1);  // the new scene's first frame: nothing let go yet
  EXPECT_EQ(font->atlasCount(), 2u);
  test::StepFrames(*w.e, 1);
  EXPECT_EQ(font->atlasCount(), 1u);             // the surviving text's size
  EXPECT_EQ(font->Atlas(30)->drawnGlyphs(), 9);  // "Find the key": 9 glyphs, not re-baked

  text("Again", 70);  // asked for again: baked again
  test::StepFrames(*w.e, 1);
  EXPECT_EQ(font->atlasCount(), 2u);
}

}  // namespace
