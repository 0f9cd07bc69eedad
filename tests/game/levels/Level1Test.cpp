// Level 1 as stored in the gameplay scene, played in process: the window prompt that the first
// drag arms, the press at the window, and the cut scene's timeline.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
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
#include "game/levels/L1Script.h"
#include "game/levels/WindowHandler.h"
#include "kit/fps/FirstPersonLook.h"
#include "kit/touch/TouchLookArea.h"
#include "kit/touch/VirtualInput.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

namespace game {
namespace {

// Drives the level through the look area's onDrag event, the first-person look and a virtual
// interact button, then checks object state, hint text and captured trace events. The order of the
// steps matters: a drag comes first, three seconds of engine time pass, the view rests on the
// window opener, and only then does a press count. The exit object turning active marks both the
// opened window and the start of the cut scene, so the later checks measure their times from it.
constexpr const char* kWindowObjective = "Now Look at window and press Interact Button!";
// Compared with the hint text character for character, line break included, so a change to the
// game's wording has to be made here too.
constexpr const char* kKeyObjective =
    "That kid needs yout help! Find a key in the drawers to get down\nto the street.";

class Level1 : public gametest::LevelScene {
 protected:
  // The source id comes from this engine's VirtualInput, so it is requested only after the level
  // has loaded.
  void SetUp() override {
    LoadLevel(1);
    input_ = kit::touch::VirtualInput::Of(*e_).NewSource();
  }

  double Now() const { return e_->time().time(); }

  engine::GameObject& Window() { return *Find("Levels/Level1/BedroomWindow"); }
  WindowHandler& Prompt() {
    return *Find("Levels/Level1/BedroomWindow/WindowOpener")->GetComponent<WindowHandler>();
  }
  GamePlayScript& Gameplay() { return *GamePlayScript::Static; }

  // Fires the event directly and moves no pointer, so the view stays where it was and only the
  // event's listeners react.
  void Drag() {
    Find("UI/MobileControls/LookArea")->GetComponent<kit::touch::TouchLookArea>()->onDrag.Invoke();
  }
  /// Turns the player's view onto `path`'s object (at once, as the QA aim does) and lets the aim
  /// rays see it.
  void LookAt(const std::string& path) {
    Find("Player")->GetComponent<kit::fps::FirstPersonLook>()->LookAt(
        Find(path)->transform().position());
    Step(2);
  }
  // Holds the button for several steps, then releases it and steps again. The release lets two
  // calls in a row count as two separate presses, which the test for repeated presses relies on.
  void PressInteract() {
    auto& input = kit::touch::VirtualInput::Of(*e_);
    input.SetButton(kit::touch::VirtualInput::kInteract, input_, true);
    Step(6);
    input.SetButton(kit::touch::VirtualInput::kInteract, input_, false);
    Step(2);
  }
  // Counts over the whole captured trace, not since the last call, so expected values are running
  // totals: 0 before the window opens, and still 1 after further presses.
  int Plays(const std::string& path) const {
    int n = 0;
    for (const auto& ev : test::CapturedEvents(e_->trace(), "sound")) {
      n += ev["path"] == path && ev["action"] == "play";
    }
    return n;
  }
  // The exit turns active only once the window has finished its turn, so this stays false for
  // about a second after a successful press.
  bool Opened() { return Find("Levels/Level1/Exit")->activeSelf(); }
  /// Drags, waits out the prompt's 3 s and aims at the window: armed and aimed.
  void ArmAndAim() {
    Drag();
    StepSeconds(3.1);
    LookAt("Levels/Level1/BedroomWindow/WindowOpener");
  }

  int input_ = 0;
};

TEST_F(Level1, TheWindowIsArmedOnlyThreeSecondsAfterTheFirstDrag) {
  EXPECT_TRUE(Find("Levels/Level1/Bedroom/ChestOfDrawers/Drawer2/Key")->activeSelf());
  EXPECT_TRUE(Find("Levels/Level1/L1CutSceneSet")->activeSelf());
  engine::GameObject* aim = Find("Player/MainCamera/WindowAim");
  auto* box = Find("Levels/Level1/BedroomWindow/WindowOpener")->GetComponent<engine::BoxCollider>();

  // Before the drag: aiming and pressing at the window does nothing at all.
  StepSeconds(5.0);
  LookAt("Levels/Level1/BedroomWindow/WindowOpener");
  PressInteract();
  StepSeconds(1.5);
  EXPECT_FALSE(Prompt().armed());
  EXPECT_FALSE(aim->activeSelf());
  EXPECT_FALSE(box->enabled());
  EXPECT_FALSE(Opened());
  EXPECT_EQ(Plays("Levels/Level1/BedroomWindow"), 0);

  Drag();
  // 2.9 s and then 0.2 s more bracket the 3 s delay: the first check falls just before it ends,
  // the second at 3.1 s, just after.
  StepSeconds(2.9);
  EXPECT_FALSE(Prompt().armed()) << "the prompt waits 3 s after the drag";
  EXPECT_NE(Gameplay().hintText->text(), kWindowObjective);
  StepSeconds(0.2);
  EXPECT_TRUE(Prompt().armed());
  EXPECT_EQ(Gameplay().hintText->text(), kWindowObjective);
  EXPECT_TRUE(Find("UI/MobileControls/SafeArea/Interact")->activeSelf());
  EXPECT_FALSE(Find("UI/MobileControls/SafeArea/MoveStick")->activeSelf());
  EXPECT_TRUE(aim->activeSelf());
  EXPECT_TRUE(box->enabled());

  Drag();  // a later drag starts no second prompt
  // Longer than the 3 s delay, so a second prompt would have appeared by now.
  StepSeconds(3.5);
  // The hint text would read the same after a second showing, so the text events are counted
  // instead.
  int shown = 0;
  for (const auto& ev : test::CapturedEvents(e_->trace(), "text"))
    shown += ev["value"] == kWindowObjective;
  EXPECT_EQ(shown, 1);
}

TEST_F(Level1, ThePressOpensTheWindowOnlyWhileAimingAndOnlyOnce) {
  Drag();
  StepSeconds(3.1);
  ASSERT_TRUE(Prompt().armed());

  // Pressing while looking into the room does nothing.
  LookAt("Levels/Level1/Bedroom/BedFrame");
  // Checking the aim flag first proves that the press fails because of where the player looks, not
  // because the prompt is unarmed.
  ASSERT_FALSE(GameManager::Instance().isWindowRaycaster);
  PressInteract();
  EXPECT_TRUE(Prompt().armed());
  // Aiming without pressing does nothing either.
  LookAt("Levels/Level1/BedroomWindow/WindowOpener");
  ASSERT_TRUE(GameManager::Instance().isWindowRaycaster);
  StepSeconds(1.0);
  EXPECT_TRUE(Prompt().armed());
  EXPECT_EQ(Plays("Levels/Level1/BedroomWindow"), 0);

  PressInteract();
  EXPECT_FALSE(Prompt().armed());
  EXPECT_FALSE(Find("UI/MobileControls/SafeArea/Interact")->activeSelf());
  EXPECT_FALSE(Find("Player/MainCamera/WindowAim")->activeSelf());
  EXPECT_EQ(Plays("Levels/Level1/BedroomWindow"), 1);
  EXPECT_FALSE(Opened()) << "the exit waits for the window's 1 s turn";
  // The steps inside PressInteract already used part of the turn, so one more second is enough to
  // finish it.
  StepSeconds(1.0);
  EXPECT_TRUE(Opened());
  EXPECT_TRUE(Find("Levels/Level1/WindowGuard")->activeSelf());
  EXPECT_NEAR(Window().transform().eulerAngles().z, 90.0f, 0.5f);

  // It is not armed again: more presses at the window open nothing more.
  LookAt("Levels/Level1/BedroomWindow/WindowOpener");
  PressInteract();
  PressInteract();
  EXPECT_EQ(Plays("Levels/Level1/BedroomWindow"), 1);
  // Counted after the extra presses, so the total also shows that they gave no haptic feedback.
  int haptics = 0;
  for (const auto& ev : test::CapturedEvents(e_->trace(), "haptic"))
    haptics += ev["type"] == "LightImpact";
  EXPECT_EQ(haptics, 1);
}

TEST_F(Level1, TheCutSceneKeepsItsTimelineAndHandsControlBack) {
  ArmAndAim();
  PressInteract();
  while (!Opened()) Step();
  // The loop above advances in single steps, so this is at most one step later than the moment the
  // exit turned active.
  const double start = Now();  // PlayCutScene ran in this frame

  engine::Animator* clown = Find("Clown")->GetComponent<engine::Animator>();
  engine::GameObject* kid = Find("Levels/Level1/L1CutSceneSet/L1Kid");
  engine::Animator* kidAnim = kid->GetComponent<engine::Animator>();
  engine::GameObject* smoke = Find("Clown/Hips/Spine/Chest/Neck/Head/ClownSmoke");
  engine::GameObject* camera = Find("Levels/Level1/L1CutSceneSet/L1CutCamera");
  engine::GameObject* stick = Find("UI/MobileControls/SafeArea/MoveStick");
  const auto near = [](const glm::vec3& a, const glm::vec3& b) {
    return glm::distance(a, b) < 0.02f;
  };

  struct Check {
    double at;  // seconds after PlayCutScene
    const char* what;
    std::function<bool()> holds;
  };
  // Entries must stay in ascending time, because the loop below can only step forward.
  // Neighbouring entries bracket a change: the clown still looks around at 6.7 s and peers at 6.9
  // s, so the switch must fall between them.
  const std::vector<Check> timeline = {
      {0.1, "camera on, clown looks around, kid walks",
       [&] {
         return camera->activeSelf() && clown->currentState() == "LookAround" &&
                kidAnim->currentState() == "Walk";
       }},
      {3.9, "the camera still at the window",
       [&] {
         return near(camera->transform().position(), {67.566f, 31.1f, -15.725f});
       }},
      {6.7, "clown still looks around", [&] { return clown->currentState() == "LookAround"; }},
      {6.9, "clown peers", [&] { return clown->currentState() == "LookPose"; }},
      {9.9, "kid still walking", [&] { return kidAnim->currentState() == "Walk"; }},
      {10.1, "kid arrived and waits",
       [&] {
         return kidAnim->currentState() == "Idle2" &&
                near(kid->transform().position(), {82.0f, 25.0f, -14.2f}) &&
                near(camera->transform().position(), {75.85f, 27.5f, -15.725f});
       }},
      {11.4, "no throw yet", [&] { return clown->currentState() == "LookPose"; }},
      {11.6, "the throw", [&] { return clown->currentState() == "Throw" && !smoke->activeSelf(); }},
      {11.9, "the smoke", [&] { return smoke->activeSelf(); }},
      {16.2, "kid falls, clown idles",
       [&] { return kidAnim->currentState() == "Die" && clown->currentState() == "Idle"; }},
      {18.2, "the smoke gone", [&] { return !smoke->activeSelf(); }},
      {21.2, "kid still there", [&] { return kid->activeSelf(); }},
      {21.4, "kid gone, clown on the truck's step",
       [&] {
         return !kid->activeSelf() &&
                near(Find("Clown")->transform().position(), {84.83f, 25.5f, -13.63f});
       }},
      {24.2, "still the cut scene", [&] { return camera->activeSelf() && !stick->activeSelf(); }},
      {24.4, "control is back",
       [&] {
         return !camera->activeSelf() && stick->activeSelf() &&
                Gameplay().firstPersonCanvas->enabled() &&
                Gameplay().hintText->text() == kKeyObjective;
       }},
      {30.0, "the key objective is up", [&] { return Gameplay().textBg->alpha == 1.0f; }},
      {31.2, "and faded out 11 s after the laugh",
       [&] { return Gameplay().textBg->alpha == 0.0f; }},
  };
  // Each check runs on the first step at or past its time, so it can be slightly late; the gaps
  // around each change leave room for that.
  for (const Check& check : timeline) {
    while (Now() < start + check.at) Step();
    EXPECT_TRUE(check.holds()) << "t = " << check.at << ": " << check.what;
  }
  EXPECT_EQ(Plays("Systems/Sounds/clownBlow"), 1);
  EXPECT_EQ(Plays("Systems/Sounds/clownLaugh"), 1);
  EXPECT_EQ(Plays("Levels/Level1/L1CutSceneSet/L1Kid"), 1);
  // The message is evaluated only when the check fails, and then the list has at least one entry,
  // so front() is valid.
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

TEST_F(Level1, ACutSceneWithoutItsKidAndCameraSkipsThemWithWarningsAndStillHandsBack) {
  // Cleared after loading but before the window opens, so the cut scene meets the missing
  // references when it starts.
  L1Script::Static->kid = nullptr;
  L1Script::Static->cameraAnim = nullptr;
  ArmAndAim();
  PressInteract();
  // Outlasts the whole sequence: about 1 s for the window, then control back by 24.4 s and the
  // objective faded by 31.2 s.
  StepSeconds(35.0);
  EXPECT_TRUE(Opened()) << "the exit still opens";
  int kid = 0;
  int camera = 0;
  for (const auto& w : warnings_) {
    kid += w.find("L1Script has no kid") != std::string::npos;
    camera += w.find("L1Script has no cameraAnim") != std::string::npos;
  }
  // Only the presence of a warning is required, since more than one step of the scene may report
  // the same missing object.
  EXPECT_GT(kid, 0);
  EXPECT_GT(camera, 0);
  EXPECT_EQ(Plays("Systems/Sounds/clownBlow"), 1) << "the rest of the scene still plays";
  EXPECT_TRUE(Find("UI/MobileControls/SafeArea/MoveStick")->activeSelf())
      << "and control comes back";
  // The objective has faded out by now, but fading changes only the alpha, so the text can still
  // be read.
  EXPECT_EQ(Gameplay().hintText->text(), kKeyObjective);
}

}  // namespace
}  // namespace game
