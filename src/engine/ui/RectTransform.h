#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

/// The rectangle of a UI object, added next to its Transform. Anchors are fractions of the
/// parent's rectangle (the canvas rectangle when the parent has no RectTransform); the pivot is
/// a fraction of this rectangle. Sizes and positions are canvas units (screen pixels divided by
/// the canvas scale factor).
///
/// The layout pass (each frame before rendering, and before pointer routing) places the
/// Transform's local x, y at the pivot: anchor reference point + anchoredPosition. When code or a
/// tween moved the Transform since the last pass and anchoredPosition was not written, the move
/// is kept and anchoredPosition follows it; the Transform's z, rotation and scale stay as set.
class RectTransform final : public Component {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0.0f, 0.0f};  ///< pivot relative to the anchor reference point
  glm::vec2 sizeDelta{100.0f, 100.0f};     ///< size minus the anchors' span
  glm::vec2 pivot{0.5f, 0.5f};

  /// The rectangle in this object's own space as of the last layout: x, y of the bottom-left
  /// corner relative to the pivot, width, height.
  const glm::vec4& rect() const { return rect_; }
  /// The rectangle's corners (bottom left, top left, top right, bottom right) in world space;
  /// for screen-space canvases world space is screen pixels.
  void GetWorldCorners(glm::vec3 corners[4]) const;
  /// The centre of the rectangle in world space.
  glm::vec3 worldCenter() const;

  /// Lays this rectangle out in its parent's rectangle (parent's own space: x, y, width,
  /// height) and places the Transform; called by the layout pass.
  void Layout(const glm::vec4& parentRect);

  void Reflect(Reflector& r) override;

 private:
  friend class UiLayout;
  glm::vec4 rect_{-50.0f, -50.0f, 100.0f, 100.0f};
  glm::vec2 placedLocal_{0.0f};
  glm::vec2 placedAnchored_{0.0f};
  bool placed_ = false;
};

}  // namespace engine
