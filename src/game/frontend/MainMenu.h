#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/scene/Asset.h"

namespace engine {
class Animator;
class AsyncOperation;
class AudioSource;
class GameObject;
struct Sprite;
}  // namespace engine

namespace game {

/// The main menu's controller: the privacy-policy gate in front of advertising, the stored
/// sound, music and vibration switches, the settings, rate-us, more-games, policy and exit
/// panels, and the way into the level selection (a loading bar while it loads).
///
/// `isPress` is the menu's modal state: set while the exit dialog, the policy panel or the
/// settings panel is open and from Play on; the buttons that open panels do nothing while it is
/// set. The three `is…` switch fields are true while the switch is OFF.
class MainMenu final : public engine::Behaviour {
 public:
  std::shared_ptr<engine::AsyncOperation> bar;
  engine::Ref<engine::GameObject> Dailog;  // NOLINT(readability-identifier-naming)
  engine::Ref<engine::GameObject> policy;
  engine::Ref<engine::GameObject> loading;
  engine::Ref<engine::GameObject> setting;
  engine::Ref<engine::GameObject> btnSound;
  engine::Ref<engine::GameObject> btnMusic;
  engine::Ref<engine::GameObject> btnVibration;
  engine::Ref<engine::GameObject> filling;
  engine::Ref<engine::GameObject> logo;
  engine::Ref<engine::AudioSource> click;
  engine::Ref<engine::AudioSource> playButton;
  /// The look of each switch: [0] off, [1] on.
  std::vector<engine::Asset<engine::Sprite>> sound;
  std::vector<engine::Asset<engine::Sprite>> vibration;
  std::vector<engine::Asset<engine::Sprite>> music;
  /// Settings of the build: the privacy-policy page and the maker's page in the store.
  std::string privacyPolicyUrl = "https://greasepaint.game/privacy-policy.html";
  std::string developerPageUrl =
      "https://play.google.com/store/apps/developer?id=Greasepaint+Games";

  bool isPress = false;
  bool isVibrate = false;
  bool isSound = false;
  bool isMusic = false;
  bool isOk = false;

  void Start() override;
  void Update() override;
  void OnApplicationQuit() override;
  void Reflect(engine::Reflector& r) override;

  void BtnPlay();
  void BtnExit();
  void BtnYes();
  void BtnNo();
  void BtnPrivacyPolicy();
  void BtnSiteLink();
  void BtnAccept();
  void BtnDecline();
  void BtnSetting();
  void BtnCross();
  void BtnRateUs();
  void BtnMoreGames();
  void HandleSound();
  void HandleMusic();
  void HandleVibration();
  /// Applies the stored switches (first start: all on).
  void CheckAtStart();

 private:
  engine::Routine ShowBanner();
  engine::Routine LoadLevel();
  void PlayClick();
  void SetSwitchImage(engine::GameObject* button,
                      const std::vector<engine::Asset<engine::Sprite>>& looks, bool on);
  engine::AudioSource* Music();
  void SetCanvasIcons(bool enabled);
  bool backArmed_ = false;
};

/// The menu's background: the camera bobs between two heights (5–7 s a leg after a 2–4 s
/// pause, whole seconds), and the character idles 10 s, then scares 5 s, over and over.
class MainMenuCamera final : public engine::Behaviour {
 public:
  engine::Ref<engine::Animator> anim;

  void Start() override;
  void Reflect(engine::Reflector& r) override;
  void StartMove();

 private:
  void MoveTo(float y, bool thenStartOver);
  engine::Routine SwitchAnimation();
};

}  // namespace game
