#pragma once

namespace engine {
class Engine;
}

namespace game {

/// What the game does when the window loses focus (a desktop window, a phone's app sent to the
/// background) or the page is hidden (the browser): sound stops at once (the mixer is muted,
/// every voice held), and
/// - in play where the pause button could be pressed, the pause panel opens
///   (GamePlayScript::PauseForFocus: time and sound stop as with the button, without its
///   analytics event and advertisement); on return the game stays paused until the player
///   resumes through the panel;
/// - anywhere else (a cut scene, level 1 before the pause button shows, the menus, a panel
///   already open) time stops, if it ran, and runs again when focus returns.
/// The focus a window opens with (reported before the first frame) is not a loss: a window that
/// never had focus (opened behind another, a display without a window manager) plays on.
/// One per engine, kept across scene loads; Install once when the engine starts.
class FocusPause {
 public:
  static void Install(engine::Engine& engine);

 private:
  void Changed(engine::Engine& engine, bool hasFocus);

  bool stoppedTime_ = false;  // time was stopped here and is restarted on return
};

}  // namespace game
