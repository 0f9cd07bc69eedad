// The main menu and the level list, on the game's own scenes.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/GameObject.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Image.h"
#include "game/GameSetup.h"
#include "game/GameTestSupport.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerPrefs.h"
#include "game/frontend/LevelSelection.h"
#include "game/frontend/MainMenu.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

namespace game {
namespace {

// Plays the menu and the level list by calling their button methods, holding the back key and
// stepping frames of a sixtieth of a second, so 60 steps make one second. Results are read from
// three places: the active flags of panels, the stored preferences, and the engine's trace of ads,
// analytics and haptics. The fixture builds a new engine for each test. Preferences a test needs
// are written before the scene is loaded, because the scene takes them up as it starts.
constexpr double kFrame = 1.0 / 60.0;

class Frontend : public ::testing::Test {
 protected:
  void SetUp() override { e = gametest::MakeGameEngine(); }
  // Steps one frame after the load, so the new scene has run once before a test reads it. That
  // frame counts towards nothing a test times from a later button press.
  void Load(const char* scene) {
    e->scenes().LoadNow(scene);
    Step();
  }
  void Step(int frames = 1) { test::StepFrames(*e, frames, kFrame); }
  // ADD_FAILURE is used since the ASSERT macros cannot stand in a function that returns a value.
  // The test goes on after it, and a missing object comes back as null.
  engine::GameObject* Find(const std::string& path) {
    engine::GameObject* found = test::FindPath(*e, path);
    if (!found) ADD_FAILURE() << "no object at " << path;
    return found;
  }
  // Looked up afresh on every call, so no test keeps a menu pointer across a Load.
  MainMenu& menu() { return *Find("Menu")->GetComponent<MainMenu>(); }
  LevelSelection& levels() { return *Find("Menu")->GetComponent<LevelSelection>(); }
  // Counts over the whole trace, not since the last load: the totals add up across scene loads
  // within a test. Each comparison adds 0 or 1.
  int AdCalls(const std::string& call) const {
    int n = 0;
    for (const auto& ev : test::CapturedEvents(e->trace(), "ads")) n += ev["call"] == call;
    return n;
  }
  // Ids keep the order of the trace, so back() is the latest design event. Calling back() needs at
  // least one such event.
  std::vector<std::string> Designs() const {
    std::vector<std::string> out;
    for (const auto& ev : test::CapturedEvents(e->trace(), "analytics")) {
      if (ev["kind"] == "design") out.push_back(ev["id"]);
    }
    return out;
  }
  // The key keeps this state across frames and scene loads until it is set again, so a test must
  // release it before it can press it anew.
  void HoldBack(bool down) { e->input().SetDeviceKey(engine::Key::Escape, down); }

  std::unique_ptr<engine::Engine> e;
};

TEST_F(Frontend, AFirstStartTurnsEverythingOnAndWaitsForThePolicyBeforeAdvertising) {
  Load("0_MainMenu");
  EXPECT_EQ(_PlayerPrefs::GetSound(), 2);
  EXPECT_EQ(_PlayerPrefs::GetMusic(), 2);
  EXPECT_EQ(_PlayerPrefs::GetVibration(), 2);
  EXPECT_EQ(e->prefs().GetInt("ConsentSet"), 1);
  EXPECT_TRUE(menu().policy->activeSelf());
  EXPECT_TRUE(menu().isPress);
  // 90 frames are 1.5 s, past the banner's 1 s mark, while the policy is still unanswered.
  Step(90);
  EXPECT_EQ(AdCalls("InitializeAds"), 0);
  EXPECT_EQ(AdCalls("ShowBanner"), 1) << "the banner is asked for 1 s in, whatever the consent";
  menu().BtnDecline();
  EXPECT_FALSE(menu().policy->activeSelf());
  EXPECT_EQ(_PlayerPrefs::GetPolicy(), 0) << "declining stores nothing";
  Load("0_MainMenu");
  EXPECT_TRUE(menu().policy->activeSelf()) << "so the panel comes back";
  menu().BtnAccept();
  EXPECT_EQ(AdCalls("InitializeAds"), 1);
  Load("0_MainMenu");
  EXPECT_FALSE(menu().policy->activeSelf());
  // One call from BtnAccept and one from this load, as the trace is never cleared between them.
  EXPECT_EQ(AdCalls("InitializeAds"), 2) << "an accepted policy initialises at every start";
}

TEST_F(Frontend, TheBackKeyOpensTheExitDialogOnceAndNothingOverAnotherPanel) {
  _PlayerPrefs::SetPolicy(1);
  Load("0_MainMenu");
  HoldBack(true);
  Step(20);
  EXPECT_TRUE(menu().Dailog->activeSelf());
  HoldBack(false);
  menu().BtnNo();
  EXPECT_FALSE(menu().Dailog->activeSelf());
  menu().BtnSetting();
  HoldBack(true);
  Step(5);
  EXPECT_FALSE(menu().Dailog->activeSelf()) << "the settings panel is open";
  HoldBack(false);
  menu().BtnCross();
  // One frame with the key up, so the hold that follows starts from a released key.
  Step();
  // Held while the menu loads (back from the level list): no dialog until it is pressed again.
  HoldBack(true);
  Load("0_MainMenu");
  Step(10);
  EXPECT_FALSE(menu().Dailog->activeSelf());
  HoldBack(false);
  // The release needs a frame of its own; set up and down again within one frame, the key would
  // look held throughout.
  Step();
  HoldBack(true);
  Step();
  EXPECT_TRUE(menu().Dailog->activeSelf());
}

// In the store 2 stands for on and 1 for off. The 7 goes in before the load, so the first
// HandleSound turns an off switch on and must store 2, while music starts on and its first press
// stores 1.
TEST_F(Frontend, SwitchesStoreTheirStateAndOnlyVibrationOnGivesFeedback) {
  _PlayerPrefs::SetPolicy(1);
  _PlayerPrefs::SetSound(7);  // a damaged value reads as off
  Load("0_MainMenu");
  GameManager& gm = GameManager::Instance();
  EXPECT_FALSE(gm.isSound);
  EXPECT_TRUE(menu().isSound) << "the menu's own flag is the inverse";
  menu().HandleSound();
  EXPECT_TRUE(gm.isSound);
  EXPECT_EQ(_PlayerPrefs::GetSound(), 2);
  menu().HandleMusic();
  EXPECT_FALSE(gm.isMusic);
  EXPECT_EQ(_PlayerPrefs::GetMusic(), 1);
  EXPECT_EQ(e->Find("AudioSource")->GetComponent<engine::AudioSource>()->volume, 0.0f);
  menu().HandleVibration();  // off: no feedback
  menu().HandleVibration();  // on: one medium impact
  const auto haptics = test::CapturedEvents(e->trace(), "haptic");
  ASSERT_EQ(haptics.size(), 1u);
  EXPECT_EQ(haptics[0]["type"], "MediumImpact");
  auto* image =
      Find("MenuCanvas/Setting/Window/MusicRow/MusicSwitch")->GetComponent<engine::Image>();
  EXPECT_EQ(image->sprite.name, "SwitchOff");
}

TEST_F(Frontend, PlayShowsTheLoadingPanelAndLoadsTheLevelListTwoSecondsLater) {
  _PlayerPrefs::SetPolicy(1);
  Load("0_MainMenu");
  menu().BtnPlay();
  EXPECT_TRUE(menu().loading->activeSelf());
  // 119 frames are one short of 2 s: the scene must not have changed. Frame 120 sets isOk, and the
  // list is the active scene one frame later.
  Step(119);
  EXPECT_EQ(e->activeScene().name(), "0_MainMenu");
  EXPECT_EQ(menu().filling->GetComponent<engine::Image>()->fillAmount, 0.0f);
  Step(1);
  EXPECT_TRUE(menu().isOk);
  Step(1);
  EXPECT_EQ(e->activeScene().name(), "1_LevelSelection");
  EXPECT_EQ(Designs().back(), "MainMenu:PlayButtonClicked:1");
}

// Levels count from 1 and the arrays from 0, so locks[1] belongs to level 2 and BtnLevel(3) moves
// the outline to outlines[2]. The tap selects a locked level but must not start it.
TEST_F(Frontend, TheLevelListOpensLevelOneOfAFreshStoreAndALockedTapStartsNothing) {
  Load("1_LevelSelection");
  EXPECT_EQ(_PlayerPrefs::GetLevelNumber(), 1);
  EXPECT_EQ(_PlayerPrefs::GetCurrentLevelNumber(), 1);
  EXPECT_FALSE(levels().locks[0]->activeSelf());
  EXPECT_TRUE(levels().locks[1]->activeSelf());
  EXPECT_TRUE(levels().outlines[0]->activeSelf());
  EXPECT_TRUE(levels().watchAds[1]->activeSelf()) << "the button on level 2";
  levels().BtnLevel(3);
  EXPECT_TRUE(levels().outlines[2]->activeSelf());
  EXPECT_FALSE(levels().outlines[0]->activeSelf());
  // 400 frames are about 6.7 s, beyond both the interstitial at 2 s and the load at 5 s that an
  // open level would bring.
  Step(400);
  EXPECT_EQ(e->activeScene().name(), "1_LevelSelection");
  EXPECT_EQ(AdCalls("ShowInterstitial"), 0);
}

// The reward raises the unlocked level from 1 to 2 and leaves the current level at 1, which is why
// the outline stays on the first entry and the event still says level 1.
TEST_F(Frontend, ARewardUnlocksOneMoreLevelAndNamesTheCurrentOne) {
  Load("1_LevelSelection");
  levels().UnlockLevelConfirmation();
  EXPECT_TRUE(levels().popups[0]->activeSelf());
  levels().ShowRewardedAd();  // nothing is loaded: the notice
  EXPECT_TRUE(levels().popups[1]->activeSelf());
  EXPECT_EQ(Designs().back(), "LevelSelection:FailedSkipLevel 1:1");
  levels().BtnOk();
  levels().RewardSuccessfull();
  EXPECT_EQ(_PlayerPrefs::GetLevelNumber(), 2);
  EXPECT_EQ(_PlayerPrefs::GetCurrentLevelNumber(), 1);
  EXPECT_FALSE(levels().locks[1]->activeSelf());
  EXPECT_TRUE(levels().outlines[0]->activeSelf());
  EXPECT_TRUE(levels().watchAds[2]->activeSelf()) << "the button moves to level 3";
  EXPECT_EQ(Designs().back(), "LevelSelection:RewardSkipLevel 1:1");
  // Set straight in the store to reach the upper end: a reward at 10 must not make it 11.
  _PlayerPrefs::SetLevelNumber(10);
  levels().RewardSuccessfull();
  EXPECT_EQ(_PlayerPrefs::GetLevelNumber(), 10) << "nothing past 10";
}

TEST_F(Frontend, StartingALevelAsksForAnInterstitialAtTwoSecondsAndLoadsAtFive) {
  // Level 4 has to be unlocked before the list loads, or the tap would start nothing.
  _PlayerPrefs::SetLevelNumber(4);
  Load("1_LevelSelection");
  levels().BtnLevel(4);
  EXPECT_EQ(_PlayerPrefs::GetCurrentLevelNumber(), 4);
  EXPECT_TRUE(levels().loadingAd->activeSelf()) << "the device is online";
  Step(120);
  EXPECT_EQ(AdCalls("ShowInterstitial"), 1);
  // 120 and 180 frames make 300, which is 5 s. isOk is set then, and the scene changes on the next
  // frame.
  Step(180);
  EXPECT_TRUE(levels().isOk);
  Step(1);
  EXPECT_EQ(e->activeScene().name(), "2_Gameplay");
}

TEST_F(Frontend, TheBackKeyReturnsFromTheLevelListToTheMenu) {
  Load("1_LevelSelection");
  HoldBack(true);
  Step(2);
  EXPECT_EQ(e->activeScene().name(), "0_MainMenu");
}

}  // namespace
}  // namespace game
