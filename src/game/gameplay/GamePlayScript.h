#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class AudioSource;
class Canvas;
class CanvasGroup;
class GameObject;
class Slider;
class Text;
}  // namespace engine

namespace kit::fps {
class FirstPersonLook;
}

namespace game {

/// The controller of the gameplay scene, one per scene, reached through Static.
///
/// It starts the level (time running, background sound, look sensitivity, analytics, the
/// level's opening objective, the top banner), ends it when a level script calls LevelWin or a
/// capture calls LevelFail, stores the progress, and leaves through the next-level, replay and
/// main-menu buttons with their advertisement timing. It also owns the in-game dialogs: pause,
/// the rate-us prompt, the rewarded hint and the look-sensitivity slider.
///
/// Panel slots of `popups`: 0 pause, 1 level failed, 2 unused, 3 level complete, 4 final level
/// complete, 5 rate-us prompt, 6 hint confirmation, 7 reward failed, 8 hint. A slot the scene
/// left out (or an empty reference) is skipped with a warning in the log.
///
/// The first of LevelWin and LevelFail decides the outcome: the later one still plays its
/// sound, enables `canvas`, sets its flag and stops time, but shows no panel, sends no
/// analytics, stores nothing and requests no advertisement.
///
/// Time is stopped and restarted through TimeControl (the end of a level, the pause, the
/// hint's confirmation; every way back into play runs it again). Waits that must run while time
/// is stopped (advertisements, scene changes) are real-time waits; the objective fade runs on
/// game time.
class GamePlayScript final : public engine::Behaviour {
 public:
  static engine::Ref<GamePlayScript> Static;

  std::vector<engine::Ref<engine::GameObject>> popups;  ///< the panels, by slot (above)
  std::vector<engine::Ref<engine::GameObject>>
      controls;                                    ///< on-screen control groups; 0 = look area
  engine::Ref<engine::Canvas> canvas;              ///< the gameplay canvas carrying the panels
  engine::Ref<engine::Canvas> firstPersonCanvas;   ///< the first-person kit's heads-up canvas
  engine::Ref<engine::GameObject> loading;         ///< the plain loading screen
  engine::Ref<engine::GameObject> loadingAd;       ///< the loading screen shown when online
  engine::Ref<engine::GameObject> pause;           ///< the pause button
  engine::Ref<engine::GameObject> mobileControls;  ///< parent of the on-screen controls
  engine::Ref<engine::GameObject> hint;            ///< the hint button (level 7)
  engine::Ref<engine::AudioSource> click;          ///< the button click
  engine::Ref<engine::Slider> senstivitySlider;    ///< the look-sensitivity slider
  engine::Ref<engine::CanvasGroup> textBg;         ///< the objective panel's transparency
  engine::Ref<engine::Text> hintText;              ///< the objective panel's text

  /// When created: publishes Static, restarts time (TimeControl::Run) and silences the menus'
  /// music object "AudioSource" (volume 0) when there is one.
  void Awake() override;
  /// Before the first frame: listener, background sound, sensitivity, level-start analytics,
  /// the opening objective, then the top banner (custom banner hidden).
  void Start() override;
  /// Sends "Gameplay", "QuitGame", 1.
  void OnApplicationQuit() override;
  void Reflect(engine::Reflector& r) override;

  // Level end, called by level scripts (win) and the clowns' captures (fail).
  void LevelWin();
  void LevelFail();

  /// Fades the objective panel in (0 → 1) or out (1 → 0) over 1 s of game time.
  void FadeIn();
  void FadeOut();
  /// Fades `cg`'s alpha linearly from `start` to `end` over `lerpTime` seconds of game time
  /// (standing still at time scale 0). The caller starts the routine on GamePlayScript::Static.
  engine::Routine FadeCanvasGroup(engine::Ref<engine::CanvasGroup> cg, float start, float end,
                                  float lerpTime);

  // Leave buttons.
  /// Stores the next level (at most 8), shows a loading screen, requests an interstitial after
  /// 2 s and reloads the scene after 5 s (real time).
  void BtnNextLevel();
  /// Shows the plain loading screen and reloads the scene at once; no advertisement.
  void BtnReplay();
  /// Shows a loading screen, requests an interstitial after 2 s and loads "0_MainMenu"
  /// asynchronously after 5 s (real time).
  void BtnMenu();

  // Dialogs.
  /// Stops time and sound, shows the pause panel while the level runs, and requests an
  /// interstitial 0.6 s later (real time) on every press.
  void BtnPause();
  void BtnResume();
  /// Escape (the back key) or the gamepad's Start: BtnResume while the pause panel shows, else
  /// BtnPause where the pause button is shown and can be pressed (CanPause).
  void Update() override;
  /// True while the pause button is shown (active, its button interactable), the pause panel is
  /// not, and time runs: a press of the button would open the pause panel.
  bool CanPause() const;
  bool PauseShown() const;
  /// The pause panel opened because the window lost focus: time and sound stop as with
  /// BtnPause, but without its click, its analytics event and its advertisement (the player is
  /// away). Only where CanPause.
  void PauseForFocus();
  /// Un-pauses sound (when on) and enables the gameplay canvas; part of BtnResume.
  void ColorChangeToOne();
  /// Bound by the scene next to ColorChangeToOne; changes nothing by design.
  void ColorChangeToZero();
  void BtnRateUs();
  void BtnNo();
  void AdConfirmationPopup();
  void ShowRewardedAd();
  void NoAd();
  void RewardSuccessfull();
  void BtnContniue();
  void RewardFailed();
  void BtnOk();
  void BtnOkHint();
  /// Stores the slider's value as the sensitivity and applies it to the look at once.
  void HandleSenstivity();

  // Steps of the level lifecycle (public for the scene's and the tests' use).
  /// Writes the current level's opening objective and fades it in; nothing for a level
  /// outside 1..8.
  void CheckCanvasBehaviour();
  /// On a win of the highest unlocked level (7 or below), unlocks the next one.
  void OpenLock();
  /// Counts a win toward the rate-us prompt (shown on every third) unless the player rated.
  void CheckForRateUs();

  engine::Routine ShowInterstitial();
  engine::Routine LoadSameScene();
  engine::Routine CallMoveToMainMenuAd();
  engine::Routine MoveToMainMenu();
  engine::Routine ShowLevelWinAd();
  engine::Routine ShowLevelFailAd();
  engine::Routine ShowInterstitialOnPause();
  /// Shows the custom banner instead of the banner, waits `realSeconds` of real time and asks
  /// for an interstitial: the common shape of every advertisement routine above.
  engine::Routine InterstitialAfter(float realSeconds);
  /// The level's background sound silenced and stopped, as an ending's advertisement begins.
  void SilenceLevelSound();

 private:
  void SetPopup(size_t slot, bool active);
  void PlayClick();
  void ApplySensitivity(float value);
  /// The advertisement loading screen when online, else the plain one.
  void ShowLoadingScreen();

  /// The look the sensitivity applies to, looked up when it is first needed (the level start)
  /// and kept: the one on Game_Controller's player (or below it), else the first in the active
  /// scene. Looked up again only while there is none (or it was destroyed).
  engine::Ref<kit::fps::FirstPersonLook> look;
};

}  // namespace game
