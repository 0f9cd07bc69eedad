/*
 * Runs a particle system in a headless engine and checks its particle count and positions after a
 * set number of frames, 60 to the second. The fixture leaves the object inactive, so that a test
 * can change settings first; activating it starts playback and emits the burst.
 */
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "support/TestSupport.h"

namespace engine {
namespace {

class ParticleSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    e_ = test::MakeEngine();
    GameObject* go = e_->CreateObject("partical1");
    go->SetActive(false);
    ps_ = go->AddComponent<ParticleSystem>();
    ps_->emissionRate = 30.0f;
    ps_->startLifetime = 1.0f;
    ps_->burstCount = 5;
    ps_->startSpeed = 2.0f;
  }
  std::unique_ptr<Engine> e_;
  ParticleSystem* ps_ = nullptr;
};

TEST_F(ParticleSystemTest, PlayOnAwakeEmitsTheBurstThenTheRateOnScaledTime) {
  ps_->gameObject().SetActive(true);
  EXPECT_TRUE(ps_->isPlaying());
  EXPECT_EQ(ps_->particleCount(), 5);
  test::StepFrames(*e_, 30);  // half a second: 15 more
  // 5 from the burst plus 30 per second for 0.5 s makes 20. None has died yet, as lifetimes last 1
  // s; the tolerance covers rounding at the last frame.
  EXPECT_NEAR(ps_->particleCount(), 20, 1);
  e_->time().SetTimeScale(0.0f);
  const glm::vec3 before = ps_->particles()[0].position;
  const int count = ps_->particleCount();
  test::StepFrames(*e_, 30);
  EXPECT_EQ(ps_->particleCount(), count);
  EXPECT_EQ(ps_->particles()[0].position, before);
}

TEST_F(ParticleSystemTest, StoppedSystemsLetTheirParticlesDieOut) {
  ps_->gameObject().SetActive(true);
  test::StepFrames(*e_, 30);
  ps_->Stop();
  EXPECT_FALSE(ps_->isPlaying());
  test::StepFrames(*e_, 30);
  EXPECT_GT(ps_->particleCount(), 0);  // the youngest are half-way through their lives
  // 61 frames since Stop is just over the 1 s lifetime, so even the youngest particle has expired.
  test::StepFrames(*e_, 31);
  EXPECT_EQ(ps_->particleCount(), 0);
}

TEST_F(ParticleSystemTest, ParticlesFlyAlongTheObjectForwardAndFallWithGravity) {
  ps_->shapeAngle = 0.0f;
  ps_->emissionRate = 0.0f;
  ps_->gravityModifier = 1.0f;
  ps_->transform().SetEulerAngles({0, 90, 0});  // forward is +x
  ps_->gameObject().SetActive(true);
  test::StepFrames(*e_, 30);
  for (const auto& p : ps_->particles()) {
    // Speed 2 for half a second gives 1 unit; with no spread angle, all of the burst takes the
    // same path.
    EXPECT_NEAR(p.position.x, 1.0f, 0.02f);
    EXPECT_LT(p.position.y, -1.0f);  // about g t² / 2 = 1.2 m
    EXPECT_NEAR(p.position.z, 0.0f, 1e-4f);
  }
}

TEST_F(ParticleSystemTest, NonLoopingSystemsStopAfterTheirDuration) {
  ps_->looping = false;
  ps_->duration = 0.5f;
  ps_->gameObject().SetActive(true);
  // One frame more than the 30 that make up 0.5 s.
  test::StepFrames(*e_, 31);
  EXPECT_FALSE(ps_->isPlaying());
}

}  // namespace
}  // namespace engine
