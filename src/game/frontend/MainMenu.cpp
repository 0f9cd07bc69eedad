/*
 * Runs the main menu and its moving background. Start applies the stored switches, then either
 * initializes advertising or opens the policy panel, depending on the stored policy answer. The
 * Handle methods flip one switch each and keep the shared GameManager flags, the store, the
 * button's look and the device in step. Panel buttons take `isPress` when they open something, and
 * the matching close button must release it, or the other panels stay blocked. MainMenuCamera
 * works apart from the menu, with a chain of tweens for the camera and a coroutine for the
 * character.
 */
#include "game/frontend/MainMenu.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/device/Haptics.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/core/Analytics.h"
#include "game/core/GameManager.h"
#include "game/core/MobAdsNetwork.h"
#include "game/core/PlayerPrefs.h"
#include "game/core/TimeControl.h"

namespace game {

namespace {

/// Stored switch values: 0 never set, 1 off, 2 on.
constexpr int kSwitchOff = 1;
constexpr int kSwitchOn = 2;

MobAdsNetwork* Ads() {
  return MobAdsNetwork::instance.get();
}

void Show(engine::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

}  // namespace

void MainMenu::Reflect(engine::Reflector& r) {
  r.Field("Dailog", Dailog);
  r.Field("policy", policy);
  r.Field("loading", loading);
  r.Field("setting", setting);
  r.Field("btnSound", btnSound);
  r.Field("btnMusic", btnMusic);
  r.Field("btnVibration", btnVibration);
  r.Field("filling", filling);
  r.Field("logo", logo);
  r.Field("click", click);
  r.Field("playButton", playButton);
  r.Field("sound", sound);
  r.Field("vibration", vibration);
  r.Field("music", music);
  r.Field("privacyPolicyUrl", privacyPolicyUrl);
  r.Field("developerPageUrl", developerPageUrl);
  r.Operation("BtnPlay", this, &MainMenu::BtnPlay);
  r.Operation("BtnExit", this, &MainMenu::BtnExit);
  r.Operation("BtnYes", this, &MainMenu::BtnYes);
  r.Operation("BtnNo", this, &MainMenu::BtnNo);
  r.Operation("BtnPrivacyPolicy", this, &MainMenu::BtnPrivacyPolicy);
  r.Operation("BtnSiteLink", this, &MainMenu::BtnSiteLink);
  r.Operation("BtnAccept", this, &MainMenu::BtnAccept);
  r.Operation("BtnDecline", this, &MainMenu::BtnDecline);
  r.Operation("BtnSetting", this, &MainMenu::BtnSetting);
  r.Operation("BtnCross", this, &MainMenu::BtnCross);
  r.Operation("BtnRateUs", this, &MainMenu::BtnRateUs);
  r.Operation("BtnMoreGames", this, &MainMenu::BtnMoreGames);
  r.Operation("HandleSound", this, &MainMenu::HandleSound);
  r.Operation("HandleMusic", this, &MainMenu::HandleMusic);
  r.Operation("HandleVibration", this, &MainMenu::HandleVibration);
}

// Found by name on each call and not kept. The result is null when the object or its audio source
// is missing, so callers check it.
engine::AudioSource* MainMenu::Music() {
  engine::GameObject* go = engine().Find("AudioSource");
  return go ? go->GetComponent<engine::AudioSource>() : nullptr;
}

void MainMenu::SetCanvasIcons(bool enabled) {
  if (engine::GameObject* icons = engine().Find("CanvasIcons")) {
    if (auto* canvas = icons->GetComponent<engine::Canvas>()) canvas->SetEnabled(enabled);
  }
}

void MainMenu::PlayClick() {
  if (click) click->Play();
}

void MainMenu::SetSwitchImage(engine::GameObject* button,
                              const std::vector<engine::Asset<engine::Sprite>>& looks, bool on) {
  // Both looks must be present, since either index may be read; with fewer, the button keeps its
  // picture.
  if (!button || looks.size() < 2) return;
  if (auto* image = button->GetComponent<engine::Image>()) image->sprite = looks[on ? 1 : 0];
}

void MainMenu::Start() {
  TimeControl::Of(engine()).Run();
  isPress = isVibrate = isSound = isMusic = false;
  GameManager& gm = GameManager::Instance();
  if (gm.isSound) engine::AudioListener::SetPause(false);
  if (engine::AudioSource* m = Music()) {
    // The sound switch pauses the whole listener; this exempts the music, so that sound off with
    // music on still plays it.
    m->ignoreListenerPause = true;
    // Music that is already playing carries on and isn't started from the beginning.
    if (!m->isPlaying()) m->Play();
  }
  // Has to come before the volume is set below, as it fills gm.isMusic from the store.
  CheckAtStart();
  // The screen is kept awake by the application for the whole run.
  if (engine::AudioSource* m = Music()) m->volume = gm.isMusic ? 1.0f : 0.0f;
  if (_PlayerPrefs::GetPolicy() != 0) {
    if (MobAdsNetwork* ads = Ads()) ads->InitializeAds();
  } else {
    // Holds back the other panels and the back key's exit dialog until the policy is answered.
    isPress = true;
    Show(policy.get(), true);
    engine().prefs().SetInt("ConsentSet", 1);
  }
  Analytics::initialize(true);
  if (logo) {
    engine::Tween::Rotate(*logo, {0.0f, 0.0f, 10.0f}, 0.5f).Delay(2.0f).Ease(engine::Ease::OutBack);
  }
  SetCanvasIcons(true);
  if (MobAdsNetwork* ads = Ads()) ads->HideCustomBanner();
  StartCoroutine(ShowBanner());
}

engine::Routine MainMenu::ShowBanner() {
  co_await engine::WaitForSeconds{1.0f};
  if (MobAdsNetwork* ads = Ads()) ads->ShowBanner();
}

void MainMenu::CheckAtStart() {
  for (const auto& [get, set] :
       {std::pair{&_PlayerPrefs::GetVibration, &_PlayerPrefs::SetVibration},
        std::pair{&_PlayerPrefs::GetSound, &_PlayerPrefs::SetSound},
        std::pair{&_PlayerPrefs::GetMusic, &_PlayerPrefs::SetMusic}}) {
    // Only a value of 0 is replaced, so a switch the player turned off (1) stays off.
    if (get() == 0) set(kSwitchOn);
  }
  GameManager& gm = GameManager::Instance();
  // A stored 2 gives gm.isVibrate true and isVibrate false; a stored 1 gives the reverse. The same
  // holds for sound and music below.
  gm.isVibrate = _PlayerPrefs::GetVibration() == kSwitchOn;
  isVibrate = !gm.isVibrate;
  SetSwitchImage(btnVibration.get(), vibration, gm.isVibrate);

  gm.isSound = _PlayerPrefs::GetSound() == kSwitchOn;
  isSound = !gm.isSound;
  SetSwitchImage(btnSound.get(), sound, gm.isSound);
  engine::AudioListener::SetPause(!gm.isSound);

  gm.isMusic = _PlayerPrefs::GetMusic() == kSwitchOn;
  isMusic = !gm.isMusic;
  SetSwitchImage(btnMusic.get(), music, gm.isMusic);
  if (engine::AudioSource* m = Music()) m->volume = gm.isMusic ? 1.0f : 0.0f;
}

void MainMenu::Update() {
  // A back key still held from the screen that led here (the level list's back) is not a press
  // on this menu: it counts once it has been let go.
  const bool back = engine().input().GetBackKey();
  if (!back) backArmed_ = true;
  // Called on every frame the key is down; the first call sets `isPress`, which turns the
  // following ones into no-ops.
  if (back && backArmed_) BtnExit();
  if (isOk && bar) {
    if (filling) {
      if (auto* image = filling->GetComponent<engine::Image>()) {
        image->fillAmount = bar->isDone() ? 1.0f : bar->progress() + 0.1f;
      }
    }
  }
}

void MainMenu::OnApplicationQuit() {
  Analytics::LogEvent("MainMenu", "QuitGame", 1);
}

void MainMenu::BtnPlay() {
  if (playButton) playButton->Play();
  // Keeps the exit dialog, also reached by the back key, from opening over the loading panel.
  isPress = true;
  Show(loading.get(), true);
  StartCoroutine(LoadLevel());
}

engine::Routine MainMenu::LoadLevel() {
  if (MobAdsNetwork* ads = Ads()) {
    ads->ShowCustomBanner();
    ads->HideBanner();
  }
  SetCanvasIcons(false);
  co_await engine::WaitForSeconds{2.0f};
  Analytics::LogEvent("MainMenu", "PlayButtonClicked", 1);
  // `bar` is set before `isOk`, and Update draws progress only when it has both, so the bar
  // doesn't move during the two-second wait.
  bar = engine().scenes().LoadSceneAsync("1_LevelSelection");
  isOk = true;
}

// Serves both the exit button and the back key, through Update.
void MainMenu::BtnExit() {
  if (isPress) return;
  isPress = true;
  Show(Dailog.get(), true);
}

void MainMenu::BtnYes() {
  PlayClick();
  engine().Quit();
}

void MainMenu::BtnNo() {
  PlayClick();
  isPress = false;
  Show(Dailog.get(), false);
}

void MainMenu::BtnPrivacyPolicy() {
  if (isPress) return;
  PlayClick();
  isPress = true;
  Show(policy.get(), true);
}

void MainMenu::BtnSiteLink() {
  PlayClick();
  engine().OpenURL(privacyPolicyUrl);
}

void MainMenu::BtnAccept() {
  PlayClick();
  isPress = false;
  // With this stored, the next Start initializes advertising directly and doesn't open the panel
  // by itself.
  _PlayerPrefs::SetPolicy(1);
  Show(policy.get(), false);
  if (MobAdsNetwork* ads = Ads()) ads->InitializeAds();
}

// Stores nothing and doesn't initialize advertising. A policy value of 0 therefore stays 0, and
// the next Start opens the panel again.
void MainMenu::BtnDecline() {
  PlayClick();
  isPress = false;
  Show(policy.get(), false);
}

void MainMenu::BtnSetting() {
  if (isPress) return;
  PlayClick();
  isPress = true;
  Show(setting.get(), true);
}

void MainMenu::BtnCross() {
  PlayClick();
  isPress = false;
  Show(setting.get(), false);
}

void MainMenu::BtnRateUs() {
  PlayClick();
  _PlayerPrefs::SetRateUs(1);
  Analytics::LogEvent("MainMenu", "RateUs", 1);
  if (MobAdsNetwork* ads = Ads()) ads->RateUs();
}

void MainMenu::BtnMoreGames() {
  PlayClick();
  engine().OpenURL(developerPageUrl);
}

void MainMenu::HandleSound() {
  GameManager& gm = GameManager::Instance();
  // The new state comes from the GameManager flag, not from the inverted `isSound`. From on, this
  // gives false: the look becomes sound[0], 1 is stored and the listener is paused.
  const bool turnOn = !gm.isSound;
  SetSwitchImage(btnSound.get(), sound, turnOn);
  gm.isSound = turnOn;
  isSound = !turnOn;
  _PlayerPrefs::SetSound(turnOn ? kSwitchOn : kSwitchOff);
  engine::AudioListener::SetPause(!turnOn);
}

void MainMenu::HandleMusic() {
  GameManager& gm = GameManager::Instance();
  const bool turnOn = !gm.isMusic;
  SetSwitchImage(btnMusic.get(), music, turnOn);
  gm.isMusic = turnOn;
  isMusic = !turnOn;
  _PlayerPrefs::SetMusic(turnOn ? kSwitchOn : kSwitchOff);
  // Music is muted by volume and not stopped, so it keeps its place and is heard from there when
  // switched on again.
  if (engine::AudioSource* m = Music()) m->volume = turnOn ? 1.0f : 0.0f;
}

void MainMenu::HandleVibration() {
  GameManager& gm = GameManager::Instance();
  const bool turnOn = !gm.isVibrate;
  SetSwitchImage(btnVibration.get(), vibration, turnOn);
  gm.isVibrate = turnOn;
  isVibrate = !turnOn;
  _PlayerPrefs::SetVibration(turnOn ? kSwitchOn : kSwitchOff);
  // Lets the player feel the setting at once; switching off gives no pulse.
  if (turnOn) engine::Haptics::Of(engine()).Play(engine::HapticType::MediumImpact);
}

// ---- the background ------------------------------------------------------------------------

namespace {

constexpr float kCameraX = -74.85f;
constexpr float kCameraZ = -16.95f;
// Only the height changes between legs, by 1.3 units; x and z stay the same, so the bob is purely
// vertical once the first leg has ended.
constexpr float kLowY = 25.7f;
constexpr float kHighY = 27.0f;

}  // namespace

void MainMenuCamera::Reflect(engine::Reflector& r) {
  r.Field("anim", anim);
}

void MainMenuCamera::Start() {
  StartMove();
  StartCoroutine(SwitchAnimation());
}

// Starts the endless loop: the low leg's completion calls MoveTo for the high leg, whose
// completion comes back here.
void MainMenuCamera::StartMove() {
  MoveTo(kLowY, false);
}

void MainMenuCamera::MoveTo(float y, bool thenStartOver) {
  engine::Random& random = engine().random();
  // The integer Range leaves out its upper bound, so this gives 5, 6 or 7, and the delay below 2,
  // 3 or 4.
  const auto seconds = static_cast<float>(random.Range(5, 8));
  const auto delay = static_cast<float>(random.Range(2, 5));
  // A tween may complete after the component is gone; the Ref then gives null and the loop ends.
  engine::Ref<MainMenuCamera> self(this);
  engine::Tween::Move(gameObject(), {kCameraX, y, kCameraZ}, seconds)
      .Delay(delay)
      .Ease(engine::Ease::Linear)
      .OnComplete([self, thenStartOver] {
        MainMenuCamera* camera = self.get();
        if (!camera) return;
        if (thenStartOver) {
          camera->StartMove();
        } else {
          camera->MoveTo(kHighY, true);
        }
      });
}

engine::Routine MainMenuCamera::SwitchAnimation() {
  if (anim) anim->Play("Idle");
  co_await engine::WaitForSeconds{10.0f};
  // Checked again because the animator may have been destroyed during the wait.
  if (anim) {
    if (auto* scare = anim->gameObject().GetComponent<engine::AudioSource>()) scare->Play();
    anim->Play("ScaryIdle");
  }
  co_await engine::WaitForSeconds{5.0f};
  // Repeats by starting a new run of itself as this one ends, so only one run of the cycle is
  // waiting at a time.
  StartCoroutine(SwitchAnimation());
}

}  // namespace game
