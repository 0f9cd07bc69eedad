// Level 2 as stored in the gameplay scene, played in process: the hut's trigger, the map the
// clown drops during the cut scene, and the closing sequence after the pickup.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Text.h"
#include "game/GameTestSupport.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerPrefs.h"
#include "game/levels/L2Collider.h"
#include "game/levels/L2Script.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

namespace game {
namespace {

// Each test loads level 2 afresh, calls the level's handlers directly, steps engine time and reads
// the scene back. L2Script::Static->Hide() serves both presses: the first starts the timed cut
// scene, a later one leaves the hut, so what a call means depends on the seconds stepped before
// it.
constexpr const char* kHide = "Levels/Level2/L2HideCanvas/Hide";

class Level2 : public gametest::LevelScene {
 protected:
  void SetUp() override { LoadLevel(2); }

  // Reads the object's own flag, whatever its parents are. The path must name an existing object,
  // since the result of Find is dereferenced directly.
  bool Active(const std::string& path) { return Find(path)->activeSelf(); }
  L2Collider& Hut() { return *Find("Levels/Level2/L2Collider")->GetComponent<L2Collider>(); }
  engine::Collider& ColliderOf(const std::string& path) {
    return *Find(path)->GetComponent<engine::Collider>();
  }
  bool Won() { return Active("UI/GameplayCanvas/Popups/LevelCompletePanel"); }
};

TEST_F(Level2, TheHutOffersTheHideButtonOnlyToThePlayerInsideIt) {
  EXPECT_FALSE(Active(kHide));
  // Something else walking in (the clown's body) is ignored, in or out.
  Hut().OnTriggerEnter(ColliderOf("Clown"));
  EXPECT_FALSE(Active(kHide));
  // The player in, out, and in again.
  const struct {
    bool enter;
    bool shown;
  } steps[] = {{true, true}, {false, false}, {true, true}};
  for (const auto& s : steps) {
    if (s.enter) {
      Hut().OnTriggerEnter(ColliderOf("Player"));
    } else {
      Hut().OnTriggerExit(ColliderOf("Player"));
    }
    EXPECT_EQ(Active(kHide), s.shown) << (s.enter ? "enter" : "leave");
  }
  // The last step left the button on, so this exit would hide it if the trigger reacted to any
  // collider.
  Hut().OnTriggerExit(ColliderOf("Clown"));
  EXPECT_TRUE(Active(kHide)) << "the clown leaving does not take the button away";
  // The streamed part runs only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

TEST_F(Level2, AfterTheCutSceneTheButtonIsTheWayOutAndSaysSo) {
  auto label = [&] {
    return Find(std::string(kHide) + "/Label")->GetComponent<engine::Text>()->text();
  };
  Hut().OnTriggerEnter(ColliderOf("Player"));
  ASSERT_TRUE(Active(kHide));
  EXPECT_EQ(label(), "Hide");
  // Drops the text events traced so far, so a "Leave" found below must come from after this point.
  e_->trace().ClearCaptured();
  L2Script::Static->Hide();
  EXPECT_FALSE(Active(kHide));
  StepSeconds(25.5);
  ASSERT_TRUE(Active(kHide)) << "shown again once the truck is gone";
  EXPECT_EQ(label(), "Leave");
  bool traced = false;
  for (const auto& t : test::CapturedEvents(e_->trace(), "text")) traced |= t["value"] == "Leave";
  EXPECT_TRUE(traced);
  L2Script::Static->Hide();
  EXPECT_FALSE(L2Script::Static->hide) << "the press leaves the hiding place";
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

TEST_F(Level2, TheClownDropsTheMapOnItsPathInFrontOfTheHut) {
  // Looked up before the drop and kept as a pointer: once the map has no parent, this path through
  // the hand no longer leads to it.
  engine::GameObject* map =
      Find("Clown/Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand/ClownMap");
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(map->activeSelf()) << "the director shows the map in the clown's hand";
  L2Script::Static->Hide();
  StepSeconds(12.7);
  EXPECT_NE(map->transform().parent(), nullptr) << "still in the hand at 12.7 s";
  // 12.7 + 0.2 = 12.9 s, so the two checks bracket the release at 12.8 s.
  StepSeconds(0.2);
  EXPECT_EQ(map->transform().parent(), nullptr) << "let go at 12.8 s";
  const glm::vec3 released = map->transform().position();
  StepSeconds(3.0);
  const glm::vec3 landed = map->transform().position();
  // It fell, and it lies on the road where the clown passed, in the hut camera's view.
  EXPECT_LT(landed.y, released.y - 0.3f);
  EXPECT_NEAR(landed.y, 25.0f, 0.15f);
  EXPECT_NEAR(landed.x, 82.0f, 0.6f);
  EXPECT_NEAR(landed.z, -17.1f, 1.0f);
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

TEST_F(Level2, ThePickupBuzzesOnceAndAStoppedClockHoldsTheClosingSequence) {
  GameManager::Instance().isVibrate = true;
  L2Script::Static->Picked();
  StepSeconds(1.0);
  e_->time().SetTimeScale(0.0f);
  StepSeconds(5.0);
  EXPECT_FALSE(Won()) << "paused, the closing sequence waits";
  e_->time().SetTimeScale(1.0f);
  // Game time stands at 1.0 s, as the 5 s at scale 0 add nothing. These 1.9 s make 2.9, just short
  // of the 3 s, and the next 0.3 make 3.2.
  StepSeconds(1.9);
  EXPECT_FALSE(Won());
  StepSeconds(0.3);
  EXPECT_TRUE(Won()) << "3 s of game time after the pickup";
  int haptics = 0;
  for (const auto& ev : test::CapturedEvents(e_->trace(), "haptic"))
    haptics += ev["type"] == "MediumImpact";
  EXPECT_EQ(haptics, 1);
}

}  // namespace
}  // namespace game
