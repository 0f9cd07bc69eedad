/*
 * Runs the title screen and the level list with one component, whose filled-in fields decide which
 * of the two it is. Start puts time, sound and music back to their menu state and marks each level
 * button open or locked. From then on the button handlers and the back key start scene loads, and
 * all of them share one flag so that only the first choice counts.
 */
#include "app/FrontMenu.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Button.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerPrefs.h"
#include "game/core/SoundController.h"

namespace app {

namespace {

constexpr int kLevelCount = 8;

}  // namespace

void FrontMenu::Reflect(engine::Reflector& r) {
  r.Field("levelButtons", levelButtons);
  r.Field("levelLocks", levelLocks);
  r.Field("loading", loading);
  r.Field("backScene", backScene);
  r.Field("musicVolume", musicVolume);
  r.Operation("BtnPlay", this, &FrontMenu::BtnPlay);
  r.Operation("BtnTestRoom", this, &FrontMenu::BtnTestRoom);
  r.Operation("BtnQuit", this, &FrontMenu::BtnQuit);
  r.Operation("BtnLevel", this, &FrontMenu::BtnLevel);
  r.Operation("BtnBack", this, &FrontMenu::BtnBack);
}

int FrontMenu::HighestUnlocked() {
  // A stored 0 becomes 1 and a stored 12 becomes 8, so callers always get a level that exists.
  return std::clamp(game::_PlayerPrefs::GetLevelNumber(), 1, kLevelCount);
}

void FrontMenu::Start() {
  engine().time().SetTimeScale(1.0f);
  // A level left from its pause panel leaves the listener paused.
  if (game::GameManager::Instance().isSound) engine::AudioListener::SetPause(false);
  // The menus' music survives every scene change; the gameplay scene silences it.
  if (game::BgSoundController* music = game::BgSoundController::Instance()) {
    if (auto* source = music->gameObject().GetComponent<engine::AudioSource>()) {
      // With music off the source still plays, at volume 0.
      source->volume = game::GameManager::Instance().isMusic ? musicVolume : 0.0f;
      if (!source->isPlaying()) source->Play();
    }
  }
  const int highest = HighestUnlocked();
  for (size_t i = 0; i < levelButtons.size(); ++i) {
    // Index 0 is level 1: with 3 as the highest level, indexes 0 to 2 are open.
    const bool open = static_cast<int>(i) + 1 <= highest;
    if (engine::Button* b = levelButtons[i].get()) b->interactable = open;
    // The lock list may be shorter than the button list or have empty entries.
    if (i < levelLocks.size() && levelLocks[i]) levelLocks[i]->SetActive(!open);
  }
}

void FrontMenu::Update() {
  if (!leaving_ && engine().input().GetBackKeyDown()) BtnBack();
}

void FrontMenu::BtnPlay() {
  // The load is asynchronous, so this screen can still get input after it starts. The flag stops a
  // second press from requesting another scene, and nothing here ever clears it.
  if (leaving_) return;
  leaving_ = true;
  engine().scenes().LoadSceneAsync("1_LevelSelection");
}

void FrontMenu::BtnTestRoom() {
  if (leaving_) return;
  leaving_ = true;
  engine().scenes().LoadSceneAsync("TestRoom");
}

void FrontMenu::BtnQuit() { engine().Quit(); }

void FrontMenu::BtnLevel(int level) {
  if (leaving_) return;
  // Checked again here, so the rule does not depend on the button being disabled.
  if (level < 1 || level > HighestUnlocked()) {
    engine().log().Warning("level " + std::to_string(level) + " is not unlocked");
    return;
  }
  leaving_ = true;
  // The choice is stored before the gameplay scene is requested.
  game::_PlayerPrefs::SetCurrentLevelNumber(level);
  if (loading) loading->SetActive(true);
  engine().scenes().LoadSceneAsync("2_Gameplay");
}

void FrontMenu::BtnBack() {
  if (leaving_) return;
  // This must return before the flag is set; otherwise one back key press on the title screen
  // would leave Play dead.
  if (backScene.empty()) return;  // the title screen: quitting is the Quit button's
  leaving_ = true;
  engine().scenes().LoadSceneAsync(backScene);
}

void RegisterFrontMenuComponents() {
  engine::ComponentRegistry::Global().Register<FrontMenu>("FrontMenu");
}

}  // namespace app
