// Level 7 as stored in the gameplay scene, played in process: the keypad's code and its haptics,
// the cage door that ends the level, and the closing sequence a catch can still undo.
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/GameTestSupport.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerPrefs.h"
#include "game/gameplay/GamePlayScript.h"
#include "game/levels/L7Script.h"
#include "kit/fps/CodePanel.h"
#include "kit/fps/SwingDoor.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

namespace game {
namespace {

// The tests drive the level's ending step by step: digits on the keypad unlock the cage door,
// activating the door starts the closing sequence, and stepped game time brings the fade and then
// the win panel. Results are read from the popups, GameManager, the saved level number and the
// engine's trace. Tests that loop over cases reload the level for each one, so that an unlocked
// door or a traced event does not carry over.
constexpr size_t kFailPanel = 1;
// Like the slot above, an index into GamePlayScript's popups, so both must follow the order of
// that list.
constexpr size_t kWinPanel = 3;

class Level7 : public gametest::LevelScene {
 protected:
  void SetUp() override { LoadLevel(7); }
  /// A fresh run of level 7 (one engine at a time).
  void Reload() {
    // References and pointers taken from the old engine, such as those from Cage() or Find, are
    // dead after this and must be looked up again.
    e_.reset();
    LoadLevel(7);
  }

  GamePlayScript& Gameplay() { return *GamePlayScript::Static; }
  kit::fps::SwingDoor& Cage() {
    return *Find("Levels/Level7/SecurityDoor")->GetComponent<kit::fps::SwingDoor>();
  }
  kit::fps::CodePanel& Keypad() {
    return *Find("Levels/Level7/Keypad")->GetComponent<kit::fps::CodePanel>();
  }
  // The code must consist of digits, as c - '0' turns '8' into 8. No confirming call follows: the
  // last digit settles the result.
  void Enter(const std::string& code) {
    Keypad().Show();
    for (char c : code) Keypad().PressDigit(c - '0');
  }
  bool Shown(size_t slot) { return Gameplay().popups[slot]->activeSelf(); }
  int Completes() {
    int n = 0;
    // The default "" lets an analytics event without a status count as 0.
    for (const auto& ev : test::CapturedEvents(e_->trace(), "analytics"))
      n += ev.value("status", "") == "complete";
    return n;
  }
  // Joins the types in trace order, each followed by a space. Comparing with "Failure " therefore
  // checks kind and number at once, since two failures would give "Failure Failure ".
  std::string Haptics() {
    std::string out;
    for (const auto& ev : test::CapturedEvents(e_->trace(), "haptic"))
      out += ev["type"].get<std::string>() + " ";
    return out;
  }
  float Black() {
    return Find("UI/GameplayCanvas/FadeImage")->GetComponent<engine::CanvasGroup>()->alpha;
  }
};

TEST_F(Level7, TheDirectorOpensTwoHouseDoorsAndTheFriendSitsLockedInTheCage) {
  L7Script* director = L7Script::Static.get();
  ASSERT_NE(director, nullptr);
  ASSERT_TRUE(director->door1);
  ASSERT_TRUE(director->door2);
  EXPECT_EQ(director->door1->gameObject().name(), "WorkshopDoor");
  EXPECT_EQ(director->door2->gameObject().name(), "OfficeDoor");
  EXPECT_TRUE(director->door1->enabled());
  EXPECT_TRUE(director->door2->enabled());
  ASSERT_TRUE(director->kid);
  EXPECT_EQ(&director->kid->gameObject(), Find("Levels/Level7/L7Friend"));
  EXPECT_EQ(director->kid->currentState(), "Sit");
  EXPECT_TRUE(Cage().lockedExternally);
  EXPECT_TRUE(Find("UI/GameplayCanvas/AdConfirmationPopup")->activeSelf()) << "the hint button";
  // The rewarded hint gives the code away, and the rule that leads to it.
  std::string hint;
  for (const engine::Text* t :
       Find("UI/GameplayCanvas/Popups/HintPanel")->GetComponentsInChildren<engine::Text>(true)) {
    // The bar after each text lets the searches below match a whole label instead of part of one.
    // Their leading bar also means that the label found cannot be the first in the panel.
    hint += t->text() + "|";
  }
  EXPECT_NE(hint.find("|LOCK CODE 1 3 5 8|"), std::string::npos) << hint;
  EXPECT_NE(hint.find("|the red balloons \u2014 smallest number first|"), std::string::npos)
      << hint;
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

TEST_F(Level7, TheKeypadUnlocksTheCageOnlyForItsCodeWithAHapticOnlyWhenVibrating) {
  struct Case {
    const char* code;
    bool vibrate;
    bool unlocked;
    const char* haptics;
  };
  // The wrong code is the right one reversed, so the keypad has to check the order of the digits
  // and not just which ones were pressed.
  const Case cases[] = {
      {"8531", true, false, "Failure "},
      {"8531", false, false, ""},
      {"1358", true, true, "Success "},
      {"1358", false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + (c.vibrate ? " vibrating" : " silent"));
    Reload();
    // Has to be set before the digits go in, because entering the code is what gives the haptic.
    GameManager::Instance().isVibrate = c.vibrate;
    Enter(c.code);
    Step();
    EXPECT_EQ(!Cage().lockedExternally, c.unlocked);
    EXPECT_EQ(Haptics(), c.haptics);
    // A locked cage door does not open and ends nothing.
    Cage().Activate(nullptr);
    // Long enough for an unlocked door to leave Closed, and well short of the 3 s after which the
    // level is won.
    StepSeconds(0.5);
    EXPECT_EQ(Cage().state() != kit::fps::OpenState::Closed, c.unlocked);
    EXPECT_EQ(L7Script::Static->closing(), c.unlocked);
  }
}

TEST_F(Level7, OpeningTheCageSwingsItOutWestAndShowsTheWinPanelThreeSecondsOfGameTimeLater) {
  const float hingeX = Cage().transform().position().x;
  Enter("1358");
  Cage().Activate(nullptr);
  Step();
  EXPECT_FALSE(Gameplay().pause->activeSelf());
  EXPECT_FALSE(Gameplay().firstPersonCanvas->enabled());
  EXPECT_FALSE(GameManager::Instance().win) << "a catch can still come";

  // Time standing still holds the sequence.
  e_->time().SetTimeScale(0.0f);
  StepSeconds(2.0);
  e_->time().SetTimeScale(1.0f);
  // Game time is now one frame plus 1.9 s, as the 2 s at scale 0 add nothing. The later steps
  // bring it to about 2.1 s (fade begun), 2.97 s (no panel yet) and 3.07 s (panel shown).
  StepSeconds(1.9);
  EXPECT_EQ(Black(), 0.0f);
  EXPECT_LT(Find("Levels/Level7/SecurityDoor/Leaf")->transform().position().x, hingeX - 0.3f)
      << "the leaf swings out of the cage, to the west";
  StepSeconds(0.2);
  EXPECT_GT(Black(), 0.0f) << "the fade to black starts after 2 s";
  StepSeconds(0.85);
  EXPECT_FALSE(Shown(kWinPanel));
  StepSeconds(0.1);
  EXPECT_TRUE(Shown(kWinPanel));
  EXPECT_TRUE(GameManager::Instance().win);
  // Winning moves the saved level number on from 7; the catch test below expects it to stay at 7.
  EXPECT_EQ(_PlayerPrefs::GetLevelNumber(), 8);
  EXPECT_EQ(Completes(), 1);
}

TEST_F(Level7, UsingTheCageDoorAgainDuringTheClosingSequenceWinsTheLevelOnce) {
  Enter("1358");
  Cage().Activate(nullptr);
  StepSeconds(1.2);
  Cage().Activate(nullptr);  // closes it
  StepSeconds(1.2);
  // This opening comes at 2.4 s, before the win at 3 s. A sequence started anew here would end at
  // 5.4 s of game time and count a second completion.
  Cage().Activate(nullptr);  // opens it again
  StepSeconds(3.0);
  ASSERT_TRUE(Shown(kWinPanel));
  // The next-level button runs game time again for the seconds before the reload.
  Gameplay().BtnNextLevel();
  // Covers the 2.4 s that such a second sequence would still have to run after the first win.
  StepSeconds(4.0);
  EXPECT_EQ(Completes(), 1);
  EXPECT_FALSE(Shown(4)) << "no second ending, as level 8";
}

TEST_F(Level7, ACatchThatBeginsInsideTheThreeSecondsStillFailsTheLevel) {
  Enter("1358");
  Cage().Activate(nullptr);
  StepSeconds(1.5);
  GameManager::Instance().isPlayerDetect = true;  // the clown's sight ray met the player
  // Runs far past the 3 s mark, which is only 1.5 s away, so a win that the catch had failed to
  // stop would show up here.
  StepSeconds(12.0);
  EXPECT_TRUE(Shown(kFailPanel));
  EXPECT_FALSE(Shown(kWinPanel));
  EXPECT_EQ(Completes(), 0);
  EXPECT_EQ(_PlayerPrefs::GetLevelNumber(), 7);
}

TEST_F(Level7, OnlyTheCageDoorAndOnlyInLevelSevenEndsTheLevel) {
  struct Case {
    const char* door;
    int level;
    bool ends;
  };
  const Case cases[] = {
      {"Levels/Level7/SecurityDoor", 7, true},
      {"Levels/Level7/SecurityDoor", 6, false},
      {"Levels/Level7/SecurityDoor", 8, false},
      {nullptr, 7, false},  // door1, a house door the level opens
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.door ? c.door : "door1") + " in level " + std::to_string(c.level));
    Reload();
    Enter("1358");
    // Changes only the current level number; the scene, its director and the unlocked cage remain
    // those of level 7. It comes after Reload, which loads level 7 again for each case.
    _PlayerPrefs::SetCurrentLevelNumber(c.level);
    // A null path selects the director's door1, whose SwingDoor sits on the same object as the box
    // collider that the director holds.
    kit::fps::SwingDoor* door =
        c.door ? Find(c.door)->GetComponent<kit::fps::SwingDoor>()
               : L7Script::Static->door1->gameObject().GetComponent<kit::fps::SwingDoor>();
    ASSERT_NE(door, nullptr);
    door->Activate(nullptr);
    // Goes past the 3 s so that a completion can be counted; closing() is expected to stay true
    // even after the win.
    StepSeconds(3.5);
    EXPECT_NE(door->state(), kit::fps::OpenState::Closed) << "the door itself opens either way";
    EXPECT_EQ(L7Script::Static->closing(), c.ends);
    EXPECT_EQ(Gameplay().pause->activeSelf(), !c.ends);
    EXPECT_EQ(Completes(), c.ends ? 1 : 0);
  }
}

}  // namespace
}  // namespace game
