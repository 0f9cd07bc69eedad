#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Text;
}

namespace game {

/// A countdown clock shown as minutes and seconds ("01:15"). The seconds left are
/// GameManager.timeCounter: 60 at launch and never refilled, so every timed level of a launch
/// draws on the same 60 s. The clock counts down on game time while `startTime` is clear; when
/// the budget falls below 1 s it stops for good (`startTime` set). Running out ends no level.
class TimeHandler final : public engine::Behaviour {
 public:
  static engine::Ref<TimeHandler> Static;

  engine::Ref<engine::Text> timer;  ///< where the clock is shown
  bool startTime = true;            ///< true: the clock stands still

  /// The clock text for `secondsLeft`: "{0:00}:{1:00}" of whole minutes and whole seconds
  /// (59.5 → "00:59", 75 → "01:15").
  static std::string Format(float secondsLeft);

  /// When created: publishes Static.
  void Awake() override;
  /// Before the first frame: the clock has not run out.
  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  bool timeover = false;  ///< the budget ran out in this scene
  bool sound = false;     ///< cleared before the first frame; kept for the scene's use
};

}  // namespace game
