// Interface cost per frame: laying out and building the draw list for a menu-sized tree of 500
// UI elements (panels of images, texts and buttons in nested rectangles). Target: ≤ 0.2 ms.
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/modules/EngineComponents.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiModule.h"

namespace {

// Makes a child of `parent`, which must not be null: it is dereferenced for its transform. The new
// object is returned so that the caller can add its graphic in the same expression.
engine::GameObject* Rect(engine::Engine& e, const std::string& name, engine::GameObject* parent,
                         glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pos, glm::vec2 size) {
  engine::GameObject* go = e.CreateObject(name, &parent->transform());
  auto* rt = go->AddComponent<engine::RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return go;
}

/// 20 panels × (1 panel image + 6 rows × (icon, label, button image, caption)) = 500 graphics.
int BuildMenu(engine::Engine& e) {
  // The root has no parent, so it cannot come from Rect() and gets its RectTransform by hand.
  engine::GameObject* root = e.CreateObject("Canvas");
  root->AddComponent<engine::RectTransform>();
  root->AddComponent<engine::Canvas>();
  root->AddComponent<engine::CanvasScaler>()->referenceResolution = {1280, 720};
  int elements = 0;
  for (int p = 0; p < 20; ++p) {
    // Panels fill a grid of 5 columns and 4 rows, each cell 0.2 by 0.25 of the canvas. The integer
    // division p / 5 picks the row: panel 7 is in column 2, row 1, so its anchors run from (0.4,
    // 0.25) to (0.6, 0.5).
    const glm::vec2 at(static_cast<float>(p % 5) / 5.0f, static_cast<float>(p / 5) / 4.0f);
    engine::GameObject* panel = Rect(e, "Panel" + std::to_string(p), root, at,
                                     at + glm::vec2(0.2f, 0.25f), {0, 0}, {-8, -8});
    panel->AddComponent<engine::Image>()->type = engine::ImageType::Sliced;
    panel->AddComponent<engine::CanvasGroup>()->alpha = 0.9f;
    ++elements;
    for (int r = 0; r < 6; ++r) {
      const float y0 = static_cast<float>(r) / 6.0f;
      engine::GameObject* row = Rect(e, "Row" + std::to_string(r), panel, {0, y0},
                                     {1, y0 + 1.0f / 6.0f}, {0, 0}, {-4, -4});
      Rect(e, "Icon", row, {0, 0}, {0, 1}, {14, 0}, {24, -4})->AddComponent<engine::Image>();
      auto* label = Rect(e, "Label", row, {0.25f, 0}, {0.65f, 1}, {0, 0}, {0, 0})
                        ->AddComponent<engine::Text>();
      // Numbers run from 1 to 120 across the whole menu (panel 2, row 3 gives 16), so no two
      // labels have the same text, while the captions are all alike.
      label->SetText("Level " + std::to_string(p * 6 + r + 1));
      label->alignment = engine::TextAnchor::MiddleLeft;
      engine::GameObject* btn = Rect(e, "BtnLevel", row, {0.7f, 0.1f}, {1, 0.9f}, {0, 0}, {0, 0});
      btn->AddComponent<engine::Image>();
      btn->AddComponent<engine::Button>();
      auto* caption =
          Rect(e, "Text", btn, {0, 0}, {1, 1}, {0, 0}, {0, 0})->AddComponent<engine::Text>();
      caption->SetText("Play");
      caption->alignment = engine::TextAnchor::MiddleCenter;
      // Only graphics count: icon, label, button image and caption. The row's own rectangle has
      // none, so the total is 20 × (1 + 6 × 4) = 500.
      elements += 4;
    }
  }
  return elements;
}

// The tree is built once, outside the timed loop, and nothing in it changes between iterations, so
// the time is that of laying out and drawing a menu at rest. The one list is passed to each build,
// and the counters read what the last build left in it.
void BM_UiLayoutAndDrawListFor500Elements(benchmark::State& state) {
  engine::RegisterEngineComponents();
  engine::Engine::Config config;
  config.assetDir = std::filesystem::temp_directory_path();
  engine::Engine e(engine::Services::ForTests(), config);
  engine::InstallUi(e);
  const int elements = BuildMenu(e);
  engine::UiModule& ui = e.Singleton<engine::UiModule>();
  engine::UiDrawList list;
  ui.LayoutAndBuild(list);  // bakes the font size once
  for (auto _ : state) {
    ui.LayoutAndBuild(list);
    benchmark::DoNotOptimize(list.vertices.data());
  }
  state.counters["elements"] = elements;
  // A quad is two triangles, hence six indices: 3000 indices are 500 quads.
  state.counters["quads"] = static_cast<double>(list.indices.size() / 6);
  // Counts the batches of the first layer only; the check keeps an empty list from being indexed.
  state.counters["batches"] =
      static_cast<double>(list.layers.empty() ? 0 : list.layers[0].batches.size());
}
BENCHMARK(BM_UiLayoutAndDrawListFor500Elements)->Unit(benchmark::kMicrosecond);

/// What the title screen's texts cost the font on the first frame: an atlas for each of the
/// eight sizes it draws, and the glyphs of its words looked up in each.
void BM_FontAtlasesOfTheTitleScreen(benchmark::State& state) {
  const int sizes[] = {16, 22, 24, 28, 30, 40, 44, 76};
  const std::string words = "PLAY SETTINGS TEST ROOM Privacy Policy Accept Decline 0123456789?!";
  for (auto _ : state) {
    // Made anew inside the timed loop, so that its construction and first atlas requests count in
    // each iteration. A font kept across iterations would no longer stand for a first frame.
    engine::Font font(engine::Font::kDefaultPath);
    for (int size : sizes) {
      const auto atlas = font.Atlas(size);
      if (!atlas) {
        // SkipWithError only marks the run as failed and does not leave the function, so the
        // return is needed before the null atlas is used below.
        state.SkipWithError("no default font");
        return;
      }
      // The cast keeps a char with its high bit set from becoming a negative code where char is
      // signed.
      for (char c : words) benchmark::DoNotOptimize(atlas->Find(static_cast<unsigned char>(c)));
    }
  }
}
BENCHMARK(BM_FontAtlasesOfTheTitleScreen)->Unit(benchmark::kMillisecond);

}  // namespace
