#include "game/bot/AutoplayBot.h"

#include <algorithm>

#include "engine/runtime/Engine.h"
#include "game/bot/LevelRoutes.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerPrefs.h"
#include "kit/fps/FpsInputActions.h"
#include "sdk/ads/AdNetwork.h"

namespace game::bot {

namespace {

constexpr const char* kPopups = "UI/GameplayCanvas/Popups/";
/// Seconds between clicks on the title screen and the level list (each starts a screen change
/// that takes 2–5 s behind a loading panel).
constexpr double kMenuClickGap = 3.0;
/// Seconds the bot looks at a result panel before pressing on.
constexpr double kPanelLook = 0.5;
/// Seconds from the last level's panel to the end of the run.
constexpr double kQuitAfterLastWin = 3.0;
/// Seconds before the level list's button is pressed again when no load followed.
constexpr double kLevelListRetry = 8.0;
/// Seconds from a gameplay scene's load to reading its level.
constexpr double kSettle = 0.1;

bool Shown(engine::Engine& e, const std::string& nameOrPath) {
  return kit::fps::FindInputTarget(e, nameOrPath) != nullptr;
}

}  // namespace

void AutoplayBot::Install(engine::Engine& engine) {
  auto bot = std::make_shared<AutoplayBot>(engine);
  engine.AddSystem(engine::FramePhase::InputFeed, [bot] { bot->Frame(); });
}

AutoplayBot::AutoplayBot(engine::Engine& engine) : engine_(engine), input_(engine) {}

bool AutoplayBot::ClickEvery(const std::string& target, double gap) {
  if (now_ - lastClick_ + 1e-9 < gap || !Shown(engine_, target)) return false;
  lastClick_ = now_;
  input_.Give({{"do", "click"}, {"target", target}});
  return true;
}

void AutoplayBot::NewScene() {
  engine::Scene& scene = engine_.activeScene();
  sceneMarker_ = scene.rootObjects().empty() ? nullptr : scene.rootObjects().front();
  sceneName_ = scene.name();
  sceneStart_ = now_;
  lastClick_ = -1e9;
  level_ = 0;
  route_.clear();
  step_ = 0;
  routeReady_ = false;
  restarting_ = false;
  winSeen_ = -1.0;
  nextPressed_ = false;
}

void AutoplayBot::Frame() {
  now_ = engine_.time().realtimeSinceStartup();
  input_.Update();
  if (!sceneMarker_ || sceneName_ != engine_.activeScene().name()) NewScene();
  if (engine_.scenes().loadPending()) return;
  if (over_) {
    if (!quitGiven_ && now_ - overAt_ >= kQuitAfterLastWin) {
      quitGiven_ = true;
      input_.Give({{"do", "quit"}});
    }
    return;
  }
  // Nothing can be pressed under a full-screen advertisement: wait for it to close.
  if (sdk::ads::AdNetwork::Of(engine_).fullScreenOnScreen() > 0) return;

  if (sceneName_ == "0_MainMenu") {
    MainMenu();
  } else if (sceneName_ == "1_LevelSelection") {
    LevelSelection();
  } else if (sceneName_ == "2_Gameplay") {
    Gameplay();
  } else {
    engine_.Fail("autoplay: there is nothing to play in scene '" + sceneName_ +
                 "'; start from the title screen or the gameplay scene");
  }
}

void AutoplayBot::MainMenu() {
  if (now_ - sceneStart_ < 1.0) return;  // the title screen settles (the policy panel opens)
  if (Shown(engine_, "BtnAccept")) {
    ClickEvery("BtnAccept", 1.0);
  } else if (Shown(engine_, "BtnNo")) {
    ClickEvery("BtnNo", 1.0);  // an exit dialog: stay
  } else {
    ClickEvery("BtnPlay", kMenuClickGap);
  }
}

void AutoplayBot::LevelSelection() {
  if (now_ - sceneStart_ < 1.0) return;
  const int unlocked = std::max(1, _PlayerPrefs::GetLevelNumber());
  int level = _PlayerPrefs::GetCurrentLevelNumber();
  if (level < 1 || level > unlocked) level = unlocked;
  // The game loads 5 s after the press, behind a loading panel: one press, another only if
  // nothing came of it.
  ClickEvery("Level" + std::to_string(level), kLevelListRetry);
}

void AutoplayBot::StartAgain(const std::string& why) {
  engine_.log().Warning("autoplay: level " + std::to_string(level_) + ": " + why +
                        "; starting the level again");
  restarting_ = true;
}

void AutoplayBot::Gameplay() {
  if (level_ == 0) {
    level_ = _PlayerPrefs::GetCurrentLevelNumber();
    if (attemptsLevel_ != level_) {
      attemptsLevel_ = level_;
      attempts_ = 0;
    }
    ++attempts_;
  }
  GameManager& gm = GameManager::Instance();
  const std::string popups = kPopups;

  if (Shown(engine_, popups + "FinalLevelCompletePanel")) {
    engine_.log().Info("autoplay: level " + std::to_string(level_) +
                       " won; that was the last level");
    over_ = true;
    overAt_ = now_;
    return;
  }
  if (Shown(engine_, popups + "RateUsPanel")) {
    ClickEvery("BtnNo", 1.0);
    return;
  }
  if (Shown(engine_, popups + "LevelCompletePanel")) {
    if (winSeen_ < 0.0) winSeen_ = now_;
    if (!nextPressed_ && now_ - winSeen_ >= kPanelLook &&
        ClickEvery("BtnNextLevel", kMenuClickGap)) {
      nextPressed_ = true;
      engine_.log().Info("autoplay: level " + std::to_string(level_) +
                         " won; on to the next level");
    }
    return;
  }
  if (Shown(engine_, popups + "LevelFailedPanel")) {
    if (winSeen_ < 0.0) winSeen_ = now_;
    if (now_ - winSeen_ < kPanelLook) return;
    if (attempts_ >= kMaxAttempts) {
      engine_.Fail("autoplay: level " + std::to_string(level_) + " not won in " +
                   std::to_string(attempts_) + " attempts");
    } else if (ClickEvery("BtnReplay", kMenuClickGap)) {
      engine_.log().Info("autoplay: caught in level " + std::to_string(level_) +
                         "; playing it again");
    }
    return;
  }
  if (Shown(engine_, "UI/GameplayCanvas/Loading") || Shown(engine_, "UI/GameplayCanvas/LoadingAd"))
    return;
  if (restarting_) {
    if (attempts_ >= kMaxAttempts) {
      engine_.Fail("autoplay: level " + std::to_string(level_) + " not won in " +
                   std::to_string(attempts_) + " attempts");
      return;
    }
    if (Shown(engine_, popups + "PausePanel")) {
      ClickEvery("BtnReplay", 1.0);
    } else {
      ClickEvery("BtnPause", 1.0);
    }
    return;
  }
  if (Shown(engine_, popups + "PausePanel")) {
    ClickEvery("BtnResume", 1.0);
    return;
  }
  if (gm.win || gm.gameover) return;  // the result panel is on its way
  // Seen: the clown has taken the controls and the capture runs its course.
  if (gm.isPlayerDetect && !gm.isPlayerEscaped) return;

  if (!routeReady_) {
    // The level sets itself up in its first frame (doors, keys, the clown): read it after that.
    if (now_ - sceneStart_ < kSettle) return;
    routeReady_ = true;
    std::string whyNot;
    route_ = LevelRoute(engine_, level_, &whyNot);
    if (route_.empty()) {
      engine_.Fail("autoplay: cannot play level " + std::to_string(level_) + " yet: " + whyNot);
      return;
    }
    engine_.log().Info("autoplay: playing level " + std::to_string(level_) +
                       (attempts_ > 1 ? ", attempt " + std::to_string(attempts_) : ""));
  }
  if (step_ >= route_.size()) return;
  BotContext context{engine_, input_, level_, now_, level_ >= 5};
  const StepStatus status = route_[step_].tick(context);
  if (status == StepStatus::Done) {
    ++step_;
  } else if (status == StepStatus::Failed) {
    StartAgain(route_[step_].what + " did not come off");
  }
}

}  // namespace game::bot
