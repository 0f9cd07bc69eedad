/*
 * Checks two components that cast a ray along their object's forward axis and record the result in
 * GameManager: one latches a sighting by tag, the other sets and clears a flag by object name. The
 * worlds place an eye at the origin and boxes around it, and a stepped frame makes the cast.
 * Results are then read from the shared record and from the last debug line physics holds. When a
 * collider belongs to a rigid body, the body's object is the one that gets judged.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Engine.h"
#include "game/core/GameManager.h"
#include "game/player/RayCaster.h"
#include "game/player/WindowRayCaster.h"
#include "support/TestSupport.h"

namespace {

using game::GameManager;

/// An eye at the origin looking along +z, and builders for boxes in front of it.
struct RayWorld {
  // Physics is installed before the builders below add colliders and bodies.
  RayWorld() {
    e = test::MakeEngine();
    engine::InstallPhysics(*e);
    eye = e->CreateObject("Eye");
  }

  engine::GameObject* Box(const std::string& name, const glm::vec3& position,
                          engine::Transform* parent = nullptr,
                          const glm::vec3& size = glm::vec3(0.5f)) {
    engine::GameObject* go = e->CreateObject(name, parent);
    // The position is local: relative to the parent if one is given, otherwise the world position.
    go->transform().SetLocalPosition(position);
    go->AddComponent<engine::BoxCollider>()->size = size;
    return go;
  }

  /// A kinematic body `name` at `position` whose only collider is on a child.
  engine::GameObject* BodyWithChildCollider(const std::string& name, const std::string& child,
                                            const glm::vec3& position) {
    engine::GameObject* body = e->CreateObject(name);
    body->transform().SetPosition(position);
    body->AddComponent<engine::Rigidbody>()->isKinematic = true;
    // The box sits at the body's own position, so a ray meets the child's collider while the rigid
    // body belongs to the parent. That makes it visible which of the two objects is judged.
    Box(child, glm::vec3(0.0f), &body->transform());
    return body;
  }

  void Step(int frames = 1) { test::StepFrames(*e, frames); }
  // Step at least once before calling this: back() needs a line to exist.
  const engine::DebugLine& LastLine() { return engine::Physics::Of(*e).debugLines().back(); }

  std::unique_ptr<engine::Engine> e;
  engine::GameObject* eye = nullptr;
};

struct SightCase {
  const char* what;
  const char* tag;
  float distance;             // of the target along the sight line
  std::optional<float> wall;  // an untagged box on the line at this distance
  bool seen;
};

TEST(RayCaster, SeesThePlayerOrTheKidOnlyInPlainViewWithinRange) {
  // Range keeps its default of 2. Boxes are 0.5 deep, so a target at 1.5 is met at 1.25, while one
  // at 2.6 starts at 2.35, out of reach.
  const SightCase cases[] = {
      {"player in plain view", "Player", 1.5f, std::nullopt, true},
      {"kid in plain view", "kid", 1.5f, std::nullopt, true},
      {"player behind a wall", "Player", 1.5f, 0.8f, false},
      {"kid behind a wall", "kid", 1.5f, 0.8f, false},
      {"player beyond range", "Player", 2.6f, std::nullopt, false},
      {"tag compared exactly", "player", 1.5f, std::nullopt, false},
      {"another tag", "Kid", 1.5f, std::nullopt, false},
  };
  for (const SightCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A sighting is final, so every case gets a new world and relies on starting with the flag
    // clear.
    RayWorld w;
    w.eye->AddComponent<game::RayCaster>();
    w.Box("Target", {0.0f, 0.0f, c.distance})->SetTag(c.tag);
    if (c.wall) w.Box("Wall", {0.0f, 0.0f, *c.wall}, nullptr, {3.0f, 3.0f, 0.1f});
    w.Step();
    EXPECT_EQ(GameManager::Instance().isPlayerDetect, c.seen);
    // The debug line spans the whole range, red when anything was met.
    const bool met = c.distance < 2.0f || c.wall;
    EXPECT_EQ(w.LastLine().to, glm::vec3(0.0f, 0.0f, 2.0f));
    // Colour tells whether something was met, not whether it counted: a player behind a wall gives
    // a red line and no sighting.
    EXPECT_EQ(w.LastLine().colour, met ? glm::vec4(1, 0, 0, 1) : glm::vec4(1, 1, 1, 1));
  }
}

TEST(RayCaster, FollowsTheObjectsForwardAxisAndRange) {
  RayWorld w;
  auto* sight = w.eye->AddComponent<game::RayCaster>();
  // The box's near face is at 2.75, beyond the default range of 2 but within 4, so the second
  // check also proves that the new range is used.
  sight->Range = 4.0f;
  w.Box("Player", {3.0f, 0.0f, 0.0f})->SetTag("Player");
  w.Step();
  EXPECT_FALSE(GameManager::Instance().isPlayerDetect);    // beside the line of sight
  w.eye->transform().SetEulerAngles({0.0f, 90.0f, 0.0f});  // +z turned onto +x
  w.Step();
  EXPECT_TRUE(GameManager::Instance().isPlayerDetect);
}

TEST(RayCaster, TheRigidBodysObjectIsTheOneWhoseTagCounts) {
  struct Case {
    const char* what;
    const char* bodyTag;
    const char* colliderTag;
    bool seen;
  };
  const Case cases[] = {
      {"body tagged Player, collider on an untagged child", "Player", "Untagged", true},
      {"untagged body, collider on a child tagged Player", "Untagged", "Player", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RayWorld w;
    w.eye->AddComponent<game::RayCaster>();
    engine::GameObject* body = w.BodyWithChildCollider("Body", "Shape", {0.0f, 0.0f, 1.5f});
    body->SetTag(c.bodyTag);
    // The collider's tag is set on the child, separately from the body's. In the second case the
    // child says Player and the body does not, and nothing is seen.
    body->transform().Find("Shape")->gameObject().SetTag(c.colliderTag);
    w.Step();
    EXPECT_EQ(GameManager::Instance().isPlayerDetect, c.seen);
  }
}

TEST(RayCaster, BeingSeenOnceIsFinal) {
  RayWorld w;
  w.eye->AddComponent<game::RayCaster>();
  engine::GameObject* player = w.Box("Player", {0.0f, 0.0f, 1.5f});
  player->SetTag("Player");
  w.Step();
  ASSERT_TRUE(GameManager::Instance().isPlayerDetect);
  // Far beyond the range of 2, so the five casts that follow meet nothing and still must not clear
  // the flag.
  player->transform().SetPosition({0.0f, 0.0f, 10.0f});
  w.Step(5);
  EXPECT_TRUE(GameManager::Instance().isPlayerDetect);
}

/// The aim starts on the window opener in front; a wall stands 1 m to the right and nothing
/// is behind.
struct AimWorld : RayWorld {
  AimWorld() {
    // The base constructor has already run, so the eye exists here.
    aim = eye->AddComponent<game::WindowRayCaster>();
    Box("WindowOpener", {0.0f, 0.0f, 1.5f});
    Box("Wall", {1.5f, 0.0f, 0.0f}, nullptr, {0.1f, 3.0f, 3.0f});
  }
  // The yaw is absolute, not added to the last one: 0 faces the opener, 90 the wall and 180 empty
  // space. The step makes the cast, so flag() is current on return.
  void Turn(float yaw) {
    eye->transform().SetEulerAngles({0.0f, yaw, 0.0f});
    Step();
  }
  bool flag() { return GameManager::Instance().isWindowRaycaster; }
  game::WindowRayCaster* aim = nullptr;
};

TEST(WindowRayCaster, OnlyOpenSpaceClearsTheFlagAnotherColliderLeavesIt) {
  AimWorld w;
  w.Turn(90.0f);  // onto the wall first: nothing set yet
  EXPECT_FALSE(w.flag());
  w.Turn(0.0f);  // onto the window opener
  EXPECT_TRUE(w.flag());
  // Going from opener to wall without crossing open space is the case that matters: a hit on
  // another collider keeps the flag, and a miss clears it.
  w.Turn(90.0f);  // straight onto the wall
  EXPECT_TRUE(w.flag());
  EXPECT_EQ(w.LastLine().colour, glm::vec4(1, 0, 0, 1));
  w.Turn(180.0f);  // open space
  EXPECT_FALSE(w.flag());
  EXPECT_EQ(w.LastLine().colour, glm::vec4(1, 1, 1, 1));
}

TEST(WindowRayCaster, AWindowOpenerBeyondRangeIsOpenSpace) {
  AimWorld w;
  // Set by hand, because a flag that was false from the start would prove nothing. The opener's
  // near face is at 1.25, beyond the range of 1.
  GameManager::Instance().isWindowRaycaster = true;
  w.aim->Range = 1.0f;
  w.Turn(0.0f);
  EXPECT_FALSE(w.flag());
}

TEST(WindowRayCaster, TheRigidBodysObjectIsTheOneWhoseNameCounts) {
  struct Case {
    const char* what;
    const char* body;
    const char* collider;
    bool set;
  };
  const Case cases[] = {
      {"body named WindowOpener, collider on a child", "WindowOpener", "Glass", true},
      {"collider named WindowOpener under another body", "Frame", "WindowOpener", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RayWorld w;
    w.eye->AddComponent<game::WindowRayCaster>();
    // The names are split between body and child, so just one of them can be the opener in each
    // case.
    w.BodyWithChildCollider(c.body, c.collider, {0.0f, 0.0f, 1.5f});
    w.Step();
    EXPECT_EQ(GameManager::Instance().isWindowRaycaster, c.set);
  }
}

}  // namespace
