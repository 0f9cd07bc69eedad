// Ray queries, the hit-object rule, trigger events and rigid bodies.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/runtime/Engine.h"
#include "support/TestSupport.h"

namespace {

using engine::BoxCollider;
using engine::Collider;
using engine::GameObject;
using engine::Physics;
using engine::Ray;
using engine::RaycastHit;
using engine::Rigidbody;

// Adds an object with a box collider centred on `pos`, `size` being its full extents. It returns
// the object, since ray hits are compared by object; tests fetch the collider from it when they
// need to change it.
GameObject* Box(engine::Engine& e, const std::string& name, const glm::vec3& pos,
                const glm::vec3& size = glm::vec3(1.0f), bool trigger = false) {
  GameObject* go = e.CreateObject(name);
  go->transform().SetPosition(pos);
  auto* box = go->AddComponent<BoxCollider>();
  box->size = size;
  box->isTrigger = trigger;
  return go;
}

/// Records trigger calls as "enter Other" / "exit Other".
class TriggerLog : public engine::Behaviour {
 public:
  // Calls in the order they arrived. Tests compare the whole list, which checks number and order
  // as well as names.
  std::vector<std::string> calls;
  void OnTriggerEnter(Collider& other) override {
    calls.push_back("enter " + other.gameObject().name());
  }
  void OnTriggerExit(Collider& other) override {
    calls.push_back("exit " + other.gameObject().name());
  }
};

// Starts at the origin, so for a box on the z axis the hit distance equals the z of its near face.
const Ray kAlongZ{{0, 0, 0}, {0, 0, 1}};

TEST(PhysicsTest, RayMeetsTheNearestColliderSoAWallBlocksTheTarget) {
  auto e = test::MakeEngine();
  Box(*e, "Target", {0, 0, 10});
  // The near face is at 5 - 0.1 = 4.9. The wall is created after the target, so the first collider
  // made is not the right answer here.
  GameObject* wall = Box(*e, "Wall", {0, 0, 5}, {4, 4, 0.2f});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Of(*e).Raycast(kAlongZ, 100.0f, &hit));
  EXPECT_EQ(hit.gameObject, wall);
  EXPECT_NEAR(hit.distance, 4.9f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.9f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);

  wall->GetComponent<BoxCollider>()->SetEnabled(false);  // a disabled collider blocks nothing
  // No frame is stepped in between: the query must respect the disabled collider at once.
  ASSERT_TRUE(Physics::Of(*e).Raycast(kAlongZ, 100.0f, &hit));
  EXPECT_EQ(hit.gameObject->name(), "Target");
}

TEST(PhysicsTest, RayStopsAtItsMaximumLength) {
  auto e = test::MakeEngine();
  Box(*e, "Target", {0, 0, 10});
  RaycastHit hit;
  // The target's near face is at 10 - 0.5 = 9.5, so a ray of 9.0 falls short and one of 9.6
  // reaches it.
  EXPECT_FALSE(Physics::Of(*e).Raycast(kAlongZ, 9.0f, &hit));
  EXPECT_TRUE(Physics::Of(*e).Raycast(kAlongZ, 9.6f, &hit));
}

TEST(PhysicsTest, LayerMaskSkipsIgnoreRaycastByDefaultButTriggersAreHit) {
  auto e = test::MakeEngine();
  Box(*e, "Target", {0, 0, 10});
  GameObject* helper = Box(*e, "Helper", {0, 0, 3}, glm::vec3(1.0f), true);
  // The helper is the nearest box, with its face at 2.5, so the default mask must be what lets the
  // ray go on to the prompt at 5.5.
  helper->SetLayer(engine::kIgnoreRaycastLayer);
  GameObject* prompt = Box(*e, "Prompt", {0, 0, 6}, glm::vec3(1.0f), true);
  Physics& p = Physics::Of(*e);
  RaycastHit hit;
  ASSERT_TRUE(p.Raycast(kAlongZ, 100.0f, &hit));
  EXPECT_EQ(hit.gameObject, prompt);
  ASSERT_TRUE(p.Raycast(kAlongZ, 100.0f, &hit, engine::kAllLayers));
  EXPECT_EQ(hit.gameObject, helper);
  // A mask with only layer 3 set; none of these boxes is put in that layer, so nothing is hit.
  EXPECT_FALSE(p.Raycast(kAlongZ, 100.0f, &hit, 1u << 3));
}

TEST(PhysicsTest, RayStartingInsideAColliderDoesNotReportIt) {
  auto e = test::MakeEngine();
  // The box spans -1 to 1 and the sphere reaches 0.5 around the same point, so the ray starts
  // inside both. Neither may be reported on the way out, and two collider shapes are covered by
  // one ray.
  Box(*e, "Self", {0, 0, 0}, glm::vec3(2.0f));
  auto* sphere = e->CreateObject("Head")->AddComponent<engine::SphereCollider>();
  sphere->radius = 0.5f;
  Box(*e, "Wall", {0, 0, 5});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Of(*e).Raycast(kAlongZ, 100.0f, &hit));
  EXPECT_EQ(hit.gameObject->name(), "Wall");
}

TEST(PhysicsTest, HitObjectIsTheRigidBodysObjectWhenTheColliderIsOnAChild) {
  auto e = test::MakeEngine();
  GameObject* clown = e->CreateObject("Clown");
  auto* rb = clown->AddComponent<Rigidbody>();
  rb->isKinematic = true;
  GameObject* head = Box(*e, "Head", {0, 0, 5});
  // The body is on the parent and the collider on the child, so the hit's collider and its
  // gameObject name different objects.
  head->transform().SetParent(&clown->transform());
  GameObject* loose = Box(*e, "Loose", {3, 0, 5});
  Physics& p = Physics::Of(*e);
  RaycastHit hit;
  ASSERT_TRUE(p.Raycast(kAlongZ, 100.0f, &hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Head");
  EXPECT_EQ(hit.gameObject, clown);
  // This box has no rigid body on itself or a parent, so the hit object is the collider's own.
  ASSERT_TRUE(p.Raycast({{3, 0, 0}, {0, 0, 1}}, 100.0f, &hit));
  EXPECT_EQ(hit.gameObject, loose);
}

TEST(PhysicsTest, CollidersFollowTheirObjectsAtTheNextStep) {
  auto e = test::MakeEngine();
  GameObject* door = Box(*e, "Door", {0, 0, 5});
  // One step with the door at its first place, so the later move has to update a collider that has
  // already been stepped.
  test::StepFrames(*e, 1);
  door->transform().SetPosition({10, 0, 5});
  // The unit box becomes 4 m deep, so its near face is at 5 - 2 = 3, the distance checked below.
  door->transform().SetLocalScale({1, 1, 4});  // world scale applies
  test::StepFrames(*e, 2);
  RaycastHit hit;
  EXPECT_FALSE(Physics::Of(*e).Raycast(kAlongZ, 100.0f, &hit));
  ASSERT_TRUE(Physics::Of(*e).Raycast({{10, 0, 0}, {0, 0, 1}}, 100.0f, &hit));
  EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
}

TEST(PhysicsTest, PickColliderAnswersWithTheHitObject) {
  auto e = test::MakeEngine();
  GameObject* window = Box(*e, "Window", {0, 0, 5});
  // Asserted first because the next lines call through it.
  ASSERT_TRUE(e->pickCollider);
  EXPECT_EQ(e->pickCollider(kAlongZ, 50.0f), window);
  EXPECT_EQ(e->pickCollider({{0, 0, 0}, {0, 0, -1}}, 50.0f), nullptr);
}

TEST(PhysicsTest, BoxMovedThroughAVolumeEntersAndExitsOnceEachOnBothObjects) {
  auto e = test::MakeEngine();
  GameObject* volume = Box(*e, "Hut", {0, 0, 0}, glm::vec3(2.0f), true);
  auto* volumeLog = volume->AddComponent<TriggerLog>();
  GameObject* mover = Box(*e, "Player", {-5, 0, 0}, glm::vec3(0.5f));
  auto* moverLog = mover->AddComponent<TriggerLog>();
  for (int i = 0; i <= 100; ++i) {
    // Moves from x = -5 to 5. The two overlap while |x| is below 1 + 0.25 = 1.25, about 25 of the
    // 0.1 m steps, so the mover can't jump over the volume between frames.
    mover->transform().SetPosition({-5.0f + 0.1f * i, 0, 0});
    e->time().SetFixedDeltaTime(1.0f / 60.0f);
    test::StepFrames(*e, 1);
  }
  EXPECT_EQ(volumeLog->calls, (std::vector<std::string>{"enter Player", "exit Player"}));
  // Both objects carry a log because each side of a pair gets its own call, named after the other.
  EXPECT_EQ(moverLog->calls, (std::vector<std::string>{"enter Hut", "exit Hut"}));
}

// One way to take the mover out of play. The engine is passed along because destroying an object
// goes through it.
struct SwitchCase {
  const char* name;
  void (*switchOff)(engine::Engine& e, GameObject& mover);
};

TEST(PhysicsTest, ColliderSwitchedOffInsideAVolumeRaisesExit) {
  const SwitchCase cases[] = {
      {"collider disabled",
       [](engine::Engine&, GameObject& m) { m.GetComponent<BoxCollider>()->SetEnabled(false); }},
      {"object deactivated", [](engine::Engine&, GameObject& m) { m.SetActive(false); }},
      {"object destroyed", [](engine::Engine& e, GameObject& m) { e.Destroy(&m); }},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = test::MakeEngine();
    GameObject* volume = Box(*e, "Hut", {0, 0, 0}, glm::vec3(2.0f), true);
    // The log sits on the volume, which outlives the mover in the case that destroys it.
    auto* log = volume->AddComponent<TriggerLog>();
    GameObject* mover = Box(*e, "Player", {0, 0, 0}, glm::vec3(0.5f));
    // The enter must be raised before the switch, or there would be no open pair to end with an
    // exit.
    test::StepFrames(*e, 3);
    c.switchOff(*e, *mover);
    test::StepFrames(*e, 3);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"enter Player", "exit Player"}));
  }
}

TEST(PhysicsTest, VolumeActivatedAroundAColliderRaisesEnter) {
  auto e = test::MakeEngine();
  Box(*e, "Player", {0, 0, 0}, glm::vec3(0.5f));
  GameObject* volume = Box(*e, "Zone", {0, 0, 0}, glm::vec3(2.0f), true);
  auto* log = volume->AddComponent<TriggerLog>();
  // Switched off before the first frame, so the single enter in the list can only come from the
  // activation below.
  volume->SetActive(false);
  test::StepFrames(*e, 2);
  volume->SetActive(true);
  test::StepFrames(*e, 2);
  EXPECT_EQ(log->calls, (std::vector<std::string>{"enter Player"}));
}

// A step reads only what moved and tests again only the pairs where something changed: each
// way a standing collider can come into or leave a standing volume is still seen, and content
// that stays as it is keeps its pair without new events.
TEST(PhysicsTest, EveryChangeToStandingContentIsSeenAndUnchangedPairsStayAsTheyWere) {
  // The zone spans -1 to 1 and the unscaled crate reaches 0.5 each way, so along x they overlap
  // while their centres are less than 1.5 m apart. A crate at x = 5 starts well outside.
  struct Scene {
    GameObject* zone;   // a 2 m volume at the origin
    GameObject* cart;   // a root at the origin
    GameObject* crate;  // a 1 m box on the cart
  };
  const struct {
    const char* what;
    glm::vec3 crateAt;  // on the cart, before the change
    bool crateIsAVolume;
    void (*change)(engine::Engine& e, const Scene& s);
    // All calls on the zone's log for the whole run, including an enter raised before the change.
    std::vector<std::string> calls;
  } cases[] = {
      {"nothing changes", {0, 0, 0}, false, [](engine::Engine&, const Scene&) {}, {"enter Crate"}},
      {"its parent moves it in",
       {5, 0, 0},
       false,
       [](engine::Engine&, const Scene& s) {
         // The crate's own local position stays (5, 0, 0); only its world position changes, to -5
         // + 5 = 0.
         s.cart->transform().SetPosition({-5, 0, 0});
       },
       {"enter Crate"}},
      {"its parent's scale draws it in",
       {5, 0, 0},
       false,
       [](engine::Engine&, const Scene& s) { s.cart->transform().SetLocalScale(glm::vec3(0.1f)); },
       {"enter Crate"}},
      {"it moves to another parent, which puts it in",
       {5, 0, 0},
       false,
       [](engine::Engine& e, const Scene& s) {
         // The shelf is made during the change and stands at x = -5, so the crate's unchanged
         // local x of 5 lands at the origin.
         GameObject* shelf = e.CreateObject("Shelf");
         shelf->transform().SetPosition({-5, 0, 0});
         s.crate->transform().SetParent(&shelf->transform(), false);  // keeps its (5, 0, 0)
       },
       {"enter Crate"}},
      {"its box grows into it",
       {2.5f, 0, 0},
       false,
       [](engine::Engine&, const Scene& s) {
         // At x = 2.5 a 1 m box starts at x = 2, clear of the zone's edge at 1. At 4 m wide it
         // spans 0.5 to 4.5 and reaches in, with no transform touched.
         s.crate->GetComponent<BoxCollider>()->size = {4, 1, 1};
       },
       {"enter Crate"}},
      {"it becomes a volume itself",
       {0, 0, 0},
       false,
       [](engine::Engine&, const Scene& s) {
         // Two volumes raise nothing between them, so the open pair ends with an exit although
         // nothing moved.
         s.crate->GetComponent<BoxCollider>()->isTrigger = true;
       },
       {"enter Crate", "exit Crate"}},
      {"a volume in it becomes solid",
       {0, 0, 0},
       true,
       [](engine::Engine&, const Scene& s) {
         // As a volume the crate raised no enter in the first frames, so the one expected call
         // comes from this change.
         s.crate->GetComponent<BoxCollider>()->isTrigger = false;
       },
       {"enter Crate"}},
      {"the volume moves off it",
       {0, 0, 0},
       false,
       [](engine::Engine&, const Scene& s) {
         // The zone now spans y 4 to 6, clear of the crate's top at 0.5.
         s.zone->transform().SetPosition({0, 5, 0});
       },
       {"enter Crate", "exit Crate"}},
  };
  for (const auto& c : cases) {
    auto e = test::MakeEngine();
    Scene s;
    s.zone = Box(*e, "Zone", {0, 0, 0}, glm::vec3(2.0f), true);
    auto* log = s.zone->AddComponent<TriggerLog>();
    s.cart = e->CreateObject("Cart");
    s.crate = Box(*e, "Crate", c.crateAt, glm::vec3(1.0f), c.crateIsAVolume);
    // Keeps the world position. The cart is at the origin, so crateAt is the crate's local
    // position as well.
    s.crate->transform().SetParent(&s.cart->transform(), true);
    // These frames settle the starting pairs, so that what follows is seen as a change to standing
    // content and not as new content.
    test::StepFrames(*e, 3);
    c.change(*e, s);
    test::StepFrames(*e, 3);
    EXPECT_EQ(log->calls, c.calls) << c.what;
  }
}

TEST(PhysicsTest, StaticTriggersOverlappingEachOtherRaiseNothing) {
  auto e = test::MakeEngine();
  auto* a = Box(*e, "A", {0, 0, 0}, glm::vec3(2.0f), true)->AddComponent<TriggerLog>();
  // Spans x -0.5 to 1.5, which overlaps A's -1 to 1, so the silence isn't due to distance.
  Box(*e, "B", {0.5f, 0, 0}, glm::vec3(2.0f), true);
  test::StepFrames(*e, 3);
  EXPECT_TRUE(a->calls.empty());
}

TEST(PhysicsTest, KinematicBodyFallsFromWhereItIsWhenMadeNonKinematic) {
  auto e = test::MakeEngine();
  Box(*e, "Floor", {0, -0.5f, 0}, {20, 1, 20});
  GameObject* hand = e->CreateObject("Hand");
  GameObject* map = Box(*e, "Map", {0, 0, 0}, {0.4f, 0.1f, 0.4f});
  // Keeps the local offset of zero, so the map sits exactly where the hand is.
  map->transform().SetParent(&hand->transform(), false);
  auto* rb = map->AddComponent<Rigidbody>();
  rb->isKinematic = true;
  hand->transform().SetPosition({2, 3, 0});  // a kinematic child moves with its parent
  test::StepFrames(*e, 30);
  // After 30 frames it is still at the hand's height: a kinematic body follows its parent and
  // doesn't fall.
  EXPECT_NEAR(map->transform().position().y, 3.0f, 1e-4f);

  // Detached with its world position kept, so the fall starts at (2, 3, 0) and the hand no longer
  // carries the map.
  map->transform().SetParent(nullptr, true);
  rb->isKinematic = false;
  test::StepFrames(*e, 120);
  const glm::vec3 p = map->transform().position();
  EXPECT_NEAR(p.x, 2.0f, 0.05f);
  // The map is 0.1 m thick, so its centre rests 0.05 m above the floor's top at y = 0.
  EXPECT_NEAR(p.y, 0.05f, 0.05f);  // resting on the floor
}

TEST(PhysicsTest, DebugLinesAreKeptForTheirTime) {
  auto e = test::MakeEngine();
  Physics& p = Physics::Of(*e);
  // The draw calls are static and take no engine, yet the lines show up in this engine's Physics.
  // The second argument is a direction, added to the start to give the line's end.
  Physics::DrawRay({0, 0, 0}, {0, 0, 3}, {1, 0, 0, 1}, 0.5f);
  Physics::DrawLine({0, 0, 0}, {1, 0, 0}, {0, 1, 0, 1}, 0.0f);
  // The line with a time of zero is also listed until frames have run.
  ASSERT_EQ(p.debugLines().size(), 2u);
  EXPECT_EQ(p.debugLines()[0].to, glm::vec3(0, 0, 3));
  test::StepFrames(*e, 60);
  EXPECT_TRUE(p.debugLines().empty());
}

}  // namespace
