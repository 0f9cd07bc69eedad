// The gameplay scene as stored: every level starts in its own room at its markers with its
// doors, the buttons call the operations they are named after, and the stand-in rooms can be
// won at their exit and lost to their watcher.
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/GameObject.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiModule.h"
#include "game/GameSetup.h"
#include "game/GameTestSupport.h"
#include "game/clown/ClownHandler.h"
#include "game/core/ComfortSettings.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerPrefs.h"
#include "game/gameplay/GamePlayScript.h"
#include "kit/fps/CodePanel.h"
#include "kit/fps/FirstPersonController.h"
#include "kit/fps/FirstPersonLook.h"
#include "kit/touch/TouchLookArea.h"
#include "kit/touch/VirtualInput.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

namespace game {
namespace {

// An expected start pose in world space. Headings are in degrees as Heading() measures them: 0
// looks along +z, 90 along +x.
struct Marker {
  glm::vec3 player;
  float playerHeading;
  glm::vec3 clown;
  float clownHeading;
};

// Where each level starts, as the level layout fixes it.
const Marker kMarkers[8] = {
    {{66.20f, 29.50f, -15.40f}, 200, {83.50f, 25.06f, -14.20f}, 270},
    {{72.60f, 25.00f, -11.20f}, 110, {85.00f, 25.50f, -13.00f}, 0},
    {{84.50f, 25.00f, -33.00f}, 180, {60.00f, 25.06f, -60.00f}, 0},
    {{84.50f, 25.00f, -93.60f}, 180, {60.00f, 25.06f, -60.00f}, 0},
    {{84.50f, 25.45f, -109.30f}, 180, {72.50f, 25.51f, -122.30f}, 180},
    {{81.50f, 25.45f, -120.50f}, 180, {93.00f, 25.51f, -112.60f}, 270},
    {{84.20f, 25.45f, -125.50f}, 90, {73.00f, 25.51f, -111.00f}, 90},
    {{86.00f, 25.45f, -123.50f}, 240, {72.50f, 25.51f, -122.30f}, 0},
};

// The door of each doorway that stands in each level: front door, hall door, ring-room door.
const std::set<std::string> kDoorsOn[8] = {
    {"MainDoor", "HallDoor", "RingDoor"},
    {"MainDoor", "HallDoor", "RingDoor"},
    {"MainDoor", "HallDoor", "RingDoor"},
    {"MainDoor", "HallDoor", "RingDoor"},
    {"MainDoorJammed", "HallDoor", "RingDoor"},
    {"MainDoorJammed", "HallDoorOpen", "RingDoor"},
    {"MainDoorJammed", "HallDoorOpen", "RingDoorOpen"},
    {"MainDoorJammed", "HallDoorOpen", "RingDoorOpen"},
};

// Turns the flat part of the forward vector into a compass-like angle. atan2 gives -180 to 180, so
// negative results are moved up by a full turn: a forward of (-1, 0, 0) gives -90 and is returned
// as 270.
float Heading(const engine::Transform& t) {
  const glm::vec3 f = t.forward();
  float deg = glm::degrees(std::atan2(f.x, f.z));
  return deg < 0 ? deg + 360.0f : deg;
}

// The shorter way round between two headings, from 0 to 180. A plain difference would fail at the
// wrap: 359.8 against 0 differs by 359.8, which becomes 0.2 here.
float AngleGap(float a, float b) {
  const float d = std::fmod(std::fabs(a - b), 360.0f);
  return d > 180.0f ? 360.0f - d : d;
}

using gametest::MakeGameEngine;

// There is no SetUp: e_ stays null until a test calls Load(), and the helpers below need the scene
// that Load() brings in. A test may call Load() again, which replaces the whole engine and leaves
// every pointer from the earlier scene dangling.
class GameplaySceneTest : public ::testing::Test {
 protected:
  /// Loads "2_Gameplay" as level `level` and runs its first frame.
  void Load(int level) {
    // Assigning alone would build the new engine while the old one was still alive, because the
    // right-hand side runs before the old pointer is released.
    e_.reset();  // one engine at a time
    e_ = MakeGameEngine();
    // The level has to be stored before the load, since the scene's creation pass runs inside
    // LoadNow.
    _PlayerPrefs::SetCurrentLevelNumber(level);
    _PlayerPrefs::SetLevelNumber(8);
    e_->scenes().LoadNow("2_Gameplay");
    test::StepFrames(*e_, 1);
  }

  /// The object at `path` from the scene root, active or not.
  engine::GameObject* Find(const std::string& path) {
    engine::GameObject* found = test::FindPath(*e_, path);
    // The failure is non-fatal: the test carries on and the caller receives null.
    if (!found) ADD_FAILURE() << "no object at " << path;
    return found;
  }
  // Valid only after Load(). Fetch it again after another Load() instead of keeping the reference.
  GamePlayScript& Gameplay() { return *GamePlayScript::Static; }

  /// The index of the one active `popups` panel, or -1 when none is shown.
  int ShownPanel() {
    int shown = -1;
    for (size_t i = 0; i < Gameplay().popups.size(); ++i) {
      if (Gameplay().popups[i]->activeSelf()) {
        // Also non-fatal, so if two panels are active the higher index is the one returned.
        EXPECT_EQ(shown, -1) << "two panels shown at once";
        shown = static_cast<int>(i);
      }
    }
    return shown;
  }

  std::unique_ptr<engine::Engine> e_;
};

class EachLevel : public GameplaySceneTest, public ::testing::WithParamInterface<int> {};

TEST_P(EachLevel, StartsInItsOwnRoomAtItsMarkersWithItsDoorsAndNobodySeesThePlayer) {
  const int level = GetParam();
  Load(level);
  // Levels count from 1 and the tables from 0.
  const Marker& m = kMarkers[level - 1];

  for (int n = 1; n <= 8; ++n) {
    EXPECT_EQ(Find("Levels/Level" + std::to_string(n))->activeSelf(), n == level) << "Level" << n;
  }
  const engine::GameObject* player = Find("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_LT(glm::distance(player->transform().position(), m.player), 0.02f);
  EXPECT_LT(AngleGap(Heading(player->transform()), m.playerHeading), 0.5f);
  const engine::GameObject* clown = Find("Clown");
  // Find() returns inactive objects too, so the marker checks below also cover levels 3 and 4,
  // where the clown is switched off.
  EXPECT_EQ(clown->activeSelf(), level != 3 && level != 4);
  // A hunting clown's agent stands it on the navigation mesh, a few centimetres from the marker's
  // height.
  const glm::vec3 at = clown->transform().position();
  EXPECT_LT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(m.clown.x, m.clown.z)), 0.02f);
  EXPECT_NEAR(at.y, m.clown.y, level >= 5 ? 0.1f : 0.02f);
  EXPECT_LT(AngleGap(Heading(clown->transform()), m.clownHeading), 0.5f);

  // Collecting names in a set makes the order of the children irrelevant, while a missing door and
  // an extra one both fail the comparison.
  std::set<std::string> on;
  for (const auto& door : Find("World/DoorSlots")->transform().children()) {
    if (door->gameObject().activeSelf()) on.insert(door->gameObject().name());
  }
  EXPECT_EQ(on, kDoorsOn[level - 1]);

  // Two seconds standing still: the floor holds the player, no sight ray meets it, nothing ends.
  test::StepFrames(*e_, 120);
  EXPECT_LT(glm::distance(player->transform().position(), m.player), 0.05f)
      << "the room's floor holds";
  EXPECT_FALSE(GameManager::Instance().isPlayerDetect);
  EXPECT_EQ(ShownPanel(), -1);
}

// Range leaves out its upper bound, so 9 is needed to reach level 8. The lambda names the cases
// Level1 to Level8 in the test output.
INSTANTIATE_TEST_SUITE_P(Levels1To8, EachLevel, ::testing::Range(1, 9),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

TEST_F(GameplaySceneTest, EveryButtonCallsTheOperationItIsNamedAfter) {
  Load(2);
  int buttons = 0;
  std::set<std::string> names;
  // The true argument takes in inactive objects; most of these buttons sit on panels that are
  // hidden at this point.
  for (engine::Button* b :
       Find("UI/GameplayCanvas")->GetComponentsInChildren<engine::Button>(true)) {
    const std::string& name = b->gameObject().name();
    // Fatal on purpose: the next line reads the first binding and would run past the end of an
    // empty list.
    ASSERT_EQ(b->onClick.bindings().size(), 1u) << b->gameObject().path();
    EXPECT_EQ(b->onClick.bindings()[0].operation, name) << b->gameObject().path();
    names.insert(name);
    ++buttons;
  }
  const std::set<std::string> expected = {"BtnPause",       "AdConfirmationPopup",
                                          "BtnResume",      "BtnReplay",
                                          "BtnMenu",        "BtnNextLevel",
                                          "BtnRateUs",      "BtnNo",
                                          "ShowRewardedAd", "NoAd",
                                          "BtnOk",          "BtnOkHint"};
  EXPECT_EQ(names, expected);
  // The set drops repeated names while the counter keeps them, so 12 names need at least 13
  // buttons.
  EXPECT_GT(buttons, static_cast<int>(expected.size()))
      << "the leave buttons sit on several panels";
}

TEST_F(GameplaySceneTest, PanelsAndOverlaysWaitHiddenAndThePauseButtonOpensSlotZero) {
  Load(5);
  ASSERT_EQ(Gameplay().popups.size(), 9u);
  EXPECT_EQ(ShownPanel(), -1);
  EXPECT_FALSE(Gameplay().loading->activeSelf());
  EXPECT_FALSE(Gameplay().loadingAd->activeSelf());
  EXPECT_FALSE(Gameplay().hint->activeSelf()) << "only level 7 shows the hint button";
  const auto* fade = Find("UI/GameplayCanvas/FadeImage")->GetComponent<engine::CanvasGroup>();
  EXPECT_EQ(fade->alpha, 0.0f);
  // A fully transparent image that still blocked raycasts would swallow taps meant for the buttons
  // beneath it.
  EXPECT_FALSE(fade->blocksRaycasts);
  engine::GameObject* aim = Find("Player/MainCamera/WindowAim");
  ASSERT_NE(aim, nullptr);
  EXPECT_FALSE(aim->activeSelf());
  // Pins the child order under the camera: the torch must be at index 0.
  EXPECT_EQ(Find("Player/MainCamera")->transform().GetChild(0)->gameObject().name(), "Torch");

  // Invokes the click event directly, so this covers the binding and its operation but not touch
  // input.
  Find("UI/GameplayCanvas/BtnPause")->GetComponent<engine::Button>()->onClick.Invoke();
  test::StepFrames(*e_, 1);
  EXPECT_EQ(ShownPanel(), 0);
}

// A desktop player with a mouse and no touch screen looks with the pointer locked in play: from
// the first frames of a level (level 1 has no pause button, level 3 has), given back under the
// pause panel and the level's end, taken again on resume.
TEST_F(GameplaySceneTest, TheMouseLooksLockedInPlayAndTheCursorComesBackForEveryPanel) {
  for (const int level : {1, 3, 7}) {
    SCOPED_TRACE(level);
    Load(level);
    engine::Input& in = e_->input();
    in.SetPointerLockAuto(true);
    const auto locked = [&] { return in.cursorLockState() == engine::CursorLockMode::Locked; };
    test::StepFrames(*e_, 3);
    EXPECT_TRUE(locked());
    if (level == 1) continue;
    if (level == 7) {  // the keypad's backdrop covers the screen; time runs on
      auto* keypad = Find("Levels/Level7/Keypad")->GetComponent<kit::fps::CodePanel>();
      keypad->Show();
      test::StepFrames(*e_, 2);
      EXPECT_FALSE(locked());
      EXPECT_GT(e_->time().timeScale(), 0.0f);
      keypad->Hide();
      test::StepFrames(*e_, 2);
      EXPECT_TRUE(locked());
      continue;
    }
    Gameplay().BtnPause();
    test::StepFrames(*e_, 2);
    EXPECT_FALSE(locked());
    EXPECT_TRUE(in.cursorVisible());
    Gameplay().BtnResume();
    test::StepFrames(*e_, 2);
    EXPECT_TRUE(locked());
    Gameplay().LevelWin();
    test::StepFrames(*e_, 2);
    EXPECT_FALSE(locked());
  }
}

// At the stored default sensitivity each way of looking turns as the game's look feel says: a
// full-width swipe 150°, 1000 px of locked mouse 117°, a second of the right stick at full tilt
// 150°. Inverted look, switched on in the middle of play, turns the vertical of each at once.
TEST_F(GameplaySceneTest, EachLookInputTurnsByTheLookFeelAndInvertedLookAppliesAtOnce) {
  struct Case {
    const char* what;
    std::function<void(engine::Engine&, float dir, bool vertical)> give;
    double degrees;
    double within;  // a scripted drag in process can lose its first frame's move
  };
  const auto frames = [](engine::Engine& e, int n, const std::function<void()>& each) {
    for (int i = 0; i < n; ++i) {
      each();
      test::StepFrames(e, 1);
    }
  };
  const std::vector<Case> cases = {
      {"swipe",
       [](engine::Engine& e, float dir, bool vertical) {
         auto& ui = e.Singleton<engine::UiModule>();
         const glm::vec2 from =
             vertical ? glm::vec2(640, 360 - 100 * dir) : glm::vec2(640 - 640 * dir, 500);
         const glm::vec2 to =
             vertical ? glm::vec2(640, 360 + 100 * dir) : glm::vec2(640 + 640 * dir, 500);
         static int key = 0;
         ui.BeginDrag(&key, from, to, 0.5);
         test::StepFrames(e, 40);
         ui.EndDrag(&key);
         test::StepFrames(e, 2);
       },
       150.0, 6.0},
      {"mouse",
       [&frames](engine::Engine& e, float dir, bool vertical) {
         e.input().SetPointerLockAuto(true);
         test::StepFrames(e, 3);
         const glm::vec2 step = vertical ? glm::vec2(0, 20 * dir) : glm::vec2(100 * dir, 0);
         frames(e, 10, [&] { e.input().AddDeviceMouseMotion(step); });
         test::StepFrames(e, 1);
       },
       117.1875, 0.5},
      {"stick",
       [](engine::Engine& e, float dir, bool vertical) {
         e.input().SetGamepadConnected(true);
         const auto axis = vertical ? engine::GamepadAxis::RightY : engine::GamepadAxis::RightX;
         e.input().SetGamepadAxis(axis, dir);
         test::StepFrames(e, vertical ? 12 : 60);  // a short tilt up stays inside the pitch limits
         e.input().SetGamepadAxis(axis, 0.0f);
         test::StepFrames(e, 2);
       },
       150.0, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(3);
    auto* look = Find("Player")->GetComponent<kit::fps::FirstPersonLook>();
    ASSERT_NE(look, nullptr);
    game::ComfortSettings::SetInvertLook(false);
    const float yaw0 = look->yaw();
    c.give(*e_, 1.0f, false);
    // Turns past a half turn come back wrapped: 150° right reads as 150°.
    EXPECT_NEAR(std::remainder(look->yaw() - yaw0, 360.0f), c.degrees, c.within);
    const float pitch0 = look->pitch();
    c.give(*e_, 1.0f, true);  // up: the view looks up (pitch falls)
    const float up = look->pitch() - pitch0;
    EXPECT_LT(up, -1.0f);
    game::ComfortSettings::SetInvertLook(true);
    const float pitch1 = look->pitch();
    c.give(*e_, 1.0f, true);
    EXPECT_NEAR(look->pitch() - pitch1, -up, 0.5f) << "inverted: up looks down as far";
    game::ComfortSettings::SetInvertLook(false);
  }
}

TEST_F(GameplaySceneTest, TheClownsSightLooksAlongItsHeadingAtWaistHeight) {
  Load(5);
  const engine::Transform& clown = Find("Clown")->transform();
  engine::GameObject* sight = Find("Clown/Hips/Spine/Chest/ClownSight");
  ASSERT_NE(sight, nullptr);
  // The sight object hangs under the animated bones, so its world height is compared with the
  // clown's own origin, with 5 cm of play for the pose.
  EXPECT_NEAR(sight->transform().position().y - clown.position().y, 0.95f, 0.05f);
  // For unit vectors the dot product is the cosine of the angle between them, so a value above cos
  // 5°, about 0.996, means the two directions are less than 5° apart.
  EXPECT_GT(glm::dot(sight->transform().forward(), clown.forward()), std::cos(glm::radians(5.0f)));
}

TEST_F(GameplaySceneTest, TheExitWinsThreeRealSecondsAfterThePlayerWalksInAndOnlyOnce) {
  Load(3);
  engine::GameObject* player = Find("Player");
  const glm::vec3 exit = Find("Levels/Level3/Exit")->transform().position();
  player->transform().SetPosition({exit.x, kMarkers[2].player.y, exit.z});
  test::StepFrames(*e_, 10);
  EXPECT_TRUE(GameManager::Instance().win) << "set first, so a late catch cannot undo the win";
  EXPECT_FALSE(Gameplay().pause->activeSelf());
  EXPECT_FALSE(Gameplay().firstPersonCanvas->enabled());
  EXPECT_FALSE(Find("Player/MainCamera/Torch")->activeSelf());
  e_->time().SetTimeScale(0.0f);  // the closing runs on real time
  test::StepFrames(*e_, 150);
  EXPECT_EQ(ShownPanel(), -1);
  test::StepFrames(*e_, 30);
  EXPECT_EQ(ShownPanel(), 3);
  EXPECT_GE(Find("UI/GameplayCanvas/FadeImage")->GetComponent<engine::CanvasGroup>()->alpha, 0.0f);
  int completes = 0;
  for (const auto& ev : test::CapturedEvents(e_->trace(), "analytics"))
    completes += ev.value("status", "") == "complete";
  player->transform().SetPosition({exit.x + 3.0f, kMarkers[2].player.y, exit.z});
  test::StepFrames(*e_, 5);
  player->transform().SetPosition({exit.x, kMarkers[2].player.y, exit.z});
  test::StepFrames(*e_, 200);
  int after = 0;
  for (const auto& ev : test::CapturedEvents(e_->trace(), "analytics"))
    after += ev.value("status", "") == "complete";
  EXPECT_EQ(after, completes) << "a second entry does nothing";
}

TEST_F(GameplaySceneTest, InLevelEightTheExitPlaysTheRescueEndingBeforeTheFinalPanel) {
  Load(8);
  engine::GameObject* player = Find("Player");
  const glm::vec3 exit = Find("Levels/Level8/Exit")->transform().position();
  player->transform().SetPosition({exit.x, kMarkers[7].player.y, exit.z});
  test::StepFrames(*e_, 10);
  EXPECT_FALSE(Find("Clown")->activeSelf());
  EXPECT_FALSE(Find("UI/MobileControls")->activeSelf());
  test::StepFrames(*e_, 60 * 4);
  EXPECT_EQ(Gameplay().hintText->text(),
            "Thanks my friend for saving my life.\n I will never forget this.");
  EXPECT_EQ(ShownPanel(), -1);
  test::StepFrames(*e_, 60 * 6);
  EXPECT_EQ(ShownPanel(), 4) << "the final panel, 10 s after the exit";
}

TEST_F(GameplaySceneTest, OnlyTheFirstDragOfLevelOneFadesTheLookObjectiveOut) {
  Load(1);
  test::StepFrames(*e_, 70);  // the objective has faded in
  auto* objective = Gameplay().textBg.get();
  // Fatal, because the fade-out checked next proves nothing unless the text starts fully visible.
  ASSERT_EQ(objective->alpha, 1.0f);
  auto* lookArea = Find("UI/MobileControls/LookArea")->GetComponent<kit::touch::TouchLookArea>();
  lookArea->onDrag.Invoke();
  test::StepFrames(*e_, 70);
  EXPECT_EQ(objective->alpha, 0.0f);
  // Made visible again by hand; otherwise a second fade would leave alpha at 0 and could not be
  // told from no fade at all.
  objective->alpha = 1.0f;
  lookArea->onDrag.Invoke();  // later drags do nothing
  test::StepFrames(*e_, 70);
  EXPECT_EQ(objective->alpha, 1.0f);

  // This load destroys the level 1 engine, so the look area and the objective are looked up anew
  // below rather than through the earlier pointers.
  Load(2);
  test::StepFrames(*e_, 70);
  Find("UI/MobileControls/LookArea")->GetComponent<kit::touch::TouchLookArea>()->onDrag.Invoke();
  test::StepFrames(*e_, 70);
  EXPECT_EQ(Gameplay().textBg->alpha, 1.0f) << "in another level a drag does nothing";
}

TEST_F(GameplaySceneTest, InTheClownsLevelsItPatrolsTheHouseAndCatchesThePlayerItSees) {
  Load(6);
  engine::GameObject* clown = Find("Clown");
  const glm::vec3 start = clown->transform().position();
  test::StepFrames(*e_, 300);
  EXPECT_GT(glm::distance(clown->transform().position(), start), 2.0f) << "it walks its patrol";
  const std::string patrolling = clown->GetComponent<engine::Animator>()->currentState();
  // The clown may be walking or pausing at the moment of the check, so both states count as
  // patrolling.
  EXPECT_TRUE(patrolling == "Walk1" || patrolling == "Idle") << patrolling;

  engine::GameObject* player = Find("Player");
  // Put the player 2 m ahead of the clown, where its sight ray goes.
  const engine::Transform& eyes = clown->transform();
  // Uses the clown's position and heading as they are now, after five seconds of patrol. Only x
  // and z are taken from this point; the height comes from level 6's player marker.
  const glm::vec3 inSight = eyes.position() + eyes.forward() * 2.0f;
  player->transform().SetPosition({inSight.x, kMarkers[5].player.y, inSight.z});
  test::StepFrames(*e_, 6);
  EXPECT_TRUE(clown->GetComponent<ClownHandler>()->noticed());
  EXPECT_FALSE(Find("UI/GameplayCanvas/BtnPause")->activeSelf());
  EXPECT_FALSE(Find("UI/MobileControls")->activeSelf());
  EXPECT_TRUE(player->GetComponent<kit::fps::FirstPersonController>()->playerFrozen);
  // 6 + 540 frames are 9.1 s, just short of the catch's 9.3 s, and the 30 frames after that bring
  // it to 9.6 s, when panel 1 must be showing.
  test::StepFrames(*e_, static_cast<int>(9.0 * 60));
  EXPECT_EQ(ShownPanel(), -1) << "the catch takes 9.3 s";
  test::StepFrames(*e_, 30);
  EXPECT_EQ(ShownPanel(), 1);
}

}  // namespace
}  // namespace game
