/*
 * Exercises a NavMeshAgent end to end on a 20 m floor with a wall across its middle: placement,
 * walking, arrival, chasing, disabling, pausing and warping. Each test, and each table case,
 * builds its own WalledFloor, so no engine state carries over. The usual path is to add an agent
 * at a point, call SetDestination, step frames and read the object's transform back. Checks made
 * before any frame is stepped pin down what the call itself must have done. Times assume 60 frames
 * per second.
 */
#include <gtest/gtest.h>

#include "NavFixture.h"
#include "engine/nav/NavMeshAgent.h"

namespace engine {
namespace {

using navtest::Flat;
using navtest::StaticBox;
using navtest::WalledFloor;

// No frame is stepped here, so the object must already have been moved onto the mesh when the
// position is read.
TEST(NavMeshAgentTest, EnablingPutsTheAgentOnTheMeshWhereItsObjectStands) {
  WalledFloor w;
  NavMeshAgent* a = w.Agent({-5, 0.6f, 2});
  ASSERT_TRUE(a->isOnNavMesh());
  const glm::vec3 p = a->transform().position();
  EXPECT_NEAR(p.x, -5, 0.05f);
  EXPECT_NEAR(p.z, 2, 0.05f);
  EXPECT_NEAR(p.y, 0, 0.15f);  // dropped onto the floor
}

TEST(NavMeshAgentTest, WalksAroundTheWallAndStopsWithinItsStoppingDistance) {
  WalledFloor w;
  NavMeshAgent* a = w.Agent({-5, 0, 0});
  a->stoppingDistance = 0.5f;
  const glm::vec3 goal{5, 0, 0};
  ASSERT_TRUE(a->SetDestination(goal));
  bool wentThroughWall = false;
  float t = 0;
  // Written out instead of using WalkUntilArrived because the position is checked every frame; the
  // 10 s limit turns a stuck agent into a failed arrival check.
  while (t < 10 && !a->arrived()) {
    test::StepFrames(*w.e, 1);
    t += 1.0f / 60.0f;
    const glm::vec3 p = a->transform().position();
    // The wall's half extents. At 3.5 m/s a frame covers about 0.06 m, so an agent crossing the
    // 0.4 m thickness could not slip between two samples.
    if (std::abs(p.x) < 0.2f && std::abs(p.z) < 4.0f) wentThroughWall = true;
  }
  EXPECT_FALSE(wentThroughWall);
  EXPECT_TRUE(a->arrived());
  EXPECT_LE(Flat(a->transform().position(), goal), 0.5f + 0.05f);
  // Around the wall: at 3.5 m/s the ~13.5 m detour takes more than the 10 m straight line would.
  EXPECT_GT(t, 10.0f / 3.5f);
  test::StepFrames(*w.e, 30);  // arrived: it stays put and faces the way it walked
  EXPECT_LE(Flat(a->transform().position(), goal), 0.5f + 0.05f);
  EXPECT_FLOAT_EQ(glm::length(a->velocity()), 0.0f);
  // The last leg runs from a wall end near z = ±4 to (5, 0, 0), a direction with x around 5 / 6.4
  // = 0.78; the bound leaves room for a lagging turn.
  EXPECT_GT(a->transform().forward().x, 0.3f);
}

TEST(NavMeshAgentTest, RemainingDistanceIsTheWholePathRightAfterSetDestination) {
  struct Case {
    const char* what;
    glm::vec3 goal;
    float minLength, maxLength;
  };
  const Case cases[] = {
      {"open ground: the straight line", {-5, 0, 5}, 4.9f, 5.1f},
      {"behind the wall: the detour round its end", {5, 0, 0}, 12.5f, 14.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WalledFloor w;
    NavMeshAgent* a = w.Agent({-5, 0, 0});
    ASSERT_TRUE(a->SetDestination(c.goal));
    EXPECT_TRUE(a->hasPath());
    EXPECT_GT(a->remainingDistance(), c.minLength);
    EXPECT_LT(a->remainingDistance(), c.maxLength);
    EXPECT_FALSE(a->arrived());
  }
}

TEST(NavMeshAgentTest, ArrivalCountsWhenRemainingEqualsStoppingDistance) {
  WalledFloor w;
  NavMeshAgent* a = w.Agent({-5, 0, 5});
  ASSERT_TRUE(a->SetDestination({-3, 0, 5}));
  // With no frame in between the distance cannot change, so this tests exact equality; 1 cm less
  // must flip the answer.
  a->stoppingDistance = a->remainingDistance();
  EXPECT_TRUE(a->arrived());
  a->stoppingDistance = a->remainingDistance() - 0.01f;
  EXPECT_FALSE(a->arrived());
}

TEST(NavMeshAgentTest, ChasingAMovingDestinationClosesTheDistance) {
  for (int every : {1, 5}) {
    SCOPED_TRACE("destination re-set every " + std::to_string(every) + " frames");
    WalledFloor w;
    NavMeshAgent* a = w.Agent({-6, 0, -6});
    a->stoppingDistance = 0.5f;
    glm::vec3 target{-2, 0, 6};
    const float start = Flat(a->transform().position(), target);
    for (int f = 0; f < 6 * 60; ++f) {
      // 360 frames at 0.025 m move the target 9 m, from x = -2 to 7, so the limit of 8 is not
      // reached.
      target.x = std::min(8.0f, target.x + 1.5f / 60.0f);  // walks round the wall's end
      // Frame 0 always sets the destination. With 5, the agent steers for a point up to 4 frames,
      // or 0.1 m, old; with 1, it must keep making headway although its destination changes every
      // frame.
      if (f % every == 0) {
        ASSERT_TRUE(a->SetDestination(target));
      }
      test::StepFrames(*w.e, 1);
    }
    EXPECT_LT(Flat(a->transform().position(), target), 1.0f);
    EXPECT_LT(Flat(a->transform().position(), target), start / 4);
  }
}

TEST(NavMeshAgentTest, ADisabledAgentNeitherMovesNorHoldsItsObject) {
  WalledFloor w;
  NavMeshAgent* a = w.Agent({-5, 0, 5});
  ASSERT_TRUE(a->SetDestination({5, 0, 5}));
  test::StepFrames(*w.e, 10);
  a->SetEnabled(false);
  const glm::vec3 stopped = a->transform().position();
  test::StepFrames(*w.e, 60);
  EXPECT_EQ(a->transform().position(), stopped);
  EXPECT_FALSE(a->hasPath());
  EXPECT_FALSE(a->SetDestination({5, 0, 5}));
  // Code moves the object freely, even off the mesh, and it stays there.
  a->transform().SetPosition({0, 3, 0});
  test::StepFrames(*w.e, 10);
  // This point is 1 m above the wall's top; exact equality shows that nothing pulls the object
  // back to the mesh.
  EXPECT_EQ(a->transform().position(), glm::vec3(0, 3, 0));
}

TEST(NavMeshAgentTest, TimeScaleZeroFreezesTheAgentUntilTimeRunsAgain) {
  WalledFloor w;
  NavMeshAgent* a = w.Agent({-5, 0, 5});
  ASSERT_TRUE(a->SetDestination({5, 0, 5}));
  test::StepFrames(*w.e, 10);
  w.e->time().SetTimeScale(0);
  const glm::vec3 frozen = a->transform().position();
  test::StepFrames(*w.e, 60);
  EXPECT_EQ(a->transform().position(), frozen);
  w.e->time().SetTimeScale(1);
  test::StepFrames(*w.e, 10);
  // The destination outlives the pause, with no new SetDestination. Ten frames at full speed would
  // cover about 0.58 m, so 0.1 m allows for speeding up again.
  EXPECT_GT(a->transform().position().x, frozen.x + 0.1f);
}

TEST(NavMeshAgentTest, AnUnreachableDestinationLeadsToTheNearestReachablePoint) {
  struct Case {
    const char* what;
    glm::vec3 goal;
    float maxMiss;  // how far from the goal the nearest reachable point lies
  };
  const Case cases[] = {
      // Pen: walls round x, z in [4, 8]; its middle is 2 m from the walls' inner faces.
      {"inside a closed pen", {6, 0, 6}, 2.0f + 0.2f + 0.3f + 0.35f},
      {"inside a solid pillar", {-6, 0.5f, -6}, 0.5f + 0.3f + 0.35f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WalledFloor w;
    // Each side is 4.4 m long, 4 m plus one wall thickness, so the ends overlap at the corners and
    // leave no gap.
    StaticBox(*w.e, "PenN", {6, 1, 8}, {4.4f, 2, 0.4f});
    StaticBox(*w.e, "PenS", {6, 1, 4}, {4.4f, 2, 0.4f});
    StaticBox(*w.e, "PenE", {8, 1, 6}, {0.4f, 2, 4.4f});
    StaticBox(*w.e, "PenW", {4, 1, 6}, {0.4f, 2, 4.4f});
    StaticBox(*w.e, "Pillar", {-6, 1, -6}, {1, 2, 1});
    NavMeshAgent* a = w.Agent({-5, 0, 5});
    ASSERT_TRUE(a->SetDestination(c.goal));
    // SetDestination still returns true for an unreachable goal; only this flag tells the
    // difference, and arrival then refers to the end of the partial path.
    EXPECT_TRUE(a->pathIsPartial());
    EXPECT_GT(a->remainingDistance(), 0.0f);
    w.WalkUntilArrived(*a, 15);
    EXPECT_TRUE(a->arrived());
    const glm::vec3 p = a->transform().position();
    EXPECT_LE(Flat(p, c.goal), c.maxMiss);
    EXPECT_FALSE(p.x > 4 && p.x < 8 && p.z > 4 && p.z < 8) << "got into the pen";
    EXPECT_EQ(a->destination(), c.goal);  // the asked-for destination is kept
  }
}

TEST(NavMeshAgentTest, MovingTheObjectByCodeWarpsTheAgentWhichGoesOnToItsDestination) {
  WalledFloor w;
  NavMeshAgent* a = w.Agent({-5, 0, 5});
  const glm::vec3 goal{5, 0, 5};
  ASSERT_TRUE(a->SetDestination(goal));
  test::StepFrames(*w.e, 20);
  // Set through the transform, not Warp, so the agent has to notice the jump during the next
  // frame.
  a->transform().SetPosition({-6, 0, -8});
  test::StepFrames(*w.e, 1);
  EXPECT_LT(Flat(a->transform().position(), {-6, 0, -8}), 0.2f);
  // The old path was 10 m at most, while the new straight line is already √(11² + 13²) ≈ 17 m, so
  // a stale path would fail.
  EXPECT_GT(a->remainingDistance(), 15.0f);  // re-planned from the new place, round the wall
  w.WalkUntilArrived(*a, 15);
  EXPECT_LE(Flat(a->transform().position(), goal), 0.05f);
}

TEST(NavMeshAgentTest, WarpPutsTheAgentOnTheMeshOrRefusesFarFromIt) {
  WalledFloor w;
  NavMeshAgent* a = w.Agent({-5, 0, 5});
  EXPECT_TRUE(a->Warp({3, 0.5f, -3}));
  EXPECT_LT(Flat(a->transform().position(), {3, 0, -3}), 0.05f);
  EXPECT_FALSE(a->Warp({40, 0, 40}));
  // A refused warp leaves the agent where the earlier one put it.
  EXPECT_LT(Flat(a->transform().position(), {3, 0, -3}), 0.05f);
}

TEST(NavMeshAgentTest, SpeedSetAtRunTimeTakesEffectAtOnce) {
  WalledFloor w;
  NavMeshAgent* a = w.Agent({-8, 0, 6});
  // Allows about 16.7 m/s of change per frame, far above the 2.5 m/s drop below, so the
  // acceleration limit cannot hide a late speed change.
  a->acceleration = 1000;
  ASSERT_TRUE(a->SetDestination({8, 0, 6}));
  // Half a second covers at most 1.75 m of the 16 m path, so the goal is still far off when the
  // speed is measured.
  test::StepFrames(*w.e, 30);
  EXPECT_NEAR(glm::length(a->velocity()), 3.5f, 0.05f);
  a->speed = 1.0f;
  test::StepFrames(*w.e, 1);
  EXPECT_NEAR(glm::length(a->velocity()), 1.0f, 0.05f);
}

}  // namespace
}  // namespace engine
