// Level 8 as stored in the gameplay scene, played in process: the director's set-up, the escape
// trigger in the side yard that sets the clown on the player, and what each kind of catch does
// to the friend.
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/runtime/Engine.h"
#include "game/GameTestSupport.h"
#include "game/clown/ClownHandler.h"
#include "game/clown/ClownHandler1.h"
#include "game/core/GameManager.h"
#include "game/gameplay/GamePlayScript.h"
#include "game/levels/L8Collider.h"
#include "game/levels/L8Script.h"
#include "support/TraceEvents.h"

namespace game {
namespace {

constexpr const char* kSideDoor = "World/ClownHouse/Doors/SideDoor";
constexpr const char* kPantryDoor = "World/ClownHouse/Doors/PantryDoor";
constexpr const char* kFriend = "Levels/Level8/L8Friend";

class Level8 : public gametest::LevelScene {
 protected:
  void SetUp() override { LoadLevel(8); }

  engine::Collider& PlayerBody() {
    return *Find("Player")->GetComponent<engine::CharacterController>();
  }
  engine::Collider& FriendBody() { return *Find(kFriend)->GetComponent<engine::CapsuleCollider>(); }
  L8Collider& EscapeTrigger() {
    return *Find("Levels/Level8/L8Collider")->GetComponent<L8Collider>();
  }
  ClownHandler& Patrol() { return *Find("Clown")->GetComponent<ClownHandler>(); }
  ClownHandler1& Chase() { return *Find("Clown")->GetComponent<ClownHandler1>(); }
  engine::NavMeshAgent& ClownAgent() {
    return *Find("Clown")->GetComponent<engine::NavMeshAgent>();
  }
  glm::vec3 PlayerAt() { return Find("Player")->transform().position(); }
  bool FailedPanelShown() { return GamePlayScript::Static->popups[1]->activeSelf(); }

  /// Game time of the first start of the sound at `path`; -1 when it never started.
  double Played(const std::string& path) const {
    for (const auto& ev : test::CapturedEvents(e_->trace(), "sound")) {
      if (ev["path"] == path && ev["action"] == "play") return ev["t"].get<double>();
    }
    return -1.0;
  }
};

TEST_F(Level8, TheDirectorOpensTheSideAndPantryDoorsStandsTheFriendAndPlaysTheEscapeLater) {
  L8Script* director = L8Script::Static.get();
  ASSERT_NE(director, nullptr);
  ASSERT_TRUE(director->door1 && director->door2);
  EXPECT_EQ(&director->door1->gameObject(), Find(kSideDoor));
  EXPECT_EQ(&director->door2->gameObject(), Find(kPantryDoor));
  EXPECT_TRUE(director->door1->enabled() && director->door2->enabled()) << "usable from the start";

  ASSERT_TRUE(director->kid);
  EXPECT_EQ(&director->kid->gameObject(), Find(kFriend));
  EXPECT_TRUE(Find(kFriend)->CompareTag("kid"))
      << "the clown's sight catches the player through the friend";
  EXPECT_EQ(director->kid->currentState(), "Idle1") << "standing from the first frame";

  ASSERT_TRUE(director->cutScene);
  EXPECT_EQ(director->cutScene.get(), Find("Levels/Level8/L8RescueSet"));
  EXPECT_FALSE(director->cutScene->activeSelf()) << "the rescue waits for the exit";

  ASSERT_TRUE(director->escapeSound);
  const std::string sound = "Levels/Level8";
  EXPECT_EQ(&director->escapeSound->gameObject(), Find(sound));
  StepSeconds(1.6);
  EXPECT_NEAR(Played(sound), 1.5 + 1.0 / 60, 1.0 / 60 + 1e-6)
      << "1.5 s after the level's first frame";
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

TEST_F(Level8, TheEscapeTriggerSetsTheClownOnThePlayerOnceAndOnlyForThePlayer) {
  GameManager& gm = GameManager::Instance();
  EXPECT_FALSE(Chase().enabled()) << "the chase is off in the scene";

  // The friend following the player (tagged "kid") walks through without effect.
  EscapeTrigger().OnTriggerEnter(FriendBody());
  EXPECT_FALSE(gm.isPlayerEscaped);
  EXPECT_FALSE(Chase().enabled());

  EscapeTrigger().OnTriggerEnter(PlayerBody());
  EXPECT_TRUE(gm.isPlayerEscaped);
  EXPECT_TRUE(Chase().enabled());

  // Once is once: a second entry switches nothing on again.
  Chase().SetEnabled(false);
  gm.isPlayerEscaped = false;
  EscapeTrigger().OnTriggerEnter(PlayerBody());
  EXPECT_FALSE(gm.isPlayerEscaped);
  EXPECT_FALSE(Chase().enabled());
}

TEST_F(Level8, BeforeTheEscapeTheClownPatrolsAndAfterItRunsAtThePlayer) {
  StepSeconds(3.0);
  const engine::Transform* point = Patrol().destination();
  ASSERT_NE(point, nullptr) << "the clown walks the house's patrol";
  EXPECT_LT(glm::distance(ClownAgent().destination(), point->position()), 0.01f);
  EXPECT_FALSE(Chase().chasing());
  EXPECT_LT(ClownAgent().speed, 2.0f) << "patrol pace";

  EscapeTrigger().OnTriggerEnter(PlayerBody());
  StepSeconds(0.2);
  EXPECT_TRUE(Chase().chasing());
  EXPECT_FALSE(Patrol().noticed()) << "the patrol has fallen silent, it did not notice anyone";
  EXPECT_EQ(Patrol().destination(), point);
  EXPECT_LT(glm::distance(ClownAgent().destination(), PlayerAt()), 0.5f);
  EXPECT_EQ(ClownAgent().speed, 4.0f);
}

TEST_F(Level8, TheClownsSightMeetingTheFriendGivesThePlayerAway) {
  // The friend stands in the clown's way, 1.5 m ahead of its sight, the player far behind it.
  engine::GameObject& friendObject = *Find(kFriend);
  friendObject.GetComponent<engine::NavMeshAgent>()->SetEnabled(false);
  const engine::Transform& sight = Find("Clown/Hips/Spine/Chest/ClownSight")->transform();
  friendObject.transform().SetPosition(sight.position() + 1.5f * sight.forward() -
                                       glm::vec3(0, 0.95f, 0));
  ASSERT_FALSE(GameManager::Instance().isPlayerDetect);
  Step(2);
  EXPECT_TRUE(GameManager::Instance().isPlayerDetect);
  StepSeconds(0.2);
  EXPECT_TRUE(Patrol().noticed()) << "and the patrol turns on the player";
}

/// A catch in each phase of the level, and whether the friend is still there to be seen after it.
struct CatchCase {
  const char* name;
  bool escaped;        ///< the catch of the escape chase, else the patrolling clown's
  bool friendVisible;  ///< L8Friend still active when the failure panel comes
};

class Level8Catch : public Level8, public ::testing::WithParamInterface<CatchCase> {};

TEST_P(Level8Catch, HidesTheFriendOnlyInTheEscapeChase) {
  const CatchCase& c = GetParam();
  GameManager& gm = GameManager::Instance();
  StepSeconds(0.5);
  if (c.escaped) {
    EscapeTrigger().OnTriggerEnter(PlayerBody());
    // The chase's catch measures a straight line: bring the clown within its 4 m.
    Find("Clown")->transform().SetPosition(PlayerAt() + glm::vec3(0.0f, 0.0f, 2.0f));
  } else {
    gm.isPlayerDetect = true;  // what the clown's sight ray does when it meets the player
  }
  StepSeconds(1.2);
  EXPECT_TRUE(c.escaped ? Chase().caught() : Patrol().noticed()) << "the catch has begun";
  if (c.escaped) {
    EXPECT_TRUE(gm.gameover);
    EXPECT_FALSE(Find(kFriend)->activeSelf());
  }
  for (int i = 0; i < 60 * 12 && !FailedPanelShown(); ++i) Step();
  EXPECT_TRUE(FailedPanelShown());
  EXPECT_EQ(Find(kFriend)->activeSelf(), c.friendVisible);
}

INSTANTIATE_TEST_SUITE_P(Level8, Level8Catch,
                         ::testing::Values(CatchCase{"EscapeChase", true, false},
                                           CatchCase{"Patrol", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game
