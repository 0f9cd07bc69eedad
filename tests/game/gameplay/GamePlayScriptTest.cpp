/*
 * Drives the gameplay scene's controller the way its buttons and level endings do, then checks
 * panels, stored preferences, time scale, sound and the captured trace. Load stores the level and
 * by default runs one frame, so each Start has run before a test acts. gps() is looked up again at
 * each use because a load brings a new controller, while gm() and the preferences outlive the
 * load. Winning, failing and pausing stop game time, so the waits that follow are measured in real
 * seconds with Now and StepUntilReal.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/SoundController.h"
#include "game/gameplay/GameplayFixture.h"
#include "kit/fps/FirstPersonLook.h"
#include "support/TraceEvents.h"

namespace {

using game::_PlayerPrefs;
using gameplaytest::GameplayScene;
using gameplaytest::kFrame;

// ---- level start ----------------------------------------------------------------------------

using GameplayStart = GameplayScene;

TEST_F(GameplayStart, RunsTimeSilencesTheMenuMusicPlaysTheLevelSoundAndShowsTheBanner) {
  e->time().SetTimeScale(0.0f);  // the last level ended with time stopped
  Load(3);
  EXPECT_EQ(e->time().timeScale(), 1.0f);
  // The object named "AudioSource" carries the menus' music; the level start mutes it through its
  // volume.
  EXPECT_EQ(e->Find("AudioSource")->GetComponent<engine::AudioSource>()->volume, 0.0f);
  engine::AudioSource& bed = *game::SoundController::Static->GameplaySound;
  EXPECT_TRUE(bed.isPlaying());
  EXPECT_EQ(bed.volume, 1.0f);
  // Pausing the game pauses the listener, so the level sound and the click need this flag to be
  // heard while the pause panel is open.
  EXPECT_TRUE(bed.ignoreListenerPause);
  EXPECT_TRUE(gps().click->ignoreListenerPause);
  EXPECT_EQ(Progression(), std::vector<std::string>{"start 3"});
  // AdCalls returns one time per call, so the size of each list is the number of calls made.
  const auto hide = AdCalls("HideCustomBanner");
  const auto show = AdCalls("ShowBanner");
  ASSERT_EQ(hide.size(), 1u);
  ASSERT_EQ(show.size(), 1u);
}

TEST_F(GameplayStart, WithSoundAndMusicOffTheListenerStaysPausedAndTheLevelSoundIsSilent) {
  // Both switches are set before the load because the level start reads them.
  gm().isSound = false;
  gm().isMusic = false;
  engine::AudioListener::SetPause(true);  // the main menu paused it
  Load(3);
  EXPECT_TRUE(engine::AudioListener::pause());
  engine::AudioSource& bed = *game::SoundController::Static->GameplaySound;
  EXPECT_TRUE(bed.isPlaying());  // ignores the pause, at the music volume
  EXPECT_EQ(bed.volume, 0.0f);
  // Resume normally lifts the listener pause. With sound off it must leave the pause in place, and
  // neither button may play its click.
  gps().BtnPause();
  gps().BtnResume();
  for (const auto& name : Played()) EXPECT_NE(name, "Click");
  EXPECT_TRUE(engine::AudioListener::pause());
}

// One level number with the exact objective text the hint must show, line breaks included.
struct ObjectiveCase {
  int level;
  const char* text;
};

class GameplayObjective : public GameplayScene,
                          public ::testing::WithParamInterface<ObjectiveCase> {};

TEST_P(GameplayObjective, EachLevelOpensWithItsObjectiveFadingInOverOneSecond) {
  const ObjectiveCase c = GetParam();
  Load(c.level);
  EXPECT_EQ(gps().hintText->text(), c.text);
  // Load has already run one frame, so these 29 make 30 frames, and 30/60 of the one-second fade
  // gives an alpha of 0.5.
  Step(29);  // half a second of game time
  const float half = gps().textBg->alpha;
  // Frame 70 lies past the end of the fade at frame 60, so the alpha must have stopped at exactly
  // 1.
  Step(40);
  // The tolerance is a little under two frames of fading (2/60 = 0.033).
  EXPECT_NEAR(half, 0.5f, 0.03f);
  EXPECT_EQ(gps().textBg->alpha, 1.0f);
  // The extra hint object belongs to level 7 alone, the level with the code to find.
  EXPECT_EQ(gps().hint->activeSelf(), c.level == 7);
}

// The name generator turns each case into a suffix such as Level7, so a single level can be picked
// with a test filter.
INSTANTIATE_TEST_SUITE_P(
    Levels, GameplayObjective,
    ::testing::Values(
        ObjectiveCase{1, "Hey! Take a Look around by sliding your finger on the screen."},
        ObjectiveCase{2,
                      "Be careful! You should not be seen or you will get into trouble.\n Find "
                      "a Hut to Hide near Clown Truck."},
        ObjectiveCase{3, "Follow the Footprints to find the clown House."},
        ObjectiveCase{4, "Find the key to open the clown truck."},
        ObjectiveCase{5, "Beware of Clown & Search for your friend."},
        ObjectiveCase{6, "Beware of Clown & Search for your friend."},
        ObjectiveCase{7,
                      "Your Friend is locked in a cage you have to find the 4 digit code to "
                      "open the magnetic lock.\n Remember use small numbers first."},
        ObjectiveCase{8, "Take your friend and escape from the clown house."}),
    [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(GameplayStart, LevelOneLeavesOnlyTheLookAreaAndHidesTheHudAndPause) {
  Load(1);
  EXPECT_FALSE(gps().firstPersonCanvas->enabled());
  EXPECT_FALSE(gps().pause->activeSelf());
  // Of the three control groups only slot 0, the look area, stays active in level 1.
  EXPECT_TRUE(gps().controls[0]->activeSelf());
  EXPECT_FALSE(gps().controls[1]->activeSelf());
  EXPECT_FALSE(gps().controls[2]->activeSelf());
}

TEST_F(GameplayStart, ObjectiveFadeStandsStillWhileTimeIsStopped) {
  // Twenty frames leave the fade about a third done (20/60), so a fade that stands still can be
  // told from one that has finished.
  Load(4, 20);
  const float before = gps().textBg->alpha;
  e->time().SetTimeScale(0.0f);
  // Sixty frames would complete the fade if it followed real time instead of game time.
  Step(60);
  EXPECT_EQ(gps().textBg->alpha, before);
}

// ---- sensitivity ----------------------------------------------------------------------------

using GameplaySensitivity = GameplayScene;

TEST_F(GameplaySensitivity, NeverSetBecomesOneTenthAndReachesSliderAndLook) {
  // Zero stands for "never set": the level start replaces it with 0.1 and writes that back to the
  // preferences.
  _PlayerPrefs::SetSenstivity(0.0f);
  Load(2);
  auto* look = e->Find("Player")->GetComponent<kit::fps::FirstPersonLook>();
  EXPECT_FLOAT_EQ(_PlayerPrefs::GetSenstivity(), 0.1f);
  EXPECT_FLOAT_EQ(gps().senstivitySlider->value(), 0.1f);
  EXPECT_FLOAT_EQ(look->sensitivityX, 0.1f);
  EXPECT_FLOAT_EQ(look->sensitivityY, 0.1f);
}

TEST_F(GameplaySensitivity, AStoredValueIsUsedAndTheSliderStoresAndAppliesAtOnce) {
  _PlayerPrefs::SetSenstivity(0.7f);
  Load(2);
  auto* look = e->Find("Player")->GetComponent<kit::fps::FirstPersonLook>();
  EXPECT_FLOAT_EQ(look->sensitivityX, 0.7f);
  gps().senstivitySlider->SetValue(1.5f);  // the slider's binding calls HandleSenstivity
  EXPECT_FLOAT_EQ(_PlayerPrefs::GetSenstivity(), 1.5f);
  EXPECT_FLOAT_EQ(look->sensitivityX, 1.5f);
  EXPECT_FLOAT_EQ(look->sensitivityY, 1.5f);
  // Only a level start replaces zero, so the slider may store it and the next Load turns it into
  // 0.1.
  gps().senstivitySlider->SetValue(0.0f);  // stored unchanged, replaced at the next start
  EXPECT_EQ(_PlayerPrefs::GetSenstivity(), 0.0f);
  Load(2);
  EXPECT_FLOAT_EQ(_PlayerPrefs::GetSenstivity(), 0.1f);
}

TEST_F(GameplaySensitivity, WithoutALevelSetUpTheFirstLookInTheSceneIsUsed) {
  _PlayerPrefs::SetSenstivity(0.4f);
  // This scene has a GamePlayScript but no level set-up to hand it a player. The look sits on a
  // child object, so the search has to go below the root objects.
  e->scenes().LoadFromText("Bare", R"({"objects": [
    {"name": "Systems", "components": [{"type": "GamePlayScript"}]},
    {"name": "Rig", "children": [{"name": "Body", "components": [{"type": "FirstPersonLook"}]}]}]})");
  // LoadFromText bypasses the fixture's Load, so the frame that runs Start has to be stepped here.
  Step();
  auto* look = e->Find("Body")->GetComponent<kit::fps::FirstPersonLook>();
  EXPECT_FLOAT_EQ(look->sensitivityX, 0.4f);
  EXPECT_FLOAT_EQ(look->sensitivityY, 0.4f);
}

// ---- win and fail ---------------------------------------------------------------------------

struct UnlockCase {
  // The level being played, stored as the current level by Load.
  int current;
  // The highest unlocked level before the win.
  int highest;
  // The highest unlocked level expected after the win; it grows by one only when current equals
  // highest and is below 8.
  int highestAfter;
  // The popups slot of the expected win panel: 3 after levels 1 to 7, 4 after level 8.
  size_t panel;
};

class GameplayWin : public GameplayScene, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(GameplayWin, UnlocksOnlyOnAWinOfTheHighestLevelAndShowsItsPanel) {
  const UnlockCase c = GetParam();
  // Stored before the load, so that LevelWin compares the played level with this value.
  _PlayerPrefs::SetLevelNumber(c.highest);
  Load(c.current);
  gps().LevelWin();
  EXPECT_EQ(_PlayerPrefs::GetLevelNumber(), c.highestAfter);
  // Winning leaves the current level alone; it is BtnNextLevel that moves it on.
  EXPECT_EQ(_PlayerPrefs::GetCurrentLevelNumber(), c.current);
  EXPECT_TRUE(PanelShown(c.panel));
  // Slots 3 and 4 exclude each other, so the slot not expected must stay hidden.
  EXPECT_FALSE(PanelShown(c.panel == 3 ? 4 : 3));
  EXPECT_TRUE(gm().win);
  EXPECT_TRUE(gps().canvas->enabled());
  EXPECT_EQ(e->time().timeScale(), 0.0f);
  EXPECT_EQ(Progression().back(), "complete " + std::to_string(c.current));
}

// The cases are a win at the highest level (3 unlocks 4), a replay of an older level (2 of 5
// unlocks nothing), the step to the last level (7 unlocks 8) and the last level itself, where 8
// stays 8.
INSTANTIATE_TEST_SUITE_P(Unlock, GameplayWin,
                         ::testing::Values(UnlockCase{3, 3, 4, 3}, UnlockCase{2, 5, 5, 3},
                                           UnlockCase{7, 7, 8, 3}, UnlockCase{8, 8, 8, 4}),
                         [](const auto& info) {
                           return "Level" + std::to_string(info.param.current) + "Highest" +
                                  std::to_string(info.param.highest);
                         });

using GameplayEnd = GameplayScene;

TEST_F(GameplayEnd, WinPlaysItsSoundVibratesSilencesTheLevelAndRequestsAnAdOneSecondLater) {
  Load(3);
  // Taken before LevelWin, so the delay of the advertisement is measured from the win itself.
  const double at = Now();
  gps().LevelWin();
  EXPECT_EQ(Played().back(), "levelWin");
  ASSERT_EQ(test::CapturedEvents(e->trace(), "haptic").size(), 1u);
  EXPECT_EQ(test::CapturedEvents(e->trace(), "haptic")[0]["type"], "Success");
  EXPECT_FALSE(game::SoundController::Static->GameplaySound->isPlaying());
  EXPECT_EQ(game::SoundController::Static->GameplaySound->volume, 0.0f);
  // The win has stopped game time, so the request arrives only if its wait runs on real time.
  StepUntilReal(at, 1.2);
  const auto shown = AdCalls("ShowInterstitial");
  ASSERT_EQ(shown.size(), 1u);
  // A wait can end only on a frame, so the request may come up to one frame late; the 1e-6 absorbs
  // rounding.
  EXPECT_NEAR(shown[0] - at, 1.0, kFrame + 1e-6);
}

TEST_F(GameplayEnd, NoHapticsWhileVibrationIsOff) {
  gm().isVibrate = false;
  Load(3);
  gps().LevelWin();
  EXPECT_TRUE(test::CapturedEvents(e->trace(), "haptic").empty());
}

TEST_F(GameplayEnd, FailShowsItsPanelAndRequestsAnAdOneSecondLater) {
  Load(5);
  const double at = Now();
  gps().LevelFail();
  EXPECT_TRUE(PanelShown(1));
  EXPECT_TRUE(gm().gameover);
  EXPECT_EQ(e->time().timeScale(), 0.0f);
  EXPECT_EQ(Progression().back(), "fail 5");
  EXPECT_EQ(Played().back(), "levelFail");
  // Only a win vibrates.
  EXPECT_TRUE(test::CapturedEvents(e->trace(), "haptic").empty());
  StepUntilReal(at, 1.2);
  ASSERT_EQ(AdCalls("ShowInterstitial").size(), 1u);
  EXPECT_NEAR(AdCalls("ShowInterstitial")[0] - at, 1.0, kFrame + 1e-6);
}

TEST_F(GameplayEnd, WinAfterFailOnlyPlaysItsSoundVibratesAndStopsTime) {
  // The highest level equals the played one, so a wrongly granted unlock would show as 5.
  _PlayerPrefs::SetLevelNumber(4);
  Load(4);
  gps().LevelFail();
  // The fail stopped time; running it again makes the stop checked below the win's own doing.
  e->time().SetTimeScale(1.0f);
  gps().LevelWin();
  EXPECT_EQ(Played().back(), "levelWin");
  EXPECT_EQ(test::CapturedEvents(e->trace(), "haptic").size(), 1u);
  // The flag is still set, but the earlier fail holds back the panel, the unlock, the rate-us
  // count, the progression event and a second advertisement.
  EXPECT_TRUE(gm().win);
  EXPECT_FALSE(PanelShown(3));
  EXPECT_EQ(_PlayerPrefs::GetLevelNumber(), 4);
  EXPECT_EQ(gm().CountForRateUs, 0);
  EXPECT_EQ(Progression(), (std::vector<std::string>{"start 4", "fail 4"}));
  EXPECT_EQ(e->time().timeScale(), 0.0f);
  // Two seconds are twice the wait of an interstitial, so a second request would have shown up by
  // now.
  Step(120);
  EXPECT_EQ(AdCalls("ShowInterstitial").size(), 1u);  // the fail's only
}

TEST_F(GameplayEnd, FailAfterWinShowsNoFailurePanelAndSendsNoFailure) {
  Load(6);
  // With win already set, LevelFail still sets gameover, plays its sound and stops time, but shows
  // no panel, sends no event and requests no advertisement.
  gm().win = true;  // a level ending set it before its closing sequence
  gps().LevelFail();
  EXPECT_FALSE(PanelShown(1));
  EXPECT_TRUE(gm().gameover);
  EXPECT_EQ(Played().back(), "levelFail");
  EXPECT_EQ(Progression(), std::vector<std::string>{"start 6"});
  EXPECT_EQ(e->time().timeScale(), 0.0f);
  Step(120);
  EXPECT_TRUE(AdCalls("ShowInterstitial").empty());
}

// ---- rate-us --------------------------------------------------------------------------------

using GameplayRateUs = GameplayScene;

TEST_F(GameplayRateUs, PromptComesOnTheThirdAndSixthWinOfALaunchAcrossLevelsAndLosses) {
  std::vector<int> promptedOn;
  for (int win = 1; win <= 7; ++win) {
    // The level changes with each win (win 1 plays level 2, win 7 plays level 8), which shows that
    // the count does not depend on the level.
    Load(1 + win % 8);
    if (win == 2) {
      gps().LevelFail();  // a loss counts nothing
      // A win after a fail in the same load would not be counted, so the level is loaded afresh
      // before the second win.
      Load(2);
    }
    gps().LevelWin();
    if (PanelShown(5)) promptedOn.push_back(win);
  }
  EXPECT_EQ(promptedOn, (std::vector<int>{3, 6}));
  // The count starts again at each prompt: wins 3 and 6 reset it, and win 7 leaves it at 1.
  EXPECT_EQ(gm().CountForRateUs, 1);
}

TEST_F(GameplayRateUs, NeverOnceRatedAndDecliningStoresNothing) {
  for (int win = 1; win <= 3; ++win) {
    Load(3);
    gps().LevelWin();
  }
  ASSERT_TRUE(PanelShown(5));
  // Declining closes the panel and leaves the stored flag at 0, so later wins can prompt again.
  gps().BtnNo();
  EXPECT_FALSE(PanelShown(5));
  EXPECT_EQ(_PlayerPrefs::GetRateUs(), 0);

  _PlayerPrefs::SetRateUs(1);  // rated from the main menu
  // Six wins would bring two prompts if the rating were not stored.
  for (int win = 1; win <= 6; ++win) {
    Load(3);
    gps().LevelWin();
    EXPECT_FALSE(PanelShown(5));
  }
  // Once rated, wins are no longer counted, so the count stays at the 0 the last prompt left.
  EXPECT_EQ(gm().CountForRateUs, 0);
}

TEST_F(GameplayRateUs, RatingStoresItAndOpensTheStorePage) {
  Load(3);
  // Opened directly to spare the three wins that would bring it up.
  gps().popups[5]->SetActive(true);
  gps().BtnRateUs();
  EXPECT_FALSE(PanelShown(5));
  EXPECT_EQ(_PlayerPrefs::GetRateUs(), 1);
  EXPECT_TRUE(Sent("Gameplay:RateUs:1"));
  // The store page is opened through the ad manager, so the call appears among the ad calls.
  EXPECT_EQ(AdCalls("RateUs").size(), 1u);
}

// ---- leaving --------------------------------------------------------------------------------

struct LeaveCase {
  // The handler to call: "BtnNextLevel" by name, anything else means BtnMenu.
  const char* button;
  bool online;
  int level;
  // The current level stored once the button is pressed: one higher for the next level but never
  // above 8, unchanged for the menu.
  int storedAfter;
  const char* event;
  const char* scene;
  // How the scene load is traced: "sync" for the next level, "async" for the main menu.
  const char* mode;
};

class GameplayLeave : public GameplayScene, public ::testing::WithParamInterface<LeaveCase> {
 protected:
  // SetUp builds the engine from online_, and gtest calls SetUp after the constructor, so the flag
  // has to be set here.
  GameplayLeave() { online_ = GetParam().online; }
};

TEST_P(GameplayLeave, LoadingScreenAtOnceInterstitialAfterTwoAndSceneAfterFiveRealSeconds) {
  const LeaveCase c = GetParam();
  Load(c.level);
  gps().LevelWin();  // time stopped on the win panel
  // Ninety frames are 1.5 s, past the win's one-second wait. Clearing the trace afterwards leaves
  // only what the button causes to be counted.
  Step(90);          // its interstitial is behind us
  e->trace().ClearCaptured();
  const double at = Now();
  if (std::string(c.button) == "BtnNextLevel") {
    gps().BtnNextLevel();
  } else {
    gps().BtnMenu();
  }
  EXPECT_EQ(e->time().timeScale(), 1.0f);
  e->time().SetTimeScale(0.0f);  // the waits must not depend on game time
  // The loading screen with room for an advertisement appears only when the network is reachable;
  // offline the plain one takes its place.
  EXPECT_EQ(gps().loadingAd->activeSelf(), c.online);
  EXPECT_EQ(gps().loading->activeSelf(), !c.online);
  EXPECT_EQ(_PlayerPrefs::GetCurrentLevelNumber(), c.storedAfter);
  // The reverse of the level start, which hides the custom banner and shows the ordinary one.
  EXPECT_EQ(AdCalls("ShowCustomBanner").size(), 1u);
  EXPECT_EQ(AdCalls("HideBanner").size(), 1u);

  // Half a second beyond the load, so a second interstitial or load within that time would break
  // the counts.
  StepUntilReal(at, 5.5);
  const auto shown = AdCalls("ShowInterstitial");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NEAR(shown[0] - at, 2.0, kFrame + 1e-6);
  const auto loads = test::CapturedEvents(e->trace(), "scene_load");
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0]["name"], c.scene);
  EXPECT_EQ(loads[0]["mode"], c.mode);
  EXPECT_NEAR(loads[0]["rt"].get<double>() - at, 5.0, kFrame + 1e-6);
  EXPECT_TRUE(Sent(c.event));
}

// The number in the next-level event is the level being entered, not the one left: from 3 it is 4,
// and from 8 it stays 8. The offline cases expect the same interstitial request and the same
// delays.
INSTANTIATE_TEST_SUITE_P(
    Buttons, GameplayLeave,
    ::testing::Values(
        LeaveCase{"BtnNextLevel", true, 3, 4, "GamePlay:NextLevel 4:1", "gameplay_test", "sync"},
        LeaveCase{"BtnNextLevel", false, 3, 4, "GamePlay:NextLevel 4:1", "gameplay_test", "sync"},
        LeaveCase{"BtnNextLevel", true, 8, 8, "GamePlay:NextLevel 8:1", "gameplay_test", "sync"},
        LeaveCase{"BtnMenu", true, 5, 5, "GamePlay:MovedToMainMenuFromGameplay:1", "0_MainMenu",
                  "async"},
        LeaveCase{"BtnMenu", false, 5, 5, "GamePlay:MovedToMainMenuFromGameplay:1", "0_MainMenu",
                  "async"}),
    [](const auto& info) {
      return std::string(info.param.button) + (info.param.online ? "Online" : "Offline") + "Level" +
             std::to_string(info.param.level);
    });

TEST_F(GameplayEnd, NextLevelReloadsTheSceneWhichBuildsTheNewLevel) {
  Load(3);
  gps().LevelWin();
  gps().BtnNextLevel();
  // Now() is read after the button press; the load comes after five seconds, and the rest leaves
  // frames for the new scene's Start.
  StepUntilReal(Now(), 5.2);
  EXPECT_EQ(e->activeScene().name(), "gameplay_test");
  // lPlay counts from zero, so level 4 is slot 3.
  EXPECT_TRUE(gc().lPlay[3]->activeSelf());
  EXPECT_FALSE(gc().lPlay[2]->activeSelf());
  EXPECT_EQ(Progression().back(), "start 4");
  EXPECT_EQ(gps().hintText->text(), "Find the key to open the clown truck.");
}

TEST_F(GameplayEnd, ReplayShowsThePlainLoadingScreenReloadsAtOnceAndRequestsNoAd) {
  // Highest and current level differ, so the checks at the end can show that replay changes
  // neither.
  _PlayerPrefs::SetLevelNumber(6);
  Load(3);
  gps().LevelFail();
  Step(90);  // the fail's interstitial is behind us
  e->trace().ClearCaptured();
  gps().BtnReplay();
  EXPECT_TRUE(gps().loading->activeSelf());
  EXPECT_FALSE(gps().loadingAd->activeSelf());
  EXPECT_EQ(e->time().timeScale(), 1.0f);
  EXPECT_TRUE(Sent("GamePlay:Replay 3:1"));
  // Read before any frame is stepped: replay requests its load inside the button call, without the
  // five-second wait of the other buttons.
  const auto loads = test::CapturedEvents(e->trace(), "scene_load");
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0]["mode"], "sync");
  Step();  // replaced at the end of this frame
  EXPECT_EQ(test::CapturedEvents(e->trace(), "scene_loaded").size(), 1u);
  // 400 frames are about 6.7 s, well beyond the two seconds after which the leaving buttons
  // request an interstitial.
  Step(400);
  EXPECT_TRUE(AdCalls("ShowInterstitial").empty());
  EXPECT_EQ(_PlayerPrefs::GetCurrentLevelNumber(), 3);
  EXPECT_EQ(_PlayerPrefs::GetLevelNumber(), 6);
}

TEST_F(GameplayEnd, QuittingSendsTheQuitEvent) {
  Load(2);
  e->Shutdown();
  EXPECT_TRUE(Sent("Gameplay:QuitGame:1"));
}

// ---- pause and dialogs ----------------------------------------------------------------------

using GameplayPause = GameplayScene;

TEST_F(GameplayPause, PauseWhilePlayingOpensThePanelAndResumeClosesIt) {
  Load(3);
  // The level start makes the same banner calls, so they are cleared before counting those of
  // pause and resume.
  e->trace().ClearCaptured();
  gps().BtnPause();
  EXPECT_TRUE(PanelShown(0));
  EXPECT_TRUE(Sent("GamePlay:Pause:1"));
  EXPECT_TRUE(engine::AudioListener::pause());
  EXPECT_EQ(e->time().timeScale(), 0.0f);
  // Switched off by hand to show that resume itself enables the canvas.
  gps().canvas->SetEnabled(false);
  gps().BtnResume();
  EXPECT_FALSE(PanelShown(0));
  EXPECT_EQ(e->time().timeScale(), 1.0f);
  EXPECT_FALSE(engine::AudioListener::pause());
  EXPECT_TRUE(gps().canvas->enabled());
  int clicks = 0;
  for (const auto& name : Played()) clicks += name == "Click" ? 1 : 0;
  EXPECT_EQ(clicks, 2);  // one for pause, one for resume
  EXPECT_EQ(AdCalls("HideCustomBanner").size(), 1u);
  EXPECT_EQ(AdCalls("ShowBanner").size(), 1u);
}

// Escape and the gamepad's Start are the pause and resume buttons where the pause button shows;
// where it is hidden, or the level is over, they do nothing.
TEST_F(GameplayPause, EscapeAndStartPauseAndResumeOnlyWhereThePauseButtonShows) {
  struct Case {
    const char* what;
    bool gamepad;
    bool hideButton;
    bool won;
    // Whether the first press is expected to open the pause panel.
    bool pauses;
  };
  for (const Case& c :
       {Case{"escape", false, false, false, true}, Case{"start", true, false, false, true},
        Case{"no button", false, true, false, false},
        Case{"level won", true, false, true, false}}) {
    SCOPED_TRACE(c.what);
    Load(3);
    if (c.hideButton) gps().pause->SetActive(false);
    if (c.won) gps().LevelWin();
    Step(2);
    // 1 in a running level and 0 after a win; a press that does nothing must leave this value as
    // it was.
    const float scale = e->time().timeScale();
    e->trace().ClearCaptured();
    // Holds the button for one frame and releases it for another, so that the next call counts as
    // a new press.
    const auto press = [&] {
      if (c.gamepad) {
        e->input().SetGamepadButton(engine::GamepadButton::Start, true);
        Step();
        e->input().SetGamepadButton(engine::GamepadButton::Start, false);
      } else {
        e->input().SetScriptedKey(engine::Key::Escape, true);
        Step();
        e->input().SetScriptedKey(engine::Key::Escape, false);
      }
      Step();
    };
    press();
    EXPECT_EQ(PanelShown(0), c.pauses);
    EXPECT_EQ(Sent("GamePlay:Pause:1"), c.pauses);
    EXPECT_EQ(e->time().timeScale(), c.pauses ? 0.0f : scale);
    // Where the first press paused, this one resumes; in the other cases it must again change
    // nothing.
    press();
    EXPECT_FALSE(PanelShown(0));
    EXPECT_EQ(e->time().timeScale(), scale);
  }
}

TEST_F(GameplayPause, PauseAfterTheEndOpensNothingButStopsTimeAndRequestsAnAd) {
  Load(3);
  gps().LevelWin();
  // Lets the win's own interstitial pass, so the one found below comes from the pause.
  Step(90);
  e->trace().ClearCaptured();
  // The win left time stopped; running it again makes the stop by BtnPause visible.
  e->time().SetTimeScale(1.0f);
  const double at = Now();
  gps().BtnPause();
  EXPECT_FALSE(PanelShown(0));
  EXPECT_TRUE(DesignEvents().empty());
  EXPECT_EQ(e->time().timeScale(), 0.0f);
  EXPECT_TRUE(engine::AudioListener::pause());
  StepUntilReal(at, 1.0);
  const auto shown = AdCalls("ShowInterstitial");
  ASSERT_EQ(shown.size(), 1u);
  // The wait here is 0.6 s of real time, shorter than the second after a win or fail.
  EXPECT_NEAR(shown[0] - at, 0.6, kFrame + 1e-6);
}

TEST_F(GameplayPause, AFailedRewardedAdLeavesTheConfirmationUnderTheNoticeAndOkClosesBoth) {
  Load(7);
  gps().AdConfirmationPopup();
  EXPECT_TRUE(PanelShown(6));
  EXPECT_EQ(e->time().timeScale(), 0.0f);
  gps().ShowRewardedAd();  // no rewarded advertisement is loaded: the failure runs at once
  EXPECT_EQ(e->time().timeScale(), 1.0f);
  EXPECT_TRUE(PanelShown(6));
  // Slot 7 is the failure notice, shown over the confirmation in slot 6.
  EXPECT_TRUE(PanelShown(7));
  EXPECT_TRUE(Sent("Gameplay:RewardFailed:1"));
  gps().BtnOk();
  EXPECT_FALSE(PanelShown(6));
  EXPECT_FALSE(PanelShown(7));
  EXPECT_EQ(e->time().timeScale(), 1.0f);
}

TEST_F(GameplayPause, AnEarnedRewardShowsTheHintAndNoAdCloses) {
  Load(7);
  gps().AdConfirmationPopup();
  // Called directly in place of a finished advertisement; it closes the confirmation, shows the
  // hint in slot 8 and lets time run.
  gps().RewardSuccessfull();
  EXPECT_FALSE(PanelShown(6));
  EXPECT_TRUE(PanelShown(8));
  EXPECT_TRUE(Sent("Gameplay:RewardGiven:1"));
  EXPECT_EQ(e->time().timeScale(), 1.0f);
  gps().BtnOkHint();
  EXPECT_FALSE(PanelShown(8));
  // Opened a second time to check the other way out, where NoAd closes it and time runs again.
  gps().AdConfirmationPopup();
  gps().NoAd();
  EXPECT_FALSE(PanelShown(6));
  EXPECT_EQ(e->time().timeScale(), 1.0f);
}

}  // namespace
