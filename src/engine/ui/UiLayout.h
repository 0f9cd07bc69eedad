#pragma once

#include <cstdint>
#include <typeinfo>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/UiDrawList.h"
#include "engine/ui/UiMeshBuilder.h"

namespace engine {

class Canvas;
class Component;
class Engine;
class GameObject;
class Graphic;
class RectTransform;
class Transform;

/// One drawn graphic of a laid-out canvas, in drawing order.
struct UiElement {
  Graphic* graphic = nullptr;
  glm::vec4 rect{0.0f};                              ///< own space
  glm::vec2 axisX{1, 0}, axisY{0, 1}, origin{0, 0};  ///< own space to layer space (affine)
  float alpha = 1.0f;          ///< product of the canvas groups above it, each clamped
  bool blocksRaycasts = true;  ///< no group above it has blocksRaycasts off
};

/// A root canvas as laid out this frame.
struct UiCanvasFrame {
  Canvas* canvas = nullptr;
  bool worldSpace = false;
  glm::mat4 model{1.0f};  ///< world layers: canvas units to world
  glm::vec4 canvasRect{0.0f};
  float scale = 1.0f;
  std::vector<UiElement> elements;
};

/// The layout pass: places every RectTransform under the shown root canvases, applies safe
/// areas (a SafeArea on a child fits it to the safe area; a SafeArea on a screen-space canvas
/// itself lays out the children of every whole-canvas rectangle inside the safe area, while
/// those whole-canvas rectangles, backdrops and fades, still cover the screen), slider and
/// button visuals, and records the graphics in drawing order (parents before
/// children, siblings in order). Build turns the records into the UI draw list.
class UiLayout {
 public:
  /// Lays out `roots` (root canvases, in registration order); afterwards `canvases()` holds
  /// them in drawing order: world-space before screen-space, then by sortingOrder, then by
  /// registration order.
  void Run(Engine& engine, const std::vector<Canvas*>& roots);
  void Build(UiDrawList& out);
  const std::vector<UiCanvasFrame>& canvases() const { return frames_; }

 private:
  enum class Role : uint8_t {
    None,
    Rect,
    Group,
    Graphic,
    Button,
    Slider,
    SafeArea,
    Canvas,
    Scaler
  };
  struct Parts;
  struct Ctx {
    glm::vec4 parentRect;
    float alpha;
    bool blocks;
    bool interactable;
    /// Under a canvas with its own SafeArea: the screen's insets in canvas units (left,
    /// bottom, right, top), applied to the children of every rectangle that spans the whole
    /// canvas; all zero otherwise.
    glm::vec4 safeInsets{0.0f};
    /// parentRect spans the whole canvas (before the insets); `fullRect` is it un-inset.
    bool parentFull = false;
    glm::vec4 fullRect{0.0f};
  };
  Role RoleOf(const Component& c);
  void Scan(const GameObject& go, Parts& out);
  void LayOutCanvas(Engine& engine, Canvas& canvas, UiCanvasFrame& frame);
  /// `full`: the node's rectangle spans the whole canvas (the canvas itself, or a chain of
  /// rectangles each spanning its parent).
  void VisitNode(Transform& t, const Parts& parts, const Ctx& ctx, UiCanvasFrame& frame, bool full);
  void VisitChildren(Transform& t, const Ctx& ctx, UiCanvasFrame& frame);

  struct RoleEntry {
    const std::type_info* type;
    Role role;
  };
  std::vector<RoleEntry> roles_;
  std::vector<UiCanvasFrame> frames_;
  size_t used_ = 0;
  glm::vec2 screen_{0.0f};
  glm::vec4 safeArea_{0.0f};
  UiMeshBuilder builder_;
};

}  // namespace engine
