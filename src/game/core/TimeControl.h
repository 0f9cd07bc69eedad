#pragma once

namespace engine {
class Engine;
}

namespace game {

/// The owner of the game's clock: every part of the game that stops or restarts time does it
/// here, and nowhere else writes the engine's time scale. One per engine (engine.Singleton),
/// kept across scene loads like the time scale itself.
///
/// Time either runs (scale 1) or stands still (scale 0) for a reason. A stop while time already
/// stands keeps the first reason (a pause after a win is still the end of the level); Run
/// restarts time whatever stopped it. Writing a scale it already has changes nothing, so the
/// trace's `timescale` line still comes only with a change.
class TimeControl {
 public:
  /// Why time stands still.
  enum class Reason {
    None,       ///< time runs
    Paused,     ///< the pause button
    LevelOver,  ///< a win or a failure ended the level
    HintOffer,  ///< the rewarded hint's confirmation is open
    FocusLost,  ///< the window lost focus (the page was hidden) where no pause panel can show
  };

  static TimeControl& Of(engine::Engine& engine);

  /// Time stands still (scale 0) for `why`.
  void Stop(Reason why);
  /// Time runs (scale 1).
  void Run();

  bool running() const;
  /// Why time stands still; None while it runs.
  Reason reason() const;

 private:
  engine::Engine* engine_ = nullptr;
  Reason reason_ = Reason::None;
};

}  // namespace game
