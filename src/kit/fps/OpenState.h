#pragma once

#include <algorithm>

#include "engine/scene/Reflect.h"
#include "engine/tween/Ease.h"

namespace kit::fps {

/// Where a door or a drawer is in its travel.
enum class OpenState { Closed, Opening, Open, Closing };

/// Travel of something that opens and shuts (a door's swing, a drawer's slide): a progress from
/// 0 (shut) to 1 (open) moved at a steady rate by scaled time and eased in and out, so a
/// reversal mid-way turns back from where it is, without a jump.
class OpenMotion {
 public:
  OpenState state() const { return state_; }
  /// True while closed or closing: the next activation opens.
  bool opensNext() const { return state_ == OpenState::Closed || state_ == OpenState::Closing; }
  /// 0 shut .. 1 open, eased.
  float eased() const { return engine::EaseValue(engine::Ease::InOutSine, progress_); }

  /// Starts toward open (true) or shut from wherever the travel is now; nothing when already
  /// there or already heading there.
  void Head(bool open) {
    if (open && (state_ == OpenState::Open || state_ == OpenState::Opening)) return;
    if (!open && (state_ == OpenState::Closed || state_ == OpenState::Closing)) return;
    state_ = open ? OpenState::Opening : OpenState::Closing;
  }
  /// Jumps to the end (a door that starts open).
  void Set(bool open) {
    progress_ = open ? 1.0f : 0.0f;
    state_ = open ? OpenState::Open : OpenState::Closed;
  }
  /// Advances by `dt` scaled seconds for a whole travel of `seconds`; false when not moving.
  bool Advance(float dt, float seconds) {
    if (state_ == OpenState::Open || state_ == OpenState::Closed) return false;
    const float step = seconds > 0.0f ? dt / seconds : 1.0f;
    if (state_ == OpenState::Opening) {
      progress_ = std::min(1.0f, progress_ + step);
      if (progress_ >= 1.0f) state_ = OpenState::Open;
    } else {
      progress_ = std::max(0.0f, progress_ - step);
      if (progress_ <= 0.0f) state_ = OpenState::Closed;
    }
    return true;
  }

 private:
  OpenState state_ = OpenState::Closed;
  float progress_ = 0.0f;
};

}  // namespace kit::fps

template <>
struct engine::EnumTraits<kit::fps::OpenState> {
  static constexpr const char* name = "OpenState";
  static constexpr EnumValue values[] = {
      {"Closed", 0}, {"Opening", 1}, {"Open", 2}, {"Closing", 3}};
};
