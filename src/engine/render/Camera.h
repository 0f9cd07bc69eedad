#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderListing.h"

namespace engine {

enum class CameraClear { SolidColor, DepthOnly, Nothing };

/// A view into the scene. Cameras draw in increasing `depth`; the main camera is the first
/// enabled camera, active in the hierarchy, whose object is tagged "MainCamera". Looks along
/// its object's +z with +y up.
class Camera final : public Behaviour {
 public:
  float fieldOfView = 60.0f;  ///< vertical, degrees
  float nearClipPlane = 0.1f;
  float farClipPlane = 500.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;  ///< half the view height in world units
  float depth = 0.0f;
  CameraClear clearFlags = CameraClear::SolidColor;
  glm::vec4 backgroundColor{0.02f, 0.02f, 0.035f, 1.0f};
  glm::vec4 viewport{0, 0, 1, 1};  ///< normalised x, y, width, height on the screen

  /// The main camera, or null.
  static Camera* main();

  glm::mat4 worldToCameraMatrix() const;
  glm::mat4 projectionMatrix() const;
  /// Size of this camera's viewport in pixels.
  glm::vec2 pixelSize() const;

  /// A ray from the camera through a screen point (pixels, origin bottom left).
  Ray ScreenPointToRay(const glm::vec2& screen) const;
  /// Screen pixels (x, y) and distance from the camera (z) to a world point.
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  /// World point to screen pixels (x, y) and its distance in front of the camera (z).
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 private:
  RenderListing listing_;  ///< in the renderer's lists while enabled
};

}  // namespace engine
