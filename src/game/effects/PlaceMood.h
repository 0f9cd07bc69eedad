#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
class RenderSettings;
}  // namespace engine

namespace game {

/// The air of a place: while its object is enabled, the scene's `RenderSettings` take this
/// ambient light and fog (colour and distances) and the main camera clears to the fog colour,
/// so the sky and the far fog meet; disabled, both get back what they had. A level root carries
/// one (moonlit mist outdoors, a warm dusk inside the clown house). It draws nothing and
/// changes nothing else.
class PlaceMood final : public engine::Behaviour {
 public:
  glm::vec4 ambientLight{0.043f, 0.047f, 0.078f, 1.0f};
  glm::vec4 fogColor{0.04f, 0.045f, 0.07f, 1.0f};
  float fogStartDistance = 3.0f;
  float fogEndDistance = 30.0f;

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(engine::Reflector& r) override;

 private:
  struct Saved {
    glm::vec4 ambient{0.0f}, fog{0.0f}, background{0.0f};
    float start = 0.0f, end = 0.0f;
  };
  engine::Ref<engine::RenderSettings> settings_;
  engine::Ref<engine::Camera> camera_;
  Saved saved_;
};

}  // namespace game
