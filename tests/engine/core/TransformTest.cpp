/*
 * Checks the engine's transform hierarchy through its public calls, from euler angles and
 * reparenting to the version counter that caches watch. Each test gets a new engine from the
 * fixture, makes named objects in it, sets local or world values and compares what it reads back
 * with numbers worked out by hand. Vectors are compared by distance and angles modulo whole turns,
 * because one rotation can be written as several angles. The expected numbers take y as up, +z as
 * forward and a heading of 90 as facing +x.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/MathUtil.h"
#include "engine/runtime/Engine.h"
#include "support/TestSupport.h"

namespace {

using engine::Space;
using engine::Transform;

// An absolute distance, not a relative one; it suits the coordinates here, which stay within about
// a dozen units.
constexpr float kEps = 1e-4f;

::testing::AssertionResult Near(const glm::vec3& actual, const glm::vec3& expected,
                                float eps = kEps) {
  // A NaN in either vector makes this comparison false, so it ends as a failure and not as a
  // match.
  if (glm::length(actual - expected) <= eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
         << ", " << expected.y << ", " << expected.z << ")";
}

/// Angles equal up to whole turns.
::testing::AssertionResult SameAngles(const glm::vec3& actual, const glm::vec3& expected) {
  for (int i = 0; i < 3; ++i) {
    // The remainder alone is not enough: 359.999 against 0 leaves 359.999, and only the shorter
    // way round, 0.001, shows that they agree.
    const float d = std::fmod(std::fabs(actual[i] - expected[i]), 360.0f);
    if (std::min(d, 360.0f - d) > 1e-2f) {
      return ::testing::AssertionFailure()
             << "angles (" << actual.x << ", " << actual.y << ", " << actual.z << ") are not ("
             << expected.x << ", " << expected.y << ", " << expected.z << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

class Transforms : public ::testing::Test {
 protected:
  void SetUp() override { e_ = test::MakeEngine(); }
  // Names need not be unique, and the version test below reuses the same five in every round.
  // Without a parent, local and world values coincide.
  Transform& Make(const std::string& name, Transform* parent = nullptr) {
    return e_->CreateObject(name, parent)->transform();
  }
  std::unique_ptr<engine::Engine> e_;
};

// A rotation in degrees with the world directions that the object's own +z and +y must then have.
// Two perpendicular directions pin the rotation down completely, so the third axis needs no check.
struct EulerCase {
  const char* what;
  glm::vec3 euler;
  glm::vec3 forward;
  glm::vec3 up;
};

TEST_F(Transforms, EulerAnglesTurnTheObjectAsTheConventionSays) {
  const float s15 = std::sin(glm::radians(15.0f));
  const float c15 = std::cos(glm::radians(15.0f));
  // The last case fixes the order of the angles. Tipping by 15 first gives forward (0, -s15, c15),
  // which heading 90 then turns to (c15, -s15, 0). In the reverse order the tip would be about the
  // facing axis and forward would stay (1, 0, 0).
  const EulerCase cases[] = {
      {"no rotation faces +z", {0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {"heading 90 faces +x", {0, 90, 0}, {1, 0, 0}, {0, 1, 0}},
      {"heading 180 faces -z", {0, 180, 0}, {0, 0, -1}, {0, 1, 0}},
      {"heading -90 faces -x", {0, -90, 0}, {-1, 0, 0}, {0, 1, 0}},
      {"x 15 tips forward down", {15, 0, 0}, {0, -s15, c15}, {0, c15, s15}},
      {"x -90 looks straight up", {-90, 0, 0}, {0, 1, 0}, {0, 0, -1}},
      {"z 90 rolls up toward -x", {0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},
      {"tip applies before heading", {15, 90, 0}, {c15, -s15, 0}, {s15, c15, 0}},
  };
  for (const EulerCase& c : cases) {
    Transform& t = Make(c.what);
    t.SetEulerAngles(c.euler);
    EXPECT_TRUE(Near(t.forward(), c.forward)) << c.what;
    EXPECT_TRUE(Near(t.up(), c.up)) << c.what;
  }
}

TEST_F(Transforms, EulerAnglesReadBackNormalisedIntoZeroTo360) {
  // The x angles written stay between -90 and 90. At either end heading and roll turn about the
  // same axis, so the angles read back would no longer be unique.
  const struct {
    glm::vec3 written;
    glm::vec3 read;
  } cases[] = {
      {{10, 20, 30}, {10, 20, 30}},     {{-10, -20, -30}, {350, 340, 330}},
      {{0, 370, 0}, {0, 10, 0}},        {{0, -90, 0}, {0, 270, 0}},
      {{45, 400, -45}, {45, 40, 315}},  {{89, 30, 0}, {89, 30, 0}},
      {{0, 359.5f, 0}, {0, 359.5f, 0}}, {{-45, 180, 180}, {315, 180, 180}},
  };
  Transform& t = Make("T");
  for (const auto& c : cases) {
    t.SetLocalEulerAngles(c.written);
    const glm::vec3 read = t.localEulerAngles();
    EXPECT_TRUE(SameAngles(read, c.read))
        << "written " << c.written.x << " " << c.written.y << " " << c.written.z;
    // SameAngles accepts -10 for 350, so the range needs a check of its own: 0 is allowed, 360 is
    // not.
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(read[i], 0.0f);
      EXPECT_LT(read[i], 360.0f);
    }
    // Writing back what was read gives the same rotation.
    const glm::quat q = t.localRotation();
    t.SetLocalEulerAngles(read);
    // A quaternion and its negative are the same rotation, hence the absolute value; for unit
    // quaternions a dot product of 1 means equal.
    EXPECT_NEAR(std::fabs(glm::dot(q, t.localRotation())), 1.0f, 1e-5f);
  }
}

TEST_F(Transforms, WorldValuesComposeThroughARotatedScaledParent) {
  Transform& parent = Make("Parent");
  parent.SetPosition({1, 2, 3});
  parent.SetEulerAngles({0, 90, 0});
  parent.SetLocalScale(glm::vec3(2.0f));
  Transform& child = Make("Child", &parent);
  child.SetLocalPosition({1, 0, 0});
  child.SetLocalEulerAngles({0, 30, 0});
  child.SetLocalScale({1, 3, 1});

  // Heading 90 turns +x to -z; the parent's scale doubles the offset.
  EXPECT_TRUE(Near(child.position(), {1, 2, 1}));
  // Both turns are about y, so they simply add: 90 + 30.
  EXPECT_TRUE(SameAngles(child.eulerAngles(), {0, 120, 0}));
  EXPECT_TRUE(Near(child.lossyScale(), {2, 6, 2}));

  // A world position is turned back into a local one: (1, 6, 3) lies 4 above the parent, and its
  // scale of 2 makes that a local 2.
  child.SetPosition({1, 6, 3});
  EXPECT_TRUE(Near(child.localPosition(), {0, 2, 0}));
  child.SetEulerAngles({0, 45, 0});
  // 45 in the world less the parent's 90 is -45, which reads as 315.
  EXPECT_TRUE(SameAngles(child.localEulerAngles(), {0, 315, 0}));

  // Only the parent is written. The child's local (0, 2, 0) is kept and doubled by the scale,
  // which gives a height of 4.
  parent.SetPosition({0, 0, 0});
  EXPECT_TRUE(Near(child.position(), {0, 4, 0})) << "children follow a moved parent";
}

TEST_F(Transforms, SetParentKeepsTheWorldPoseUnlessToldNotTo) {
  Transform& parent = Make("Parent");
  parent.SetPosition({5, 0, 0});
  parent.SetEulerAngles({0, 90, 0});
  parent.SetLocalScale(glm::vec3(2.0f));

  Transform& kept = Make("Kept");
  kept.SetPosition({1, 2, 3});
  kept.SetEulerAngles({10, 20, 0});
  // Keeping the pose means new local values: the parent's scale of 2 has to be cancelled for the
  // world scale to remain 1. The parent's scale is uniform, so this works exactly under any
  // rotation.
  kept.SetParent(&parent);
  EXPECT_EQ(kept.parent(), &parent);
  EXPECT_TRUE(Near(kept.position(), {1, 2, 3}));
  EXPECT_TRUE(SameAngles(kept.eulerAngles(), {10, 20, 0}));
  EXPECT_TRUE(Near(kept.lossyScale(), {1, 1, 1}));

  kept.SetParent(nullptr);
  EXPECT_EQ(kept.parent(), nullptr);
  EXPECT_TRUE(Near(kept.position(), {1, 2, 3}));
  EXPECT_TRUE(Near(kept.localPosition(), {1, 2, 3}));

  Transform& moved = Make("Moved");
  moved.SetPosition({1, 0, 0});
  // With false the local values stay and the world pose jumps. Local (1, 0, 0) is doubled and
  // turned to (0, 0, -2), then added to the parent's (5, 0, 0).
  moved.SetParent(&parent, false);
  EXPECT_TRUE(Near(moved.localPosition(), {1, 0, 0}));
  EXPECT_TRUE(Near(moved.position(), {5, 0, -2}));
}

TEST_F(Transforms, LookAtTurnsForwardToTheTargetAndUpTowardTheGivenUp) {
  Transform& eye = Make("Eye");
  eye.SetPosition({1, 1, 1});
  eye.LookAt(glm::vec3{11, 1, 1});
  EXPECT_TRUE(Near(eye.forward(), {1, 0, 0}));
  EXPECT_TRUE(Near(eye.up(), {0, 1, 0}));
  EXPECT_TRUE(SameAngles(eye.eulerAngles(), {0, 90, 0}));

  // The given up is already perpendicular to the view direction, so it must be met exactly.
  eye.LookAt(glm::vec3{1, 1, 6}, {1, 0, 0});
  EXPECT_TRUE(Near(eye.forward(), {0, 0, 1}));
  EXPECT_TRUE(Near(eye.up(), {1, 0, 0}));

  Transform& target = Make("Target");
  target.SetPosition({1, -2, 5});
  // The offset to the target is (0, -3, 4), of length 5. World up is not perpendicular to it, so
  // the object's up can only lean that way and the check below asks just for its sign.
  eye.LookAt(target);
  EXPECT_TRUE(Near(eye.forward(), glm::normalize(glm::vec3{0, -3, 4})));
  EXPECT_GT(eye.up().y, 0.0f) << "up stays on the world-up side";

  const glm::quat before = eye.rotation();
  // The offset is zero and has no direction to normalise, so the old rotation must survive.
  eye.LookAt(eye.position());
  EXPECT_NEAR(std::fabs(glm::dot(before, eye.rotation())), 1.0f, 1e-6f) << "own position: no turn";
}

TEST_F(Transforms, RotateTurnsAboutOwnAxesInSelfSpaceAndAboutWorldAxesInWorldSpace) {
  const float s10 = std::sin(glm::radians(10.0f));
  const float c10 = std::cos(glm::radians(10.0f));
  Transform& self = Make("Self");
  self.SetEulerAngles({0, 90, 0});
  // After heading 90 the object's own x axis points along world -z, so the turn tips forward down
  // instead of rolling it.
  self.Rotate({10, 0, 0}, Space::Self);
  EXPECT_TRUE(Near(self.forward(), {c10, -s10, 0})) << "tips its own forward down";

  Transform& world = Make("World");
  world.SetEulerAngles({0, 90, 0});
  world.Rotate({10, 0, 0}, Space::World);
  EXPECT_TRUE(Near(world.forward(), {1, 0, 0})) << "world x is the facing axis: forward stays";
  EXPECT_TRUE(Near(world.up(), {0, c10, s10}));

  Transform& axis = Make("Axis");
  axis.Rotate({0, 1, 0}, 90.0f, Space::World);
  // Own z is the facing axis, so this roll leaves forward alone and shows up purely as the z
  // angle.
  axis.Rotate({0, 0, 1}, 5.0f, Space::Self);
  EXPECT_TRUE(Near(axis.forward(), {1, 0, 0}));
  EXPECT_TRUE(SameAngles(axis.eulerAngles(), {0, 90, 5}));
}

TEST_F(Transforms, PointsAndDirectionsConvertBetweenLocalAndWorldSpace) {
  Transform& t = Make("T");
  t.SetPosition({10, 0, 0});
  t.SetEulerAngles({0, 90, 0});
  t.SetLocalScale({2, 2, 2});

  // Scale, then rotation, then position: (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0), then (12, 0,
  // 0).
  EXPECT_TRUE(Near(t.TransformPoint({0, 0, 1}), {12, 0, 0}));
  EXPECT_TRUE(Near(t.InverseTransformPoint({12, 0, 0}), {0, 0, 1}));
  EXPECT_TRUE(Near(t.TransformDirection({0, 0, 1}), {1, 0, 0})) << "directions ignore scale";
  EXPECT_TRUE(Near(t.InverseTransformDirection({1, 0, 0}), {0, 0, 1}));
  EXPECT_TRUE(Near(t.TransformVector({0, 0, 1}), {2, 0, 0})) << "vectors are scaled";

  // Three different components with mixed signs, so a swapped axis or a lost sign cannot cancel
  // out in the round trip.
  const glm::vec3 p{3, -4, 7};
  EXPECT_TRUE(Near(t.InverseTransformPoint(t.TransformPoint(p)), p));

  t.Translate({0, 0, 1});
  EXPECT_TRUE(Near(t.position(), {11, 0, 0})) << "own-space moves follow the facing, not the scale";
  t.Translate({0, 0, 1}, Space::World);
  EXPECT_TRUE(Near(t.position(), {11, 0, 1}));
}

// worldVersion() is what pose caches (the physics module's) trust to skip what did not move:
// it must rise on every change up the tree, also after a read in between, and on nothing else.
TEST_F(Transforms, TheWorldVersionRisesWithEveryChangeUpTheTreeAndWithNothingElse) {
  const struct {
    const char* what;
    // The lambdas capture nothing and so convert to plain function pointers. The hand itself is
    // not passed, which is why the first case reaches it as the arm's child 0.
    void (*change)(Transform& root, Transform& arm, Transform& finger, Transform& other);
    bool rises;
  } cases[] = {
      {"the hand moves",
       [](Transform& r, Transform& a, Transform& f, Transform& o) {
         a.GetChild(0)->SetLocalPosition({0, 1, 0});
       },
       true},
      {"the arm turns",
       [](Transform& r, Transform& a, Transform& f, Transform& o) {
         a.Rotate({0, 30, 0});
       },
       true},
      {"the root is scaled",
       [](Transform& r, Transform& a, Transform& f, Transform& o) {
         r.SetLocalScale({2, 2, 2});
       },
       true},
      {"the arm moves to another parent",
       [](Transform& r, Transform& a, Transform& f, Transform& o) { a.SetParent(&o, false); },
       true},
      {"the root moves, the arm is read, the root moves back",
       [](Transform& r, Transform& a, Transform& f, Transform& o) {
         r.SetPosition({1, 0, 0});
         (void)a.position();
         // The pose ends where it began, yet the version must differ: whoever read in between
         // holds the moved pose and has to notice the way back.
         r.SetPosition({0, 0, 0});
       },
       true},
      {"another tree moves",
       [](Transform& r, Transform& a, Transform& f, Transform& o) {
         o.SetPosition({5, 0, 0});
       },
       false},
      {"the hand's own child moves",
       [](Transform& r, Transform& a, Transform& f, Transform& o) {
         // Changes travel down the tree only, so a child's move leaves its parent's world pose
         // alone.
         f.SetLocalPosition({0, 0, 1});
       },
       false},
      {"everything is read",
       [](Transform& r, Transform& a, Transform& f, Transform& o) {
         (void)f.position();
         (void)o.rotation();
       },
       false},
  };
  for (const auto& c : cases) {
    // A fresh tree: Root / Arm / Hand / Finger, and Other beside it.
    Transform& root = Make("Root");
    Transform& arm = Make("Arm", &root);
    Transform& hand = Make("Hand", &arm);
    Transform& finger = Make("Finger", &hand);
    Transform& other = Make("Other");
    (void)hand.localToWorldMatrix();  // as a cache takes it: the matrix, then the version
    const uint64_t seen = hand.worldVersion();
    c.change(root, arm, finger, other);
    EXPECT_EQ(hand.worldVersion() != seen, c.rises) << c.what;
    (void)hand.localToWorldMatrix();
    const uint64_t read = hand.worldVersion();
    // The arm is still above the hand in every case, even after it went to another parent, so this
    // move must always show.
    arm.Translate({0, 0, 1});
    EXPECT_NE(hand.worldVersion(), read) << c.what << ": and again after the next read";
  }
}

}  // namespace
