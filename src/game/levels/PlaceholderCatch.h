#pragma once

#include "engine/core/Behaviour.h"
#include "engine/routine/Routine.h"

namespace game {

/// Placeholder level content: the capture of a stand-in level. On a level root; once
/// GameManager::isPlayerDetect is set (a sight ray met the player), it freezes the player
/// (FirstPersonController::playerFrozen, FirstPersonLook::lookEnabled off, on
/// Game_Controller::player), fades the screen to black (FadeScript::FadeIn) and, `failDelay`
/// seconds of game time later, ends the level as failed (GamePlayScript::LevelFail). It acts once
/// per scene. Goes away with the placeholder rooms, when the clowns do the catching.
class PlaceholderCatch final : public engine::Behaviour {
 public:
  float failDelay = 1.5f;  ///< seconds from the fade to the failure panel

  /// Every frame while the level root is active: watches the detection flag.
  void Update() override;
  void Reflect(engine::Reflector& r) override;

  bool caught() const { return caught_; }

 private:
  engine::Routine FailAfterFade();

  bool caught_ = false;
};

}  // namespace game
