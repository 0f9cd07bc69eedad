// The clown house as the gameplay scene builds it for levels 5 to 8: its navigation (the patrol
// keeps to the front rooms, every hiding place, door and exit can be walked to), what stops the
// clown's sight ray, and the house doors that stay shut until a level enables their door boxes.
#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Engine.h"
#include "game/GameTestSupport.h"
#include "kit/fps/FirstPersonLook.h"
#include "kit/fps/InteractionManager.h"
#include "kit/fps/SwingDoor.h"
#include "support/TestSupport.h"

namespace game {
namespace {

constexpr float kFloor = 25.45f;
constexpr float kSightHeight = 0.95f;  // the clown's sight ray above its soles

/// The south wing (south corridor, bathroom, clown's bedroom, ring room, workshop) and the closets
/// off the corridor: everything south of the corridor but the dining room.
bool BehindTheCorridor(const glm::vec3& p) {
  return p.z < -116.3f && p.x > 77.9f;
}

/// Points every 0.25 m along a path's corners.
std::vector<glm::vec3> Samples(const std::vector<glm::vec3>& corners) {
  std::vector<glm::vec3> out;
  for (size_t i = 1; i < corners.size(); ++i) {
    const glm::vec3 a = corners[i - 1], b = corners[i];
    const int n = std::max(1, static_cast<int>(glm::length(b - a) / 0.25f));
    for (int k = 0; k <= n; ++k) out.push_back(a + (b - a) * (static_cast<float>(k) / n));
  }
  return out;
}

class ClownHouse : public gametest::LevelScene, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override { LoadLevel(GetParam()); }

  const engine::NavMesh& Mesh() { return *engine::NavMeshBuilder::Of(*e_).mesh(); }
  glm::vec3 At(const std::string& path, float y = kFloor) {
    engine::GameObject* o = Find(path);
    if (!o) return glm::vec3(0.0f);
    glm::vec3 p = o->transform().position();
    p.y = y;
    return p;
  }
  /// A path that really gets there: complete, and ending within 0.3 m of the goal.
  ::testing::AssertionResult Reaches(const glm::vec3& from, const glm::vec3& to,
                                     std::vector<glm::vec3>* corners = nullptr) {
    bool partial = false;
    std::vector<glm::vec3> c = Mesh().FindPath(from, to, &partial);
    if (corners) *corners = c;
    if (c.empty()) return ::testing::AssertionFailure() << "no path at all";
    const glm::vec3 end = c.back();
    const float miss = glm::length(glm::vec2(end.x - to.x, end.z - to.z));
    if (partial || miss > 0.3f) {
      return ::testing::AssertionFailure()
             << "the path stops at (" << end.x << ", " << end.z << "), " << miss << " m short";
    }
    return ::testing::AssertionSuccess();
  }
  glm::vec3 Start() { return At("StartMarkers/L" + std::to_string(GetParam()) + "PlayerStart"); }
};

TEST_P(ClownHouse, ThePatrolPointsReachEachOtherWithoutEnteringTheSouthWing) {
  ASSERT_TRUE(warnings_.empty()) << warnings_.front();
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) {
      if (i == j) continue;
      const std::string a = "PatrolPoints/Patrol" + std::to_string(i);
      const std::string b = "PatrolPoints/Patrol" + std::to_string(j);
      std::vector<glm::vec3> corners;
      ASSERT_TRUE(Reaches(At(a), At(b), &corners)) << a << " -> " << b;
      for (const glm::vec3& p : Samples(corners)) {
        ASSERT_FALSE(BehindTheCorridor(p))
            << a << " -> " << b << " passes (" << p.x << ", " << p.z << ")";
      }
    }
  }
}

TEST_P(ClownHouse, EveryHidingPlaceDoorwayAndExitCanBeWalkedToFromTheStart) {
  std::vector<std::string> goals = {"BotMarkers/HideCostumeRoom",   "BotMarkers/HideHallStatue",
                                    "BotMarkers/HideParlourScreen", "BotMarkers/HideKitchenIsland",
                                    "BotMarkers/HidePantry",        "BotMarkers/CatchSpot"};
  const int level = GetParam();
  if (level == 5 || level == 6) goals.push_back("Levels/Level" + std::to_string(level) + "/Exit");
  for (const std::string& goal : goals) EXPECT_TRUE(Reaches(Start(), At(goal))) << goal;
  if (level == 8) {
    EXPECT_TRUE(Reaches(Start(), At("Levels/Level8/L8Collider", 25.0f))) << "the side yard";
    EXPECT_TRUE(Reaches(Start(), At("Levels/Level8/Exit", 25.0f))) << "the yard gate";
  }
  // Doorways: the middle of each door's opening (half a leaf along the hinge's +x).
  for (const char* door :
       {"World/ClownHouse/Doors/StoreRoomDoor", "World/ClownHouse/Doors/BathroomDoor",
        "World/ClownHouse/Doors/ClownBedroomDoor", "World/ClownHouse/Doors/WorkshopDoor",
        "World/ClownHouse/Doors/OfficeDoor", "World/ClownHouse/Doors/SideDoor",
        "World/ClownHouse/Doors/PantryDoor", "World/DoorSlots/HallDoor",
        "World/DoorSlots/RingDoor"}) {
    engine::GameObject* hinge = Find(door);
    ASSERT_NE(hinge, nullptr);
    // The closed leaf's line: the hinge's heading as the scene set it (open doors turn).
    const float heading = glm::radians(hinge->transform().localEulerAngles().y);
    glm::vec3 middle = hinge->transform().position() +
                       0.5f * glm::vec3(std::cos(heading), 0.0f, -std::sin(heading));
    middle.y = kFloor;
    EXPECT_TRUE(Reaches(Start(), middle)) << door;
  }
}

TEST_P(ClownHouse, TheJammedFrontDoorKeepsEveryPathOutOfTheFrontDoorway) {
  std::vector<glm::vec3> corners;
  const glm::vec3 hall(84.5f, kFloor, -110.0f), porch(84.5f, kFloor, -106.8f);
  ASSERT_TRUE(Reaches(hall, porch, &corners)) << "the porch is reached the long way round";
  for (const glm::vec3& p : Samples(corners)) {
    ASSERT_FALSE(p.x > 83.9f && p.x < 85.1f && p.z > -108.4f && p.z < -107.9f)
        << "the path goes through the front door at (" << p.x << ", " << p.z << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(HouseLevels, ClownHouse, ::testing::Values(5, 6, 7, 8),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

class ClownHouseSight : public gametest::LevelScene {
 protected:
  void SetUp() override { LoadLevel(5); }
  /// What a horizontal sight ray from (x, z) at the clown's sight height meets first.
  std::string FirstHit(float x, float z, const glm::vec3& direction, float range = 10.0f) {
    engine::Physics& physics = engine::Physics::Of(*e_);
    physics.SyncTransforms();
    engine::RaycastHit hit;
    const engine::Ray ray{glm::vec3(x, kFloor + kSightHeight, z), glm::normalize(direction)};
    if (!physics.Raycast(ray, range, &hit)) return "";
    return hit.collider->gameObject().path();
  }
};

TEST_F(ClownHouseSight, CoverAndCurtainsStopTheSightRayButTheDiningTableDoesNot) {
  const glm::vec3 west(-1, 0, 0), south(0, 0, -1);
  struct Case {
    float x, z;
    glm::vec3 dir;
    std::string stopsAt;
  } cases[] = {
      {76.0f, -111.0f, west, "World/ClownHouse/Furniture/Sofa/Back"},
      {84.2f, -115.0f, south, "World/ClownHouse/Curtains/BeadCurtain"},
      {84.9f, -117.0f, south, "World/ClownHouse/Curtains/CostumeRail0"},
      {93.3f, -113.0f, glm::vec3(0, 0, 1), "World/ClownHouse/Furniture/Island/Top"},
      // Across the dining table: the ray passes over the table and the chairs to the far wall.
      {73.7f, -117.0f, south, "World/ClownHouse/Shell/InnerWalls/BedroomNorth0"},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstHit(c.x, c.z, c.dir), c.stopsAt) << c.x << ", " << c.z;
}

TEST_F(ClownHouseSight, AHouseDoorCannotBeUsedUntilItsDoorBoxIsEnabled) {
  engine::GameObject& hinge = *Find("World/ClownHouse/Doors/StoreRoomDoor");
  auto* door = hinge.GetComponent<kit::fps::SwingDoor>();
  auto* box = hinge.GetComponent<engine::BoxCollider>();
  ASSERT_TRUE(door && box);
  EXPECT_FALSE(box->enabled()) << "the scene leaves the door box off";

  // The player in the corridor, a step from the door, looking at it.
  engine::GameObject& player = *Find("Player");
  player.transform().SetPosition(glm::vec3(88.05f, kFloor, -114.9f));
  player.GetComponent<kit::fps::FirstPersonLook>()->SetLookAngles(180.0f, 10.0f);
  Step(2);
  auto& hands = *player.GetComponent<kit::fps::InteractionManager>();
  hands.Aim();
  EXPECT_EQ(hands.target(), nullptr) << "the leaf alone is not a target";
  hands.Interact();
  StepSeconds(1.0);
  EXPECT_FLOAT_EQ(door->currentAngle(), 0.0f) << "the door stayed shut";

  box->SetEnabled(true);
  Step(1);
  hands.Aim();
  EXPECT_EQ(hands.target(), door);
  hands.Interact();
  StepSeconds(1.5);
  EXPECT_GT(std::fabs(door->currentAngle()), 80.0f) << "the enabled door opens";
}

}  // namespace
}  // namespace game
