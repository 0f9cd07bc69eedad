#pragma once

#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/scene/Event.h"
#include "engine/scene/Reflect.h"

namespace engine {
class RectTransform;
}

namespace game {

// ---- looping attention effects (tweens requested before the first frame) ---------------------

/// A wiggle between +5° and −5° about world z, 0.22 s each way.
class ButtonEffect final : public engine::Behaviour {
 public:
  void Start() override;
  void Reflect(engine::Reflector&) override {}
};

/// A springy pulse of the x and y scale to 1.1 and back, 0.5 s each way.
class ScaleBtnEffect final : public engine::Behaviour {
 public:
  void Start() override;
  void Reflect(engine::Reflector&) override {}
};

/// Bobs 0.2 down and back, 0.5 s each way (on the screen canvas's plane, z 0).
class DownArrowEffect final : public engine::Behaviour {
 public:
  void Start() override;
  void Reflect(engine::Reflector&) override {}
};

/// Bobs 0.2 right and back, 0.5 s each way (on the screen canvas's plane, z 0).
class LeftArrowEffect final : public engine::Behaviour {
 public:
  void Start() override;
  void Reflect(engine::Reflector&) override {}
};

// ---- scrolling -------------------------------------------------------------------------------

/// Moves the object in its own space by speed × direction per second.
class ScrollScript final : public engine::Behaviour {
 public:
  glm::vec2 speed{3.0f, 0.0f};
  glm::vec2 direction{-1.0f, 0.0f};

  void Update() override;
  void Reflect(engine::Reflector& r) override;
};

/// Scrolls the shared material's main texture along x (game time × `speed`, wrapped to 0..1),
/// starting the particle systems named "collision" and "partical1" in front (drawing order 50);
/// disabled, it puts the texture offset back where it was.
class bgScrollling final : public engine::Behaviour {  // NOLINT(readability-identifier-naming)
 public:
  float speed = 0.0f;

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void Reflect(engine::Reflector& r) override;

 private:
  glm::vec2 savedOffset{0.0f};
  bool saved_ = false;
};

// ---- panels ------------------------------------------------------------------------------------

/// A panel that slides in from one side of the screen each time it is enabled, covering the same
/// fraction (smooth-step of `smooth`) of the remaining way every frame.
class UISlideIn final : public engine::Behaviour {
 public:
  enum class SlideType { FromBottom = 0, FromTop = 1, FromLeft = 2, FromRight = 3 };
  SlideType slideType = SlideType::FromBottom;
  float smooth = 0.1f;

  void Awake() override;
  void OnEnable() override { OpenWindow(); }
  void Update() override;
  void Reflect(engine::Reflector& r) override;
  void OpenWindow();

 private:
  engine::Ref<engine::RectTransform> rectObject;
  glm::vec2 anchoredPosition{0.0f};
  glm::vec2 startingPosition{0.0f};
};

/// Sizes an icon strip to the main camera's orthographic size and puts it at the screen's left
/// edge, each time it is enabled.
class ScaleIcons final : public engine::Behaviour {
 public:
  void OnEnable() override;
  void Reflect(engine::Reflector&) override {}
};

/// Watches the screen's safe area and tells every listener of OnSafeAreaChanged the frame it
/// changes (a rotation, a notch).
class SafeAreaDetection final : public engine::Behaviour {
 public:
  using SafeAreaChanged = std::function<void(const glm::vec4& safeArea)>;
  /// Adds a listener; the returned id removes it.
  static int Subscribe(SafeAreaChanged listener);
  static void Unsubscribe(int id);

  void Awake() override;
  void Update() override;
  void Reflect(engine::Reflector&) override {}

 private:
  static void Raise(const glm::vec4& safeArea);
  glm::vec4 _safeArea{0.0f};  // NOLINT(readability-identifier-naming)
};

/// Fits its screen rectangle to the safe area: at creation, and again at every change while
/// enabled.
class SafeAreaPanel final : public engine::Behaviour {
 public:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Reflect(engine::Reflector&) override {}
  void RefreshPanel(const glm::vec4& safeArea);

 private:
  engine::Ref<engine::RectTransform> _rectTransform;  // NOLINT(readability-identifier-naming)
  int subscription_ = -1;
};

// ---- a handle dragged by a finger that snaps back --------------------------------------------

/// Follows the finger that pressed it (on the plane z 0.889, keeping the grip offset) and snaps
/// back to where it started on release, raising ActionDownEvent, ActionMoveEvent (every held
/// frame) and ActionUpEvent; listeners decide what a drop means.
class Drag final : public engine::Behaviour {
 public:
  glm::vec2 startingPosition{0.0f};
  engine::Event ActionDownEvent;
  engine::Event ActionMoveEvent;
  engine::Event ActionUpEvent;

  void Start() override;
  void OnPointerDown(const engine::PointerEvent& e) override;
  void OnPointerDrag(const engine::PointerEvent& e) override;
  void OnPointerUp(const engine::PointerEvent& e) override;
  void Reflect(engine::Reflector& r) override;

 private:
  glm::vec3 offset{0.0f};
};

// ---- placed by scenes, with nothing to do ------------------------------------------------------

/// Waits `time` seconds before its first frame and does nothing else.
class BlinkEffect final : public engine::Behaviour {
 public:
  void Start() override;
  void Reflect(engine::Reflector&) override {}

 private:
  engine::Routine Wait();
  float time = 0.0f;
};

/// Holds an angle, a time, a speed and an axis and a class-wide "done" flag (true from the
/// start); nothing runs its slide.
class SlideEffect final : public engine::Behaviour {
 public:
  static bool isSlideEffectDone;
  void rotateDone() { isSlideEffectDone = true; }  // NOLINT(readability-identifier-naming)
  void Reflect(engine::Reflector&) override {}

 private:
  float angle = 0.0f;
  float time = 0.0f;
  float speed = 0.0f;
  glm::vec3 axis{0.0f};
};

}  // namespace game

namespace engine {

template <>
struct EnumTraits<game::UISlideIn::SlideType> {
  static constexpr const char* name = "SlideType";
  static constexpr EnumValue values[] = {
      {"FromBottom", 0}, {"FromTop", 1}, {"FromLeft", 2}, {"FromRight", 3}};
};

}  // namespace engine
