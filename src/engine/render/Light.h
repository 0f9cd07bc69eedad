#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/render/RenderListing.h"

namespace engine {

enum class LightType { Directional, Point, Spot };

/// A light source. Directional lights shine along their object's +z everywhere; point and spot
/// lights reach `range` metres from their object (spots along +z within `spotAngle`). Each
/// drawn object takes every directional light and the nearest point and spot lights that reach
/// it, at most eight in all.
class Light final : public Behaviour {
 public:
  LightType type = LightType::Point;
  glm::vec4 color{1.0f};  ///< as seen on screen (sRGB)
  float intensity = 1.0f;
  float range = 10.0f;
  float spotAngle = 30.0f;  ///< full cone, degrees

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 private:
  RenderListing listing_;  ///< in the renderer's lists while enabled
};

}  // namespace engine
