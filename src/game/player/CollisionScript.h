#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

namespace game {

/// A trigger volume of the level scenes that reacts to nothing: contacts, the player's
/// included, have no consequence, and it has no per-frame step. It keeps the scene object
/// `next` and two flags of its own, cleared before its first frame, that nothing reads.
class CollisionScript final : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> next;

  /// Before the first frame: clears both flags.
  void Start() override;
  void Reflect(engine::Reflector& r) override;

 private:
  bool onetime_ = false;
  bool once_ = false;
};

}  // namespace game
