#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/render/RenderListing.h"

namespace engine {

class Engine;

/// A scene's lighting environment: ambient light and linear distance fog. The first active one
/// in the loaded scene (then the surviving scene) applies; without one the renderer uses the
/// defaults below.
class RenderSettings final : public Behaviour {
 public:
  glm::vec4 ambientLight{0.12f, 0.12f, 0.15f, 1.0f};  ///< as seen on screen (sRGB)
  bool fog = false;
  glm::vec4 fogColor{0.02f, 0.02f, 0.035f, 1.0f};
  float fogStartDistance = 5.0f;
  float fogEndDistance = 40.0f;

  /// The settings that apply now in `e`; null when no scene has any.
  static RenderSettings* Find(Engine& e);

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 private:
  RenderListing listing_;  ///< in the renderer's lists while enabled
};

}  // namespace engine
