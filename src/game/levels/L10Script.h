#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace game {

/// The director of level 10, a level with no content: it publishes itself in Static when
/// created and does nothing else. Its references are kept for the scene but read by nothing.
class L10Script final : public engine::Behaviour {
 public:
  static engine::Ref<L10Script> Static;

  engine::Ref<engine::GameObject> redSmoke;
  engine::Ref<engine::GameObject> particles;

  void Awake() override;
  void Reflect(engine::Reflector& r) override;
};

}  // namespace game
