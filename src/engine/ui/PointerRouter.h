#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/ui/PointerEvent.h"

namespace engine {

class Button;
class Engine;
class GameObject;
class UiModule;

/// Routes the mouse and every finger, once per frame in FramePhase::Input (time scale 0
/// included). A press goes to the topmost UI raycast target under the pointer (its nearest
/// enabled Button or Slider, on itself or an ancestor, else the hit object itself); with no UI
/// under it, to the object whose collider the main camera's ray meets (Engine::pickCollider,
/// up to the camera's far plane). That object's enabled behaviours get OnPointerDown at the
/// press, OnPointerDrag in each later frame while held (wherever the pointer is), and
/// OnPointerUp at the release. The mouse is routed only while no finger touches (a finger also
/// holds mouse button 0); its id is -1.
class PointerRouter {
 public:
  void Route(Engine& engine, UiModule& ui);
  /// Pointers being held now.
  size_t pressCount() const { return presses_.size(); }

 private:
  enum class Phase { Down, Held, Up };
  struct Sample {
    int id;
    glm::vec2 position;
    glm::vec2 delta;
    Phase phase;
  };
  struct Press {
    int id;
    Ref<GameObject> target;
    glm::vec2 pressPosition;
    glm::vec2 last;
    bool ui;
  };
  void Begin(Engine& engine, UiModule& ui, const Sample& s);
  void Continue(UiModule& ui, Press& p, const Sample& s, Phase phase);
  static void Deliver(GameObject* target, Phase phase, const PointerEvent& e);
  void UpdateHover(UiModule& ui, bool mouse, const glm::vec2& position);

  std::vector<Sample> samples_;
  std::vector<Press> presses_;
  glm::vec2 lastMouse_{0.0f};
  bool mouseWasDown_ = false;
  Ref<Button> hovered_;
};

}  // namespace engine
