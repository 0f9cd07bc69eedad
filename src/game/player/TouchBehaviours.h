#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace game {

/// Spins a displayed model about the camera's vertical axis under a sliding finger, with a fling
/// that slows smoothly after the finger lifts. A press on the model stops its own spin
/// (ObjectRotation off, its tweens paused), which comes back 10 s after the finger lifts; a new
/// press in the meantime puts the restart off again. The model needs a collider (touches reach
/// it through it) and an ObjectRotation.
class TouchControl final : public engine::Behaviour {
 public:
  void Update() override;
  void OnPointerDown(const engine::PointerEvent& e) override;
  void OnPointerDrag(const engine::PointerEvent& e) override;
  void OnPointerUp(const engine::PointerEvent& e) override;
  void Reflect(engine::Reflector& r) override;
  /// The delayed restart: the model's own spin and tweens again.
  void EnableScript();

  float spinSpeed() const { return theSpeed.x; }

 private:
  float rotationSpeed = 1.0f;
  float lerpSpeed = 1.0f;
  glm::vec3 theSpeed{0.0f};
  glm::vec3 avgSpeed{0.0f};
  bool isDragging = false;
};

/// Keeps its object turned toward the point under the pointer, half way from the camera to it.
class MouseLookAt final : public engine::Behaviour {
 public:
  void Update() override;
  void Reflect(engine::Reflector&) override {}
};

}  // namespace game
