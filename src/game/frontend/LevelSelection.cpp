/*
 * Runs the level list screen: it draws progress from the stored level numbers, starts an unlocked
 * level and unlocks one more for a watched advertisement. Two stored numbers drive it: the highest
 * unlocked level decides locks and access, and the current level decides the frame and what is
 * played. A tap goes through BtnLevel to BtnStart, which starts two coroutines side by side, one
 * for advertising and one for the scene load. Once LoadLevel has set `bar` and `isOk`, Update
 * fills the loading bars. SwitchScene and Replay are small scene-change buttons that share no
 * state with the list.
 */
#include "game/frontend/LevelSelection.h"

#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "game/core/Analytics.h"
#include "game/core/GameManager.h"
#include "game/core/MobAdsNetwork.h"
#include "game/core/PlayerPrefs.h"
#include "game/core/TimeControl.h"

namespace game {

namespace {

/// The highest level a reward can unlock on top of (its button shows only up to level 7).
constexpr int kRewardCeiling = 9;
constexpr int kLastWatchAdsLevel = 7;

MobAdsNetwork* Ads() {
  return MobAdsNetwork::instance.get();
}

}  // namespace

void LevelSelection::Reflect(engine::Reflector& r) {
  r.Field("locks", locks);
  r.Field("outlines", outlines);
  r.Field("watchAds", watchAds);
  r.Field("popups", popups);
  r.Field("loading", loading);
  r.Field("loadingAd", loadingAd);
  r.Field("filling", filling);
  r.Field("fillingAd", fillingAd);
  r.Field("click", click);
  r.Field("levelTap", levelTap);
  r.Operation("BtnLevel", this, &LevelSelection::BtnLevel);
  r.Operation("BtnStart", this, &LevelSelection::BtnStart);
  r.Operation("BtnBack", this, &LevelSelection::BtnBack);
  r.Operation("UnlockLevelConfirmation", this, &LevelSelection::UnlockLevelConfirmation);
  r.Operation("ShowRewardedAd", this, &LevelSelection::ShowRewardedAd);
  r.Operation("NoAd", this, &LevelSelection::NoAd);
  r.Operation("BtnOk", this, &LevelSelection::BtnOk);
}

// The index counts from 0, and an index outside the list or an empty slot is ignored, so callers
// can pass a computed index without checking how many buttons the scene has.
void LevelSelection::ShowSlot(const std::vector<engine::Ref<engine::GameObject>>& list, int index,
                              bool on) {
  if (index < 0 || static_cast<size_t>(index) >= list.size() || !list[static_cast<size_t>(index)]) {
    return;  // a level the screen has no button for
  }
  list[static_cast<size_t>(index)]->SetActive(on);
}

void LevelSelection::HideOutlines() {
  for (const auto& outline : outlines) {
    if (outline) outline->SetActive(false);
  }
}

void LevelSelection::Start() {
  TimeControl::Of(engine()).Run();
  const GameManager& gm = GameManager::Instance();
  if (gm.isSound) engine::AudioListener::SetPause(false);
  levelNum = 1;
  if (engine::GameObject* music = engine().Find("AudioSource")) {
    if (auto* source = music->GetComponent<engine::AudioSource>()) {
      // Keeps the music out of the listener's pause, which is how the sound switch mutes; music
      // follows only its own switch, through the volume.
      source->ignoreListenerPause = true;
      source->volume = gm.isMusic ? 1.0f : 0.0f;
    }
  }
  CheckLevelAtStart();
  if (MobAdsNetwork* ads = Ads()) {
    ads->HideCustomBanner();
    ads->ShowBanner();
  }
}

void LevelSelection::CheckLevelAtStart() {
  if (_PlayerPrefs::GetLevelNumber() == 0) _PlayerPrefs::SetLevelNumber(1);
  if (_PlayerPrefs::GetCurrentLevelNumber() == 0) _PlayerPrefs::SetCurrentLevelNumber(1);
  const int highest = _PlayerPrefs::GetLevelNumber();
  // With 3 as the highest level this clears locks[0] to locks[2], levels 1 to 3. Locks are only
  // ever hidden here, so those above rely on the scene showing them.
  for (int i = 0; i < highest; ++i) ShowSlot(locks, i, false);
  levelNum = _PlayerPrefs::GetCurrentLevelNumber();
  ShowSlot(outlines, levelNum - 1, true);
  // The index is `highest` itself, one past the last unlocked slot: a highest level of 3 shows
  // watchAds[3], the button on level 4. At 8 and above no button is shown.
  if (highest >= 1 && highest <= kLastWatchAdsLevel) ShowSlot(watchAds, highest, true);
}

void LevelSelection::Update() {
  if (engine().input().GetBackKey()) BtnBack();
  if (isOk && bar) {
    // The added 0.1 shows some fill from the start, and a progress of 0.9 already draws a full
    // bar.
    const float fill = bar->isDone() ? 1.0f : bar->progress() + 0.1f;
    // Both panels' bars are filled, as BtnStart opens one or the other depending on the
    // connection.
    for (engine::GameObject* go : {filling.get(), fillingAd.get()}) {
      if (!go) continue;
      if (auto* image = go->GetComponent<engine::Image>()) image->fillAmount = fill;
    }
  }
}

void LevelSelection::OnApplicationQuit() {
  Analytics::LogEvent("LevelSelection", "QuitGame", 1);
}

void LevelSelection::BtnLevel(int num) {
  if (levelTap) levelTap->Play();
  // Set before BtnStart, which takes the level to check and store from this field. The lock is
  // checked there, so the frame also moves to a locked level.
  levelNum = num;
  HideOutlines();
  ShowSlot(outlines, num - 1, true);
  BtnStart();
}

void LevelSelection::BtnStart() {
  if (_PlayerPrefs::GetLevelNumber() < levelNum) return;  // locked
  // Stored before the load because the gameplay scene takes its level from here; DreadSound, for
  // one, reads it in Awake.
  _PlayerPrefs::SetCurrentLevelNumber(levelNum);
  const bool online = engine().internetReachability() != engine::NetworkReachability::NotReachable;
  if (engine::GameObject* panel = (online ? loadingAd : loading).get()) panel->SetActive(true);
  StartCoroutine(AdCall());
  StartCoroutine(LoadLevel());
}

engine::Routine LevelSelection::AdCall() {
  if (MobAdsNetwork* ads = Ads()) {
    ads->ShowCustomBanner();
    ads->HideBanner();
  }
  co_await engine::WaitForSeconds{2.0f};
  // Looked up again because the network object may have gone during the wait.
  if (MobAdsNetwork* ads = Ads()) ads->ShowInterstitial();
}

engine::Routine LevelSelection::LoadLevel() {
  co_await engine::WaitForSeconds{5.0f};
  Analytics::LogEvent("LevelSelection", "StartLevel", 1);
  // The load starts only after the wait, so the bar stays still until then; Update needs both
  // `bar` and `isOk`.
  bar = engine().scenes().LoadSceneAsync("2_Gameplay");
  isOk = true;
}

void LevelSelection::BtnBack() {
  if (click) click->Play();
  engine().scenes().LoadScene("0_MainMenu");
}

void LevelSelection::UnlockLevelConfirmation() {
  if (click) click->Play();
  ShowSlot(popups, 0, true);
}

void LevelSelection::NoAd() {
  ShowSlot(popups, 0, false);
}

void LevelSelection::ShowRewardedAd() {
  MobAdsNetwork* ads = Ads();
  if (!ads) {
    RewardFailed();
    return;
  }
  // The callbacks can arrive after this screen has been destroyed, so they hold a Ref, which then
  // gives null, and not a bare `this`.
  engine::Ref<LevelSelection> self(this);
  ads->ShowRewardedAd(
      [self] {
        if (LevelSelection* s = self.get()) s->RewardSuccessfull();
      },
      [self] {
        if (LevelSelection* s = self.get()) s->RewardFailed();
      });
}

void LevelSelection::RewardSuccessfull() {
  const int highest = _PlayerPrefs::GetLevelNumber();
  // A highest level of 9 becomes 10, and 10 stays as it is.
  if (highest <= kRewardCeiling) _PlayerPrefs::SetLevelNumber(highest + 1);
  ShowSlot(popups, 0, false);
  // Cleared first because CheckLevelAtStart only turns a frame on. It also sets levelNum back to
  // the stored current level, which the reward leaves unchanged.
  HideOutlines();
  CheckLevelAtStart();
  Analytics::LogEvent("LevelSelection",
                      "RewardSkipLevel " + std::to_string(_PlayerPrefs::GetCurrentLevelNumber()),
                      1);
}

void LevelSelection::RewardFailed() {
  // Opens over the confirmation, which stays up; BtnOk closes both.
  ShowSlot(popups, 1, true);
  Analytics::LogEvent("LevelSelection",
                      "FailedSkipLevel " + std::to_string(_PlayerPrefs::GetCurrentLevelNumber()),
                      1);
}

void LevelSelection::BtnOk() {
  ShowSlot(popups, 0, false);
  ShowSlot(popups, 1, false);
}

void SwitchScene::Reflect(engine::Reflector& r) {
  r.Operation("ChangeScene", this, &SwitchScene::ChangeScene);
}

void SwitchScene::ChangeScene(int num) {
  engine().scenes().LoadScene(num);
}

void Replay::Reflect(engine::Reflector& r) {
  r.Operation("BtnReplay", this, &Replay::BtnReplay);
}

void Replay::BtnReplay() {
  // Time may be stopped when the button is pressed, so it is set running before the scene loads
  // again.
  TimeControl::Of(engine()).Run();
  engine().scenes().LoadScene(engine().activeScene().buildIndex());
}

}  // namespace game
