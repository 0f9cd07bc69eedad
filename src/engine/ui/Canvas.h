#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

template <>
struct EnumTraits<RenderMode> {
  static constexpr const char* name = "RenderMode";
  static constexpr EnumValue values[] = {{"ScreenSpaceOverlay", 0}, {"WorldSpace", 1}};
};

/// The root of a UI tree. A screen-space canvas covers the screen: the layout pass places its
/// Transform so that world space under it is screen pixels and sizes it to the screen divided by
/// its scale factor (see CanvasScaler). A world-space canvas keeps its Transform; its
/// RectTransform gives its size in canvas units. A disabled canvas (or one on an inactive
/// object) draws nothing and takes no touches. A canvas under another enabled canvas is part of
/// that one (its own switch still hides its subtree).
class Canvas final : public Behaviour {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  /// World-space canvases: the camera that casts pointer rays at it (the main camera if null).
  Ref<Camera> worldCamera;
  /// Higher draws later (on top) and is hit first; equal orders keep the scene order.
  int sortingOrder = 0;

  /// Canvas units to screen pixels, as of the last layout (1 for world-space canvases).
  float scaleFactor() const { return scaleFactor_; }
  /// Canvas units per unit of a sprite's pixels-per-unit (sliced borders).
  static constexpr float kReferencePixelsPerUnit = 100.0f;

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 private:
  friend class UiLayout;
  float scaleFactor_ = 1.0f;
};

}  // namespace engine
