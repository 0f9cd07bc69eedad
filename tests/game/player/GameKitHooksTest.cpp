/*
 * Exercises the callbacks the game installs into the kit: the sound of a dropped object, haptics
 * from doors and the code panel, the delayed shock in level 4, and the choice of input for the
 * look. The tests call a hook directly or drive a kit object, then read the result from captured
 * trace events or from the GameManager record. Installation happens in the fixture before a test
 * body runs. Delayed effects need frames to be stepped, at 60 to the second.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundBank.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Engine.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerPrefs.h"
#include "game/core/SoundController.h"
#include "game/player/GameKitHooks.h"
#include "game/player/ResetVariables.h"
#include "kit/fps/CodePanel.h"
#include "kit/fps/FirstPersonLook.h"
#include "kit/fps/InteractionManager.h"
#include "kit/fps/KitHooks.h"
#include "kit/fps/Pickup.h"
#include "kit/fps/SwingDoor.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

namespace {

using game::GameManager;
using kit::fps::SwingDoor;

/// The game's hooks installed, a sound registry whose throw and shock sounds are 1 s clips on
/// objects of their own, and builders for the kit's doors and code panel.
class KitHooksTest : public ::testing::Test {
 protected:
  // The registry is added to an inactive object so that both sources are assigned before
  // activation runs its creation step.
  void SetUp() override {
    engine::InstallPhysics(*e_);
    engine::RegisterSoundBank(e_->assets(), 1);
    game::InstallGameKitHooks(*e_);
    engine::GameObject* sounds = e_->CreateObject("Sounds");
    sounds->SetActive(false);
    auto* registry = sounds->AddComponent<game::SoundController>();
    registry->throwSound = Source("ThrowSound");
    registry->shocking1 = Source("Shocking");
    sounds->SetActive(true);
  }

  engine::AudioSource* Source(const std::string& name) {
    auto* s = e_->CreateObject(name)->AddComponent<engine::AudioSource>();
    // The clip takes the source's name, which Plays later matches against the event's path. 48000
    // mono samples at 48000 Hz last 1 s, long enough to be still playing a few frames later.
    s->clip = {name, engine::AudioClip::FromSamples(name, 1, 48000, std::vector<float>(48000))};
    return s;
  }

  /// A hinge with its leaf; not locked unless a key is named.
  SwingDoor* Door(bool outward, const std::string& keyId = {}) {
    engine::GameObject* hinge = e_->CreateObject("Door");
    hinge->AddComponent<engine::BoxCollider>()->size = {1.0f, 2.0f, 0.1f};
    auto* door = hinge->AddComponent<SwingDoor>();
    door->outward = outward;
    door->keyId = keyId;
    return door;
  }

  // The code is set while the object is inactive, so it is in place before the panel's creation
  // step.
  kit::fps::CodePanel* Panel() {
    engine::GameObject* go = e_->CreateObject("Keypad");
    go->SetActive(false);
    auto* panel = go->AddComponent<kit::fps::CodePanel>();
    panel->code = "1234";
    go->SetActive(true);
    return panel;
  }

  /// Times `path` started playing so far.
  int Plays(const std::string& path) {
    int n = 0;
    for (const auto& ev : test::CapturedEvents(e_->trace(), "sound")) {
      // The comparison adds 1 for a start of this sound and 0 for other events, so stops are not
      // counted. The total runs from the last ClearCaptured, not from the previous call.
      n += ev["path"] == path && ev["action"] == "play";
    }
    return n;
  }

  std::vector<std::string> Haptics() {
    std::vector<std::string> out;
    for (const auto& ev : test::CapturedEvents(e_->trace(), "haptic")) out.push_back(ev["type"]);
    return out;
  }

  void Step(int frames) { test::StepFrames(*e_, frames); }

  std::unique_ptr<engine::Engine> e_ = test::MakeEngine();
  // Declared after e_ because members are initialised in that order. It is bound before SetUp
  // installs the hooks, so the tests rely on Of returning the same object to both.
  kit::fps::KitHooks& hooks_ = kit::fps::KitHooks::Of(*e_);
};

TEST_F(KitHooksTest, DroppingAHeldObjectPlaysTheThrowSoundUnlessItIsPlaying) {
  engine::GameObject* held = e_->CreateObject("Bottle");
  hooks_.heldObjectDropped(*held);
  EXPECT_EQ(Plays("ThrowSound"), 1);
  // Six frames are 0.1 s, well inside the 1 s clip.
  Step(6);
  hooks_.heldObjectDropped(*held);  // still playing: not restarted
  EXPECT_EQ(Plays("ThrowSound"), 1);
  game::SoundController::Static->throwSound->Stop();
  hooks_.heldObjectDropped(*held);
  EXPECT_EQ(Plays("ThrowSound"), 2);
}

TEST_F(KitHooksTest, DoorsAndTheCodePanelAskForHapticsOnlyWhileVibrationIsOn) {
  for (bool vibrate : {true, false}) {
    SCOPED_TRACE(vibrate ? "vibration on" : "vibration off");
    // Both passes share one engine, so the first pass's haptics must go before the second is
    // compared.
    e_->trace().ClearCaptured();
    GameManager::Instance().isVibrate = vibrate;
    Door(false, "Key")->Activate(nullptr);  // locked by a key the player lacks
    kit::fps::CodePanel* panel = Panel();
    for (int digit : {9, 9, 9, 9}) panel->PressDigit(digit);  // wrong
    for (int digit : {1, 2, 3, 4}) panel->PressDigit(digit);  // right
    Door(false)->Activate(nullptr);                           // an unlocked door asks for nothing
    // In call order: the locked door, the wrong code, the right code. Four wrong digits complete
    // an entry, so the next four have to count as a new one for the Success to appear.
    const std::vector<std::string> expected = {"Failure", "Failure", "Success"};
    EXPECT_EQ(Haptics(), vibrate ? expected : std::vector<std::string>{});
  }
}

TEST_F(KitHooksTest, InLevel4TheFirstOutwardDoorToOpenShocksOnce0_2sLater) {
  game::_PlayerPrefs::SetCurrentLevelNumber(4);
  SwingDoor* inward = Door(false);
  inward->Activate(nullptr);  // opens inward: no shock
  Step(30);
  EXPECT_FALSE(GameManager::Instance().isPlayShockingSound);

  SwingDoor* outward = Door(true);
  outward->Activate(nullptr);
  EXPECT_TRUE(GameManager::Instance().isPlayShockingSound);
  // The delay of 0.2 s is 12 frames. Checking after 11 and after 13 brackets it without depending
  // on how rounding falls on the twelfth.
  Step(11);  // 0.18 s
  EXPECT_EQ(Plays("Shocking"), 0);
  Step(2);  // 0.22 s
  EXPECT_EQ(Plays("Shocking"), 1);

  // Closing it, opening it again, opening another: no second shock in this run.
  outward->Activate(nullptr);
  outward->Activate(nullptr);
  Door(true)->Activate(nullptr);
  Step(30);
  EXPECT_EQ(Plays("Shocking"), 1);

  // The next run of the level (its scene clears the flag) shocks again.
  e_->CreateObject("Reset")->AddComponent<game::ResetVariables>();
  Door(true)->Activate(nullptr);
  // 15 frames are 0.25 s, past the delay. The first shock began less than 1 s ago, so this start
  // does not wait for the clip to run out.
  Step(15);
  EXPECT_EQ(Plays("Shocking"), 2);
}

TEST_F(KitHooksTest, OutsideLevel4OutwardDoorsDoNotShock) {
  // Includes both neighbours of level 4. The doors open outward, so the level number is what holds
  // the shock back.
  for (int level : {0, 3, 5, 7}) {
    SCOPED_TRACE(level);
    game::_PlayerPrefs::SetCurrentLevelNumber(level);
    Door(true)->Activate(nullptr);
    Step(15);
    EXPECT_FALSE(GameManager::Instance().isPlayShockingSound);
    EXPECT_EQ(Plays("Shocking"), 0);
  }
}

TEST_F(KitHooksTest, ADoorDestroyedBeforeTheShockIsDuePlaysNothing) {
  game::_PlayerPrefs::SetCurrentLevelNumber(4);
  SwingDoor* door = Door(true);
  door->Activate(nullptr);
  Step(3);
  e_->Destroy(&door->gameObject());
  // With the 3 frames before the destruction this makes 23, about 0.38 s, so the shock's due time
  // has passed.
  Step(20);
  EXPECT_EQ(Plays("Shocking"), 0);
  EXPECT_TRUE(GameManager::Instance().isPlayShockingSound);  // this run's shock is spent
}

TEST_F(KitHooksTest, TheLookReadsOnScreenInputExactlyWhenMobileControllerIsSet) {
  for (bool mobile : {true, false}) {
    SCOPED_TRACE(mobile ? "mobile controller" : "standard input");
    GameManager::Instance().MobileController = mobile;
    engine::GameObject* player = e_->CreateObject("Player");
    e_->CreateObject("MainCamera", &player->transform())->AddComponent<engine::Camera>();
    auto* look = player->AddComponent<kit::fps::FirstPersonLook>();
    Step(1);  // the look asks in its first frame
    EXPECT_EQ(look->usesOnScreenInput(), mobile);
    // The next pass needs a look of its own, since the choice is read in the look's first frame.
    e_->Destroy(player);
    Step(1);
  }
}

}  // namespace
