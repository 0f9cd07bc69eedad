/*
 * Checks that ResetPosition restores a local position on becoming active or inactive in the
 * hierarchy, according to two independent switches, and leaves rotation and scale alone. The
 * object hangs under a parent so that its own switch and its effective state can be driven apart.
 */
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/runtime/Engine.h"
#include "game/player/ResetPosition.h"
#include "support/TestSupport.h"

namespace {

// Home and away differ in all three coordinates, so a missed or swapped axis shows.
constexpr glm::vec3 kHome{1.0f, 2.0f, 3.0f};
constexpr glm::vec3 kAway{7.0f, 8.0f, 9.0f};

TEST(ResetPosition, ReturnsHomeOnTheSwitchesThatAreSetOnly) {
  struct Case {
    bool onEnable, onDisable;
  };
  for (const Case c :
       {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "onEnable " << c.onEnable << ", onDisable " << c.onDisable);
    auto e = test::MakeEngine();
    engine::GameObject* parent = e->CreateObject("Parent");
    parent->transform().SetPosition({100.0f, 0.0f, 0.0f});  // the position is local
    engine::GameObject* go = e->CreateObject("Thing", &parent->transform());
    auto* reset = go->AddComponent<game::ResetPosition>();
    reset->xValue = kHome.x;
    reset->yValue = kHome.y;
    reset->zValue = kHome.z;
    reset->resetOnEnable = c.onEnable;
    reset->resetOnDisable = c.onDisable;
    const glm::quat turned = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
    go->transform().SetLocalRotation(turned);
    go->transform().SetLocalScale(glm::vec3(2.0f));
    // Read back after setting, so the later exact comparison uses the value the transform really
    // holds.
    const glm::quat rotation = go->transform().localRotation();

    go->transform().SetLocalPosition(kAway);
    go->SetActive(false);
    EXPECT_EQ(go->transform().localPosition(), c.onDisable ? kHome : kAway);
    // Moved away again, since the switch-off may have brought it home.
    go->transform().SetLocalPosition(kAway);
    parent->SetActive(false);  // already off: no switch
    // Its own switch is on but the parent is off, so the object is still inactive and must not
    // move yet.
    go->SetActive(true);
    EXPECT_EQ(go->transform().localPosition(), kAway);
    parent->SetActive(true);  // on again through its parent
    EXPECT_EQ(go->transform().localPosition(), c.onEnable ? kHome : kAway);
    EXPECT_EQ(go->transform().localRotation(), rotation);
    EXPECT_EQ(go->transform().localScale(), glm::vec3(2.0f));
  }
}

}  // namespace
