// The bot's hold rule judged in the clown's house as the gameplay scene builds it: what the clown
// would see of a leg from where it stands, and whether it is heading for it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/runtime/Engine.h"
#include "game/GameTestSupport.h"
#include "game/bot/BotSteps.h"
#include "game/bot/HoldRule.h"
#include "game/clown/ClownHandler.h"
#include "kit/fps/FpsInputActions.h"

namespace game::bot {
namespace {

constexpr float kFloor = 25.45f;

class HoldRuleInTheHouse : public gametest::LevelScene {
 protected:
  void SetUp() override {
    LoadLevel(5);
    clown_ = Find("Clown");
    ASSERT_NE(clown_, nullptr);
    // The clown stands where a case puts it: no patrol moves it.
    clown_->GetComponent<ClownHandler>()->SetEnabled(false);
    clown_->GetComponent<engine::NavMeshAgent>()->SetEnabled(false);
  }
  void PlaceClown(float x, float z, float heading) {
    clown_->transform().SetPosition({x, kFloor, z});
    clown_->transform().SetEulerAngles({0.0f, heading, 0.0f});
    Step(1);
  }
  LegView Judge(std::vector<glm::vec3> samples) { return JudgeLeg(*e_, samples, {}); }

  engine::GameObject* clown_ = nullptr;
};

struct SightCase {
  const char* what;
  glm::vec3 clown;  // x, heading, z
  glm::vec3 sample;
  bool clear;
};

TEST_F(HoldRuleInTheHouse, ALegIsSafeOnlyBeyondElevenMetresOrBehindSomethingThatStopsTheRay) {
  const SightCase cases[] = {
      {"the open corridor 6 m away", {76.0f, 90.0f, -115.0f}, {82.0f, kFloor, -115.0f}, false},
      {"the open corridor 12.5 m away", {76.0f, 90.0f, -115.0f}, {88.5f, kFloor, -115.0f}, true},
      {"behind the costume room's curtain and rails",
       {84.2f, 180.0f, -115.0f},
       {85.2f, kFloor, -120.3f},
       true},
      {"behind the office wall", {90.0f, 180.0f, -115.0f}, {95.0f, kFloor, -119.0f}, true},
      {"across the dining table, which is too low",
       {72.5f, 180.0f, -117.0f},
       {73.5f, kFloor, -121.5f},
       false},
  };
  for (const SightCase& c : cases) {
    PlaceClown(c.clown.x, c.clown.z, c.clown.y);
    const LegView view = Judge({c.sample});
    EXPECT_EQ(view.clear, c.clear) << c.what << ": " << view.reason;
  }
}

TEST_F(HoldRuleInTheHouse, ThePlayerOnTheLegDoesNotHideItFromTheClown) {
  PlaceClown(76.0f, -115.0f, 90.0f);
  engine::GameObject* player = kit::fps::FindInputPlayer(*e_);
  ASSERT_NE(player, nullptr);
  player->transform().SetPosition({79.0f, kFloor, -115.0f});
  Step(1);
  EXPECT_FALSE(JudgeLeg(*e_, {{82.0f, kFloor, -115.0f}}, Party(*e_)).clear);
  // Standing in the clown's line of sight is itself a reason to wait.
  EXPECT_FALSE(JudgeLeg(*e_, {}, Party(*e_)).clear);
}

TEST_F(HoldRuleInTheHouse, WaitingInTheOpenNearTheClownIsUnsafeAndWaitingBehindAWallIsNot) {
  PlaceClown(90.0f, -115.0f, 270.0f);
  engine::GameObject* player = kit::fps::FindInputPlayer(*e_);
  ASSERT_NE(player, nullptr);
  player->transform().SetPosition({84.0f, kFloor, -115.0f});  // the corridor, 6 m off
  Step(1);
  EXPECT_FALSE(JudgeSpot(*e_, Party(*e_)).clear);
  player->transform().SetPosition({95.0f, kFloor, -119.0f});  // the office, behind its wall
  Step(1);
  EXPECT_TRUE(JudgeSpot(*e_, Party(*e_)).clear);
}

TEST_F(HoldRuleInTheHouse, AClownWalkingTowardALegItCanReachInTimeHoldsItAndOneWalkingAwayDoesNot) {
  PlaceClown(72.0f, -115.0f, 90.0f);
  auto* agent = clown_->GetComponent<engine::NavMeshAgent>();
  agent->SetEnabled(true);
  agent->SetDestination({95.5f, kFloor, -115.0f});
  StepSeconds(1.0);
  ASSERT_GT(glm::length(agent->velocity()), HoldRule::kStandingSpeed);
  const glm::vec3 at = clown_->transform().position();
  const auto along = [&](float from, float to) {
    std::vector<glm::vec3> leg;
    for (float d = from; d <= to + 1e-3f; d += 2.0f) leg.push_back({at.x + d, kFloor, -115.0f});
    return leg;
  };
  // Legs along the corridor, all of them more than 11 m away: 8 m long ahead of the clown (it
  // comes within sight range while they are walked), the same behind it, and a short one far
  // ahead that is walked before the clown gets near.
  const LegView ahead = Judge(along(12.0f, 20.0f));
  EXPECT_FALSE(ahead.clear);
  EXPECT_NE(ahead.reason.find("heading"), std::string::npos) << ahead.reason;
  EXPECT_TRUE(Judge(along(-20.0f, -12.0f)).clear);
  EXPECT_TRUE(Judge(along(19.0f, 21.0f)).clear);
}

TEST(HoldRuleSamples, ALegIsSampledAtItsCornersAndEveryTwoMetresBetween) {
  const std::vector<glm::vec3> samples =
      SampleLeg({{0.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 1.0f}}, 2.0f);
  const std::vector<glm::vec3> expected{{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {5, 0, 0}, {5, 0, 1}};
  ASSERT_EQ(samples.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_LT(glm::length(samples[i] - expected[i]), 1e-5f) << i;
}

TEST(HoldRuleSouthWing, TheRoomsBehindDoorwayBAreTheSouthWingAndTheFrontPartIsNot) {
  EXPECT_TRUE(InSouthWing({81.5f, kFloor, -122.0f}));   // south corridor
  EXPECT_TRUE(InSouthWing({72.0f, kFloor, -128.0f}));   // clown's bedroom
  EXPECT_TRUE(InSouthWing({88.3f, kFloor, -125.5f}));   // ring room
  EXPECT_FALSE(InSouthWing({81.5f, kFloor, -115.0f}));  // the corridor outside doorway B
  EXPECT_FALSE(InSouthWing({85.2f, kFloor, -120.3f}));  // costume room
  EXPECT_FALSE(InSouthWing({74.0f, kFloor, -119.0f}));  // dining room
}

}  // namespace
}  // namespace game::bot
