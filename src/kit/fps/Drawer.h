#pragma once

#include <string>

#include <glm/glm.hpp>

#include "kit/fps/Interactable.h"
#include "kit/fps/OpenState.h"

namespace kit::fps {

/// A drawer (on the sliding object, with its collider and renderer) that slides out along its
/// local +z by `distance` and back, eased, in `slideSeconds`; used again mid-way it turns back
/// from where it is. Children move with it: a Pickup inside can be taken once it is fully open.
/// Prompts "Open" / "Close".
class Drawer final : public Interactable {
 public:
  float distance = 0.35f;
  float slideSeconds = 0.4f;
  bool startsOpen = false;
  std::string slideSound = "click";

  OpenState state() const { return motion_.state(); }

  /// Starts opening or closing, whichever is next (what using it does).
  void Toggle();
  void Open();
  void Close();

  std::string Prompt() const override;
  void Interact(InteractionManager& by) override { Toggle(); }
  void Awake() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void Place();
  OpenMotion motion_;
  glm::vec3 closedPosition_{0.0f};
};

}  // namespace kit::fps
