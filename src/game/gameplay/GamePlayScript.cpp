/*
 * Runs a level from its opening objective to its end, with the panels, sound, time and
 * advertisements around it. Start prepares sound and look sensitivity and shows the objective;
 * afterwards buttons, the back key and other scripts call in to win, fail, pause, resume or leave.
 * Panels are entries of `popups`, and opening one usually goes with stopping TimeControl for a
 * stated reason, which the closing handlers undo with Run. GameManager's win, gameover and
 * timeover flags keep a finished level from being paused or finished differently. Waits use real
 * time, so they go on while game time is stopped.
 */
#include "game/gameplay/GamePlayScript.h"

#include <algorithm>
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/device/Haptics.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/Analytics.h"
#include "game/core/GameManager.h"
#include "game/core/MobAdsNetwork.h"
#include "game/core/PlayerPrefs.h"
#include "game/core/SoundController.h"
#include "game/core/TimeControl.h"
#include "game/gameplay/CanvasFade.h"
#include "game/gameplay/Game_Controller.h"
#include "game/gameplay/LookFeel.h"
#include "kit/fps/FirstPersonLook.h"

namespace game {

engine::Ref<GamePlayScript> GamePlayScript::Static;

namespace {

/// The sensitivity stored on a first level start (0.0 means never set).
constexpr float kDefaultSensitivity = LookFeel::kDefaultSensitivity;

/// Slots of `popups`.
constexpr size_t kPausePanel = 0;
constexpr size_t kFailPanel = 1;
// Slot 2 is not addressed by this class. The numbers are positions in the scene's list, so
// renumbering them here alone would open the wrong panels.
constexpr size_t kWinPanel = 3;
constexpr size_t kFinalWinPanel = 4;
constexpr size_t kRateUsPanel = 5;
constexpr size_t kHintConfirmPanel = 6;
constexpr size_t kRewardFailedPanel = 7;
constexpr size_t kHintPanel = 8;

// Null when the run has no advertisement manager, so callers test the result each time.
MobAdsNetwork* Ads() {
  return MobAdsNetwork::instance.get();
}

SoundController* Sounds() {
  return SoundController::Static.get();
}

int CurrentLevel() {
  return _PlayerPrefs::GetCurrentLevelNumber();
}

/// The opening objective of a level; null for a level outside 1..8.
const char* ObjectiveText(int level) {
  switch (level) {
    case 1: return "Hey! Take a Look around by sliding your finger on the screen.";
    case 2:
      return "Be careful! You should not be seen or you will get into trouble.\n Find a Hut to "
             "Hide near Clown Truck.";
    case 3: return "Follow the Footprints to find the clown House.";
    case 4: return "Find the key to open the clown truck.";
    case 5:
    case 6: return "Beware of Clown & Search for your friend.";
    case 7:
      return "Your Friend is locked in a cage you have to find the 4 digit code to open the "
             "magnetic lock.\n Remember use small numbers first.";
    case 8: return "Take your friend and escape from the clown house.";
    default: return nullptr;
  }
}

/// The look on Game_Controller's player (or below it), else the first in the active scene.
kit::fps::FirstPersonLook* FindLook(engine::Engine& e) {
  if (Game_Controller* gc = Game_Controller::Static.get(); gc && gc->player) {
    if (auto* look = gc->player->GetComponentInChildren<kit::fps::FirstPersonLook>(true)) {
      return look;
    }
  }
  for (engine::GameObject* root : e.activeScene().rootObjects()) {
    if (auto* look = root->GetComponentInChildren<kit::fps::FirstPersonLook>(true)) return look;
  }
  return nullptr;
}

}  // namespace

void GamePlayScript::Awake() {
  Static = this;
  // TimeControl is reached through the engine, not the scene, so the level does not rely on how
  // time was left before it.
  TimeControl::Of(engine()).Run();
  if (engine::GameObject* music = engine().Find("AudioSource")) {
    if (auto* source = music->GetComponent<engine::AudioSource>()) source->volume = 0.0f;
  }
}

void GamePlayScript::Start() {
  GameManager& gm = GameManager::Instance();
  // Only lifts the pause; with sound switched off the listener stays as it was found.
  if (gm.isSound) engine::AudioListener::SetPause(false);
  // The screen is kept awake by the application for the whole run (the platform's
  // KeepScreenAwake at start-up), so this scene needs no switch of its own.
  if (SoundController* sounds = Sounds(); sounds && sounds->GameplaySound) {
    // Pausing the listener silences the effects, while music has a switch of its own, applied
    // below as volume 1 or 0. The click is exempted too, so that it can be heard in the pause
    // panel.
    sounds->GameplaySound->ignoreListenerPause = true;
  }
  if (click) click->ignoreListenerPause = true;
  if (SoundController* sounds = Sounds(); sounds && sounds->GameplaySound) {
    sounds->GameplaySound->volume = gm.isMusic ? 1.0f : 0.0f;
    // Played even when music is off, at volume 0. DreadSound takes this source having played and
    // then stopped as the sign that the level is over, so skipping the start would change more
    // than the music.
    sounds->GameplaySound->Play();
  }

  if (_PlayerPrefs::GetSenstivity() == 0.0f) _PlayerPrefs::SetSenstivity(kDefaultSensitivity);
  const float sensitivity = _PlayerPrefs::GetSenstivity();
  if (senstivitySlider) senstivitySlider->SetValue(sensitivity);
  // Applied directly as well, so the stored value reaches the look even when the scene has no
  // slider.
  ApplySensitivity(sensitivity);

  Analytics::LogLevelStart(CurrentLevel());
  CheckCanvasBehaviour();
  // Normal play shows the plain banner and hides the custom one. InterstitialAfter swaps the two,
  // and BtnResume restores this state.
  if (MobAdsNetwork* ads = Ads()) {
    ads->HideCustomBanner();
    ads->ShowBanner();
  }
}

void GamePlayScript::OnApplicationQuit() {
  Analytics::LogEvent("Gameplay", "QuitGame", 1);
}

void GamePlayScript::Reflect(engine::Reflector& r) {
  r.Field("popups", popups);
  r.Field("controls", controls);
  r.Field("canvas", canvas);
  r.Field("firstPersonCanvas", firstPersonCanvas);
  r.Field("loading", loading);
  r.Field("loadingAd", loadingAd);
  r.Field("pause", pause);
  r.Field("mobileControls", mobileControls);
  r.Field("hint", hint);
  r.Field("click", click);
  r.Field("senstivitySlider", senstivitySlider);
  r.Field("textBg", textBg);
  r.Field("hintText", hintText);
  r.Operation("LevelWin", this, &GamePlayScript::LevelWin);
  r.Operation("LevelFail", this, &GamePlayScript::LevelFail);
  r.Operation("FadeIn", this, &GamePlayScript::FadeIn);
  r.Operation("FadeOut", this, &GamePlayScript::FadeOut);
  r.Operation("BtnNextLevel", this, &GamePlayScript::BtnNextLevel);
  r.Operation("BtnReplay", this, &GamePlayScript::BtnReplay);
  r.Operation("BtnMenu", this, &GamePlayScript::BtnMenu);
  r.Operation("BtnPause", this, &GamePlayScript::BtnPause);
  r.Operation("BtnResume", this, &GamePlayScript::BtnResume);
  r.Operation("ColorChangeToOne", this, &GamePlayScript::ColorChangeToOne);
  r.Operation("ColorChangeToZero", this, &GamePlayScript::ColorChangeToZero);
  r.Operation("BtnRateUs", this, &GamePlayScript::BtnRateUs);
  r.Operation("BtnNo", this, &GamePlayScript::BtnNo);
  r.Operation("AdConfirmationPopup", this, &GamePlayScript::AdConfirmationPopup);
  r.Operation("ShowRewardedAd", this, &GamePlayScript::ShowRewardedAd);
  r.Operation("NoAd", this, &GamePlayScript::NoAd);
  r.Operation("RewardSuccessfull", this, &GamePlayScript::RewardSuccessfull);
  r.Operation("BtnContniue", this, &GamePlayScript::BtnContniue);
  r.Operation("RewardFailed", this, &GamePlayScript::RewardFailed);
  r.Operation("BtnOk", this, &GamePlayScript::BtnOk);
  r.Operation("BtnOkHint", this, &GamePlayScript::BtnOkHint);
  r.Operation("HandleSenstivity", this, &GamePlayScript::HandleSenstivity);
  r.Operation("CheckCanvasBehaviour", this, &GamePlayScript::CheckCanvasBehaviour);
  r.Operation("OpenLock", this, &GamePlayScript::OpenLock);
  r.Operation("CheckForRateUs", this, &GamePlayScript::CheckForRateUs);
}

// ---------------------------------------------------------------------------------------------
// Helpers

void GamePlayScript::SetPopup(size_t slot, bool active) {
  // Covers both a list that is too short and an empty entry. The caller carries on after the
  // warning, so LevelFail, for example, still stops time without its panel.
  if (slot >= popups.size() || !popups[slot]) {
    engine().log().Warning(gameObject().path() + ": GamePlayScript has no panel in popups slot " +
                           std::to_string(slot) + "; fill it in the scene");
    return;
  }
  popups[slot]->SetActive(active);
}

void GamePlayScript::PlayClick() {
  if (GameManager::Instance().isSound && click) click->Play();
}

void GamePlayScript::ApplySensitivity(float value) {
  // The look is searched for once and then kept; if none is found, nothing is applied and the next
  // call searches again.
  if (!look) look = FindLook(engine());
  if (look) {
    // Comes before the two assignments so that the player's own value has the last word on
    // sensitivity.
    LookFeel::Apply(*look);
    look->sensitivityX = value;
    look->sensitivityY = value;
  }
}

// Being online selects `loadingAd`, as the callers also start an interstitial; otherwise the plain
// `loading` screen is used.
void GamePlayScript::ShowLoadingScreen() {
  const bool online = engine().internetReachability() != engine::NetworkReachability::NotReachable;
  if (online) {
    if (loadingAd) loadingAd->SetActive(true);
  } else if (loading) {
    loading->SetActive(true);
  }
}

// ---------------------------------------------------------------------------------------------
// Level start

void GamePlayScript::CheckCanvasBehaviour() {
  const int level = CurrentLevel();
  const char* objective = ObjectiveText(level);
  // A level without an objective leaves the canvas, the controls and the hint button as the scene
  // has them.
  if (!objective) return;
  // Level 1 starts with a reduced screen: every control group is switched off first, then group 0
  // alone comes back. Hiding `pause` also makes CanPause false, so neither the back key nor a loss
  // of focus opens the pause panel until the button is shown.
  if (level == 1) {
    if (firstPersonCanvas) firstPersonCanvas->SetEnabled(false);
    if (pause) pause->SetActive(false);
    for (auto& group : controls) {
      if (group) group->SetActive(false);
    }
    if (!controls.empty() && controls[0]) controls[0]->SetActive(true);
  }
  if (hintText) hintText->SetText(objective);
  StartCoroutine(FadeCanvasGroup(textBg, 0.0f, 1.0f, 1.0f));
  if (level == 7 && hint) hint->SetActive(true);
}

void GamePlayScript::FadeIn() {
  StartCoroutine(FadeCanvasGroup(textBg, 0.0f, 1.0f, 1.0f));
}

void GamePlayScript::FadeOut() {
  StartCoroutine(FadeCanvasGroup(textBg, 1.0f, 0.0f, 1.0f));
}

engine::Routine GamePlayScript::FadeCanvasGroup(engine::Ref<engine::CanvasGroup> cg, float start,
                                                float end, float lerpTime) {
  return LerpCanvasGroupAlpha(std::move(cg), start, end, lerpTime);
}

// ---------------------------------------------------------------------------------------------
// Level end

void GamePlayScript::LevelWin() {
  // The win flag is set whatever happened before, but the panel, the unlock and the advertisement
  // need a level that has not already failed or timed out. LevelFail mirrors this, so the first
  // result keeps its panel: after a failure has set gameover, a late win plays its sound and shows
  // nothing.
  GameManager& gm = GameManager::Instance();
  if (SoundController* sounds = Sounds(); gm.isSound && sounds && sounds->levelWin) {
    sounds->levelWin->Play();
  }
  if (canvas) canvas->SetEnabled(true);
  gm.win = true;
  if (gm.isVibrate) engine::Haptics::Of(engine()).Play(engine::HapticType::Success, true);
  if (!gm.gameover && !gm.timeover) {
    Analytics::LogLevelComplete(CurrentLevel());
    if (_PlayerPrefs::GetRateUs() == 0) CheckForRateUs();
    // The stored current level does not move until BtnNextLevel, so it still names the level just
    // won; level 8 is the last and gets the final panel.
    SetPopup(CurrentLevel() == 8 ? kFinalWinPanel : kWinPanel, true);
    OpenLock();
    StartCoroutine(ShowLevelWinAd());
  }
  // Time stops for a late result too. The advertisement started above still comes, since its wait
  // counts real seconds.
  TimeControl::Of(engine()).Stop(TimeControl::Reason::LevelOver);
}

void GamePlayScript::LevelFail() {
  GameManager& gm = GameManager::Instance();
  if (SoundController* sounds = Sounds(); gm.isSound && sounds && sounds->levelFail) {
    sounds->levelFail->Play();
  }
  if (canvas) canvas->SetEnabled(true);
  gm.gameover = true;
  if (!gm.win && !gm.timeover) {
    Analytics::LogLevelFail(CurrentLevel());
    SetPopup(kFailPanel, true);
    StartCoroutine(ShowLevelFailAd());
  }
  TimeControl::Of(engine()).Stop(TimeControl::Reason::LevelOver);
}

// Asks on every third counted call until the stored RateUs value is set. Two wins raise the count
// to 1 and 2; the third resets it to 0 and opens the panel. BtnNo stores nothing, so the question
// returns after three more, while BtnRateUs ends it.
void GamePlayScript::CheckForRateUs() {
  if (_PlayerPrefs::GetRateUs() != 0) return;
  GameManager& gm = GameManager::Instance();
  gm.CountForRateUs += 1;
  if (gm.CountForRateUs == 3) {
    gm.CountForRateUs = 0;
    SetPopup(kRateUsPanel, true);
  }
}

// Unlocks the next level only when the highest unlocked one was won. With 3 as the highest,
// winning 3 stores 4, while winning 2 again changes nothing. A stored 8 returns early, so the
// number never grows past 8 here.
void GamePlayScript::OpenLock() {
  const int highest = _PlayerPrefs::GetLevelNumber();
  if (highest > 7) return;
  if (CurrentLevel() == highest) _PlayerPrefs::SetLevelNumber(highest + 1);
}

// Shared by win, fail, pause and leaving: the custom banner fills the wait, then the interstitial
// is requested.
engine::Routine GamePlayScript::InterstitialAfter(float realSeconds) {
  if (MobAdsNetwork* ads = Ads()) {
    ads->ShowCustomBanner();
    ads->HideBanner();
  }
  // Real seconds are needed because most callers have stopped game time, or stop it right after
  // starting this. The manager is fetched again afterwards instead of keeping a pointer across the
  // wait.
  co_await engine::WaitForSecondsRealtime{realSeconds};
  if (MobAdsNetwork* ads = Ads()) ads->ShowInterstitial();
}

void GamePlayScript::SilenceLevelSound() {
  if (SoundController* sounds = Sounds(); sounds && sounds->GameplaySound) {
    sounds->GameplaySound->volume = 0.0f;
    sounds->GameplaySound->Stop();
  }
}

// A plain function that returns a routine, not a coroutine itself, so the level sound is stopped
// during the call, before StartCoroutine receives anything. LevelFail's counterpart works the same
// way.
engine::Routine GamePlayScript::ShowLevelWinAd() {
  SilenceLevelSound();
  return InterstitialAfter(1.0f);
}

engine::Routine GamePlayScript::ShowLevelFailAd() {
  SilenceLevelSound();
  return InterstitialAfter(1.0f);
}

// ---------------------------------------------------------------------------------------------
// Leaving the level

void GamePlayScript::BtnNextLevel() {
  // Time runs again before leaving. The two routines below run side by side: the interstitial is
  // requested after 2 s and the scene reloads after 5 s, which leaves about 3 s between them.
  TimeControl::Of(engine()).Run();
  PlayClick();
  const int level = CurrentLevel();
  // Stored before the reload, because the same scene serves each level and reads this number in
  // Start. Level 8 has no successor and stays 8.
  if (level <= 7) _PlayerPrefs::SetCurrentLevelNumber(level + 1);
  ShowLoadingScreen();
  StartCoroutine(ShowInterstitial());
  StartCoroutine(LoadSameScene());
}

engine::Routine GamePlayScript::ShowInterstitial() {
  return InterstitialAfter(2.0f);
}

engine::Routine GamePlayScript::LoadSameScene() {
  co_await engine::WaitForSecondsRealtime{5.0f};
  // The level was already advanced by BtnNextLevel, so the event names the level about to start:
  // after winning 3 it logs "NextLevel 4".
  Analytics::LogEvent("GamePlay", "NextLevel " + std::to_string(CurrentLevel()), 1);
  engine::Engine& e = engine::Engine::Current();
  e.scenes().LoadScene(e.activeScene().buildIndex());
}

void GamePlayScript::BtnReplay() {
  TimeControl::Of(engine()).Run();
  PlayClick();
  if (loading) loading->SetActive(true);
  Analytics::LogEvent("GamePlay", "Replay " + std::to_string(CurrentLevel()), 1);
  // Replaying loads at once, without an interstitial or a wait, and leaves the stored level
  // unchanged so the same one starts again.
  engine().scenes().LoadScene(engine().activeScene().buildIndex());
}

void GamePlayScript::BtnMenu() {
  TimeControl::Of(engine()).Run();
  PlayClick();
  ShowLoadingScreen();
  // Same timing as BtnNextLevel: the advertisement at 2 s, the move to the menu at 5 s.
  StartCoroutine(CallMoveToMainMenuAd());
  StartCoroutine(MoveToMainMenu());
}

engine::Routine GamePlayScript::CallMoveToMainMenuAd() {
  return InterstitialAfter(2.0f);
}

engine::Routine GamePlayScript::MoveToMainMenu() {
  co_await engine::WaitForSecondsRealtime{5.0f};
  Analytics::LogEvent("GamePlay", "MovedToMainMenuFromGameplay", 1);
  engine::Engine::Current().scenes().LoadSceneAsync("0_MainMenu");
}

// ---------------------------------------------------------------------------------------------
// Dialogs

void GamePlayScript::BtnPause() {
  PlayClick();
  engine::AudioListener::SetPause(true);
  const GameManager& gm = GameManager::Instance();
  // After the level has ended the pause panel stays closed, so it cannot cover the result; sound
  // and time are stopped all the same.
  if (!gm.gameover && !gm.timeover && !gm.win) {
    SetPopup(kPausePanel, true);
    Analytics::LogEvent("GamePlay", "Pause", 1);
  }
  TimeControl::Of(engine()).Stop(TimeControl::Reason::Paused);
  StartCoroutine(ShowInterstitialOnPause());
}

void GamePlayScript::Update() {
  const engine::Input& in = engine().input();
  if (!in.GetBackKeyDown() && !in.GetGamepadButtonDown(engine::GamepadButton::Start)) return;
  // The shown panel is tested first, which makes one key both open and close it. When neither test
  // holds, as in a finished level, the key does nothing.
  if (PauseShown()) {
    BtnResume();
  } else if (CanPause()) {
    BtnPause();
  }
}

bool GamePlayScript::PauseShown() const {
  // Asks for the hierarchy's state, so a panel under a hidden parent does not count as shown.
  return kPausePanel < popups.size() && popups[kPausePanel] &&
         popups[kPausePanel]->activeInHierarchy();
}

// True only when the pause button could really be used: visible, not disabled, the level undecided
// and time running. An object without a Button component counts as enabled. The last test also
// refuses while another stop holds, such as the hint offer.
bool GamePlayScript::CanPause() const {
  if (!pause || !pause->activeInHierarchy() || PauseShown()) return false;
  if (const auto* button = pause->GetComponent<engine::Button>(); button && !button->interactable)
    return false;
  const GameManager& gm = GameManager::Instance();
  if (gm.gameover || gm.timeover || gm.win) return false;
  return TimeControl::Of(engine()).running();
}

void GamePlayScript::PauseForFocus() {
  if (!CanPause()) return;
  engine::AudioListener::SetPause(true);
  SetPopup(kPausePanel, true);
  // The reason matters: FocusPause restarts only a stop marked FocusLost, so this one lasts until
  // the player resumes.
  TimeControl::Of(engine()).Stop(TimeControl::Reason::Paused);
}

engine::Routine GamePlayScript::ShowInterstitialOnPause() {
  return InterstitialAfter(0.6f);
}

void GamePlayScript::BtnResume() {
  TimeControl::Of(engine()).Run();
  // Takes back the banner swap made by the pause advertisement; after PauseForFocus there was no
  // swap and this just repeats the normal state.
  if (MobAdsNetwork* ads = Ads()) {
    ads->HideCustomBanner();
    ads->ShowBanner();
  }
  if (GameManager::Instance().isSound) {
    engine::AudioListener::SetPause(false);
    if (click) click->Play();
  }
  ColorChangeToOne();
  SetPopup(kPausePanel, false);
}

void GamePlayScript::ColorChangeToOne() {
  if (GameManager::Instance().isSound) engine::AudioListener::SetPause(false);
  if (canvas) canvas->SetEnabled(true);
}

void GamePlayScript::ColorChangeToZero() {}

void GamePlayScript::BtnRateUs() {
  PlayClick();
  SetPopup(kRateUsPanel, false);
  // Any non-zero value makes CheckForRateUs return at once, so the panel is not offered again; it
  // is stored whether or not an advertisement manager exists.
  _PlayerPrefs::SetRateUs(1);
  Analytics::LogEvent("Gameplay", "RateUs", 1);
  if (MobAdsNetwork* ads = Ads()) ads->RateUs();
}

void GamePlayScript::BtnNo() {
  PlayClick();
  SetPopup(kRateUsPanel, false);
}

void GamePlayScript::AdConfirmationPopup() {
  PlayClick();
  SetPopup(kHintConfirmPanel, true);
  // While this stop holds, CanPause is false and the back key cannot open the pause panel over the
  // offer. NoAd and ShowRewardedAd both set time running again.
  TimeControl::Of(engine()).Stop(TimeControl::Reason::HintOffer);
}

void GamePlayScript::NoAd() {
  TimeControl::Of(engine()).Run();
  PlayClick();
  SetPopup(kHintConfirmPanel, false);
}

void GamePlayScript::ShowRewardedAd() {
  TimeControl::Of(engine()).Run();
  MobAdsNetwork* ads = Ads();
  if (!ads) {
    // No advertisement manager in this run: the same as no loaded advertisement.
    RewardFailed();
    return;
  }
  // The callbacks may come after the scene has been left. They hold a Ref and test it, where a
  // captured raw `this` could point to a destroyed object.
  engine::Ref<GamePlayScript> self = this;
  ads->ShowRewardedAd(
      [self] {
        if (self) self->RewardSuccessfull();
      },
      [self] {
        if (self) self->RewardFailed();
      });
}

void GamePlayScript::RewardSuccessfull() {
  TimeControl::Of(engine()).Run();
  BtnContniue();
}

// Swaps the offer for the hint itself. Sound is unpaused here as well, subject to the sound
// switch.
void GamePlayScript::BtnContniue() {
  TimeControl::Of(engine()).Run();
  Analytics::LogEvent("Gameplay", "RewardGiven", 1);
  if (GameManager::Instance().isSound) engine::AudioListener::SetPause(false);
  SetPopup(kHintConfirmPanel, false);
  SetPopup(kHintPanel, true);
}

void GamePlayScript::RewardFailed() {
  Analytics::LogEvent("Gameplay", "RewardFailed", 1);
  // The offer panel stays open beneath this one, which is why BtnOk closes both.
  SetPopup(kRewardFailedPanel, true);
}

void GamePlayScript::BtnOk() {
  TimeControl::Of(engine()).Run();
  PlayClick();
  SetPopup(kHintConfirmPanel, false);
  SetPopup(kRewardFailedPanel, false);
}

void GamePlayScript::BtnOkHint() {
  PlayClick();
  SetPopup(kHintPanel, false);
}

void GamePlayScript::HandleSenstivity() {
  if (!senstivitySlider) {
    engine().log().Warning(gameObject().path() +
                           ": GamePlayScript.HandleSenstivity needs senstivitySlider; fill it in "
                           "the scene");
    return;
  }
  _PlayerPrefs::SetSenstivity(senstivitySlider->value());
  // Reads the value back from the preferences, so the look gets what was stored and the next
  // level's Start will find the same.
  ApplySensitivity(_PlayerPrefs::GetSenstivity());
}

}  // namespace game
