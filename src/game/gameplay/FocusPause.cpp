#include "game/gameplay/FocusPause.h"

#include "engine/audio/AudioMixer.h"
#include "engine/runtime/Engine.h"
#include "game/core/TimeControl.h"
#include "game/gameplay/GamePlayScript.h"

namespace game {

void FocusPause::Install(engine::Engine& engine) {
  engine.Singleton<FocusPause>();
  engine.AddFocusListener(
      [&engine](bool hasFocus) { engine.Singleton<FocusPause>().Changed(engine, hasFocus); });
}

void FocusPause::Changed(engine::Engine& engine, bool hasFocus) {
  // The state a window opens with is not a loss: one that never had focus (opened behind
  // another, or on a display without a window manager) plays on until it gains and loses it.
  if (engine.time().frameCount() == 0) return;
  TimeControl& time = TimeControl::Of(engine);
  engine::AudioMixer::Of(engine).SetMuted(!hasFocus);
  if (!hasFocus) {
    GamePlayScript* gameplay = GamePlayScript::Static.get();
    if (gameplay && gameplay->CanPause()) {
      gameplay->PauseForFocus();
    } else if (time.running()) {
      time.Stop(TimeControl::Reason::FocusLost);
      stoppedTime_ = true;
    }
    return;
  }
  // Only a stop of its own is undone: a panel opened meanwhile keeps time as it left it.
  if (stoppedTime_ && time.reason() == TimeControl::Reason::FocusLost) time.Run();
  stoppedTime_ = false;
}

}  // namespace game
