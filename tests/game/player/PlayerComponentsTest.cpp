/*
 * Loads one scene text containing the player components and checks that each type name yields its
 * component and that the listed fields arrive. Registration has to come before the load, since the
 * loader finds types by name. No frame is stepped, so what is checked is the state that loading
 * and the creation steps leave behind.
 */
#include <gtest/gtest.h>

#include "engine/runtime/Engine.h"
#include "game/player/CollisionScript.h"
#include "game/player/HandleTriggerCollision.h"
#include "game/player/PlayerComponents.h"
#include "game/player/PlayerTriggerCollision.h"
#include "game/player/RayCaster.h"
#include "game/player/ResetPosition.h"
#include "game/player/ResetVariables.h"
#include "game/player/WindowRayCaster.h"
#include "support/TestSupport.h"

namespace {

TEST(PlayerComponents, SceneDataBuildsEachByItsNameWithItsFields) {
  game::RegisterPlayerComponents();
  auto e = test::MakeEngine();
  e->scenes().LoadFromText("Player", R"({"objects": [
      {"name": "Eyes", "components": [{"type": "RayCaster", "Range": 12}]},
      {"name": "Aim", "components": [{"type": "WindowRayCaster", "Range": 1.5}]},
      {"name": "Reset", "components": [{"type": "ResetVariables"}]},
      {"name": "Hand", "components": [{"type": "ResetPosition", "xValue": 1, "yValue": 2,
        "zValue": 3, "resetOnEnable": true, "resetOnDisable": true}]},
      {"name": "Volume", "components": [{"type": "PlayerTriggerCollision"},
        {"type": "CollisionScript", "next": "/Hand"}, {"type": "HandleTriggerCollision", "obj": "Talisman"}]}]})");
  EXPECT_EQ(e->Find("Eyes")->GetComponent<game::RayCaster>()->Range, 12.0f);
  EXPECT_EQ(e->Find("Aim")->GetComponent<game::WindowRayCaster>()->Range, 1.5f);
  EXPECT_NE(e->Find("Reset")->GetComponent<game::ResetVariables>(), nullptr);
  auto* reset = e->Find("Hand")->GetComponent<game::ResetPosition>();
  // With resetOnEnable set, activation during the load already moves the object to its three
  // values, which shows that the fields are filled before the component is enabled.
  EXPECT_EQ(e->Find("Hand")->transform().localPosition(), glm::vec3(1, 2, 3));  // on creation
  EXPECT_TRUE(reset->resetOnDisable);
  engine::GameObject* volume = e->Find("Volume");
  EXPECT_NE(volume->GetComponent<game::PlayerTriggerCollision>(), nullptr);
  // The path "/Hand" becomes a reference to the object itself.
  EXPECT_EQ(volume->GetComponent<game::CollisionScript>()->next.get(), e->Find("Hand"));
  // The enum field is given as text in the scene and has to match the enumerator's name.
  EXPECT_EQ(volume->GetComponent<game::HandleTriggerCollision>()->obj,
            game::HandleTriggerCollision::objectType::Talisman);
}

}  // namespace
