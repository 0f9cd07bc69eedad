/*
 * Turns stop and run requests into a time scale of 0 or 1 and remembers one reason alongside; Of
 * sets the engine pointer that the other methods dereference, so it must come first.
 */
#include "game/core/TimeControl.h"

#include "engine/runtime/Engine.h"

namespace game {

TimeControl& TimeControl::Of(engine::Engine& engine) {
  TimeControl& control = engine.Singleton<TimeControl>();
  control.engine_ = &engine;
  return control;
}

void TimeControl::Stop(Reason why) {
  // The second test records a reason when the scale is already 0 but none was noted.
  if (running() || reason_ == Reason::None) reason_ = why;
  engine_->time().SetTimeScale(0.0f);
}

void TimeControl::Run() {
  reason_ = Reason::None;
  engine_->time().SetTimeScale(1.0f);
}

bool TimeControl::running() const {
  return engine_->time().timeScale() > 0.0f;
}

TimeControl::Reason TimeControl::reason() const {
  return running() ? Reason::None : reason_;
}

}  // namespace game
