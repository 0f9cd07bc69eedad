// The real canvases laid out at the screen shapes phones have (16:9, 19.5:9, 4:3), with and
// without a notch, in the states that matter: nothing visible may overlap anything else, ad
// stand-ins included, except the stacking a short list allows (a modal over a dimmed
// background; a modal that replaces a panel and hides all of it).
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiModule.h"
#include "game/GameTestSupport.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerPrefs.h"
#include "game/frontend/MainMenu.h"
#include "game/gameplay/GamePlayScript.h"
#include "kit/fps/CodePanel.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/BannerView.h"
#include "support/TestSupport.h"

namespace game {
namespace {

struct Shape {
  const char* name;
  int width;
  int height;
  glm::vec4 insets;  // left, bottom, right, top, pixels
};

/// Phone screens held sideways: the notch on the left, the home bar along the bottom.
const Shape kShapes[] = {
    {"16:9", 1280, 720, {0, 0, 0, 0}},   {"16:9 notch", 1280, 720, {88, 21, 0, 0}},
    {"19.5:9", 1560, 720, {0, 0, 0, 0}}, {"19.5:9 notch", 1560, 720, {132, 21, 44, 0}},
    {"4:3", 960, 720, {0, 0, 0, 0}},     {"4:3 notch", 960, 720, {60, 20, 0, 0}},
};

/// One visible thing on screen: a drawn graphic or an ad stand-in.
struct Piece {
  std::string path;
  std::string block;                 // the panel it belongs to
  glm::vec4 rect;                    // x0, y0, x1, y1 in screen pixels: the bounding box
  std::array<glm::vec2, 4> corners;  // the drawn quad (turned with its element)
  std::string control;               // the slider it is a part of, or ""
  bool opaque = false;
  int order = 0;      // drawing order
  int backdrop = -1;  // the order of the last whole-screen dimming drawn before it, -1: none
};

std::array<glm::vec2, 4> Corners(const glm::vec4& r) {
  return {glm::vec2(r.x, r.y), glm::vec2(r.z, r.y), glm::vec2(r.z, r.w), glm::vec2(r.x, r.w)};
}

/// Whether two convex quads overlap by more than touching (separating axes).
bool Overlap(const std::array<glm::vec2, 4>& a, const std::array<glm::vec2, 4>& b) {
  const float slack = 0.5f;  // touching edges are not an overlap
  for (const auto* quad : {&a, &b}) {
    for (int i = 0; i < 4; ++i) {
      const glm::vec2 edge = (*quad)[(i + 1) % 4] - (*quad)[i];
      if (glm::length(edge) < 1e-4f) continue;
      const glm::vec2 axis = glm::normalize(glm::vec2(-edge.y, edge.x));
      float aLo = 1e9f, aHi = -1e9f, bLo = 1e9f, bHi = -1e9f;
      for (const glm::vec2& p : a) {
        aLo = std::min(aLo, glm::dot(p, axis));
        aHi = std::max(aHi, glm::dot(p, axis));
      }
      for (const glm::vec2& p : b) {
        bLo = std::min(bLo, glm::dot(p, axis));
        bHi = std::max(bHi, glm::dot(p, axis));
      }
      if (aHi <= bLo + slack || bHi <= aLo + slack) return false;
    }
  }
  return true;
}

bool Contains(const glm::vec4& outer, const glm::vec4& inner) {
  const float slack = 0.5f;
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.z <= outer.z + slack &&
         inner.w <= outer.w + slack;
}

std::array<glm::vec2, 4> ScreenQuad(const engine::UiElement& e) {
  std::array<glm::vec2, 4> q =
      Corners({e.rect.x, e.rect.y, e.rect.x + e.rect.z, e.rect.y + e.rect.w});
  for (glm::vec2& c : q) c = e.axisX * c.x + e.axisY * c.y + e.origin;
  return q;
}

glm::vec4 Bounds(const std::array<glm::vec2, 4>& q) {
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (const glm::vec2& p : q) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo.x, lo.y, hi.x, hi.y};
}

glm::vec4 ScreenBox(const engine::RectTransform& r) {
  glm::vec3 c[4];
  r.GetWorldCorners(c);
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (const glm::vec3& p : c) {
    lo = glm::min(lo, glm::vec2(p));
    hi = glm::max(hi, glm::vec2(p));
  }
  return {lo.x, lo.y, hi.x, hi.y};
}

/// A pair allowed to overlap: any piece of `over` with any piece of `under` (paths beginning
/// so), and only when `over`'s own opaque background covers all of `under` (`hides`), or as
/// stated.
struct Stacking {
  const char* over;
  const char* under;
  bool hides;  // the covering panel must hide every piece of the other
  const char* why;
};

const Stacking kAllowed[] = {
    {"UI/GameplayCanvas/Popups/RateUsPanel", "UI/GameplayCanvas/Popups/LevelCompletePanel", true,
     "the rate-us prompt replaces the level-complete panel, which stays active beneath it"},
};

/// Pieces that stay apart even when one is a modal over a dimming: what the modal is about.
const std::pair<const char*, const char*> kApart[] = {
    {"Keypad", "Objective"},  // the objective tells what the code is for
};

class ScreenLayout : public ::testing::Test {
 protected:
  void Start(const Shape& s) {
    banners_.clear();
    e.reset();
    e = gametest::MakeGameEngine();
    e->screen().safeAreaInsets = s.insets;
    e->screen().Resize(s.width, s.height);
  }
  void Step(double seconds) { test::StepFrames(*e, static_cast<int>(seconds * 60 + 0.5)); }

  void TopBanner() { Banner(sdk::ads::AdSize::SmartBanner, sdk::ads::AdPosition::Top); }
  void BoxBanner() { Banner(sdk::ads::AdSize::MediumRectangle, sdk::ads::AdPosition::BottomLeft); }
  /// Shows a banner there unless the game's own ad manager shows one already.
  void Banner(sdk::ads::AdSize size, sdk::ads::AdPosition at) {
    test::StepFrames(*e, 1);
    const bool top = at == sdk::ads::AdPosition::Top;
    for (const glm::vec4& r : sdk::ads::AdNetwork::Of(*e).bannerRects()) {
      if (top == (r.w >= e->screen().safeArea.y + e->screen().safeArea.w - 0.5f)) return;
    }
    auto b = sdk::ads::BannerView::Create(sdk::ads::AdNetwork::Of(*e), "layout", size, at);
    b->LoadAd(sdk::ads::AdRequest::Builder().Build());
    b->Show();
    banners_.push_back(b);
  }

  /// What is on screen now.
  std::vector<Piece> Pieces() {
    auto& ui = e->Singleton<engine::UiModule>();
    ui.Layout();
    const glm::vec4 screen(0, 0, e->screen().width, e->screen().height);
    std::vector<Piece> out;
    int order = 0;
    int backdrop = -1;
    for (const engine::UiCanvasFrame& f : ui.canvases()) {
      if (f.worldSpace) continue;
      for (const engine::UiElement& el : f.elements) {
        const engine::Graphic& g = *el.graphic;
        const float alpha = el.alpha * g.drawColor().a;
        ++order;
        if (alpha < 0.02f) continue;
        if (const auto* t = dynamic_cast<const engine::Text*>(&g); t && t->text().empty()) continue;
        Piece p;
        p.corners = ScreenQuad(el);
        p.rect = Bounds(p.corners);
        if (p.rect.z - p.rect.x < 1.0f || p.rect.w - p.rect.y < 1.0f) continue;
        if (Contains(p.rect, screen)) {
          // A backdrop, meant to be under: one that dims lets a modal sit over the screen.
          if (alpha >= 0.3f) backdrop = order;
          continue;
        }
        p.path = g.gameObject().path();
        p.opaque = alpha > 0.9f && !dynamic_cast<const engine::Text*>(&g);
        p.block = BlockOf(g.gameObject(), screen);
        if (const auto* slider = g.gameObject().GetComponentInParent<engine::Slider>()) {
          p.control = slider->gameObject().path();
        }
        p.order = order;
        p.backdrop = backdrop;
        out.push_back(p);
      }
    }
    const auto& rects = sdk::ads::AdNetwork::Of(*e).bannerRects();
    // The stand-ins draw over every canvas.
    for (size_t i = 0; i < rects.size(); ++i) {
      Piece ad;
      ad.path = "ad banner " + std::to_string(i);
      ad.block = ad.path;
      ad.rect = rects[i];
      ad.corners = Corners(rects[i]);
      ad.opaque = true;
      ad.order = ++order;
      ad.backdrop = backdrop;
      out.push_back(ad);
    }
    return out;
  }

  /// The panel a graphic belongs to: its nearest ancestor that spans the whole screen (a
  /// panel over its dimming, the canvas itself).
  static std::string BlockOf(engine::GameObject& go, const glm::vec4& screen) {
    for (engine::Transform* t = go.transform().parent(); t; t = t->parent()) {
      const auto* r = t->gameObject().GetComponent<engine::RectTransform>();
      if (!r || t->gameObject().GetComponent<engine::Canvas>() || Contains(ScreenBox(*r), screen)) {
        return t->gameObject().path();
      }
    }
    return "";
  }

  static bool Has(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
  }
  static bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
  }

  /// The overlaps no rule allows, one line each.
  static std::vector<std::string> Faults(const std::vector<Piece>& pieces) {
    std::vector<std::string> faults;
    for (size_t i = 0; i < pieces.size(); ++i) {
      for (size_t j = i + 1; j < pieces.size(); ++j) {
        const Piece& a = pieces[i];
        const Piece& b = pieces[j];
        if (!Overlap(a.corners, b.corners)) continue;
        if (!a.control.empty() && a.control == b.control) continue;  // a slider's handle on it
        // In one panel a piece may lie wholly on another (a label on its button, a window's
        // contents on the window); a partial overlap is a fault there too.
        if (a.block == b.block && (Contains(a.rect, b.rect) || Contains(b.rect, a.rect))) continue;
        // A modal over a dimmed background: the screen under the dimming may lie under it.
        // Two modals' contents (each over its own dimming) may not: one hides the other
        // wholly or they stay apart.
        const Piece& lower = a.order < b.order ? a : b;
        const Piece& upper = a.order < b.order ? b : a;
        const bool apart = std::any_of(std::begin(kApart), std::end(kApart), [&](const auto& k) {
          return (Has(a.path, k.first) && Has(b.path, k.second)) ||
                 (Has(a.path, k.second) && Has(b.path, k.first));
        });
        if (!apart && lower.backdrop < 0 && upper.backdrop > lower.order) continue;
        if (Allowed(pieces, a, b) || Allowed(pieces, b, a)) continue;
        std::ostringstream line;
        line << a.path << " [" << a.rect.x << "," << a.rect.y << "," << a.rect.z << "," << a.rect.w
             << "] x " << b.path << " [" << b.rect.x << "," << b.rect.y << "," << b.rect.z << ","
             << b.rect.w << "]";
        faults.push_back(line.str());
      }
    }
    return faults;
  }

  static bool Allowed(const std::vector<Piece>& pieces, const Piece& over, const Piece& under) {
    for (const Stacking& s : kAllowed) {
      if (!StartsWith(over.path, s.over) || !StartsWith(under.path, s.under)) continue;
      if (!s.hides) return true;
      // Some opaque piece of the covering panel must cover every piece of the other.
      for (const Piece& cover : pieces) {
        if (!cover.opaque || !StartsWith(cover.path, s.over)) continue;
        bool all = true;
        for (const Piece& p : pieces) {
          if (StartsWith(p.path, s.under)) all = all && Contains(cover.rect, p.rect);
        }
        if (all) return true;
      }
    }
    return false;
  }

  /// No overlaps and nothing outside the safe area; `shown` are paths (parts of paths) that
  /// must be on screen in this state, so the check looks at the state it names.
  void ExpectClear(const Shape& s, const std::string& state, std::vector<std::string> shown = {}) {
    const std::vector<Piece> pieces = Pieces();
    EXPECT_GT(pieces.size(), 2u) << state << ": nothing laid out";
    for (const std::string& what : shown) {
      EXPECT_TRUE(
          std::any_of(pieces.begin(), pieces.end(),
                      [&](const Piece& p) { return p.path.find(what) != std::string::npos; }))
          << s.name << ", " << state << ": " << what << " is not on screen";
    }
    const glm::vec4 safe = e->screen().safeArea;
    const glm::vec4 safeBox(safe.x, safe.y, safe.x + safe.z, safe.y + safe.w);
    for (const std::string& f : Faults(pieces))
      ADD_FAILURE() << s.name << ", " << state << ": " << f;
    for (const Piece& p : pieces) {
      EXPECT_TRUE(Contains(safeBox, p.rect))
          << s.name << ", " << state << ": " << p.path << " leaves the safe area";
    }
  }

  /// The captions as full as they get (three lines), where the sound cues would put them.
  void ShowCaptions() {
    test::FindPath(*e, "UI/GameplayCanvas/Captions")
        ->GetComponent<engine::Text>()
        ->SetText("[footsteps nearby]\n[the clown sees you!]\n[keypad: code accepted]");
  }

  GamePlayScript& gps() { return *GamePlayScript::Static; }
  void Level(int level) {
    _PlayerPrefs::SetCurrentLevelNumber(level);
    _PlayerPrefs::SetLevelNumber(level);
    e->scenes().LoadNow("2_Gameplay");
    Step(2.5);  // the objective has faded in
  }

  std::unique_ptr<engine::Engine> e;
  std::vector<std::shared_ptr<sdk::ads::BannerView>> banners_;
};

TEST_F(ScreenLayout, TheMenusKeepEveryElementClearOfTheOthers) {
  const struct {
    const char* name;
    const char* scene;
    int policy;  // "Policy": 0 opens the policy panel, and no banner shows before it is accepted
    bool settings;
    std::vector<std::string> shown;
  } states[] = {
      {"main menu, privacy policy", "0_MainMenu", 0, false, {"Policy/Window", "BtnPlay"}},
      {"main menu", "0_MainMenu", 1, false, {"Logo/Title", "BtnExit", "ad banner"}},
      {"main menu, settings", "0_MainMenu", 1, true, {"Setting/Window", "ad banner"}},
      {"level selection", "1_LevelSelection", 1, false, {"Level8", "ad banner"}},
  };
  for (const Shape& s : kShapes) {
    for (const auto& state : states) {
      Start(s);
      _PlayerPrefs::SetPolicy(state.policy);
      e->scenes().LoadNow(state.scene);
      Step(2.5);  // the logo has tilted
      if (state.policy == 1) TopBanner();
      if (state.settings) e->Find("Menu")->GetComponent<MainMenu>()->BtnSetting();
      Step(1.2);
      ExpectClear(s, state.name, state.shown);
    }
  }
}

TEST_F(ScreenLayout, TheGameplayScreensKeepEveryElementClearOfTheOthers) {
  for (const Shape& s : kShapes) {
    for (int level = 1; level <= 8; ++level) {
      Start(s);
      Level(level);
      TopBanner();
      Step(1.2);
      ShowCaptions();
      ExpectClear(s, "level " + std::to_string(level) + ", play",
                  // Level 1 opens on its cut scene, the controls and the pause button hidden.
                  level == 1
                      ? std::vector<std::string>{"ad banner"}
                      : std::vector<std::string>{"BtnPause", "Objective/HintText", "ad banner"});
    }
    Start(s);
    Level(7);
    engine::GameObject* pad = e->Find("Keypad");
    ASSERT_NE(pad, nullptr);
    auto* keypad = pad->GetComponent<kit::fps::CodePanel>();
    ASSERT_NE(keypad, nullptr);
    keypad->Show();
    ShowCaptions();
    TopBanner();
    Step(1.2);
    ExpectClear(s, "level 7, keypad open", {"Key5", "Objective/HintText", "Captions", "ad banner"});

    const struct {
      const char* name;
      int level;
      std::function<void(GamePlayScript&)> act;
      const char* shown;
    } panels[] = {
        {"level complete", 3, [](GamePlayScript& g) { g.LevelWin(); }, "LevelCompletePanel/Window"},
        {"rate-us", 3,
         [](GamePlayScript& g) {
           GameManager::Instance().CountForRateUs = 2;
           g.LevelWin();
         },
         "RateUsPanel/Window/BtnRateUs"},
        {"final panel with ad", 8, [](GamePlayScript& g) { g.LevelWin(); },
         "FinalLevelCompletePanel/Window"},
        {"level failed", 5, [](GamePlayScript& g) { g.LevelFail(); }, "LevelFailedPanel/Window"},
        {"pause", 4, [](GamePlayScript& g) { g.BtnPause(); }, "PausePanel/Window"},
    };
    for (const auto& p : panels) {
      Start(s);
      _PlayerPrefs::SetRateUs(0);
      Level(p.level);
      p.act(gps());
      BoxBanner();
      Step(2.0);
      ExpectClear(s, p.name, {p.shown, "ad banner"});
    }
  }
}

}  // namespace
}  // namespace game
