#pragma once

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class AsyncOperation;
class AudioSource;
class GameObject;
}  // namespace engine

namespace game {

/// The level list: a lock over every level above the highest unlocked one ("Level"), a frame
/// around the level last played, a watch-an-advertisement button on the first locked level, and
/// the start of an unlocked level behind a loading panel with an interstitial 2 s in and the
/// scene load at 5 s. The back key returns to the main menu.
class LevelSelection final : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::GameObject>> locks;     ///< [n − 1]: level n's lock
  std::vector<engine::Ref<engine::GameObject>> outlines;  ///< [n − 1]: level n's frame
  std::vector<engine::Ref<engine::GameObject>> watchAds;  ///< [n]: the button on level n + 1
  std::vector<engine::Ref<engine::GameObject>> popups;    ///< [0] unlock confirmation, [1] no video
  engine::Ref<engine::GameObject> loading;
  engine::Ref<engine::GameObject> loadingAd;
  engine::Ref<engine::GameObject> filling;
  engine::Ref<engine::GameObject> fillingAd;
  engine::Ref<engine::AudioSource> click;
  engine::Ref<engine::AudioSource> levelTap;
  std::shared_ptr<engine::AsyncOperation> bar;
  bool isOk = false;
  int levelNum = 1;

  void Start() override;
  void Update() override;
  void OnApplicationQuit() override;
  void Reflect(engine::Reflector& r) override;

  void BtnLevel(int num);
  void BtnStart();
  void BtnBack();
  void UnlockLevelConfirmation();
  void ShowRewardedAd();
  void NoAd();
  void BtnOk();
  void RewardSuccessfull();
  void RewardFailed();
  /// Locks, the current level's frame and the next watch-an-advertisement button from the store
  /// (a store that never played becomes level 1 of 1).
  void CheckLevelAtStart();

 private:
  engine::Routine AdCall();
  engine::Routine LoadLevel();
  void ShowSlot(const std::vector<engine::Ref<engine::GameObject>>& list, int index, bool on);
  void HideOutlines();
};

/// A button that loads the scene of a build index.
class SwitchScene final : public engine::Behaviour {
 public:
  void ChangeScene(int num);
  void Reflect(engine::Reflector& r) override;
};

/// A button that plays the active scene again.
class Replay final : public engine::Behaviour {
 public:
  void BtnReplay();
  void Reflect(engine::Reflector& r) override;
};

}  // namespace game
