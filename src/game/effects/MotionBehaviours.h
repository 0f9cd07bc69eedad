#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/scene/Reflect.h"

namespace engine {
class Camera;
class Renderer;
}  // namespace engine

namespace game {

/// An endless spin about one local axis at `speed` degrees per second (a linear, looping tween
/// to an angle about 416 turns away), started each time the component is enabled.
class LoopRotate final : public engine::Behaviour {
 public:
  enum class rotateType {  // NOLINT(readability-identifier-naming): the scenes' own names
    xRotate = 0,
    yRotate = 1,
    zRotate = 2,
    xRotateOpposite = 3,
    yRotateOpposite = 4,
    zRotateOpposite = 5,
  };
  rotateType movement = rotateType::xRotate;
  float speed = 0.0f;

  void OnEnable() override { StartRotation(); }
  void Reflect(engine::Reflector& r) override;
  void StartRotation();
};

/// An endless spin toward decreasing local y angles at `speed` degrees per second, started each
/// time the component is enabled (disabling it leaves a running spin alone; the drag-to-spin
/// behaviour pauses the object's tweens itself).
class ObjectRotation final : public engine::Behaviour {
 public:
  float speed = 0.0f;

  void OnEnable() override { StartRotation(); }
  void Reflect(engine::Reflector& r) override;
  void StartRotation();
};

/// Tilted 5° about its own z, then spun about world y by two turns (plus its start angle) every
/// 0.8 s, endlessly.
class Rotation final : public engine::Behaviour {
 public:
  void Start() override;
  void Reflect(engine::Reflector&) override {}
};

/// Bobs 0.4 units up and back down, 2 s each way, from where the object is each time the
/// component is enabled.
class ArrowEffect final : public engine::Behaviour {
 public:
  void OnEnable() override;
  void Reflect(engine::Reflector&) override {}
};

/// Scrolls the main texture of the object's own material instance: offset = game time ×
/// `scrollSpeed` along the axes `movement` selects.
class RepeatTexture final : public engine::Behaviour {
 public:
  enum class repeatType {
    xRepeat = 0,
    yRepeat = 1,
    Both = 2
  };  // NOLINT(readability-identifier-naming)
  repeatType movement = repeatType::xRepeat;
  float scrollSpeed = 0.0f;
  float offset = 0.0f;
  engine::Ref<engine::Renderer> _renderer;  // NOLINT(readability-identifier-naming)

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;
};

/// Keeps a world-space canvas facing the way its camera faces, upright to it. With no camera,
/// or one switched off, it takes the scene's main camera (also as the canvas's world camera) and
/// waits a frame.
class BillboardBar final : public engine::Behaviour {
 public:
  engine::Ref<engine::Camera> m_Camera;  // NOLINT(readability-identifier-naming)

  void Update() override;
  void Reflect(engine::Reflector& r) override;
};

}  // namespace game

namespace engine {

template <>
struct EnumTraits<game::LoopRotate::rotateType> {
  static constexpr const char* name = "rotateType";
  static constexpr EnumValue values[] = {{"xRotate", 0},         {"yRotate", 1},
                                         {"zRotate", 2},         {"xRotateOpposite", 3},
                                         {"yRotateOpposite", 4}, {"zRotateOpposite", 5}};
};
template <>
struct EnumTraits<game::RepeatTexture::repeatType> {
  static constexpr const char* name = "repeatType";
  static constexpr EnumValue values[] = {{"xRepeat", 0}, {"yRepeat", 1}, {"Both", 2}};
};

}  // namespace engine
