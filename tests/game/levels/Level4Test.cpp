// Level 4 as stored in the gameplay scene, played in process: the truck trigger that uses up the
// key in the hand, and the main door key that opens the way into the house.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/GameTestSupport.h"
#include "game/core/PlayerPrefs.h"
#include "game/gameplay/GamePlayScript.h"
#include "game/levels/L4Collider.h"
#include "game/levels/L4Script.h"
#include "kit/fps/InteractionManager.h"
#include "kit/fps/Inventory.h"
#include "kit/fps/Pickup.h"
#include "support/TestSupport.h"

namespace game {
namespace {

class Level4 : public gametest::LevelScene {
 protected:
  void SetUp() override { LoadLevel(4); }

  kit::fps::InteractionManager& Hands() {
    return *Find("Player")->GetComponent<kit::fps::InteractionManager>();
  }
  engine::Collider& PlayerBody() {
    return *Find("Player")->GetComponent<engine::CharacterController>();
  }
  L4Collider& TruckTrigger() {
    return *Find("Levels/Level4/L4Truck/L4Collider")->GetComponent<L4Collider>();
  }
  /// The key as the scene set it up; once held it moves under the hand, so the lookup is made
  /// in the first frame only.
  engine::GameObject& TruckKey() {
    if (!truckKey_) truckKey_ = Find("Levels/Level4/TruckKey");
    return *truckKey_;
  }
  /// Picks the truck key up the way the kit does: into the inventory and the hand.
  void TakeTruckKey() { TruckKey().GetComponent<kit::fps::Pickup>()->Interact(Hands()); }
  float PanelAlpha() { return GamePlayScript::Static->textBg->alpha; }

  engine::GameObject* truckKey_ = nullptr;
};

TEST_F(Level4, TheSceneWiresTheDirectorToTheKeyTheMainDoorAndThePlayersHands) {
  L4Script* director = L4Script::Static.get();
  ASSERT_NE(director, nullptr);
  EXPECT_EQ(director->truckKey.get(), &TruckKey());
  ASSERT_TRUE(director->mainDoorCollider);
  EXPECT_EQ(&director->mainDoorCollider->gameObject(), Find("World/DoorSlots/MainDoor"));
  EXPECT_FALSE(director->mainDoorCollider->enabled()) << "the main door is unusable until the key";
  EXPECT_EQ(director->interactionManager.get(), &Hands());
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

TEST_F(Level4, TheTruckTriggerUsesUpTheKeyInTheHandOnceAndOnlyForThePlayer) {
  engine::GameObject& key = TruckKey();
  TakeTruckKey();
  ASSERT_EQ(Hands().heldObject(), &key);

  // Something that is not the player (the key's own box here) does nothing.
  TruckTrigger().OnTriggerEnter(
      *Find("Levels/Level4/L4Truck/MainDoorKey")->GetComponent<engine::BoxCollider>());
  EXPECT_TRUE(TruckKey().activeSelf());
  EXPECT_EQ(Hands().heldObject(), &TruckKey());

  TruckTrigger().OnTriggerEnter(PlayerBody());
  EXPECT_FALSE(TruckKey().activeSelf());
  EXPECT_EQ(Hands().heldObject(), nullptr) << "the hand counts as empty";
  EXPECT_TRUE(Hands().FindInventory()->HasItem("TruckKey")) << "the inventory is left as it is";

  // A second entry, with something else in the hand, leaves it there.
  engine::GameObject& other = *Find("Levels/Level4/L4Truck/MainDoorKey");
  Hands().Hold(other);
  TruckTrigger().OnTriggerEnter(PlayerBody());
  EXPECT_EQ(Hands().heldObject(), &other);
  EXPECT_TRUE(other.activeSelf());
}

TEST_F(Level4, TheTruckTriggerDoesNotLookAtWhatThePlayerHolds) {
  // Walked into with empty hands, before the key is found: the key is used up all the same.
  TruckTrigger().OnTriggerEnter(PlayerBody());
  EXPECT_FALSE(TruckKey().activeSelf());
  EXPECT_EQ(Hands().heldObject(), nullptr);
}

TEST_F(Level4, TheMainDoorKeyOpensTheWayAndItsObjectiveGoesAfterFiveSeconds) {
  engine::GameObject& key = *Find("Levels/Level4/L4Truck/MainDoorKey");
  key.GetComponent<kit::fps::Pickup>()->Interact(Hands());

  EXPECT_FALSE(TruckKey().activeSelf());
  EXPECT_TRUE(L4Script::Static->mainDoorCollider->enabled());
  EXPECT_EQ(GamePlayScript::Static->hintText->text(), "Enter into to house.");
  StepSeconds(1.1);
  EXPECT_FLOAT_EQ(PanelAlpha(), 1.0f) << "the objective fades in";
  StepSeconds(3.7);  // 4.8 s after the pickup
  EXPECT_FLOAT_EQ(PanelAlpha(), 1.0f) << "still shown";
  StepSeconds(1.4);  // 6.2 s: faded out over the second after the 5 s
  EXPECT_FLOAT_EQ(PanelAlpha(), 0.0f);
}

}  // namespace
}  // namespace game
