// The character capsule: walls, sliding, steps, ground and trigger volumes.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Engine.h"
#include "support/TestSupport.h"

namespace {

using engine::BoxCollider;
using engine::CharacterController;
using engine::CollisionFlags;
using engine::GameObject;

// Adds a solid box centred on `pos` with full extents `size`, so its top is at pos.y + size.y / 2:
// the floor below, at y = -0.5 and 1 m thick, ends at y = 0. It returns the collider so that a
// test can turn it into a trigger.
BoxCollider* Box(engine::Engine& e, const glm::vec3& pos, const glm::vec3& size) {
  GameObject* go = e.CreateObject("Box");
  go->transform().SetPosition(pos);
  auto* box = go->AddComponent<BoxCollider>();
  box->size = size;
  return box;
}

/// A player standing on a wide floor whose top is at y = 0.
struct Level {
  std::unique_ptr<engine::Engine> e = test::MakeEngine();
  CharacterController* cc = nullptr;
  Level() {
    Box(*e, {0, -0.5f, 0}, {40, 1, 40});
    GameObject* player = e->CreateObject("Player");
    cc = player->AddComponent<CharacterController>();
  }
  glm::vec3 pos() const { return cc->transform().position(); }
  /// Walks `steps` moves of `perStep` (with a little gravity).
  void Walk(const glm::vec3& perStep, int steps) {
    // The small downward part presses the capsule onto the floor in each move, so walking keeps
    // ground contact. The flags returned by Move are dropped here.
    for (int i = 0; i < steps; ++i) cc->Move(perStep + glm::vec3(0, -0.05f, 0));
  }
};

TEST(CharacterControllerTest, IsGroundedOnAFloorAndFallsOntoIt) {
  Level l;
  l.cc->transform().SetPosition({0, 1.0f, 0});
  EXPECT_FALSE(l.cc->isGrounded());
  // From 1 m up, 0.1 m a move lands after about ten moves. The cap of 30 ends the loop if the
  // ground is never reported.
  for (int i = 0; i < 30 && !l.cc->isGrounded(); ++i) l.cc->Move({0, -0.1f, 0});
  EXPECT_TRUE(l.cc->isGrounded());
  EXPECT_NEAR(l.pos().y, 0.0f, 0.05f);
}

TEST(CharacterControllerTest, WallBlocksItAndItSlidesAlong) {
  Level l;
  Box(*l.e, {0, 1, 2}, {10, 2, 0.2f});  // wall face at z = 1.9
  // 40 moves of 0.1 m would cover 4 m, well past the wall, so stopping 0.5 m before its face shows
  // that it blocks.
  l.Walk({0, 0, 0.1f}, 40);
  EXPECT_NEAR(l.pos().z, 1.9f - 0.5f, 0.05f);
  EXPECT_TRUE(HasFlag(l.cc->Move({0, -0.05f, 0.1f}), CollisionFlags::Sides));

  const float zBefore = l.pos().z;
  l.Walk({0.1f, 0, 0.1f}, 20);  // diagonally into the wall: slides along x
  EXPECT_NEAR(l.pos().x, 2.0f, 0.1f);
  EXPECT_NEAR(l.pos().z, zBefore, 0.02f);
  EXPECT_TRUE(l.cc->isGrounded());
}

TEST(CharacterControllerTest, StepsUpSmallHeightsButNotHighOnes) {
  struct Case {
    const char* name;
    float stepHeight;
    bool climbs;
  };
  const Case cases[] = {{"a 0.3 m step", 0.3f, true}, {"a 1 m block", 1.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Level l;
    // Centring the box at half its height stands it on the floor with its top at stepHeight.
    Box(*l.e, {0, c.stepHeight * 0.5f, 3}, {4, c.stepHeight, 2});  // starts at z = 2
    // 3 m of walking ends at about z = 3, still on top of the step, which reaches to z = 4. A
    // blocked capsule stops at 2 - 0.5 = 1.5.
    l.Walk({0, 0, 0.05f}, 60);
    if (c.climbs) {
      EXPECT_GT(l.pos().z, 2.5f);
      EXPECT_NEAR(l.pos().y, c.stepHeight, 0.05f);
      EXPECT_TRUE(l.cc->isGrounded());
    } else {
      EXPECT_NEAR(l.pos().z, 1.5f, 0.05f);
      EXPECT_NEAR(l.pos().y, 0.0f, 0.05f);
    }
  }
}

TEST(CharacterControllerTest, CrouchingLowersTheCapsuleUnderALowCeiling) {
  Level l;
  Box(*l.e, {0, 1.75f, 3}, {4, 0.5f, 2});  // a beam from y = 1.5 over z 2..4
  l.Walk({0, 0, 0.05f}, 60);
  EXPECT_LT(l.pos().z, 1.6f);
  l.cc->height = 1.2f;
  // Height and centre change together: 0.6 - 1.2 / 2 = 0 keeps the capsule's bottom at the
  // object's origin, and its top at 1.2 clears the beam at 1.5.
  l.cc->center = {0, 0.6f, 0};
  l.Walk({0, 0, 0.05f}, 60);
  EXPECT_GT(l.pos().z, 4.0f);
}

/// Records trigger entries by the other object's name.
class Entered : public engine::Behaviour {
 public:
  std::vector<std::string> names;
  void OnTriggerEnter(engine::Collider& other) override {
    names.push_back(other.gameObject().name());
  }
};

TEST(CharacterControllerTest, TriggerVolumesSeeItAndDoNotBlockIt) {
  Level l;
  BoxCollider* zone = Box(*l.e, {0, 1, 3}, {4, 2, 1});
  zone->isTrigger = true;
  auto* log = zone->gameObject().AddComponent<Entered>();
  for (int i = 0; i < 60; ++i) {
    l.cc->SimpleMove({0, 0, 6.0f});
    // A frame runs after each move so that the capsule is seen inside the zone while it crosses z
    // 2.5 to 3.5.
    test::StepFrames(*l.e, 1);
  }
  EXPECT_GT(l.pos().z, 4.0f);
  // The whole list is compared, so a second entry during the same crossing would fail too.
  EXPECT_EQ(log->names, std::vector<std::string>{"Player"});
}

}  // namespace
