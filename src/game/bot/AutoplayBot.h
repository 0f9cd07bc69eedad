#pragma once

#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "game/bot/BotInput.h"
#include "game/bot/BotSteps.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace game::bot {

/// The built-in player bot (--autoplay). It plays whatever the screen shows, through the inputs
/// a player has (BotInput: the QA input-script actions, every one traced):
///   - the title screen: accepts the privacy policy when asked, then PLAY;
///   - the level list: the current level (the framed one), or the highest unlocked one when the
///     current level is locked;
///   - the gameplay scene: the level's route (LevelRoute), step by step; on the win panel NEXT
///     LEVEL (after declining the rate-us question), on the failed panel REPLAY, and a step that
///     does not come off starts the level again through the pause panel. The last level's panel
///     ends the run: the bot quits the game a few seconds after it shows.
/// A level it has no route for, or a scene it cannot play, is one error line and a non-zero exit
/// (Engine::Fail), as is a level it has started `kMaxAttempts` times without a win.
class AutoplayBot {
 public:
  static constexpr int kMaxAttempts = 4;

  /// Starts the bot on `engine`: from the next frame it decides once a frame, in
  /// FramePhase::InputFeed (after any scripted input of that frame).
  static void Install(engine::Engine& engine);

  explicit AutoplayBot(engine::Engine& engine);

  /// One frame's look at the screen and the input it gives.
  void Frame();

 private:
  void NewScene();
  void MainMenu();
  void LevelSelection();
  void Gameplay();
  /// Clicks `target` unless a click was given less than `gap` seconds ago; true when it clicked.
  bool ClickEvery(const std::string& target, double gap);
  void StartAgain(const std::string& why);

  engine::Engine& engine_;
  BotInput input_;
  double now_ = 0.0;

  // The scene being played: its first root object tells a reload from the same scene.
  engine::Ref<engine::GameObject> sceneMarker_;
  std::string sceneName_;
  double sceneStart_ = 0.0;
  double lastClick_ = -1e9;

  int level_ = 0;
  Route route_;
  size_t step_ = 0;
  bool routeReady_ = false;
  bool restarting_ = false;
  double winSeen_ = -1.0;
  bool nextPressed_ = false;

  int attemptsLevel_ = 0;  // the level the attempts count for
  int attempts_ = 0;

  bool over_ = false;  // the last level is won
  double overAt_ = 0.0;
  bool quitGiven_ = false;
};

}  // namespace game::bot
