#pragma once

#include "engine/core/Behaviour.h"

namespace game {

/// Puts its object back to the local position (`xValue`, `yValue`, `zValue`) each time it is
/// switched on (`resetOnEnable`; also when first created active) or off (`resetOnDisable`).
/// Rotation and scale are not touched.
class ResetPosition final : public engine::Behaviour {
 public:
  float xValue = 0.0f;
  float yValue = 0.0f;
  float zValue = 0.0f;
  bool resetOnEnable = false;
  bool resetOnDisable = false;

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void Reset();
};

}  // namespace game
