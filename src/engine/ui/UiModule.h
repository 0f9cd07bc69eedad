#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/UiLayout.h"

namespace engine {

class Button;
class Canvas;
class Engine;
class Font;
class GameObject;
class Graphic;
class RectTransform;
class Slider;

struct UiSettings {
  /// The TrueType file of the default font (asset "Default", also used by texts without a font).
  std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
};

/// The interface of one engine (engine.Singleton<UiModule>()): the shown canvases, the layout
/// pass and UI draw list (FramePhase::PreRender), pointer routing (FramePhase::Input) and the
/// scripted drags of the QA input script (FramePhase::InputFeed).
class UiModule {
 public:
  /// Hooks the module into the engine's frame; once per engine (later calls do nothing).
  void Install(Engine& engine, const UiSettings& settings);
  bool installed() const { return engine_ != nullptr; }

  /// Canvases register themselves while active and enabled.
  void AddCanvas(Canvas* canvas);
  void RemoveCanvas(Canvas* canvas);

  /// Lays out every shown root canvas now. Runs each frame before rendering and before pointer
  /// routing; call it to read rectangles in the same frame as a change.
  void Layout();
  /// Layout, then the draw list (what FramePhase::PreRender does).
  void LayoutAndBuild(UiDrawList& out);
  const std::vector<UiCanvasFrame>& canvases() const { return layout_.canvases(); }

  /// The topmost graphic that takes presses at a screen point (last layout); null if none.
  Graphic* RaycastAt(const glm::vec2& screen) const;
  /// The object a press at this screen point goes to: the hit graphic's nearest enabled Button
  /// or Slider (on its object or an ancestor), else the hit graphic's object; null over no UI.
  GameObject* PressTargetAt(const glm::vec2& screen) const;
  /// A screen point in a RectTransform's own space; false when it cannot be mapped (a
  /// world-space canvas without a camera, a ray parallel to the canvas).
  bool ScreenToLocal(const RectTransform& rect, const glm::vec2& screen, glm::vec2* local) const;
  /// Where a RectTransform's centre is on the screen, in pixels; false as above.
  bool CenterOnScreen(const RectTransform& rect, glm::vec2* screen) const;

  /// The first active, interactable button on an object of this name or path, in canvas
  /// drawing order from the top; null if none.
  Button* FindButton(std::string_view nameOrPath);
  /// The first active slider on an object of this name or path; null if none.
  Slider* FindSlider(std::string_view nameOrPath);

  /// The default font (from the fontPath setting).
  Font* defaultFont();
  /// Lets go of every font's atlases no text holds (Font::ReleaseUnusedAtlases); runs by itself
  /// in the frame after the one that first laid out a newly loaded scene. Returns how many.
  size_t ReleaseUnusedFontSizes();

  /// A scripted one-finger drag (QA `drag`): the finger lands at `from` now and is moved each
  /// frame toward `to`, reaching it after `seconds` of real time; EndDrag lifts it at `to`.
  void BeginDrag(const void* key, const glm::vec2& from, const glm::vec2& to, double seconds);
  void EndDrag(const void* key);
  /// A new scripted finger id (1000 and up).
  int NewScriptedFinger() { return nextFinger_++; }

  PointerRouter& router() { return router_; }

 private:
  struct Drag {
    const void* key;
    int finger;
    glm::vec2 from, to;
    double start, seconds;
  };
  Canvas* RootCanvasOf(const GameObject& go) const;
  void FeedDrags();

  Engine* engine_ = nullptr;
  UiSettings settings_;
  std::shared_ptr<Font> defaultFont_;
  std::vector<Canvas*> canvases_;  // active and enabled, in the order they were enabled
  std::vector<Canvas*> roots_;
  UiLayout layout_;
  PointerRouter router_;
  std::vector<Drag> drags_;
  int nextFinger_ = 1000;
  int fontSweepIn_ = 0;  // frames until the font sizes no text holds are let go
};

/// Installs the interface into an engine (the app does this at start; tests call it too).
void InstallUi(Engine& engine, const UiSettings& settings = {});

}  // namespace engine
