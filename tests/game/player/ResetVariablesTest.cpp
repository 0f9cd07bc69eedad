#include <gtest/gtest.h>

#include "engine/runtime/Engine.h"
#include "game/core/GameManager.h"
#include "game/player/PlayerComponents.h"
#include "game/player/ResetVariables.h"
#include "support/TestSupport.h"

namespace {

using game::GameManager;

/// Every field of the record away from its start value, as a level that was caught, escaped,
/// aimed at the window, shocked, won and lost would leave it, with the settings switched off.
void Dirty(GameManager& gm) {
  gm.gameover = gm.timeover = gm.win = gm.Fade = true;
  gm.b_ExitDialogEnable = gm.tag = true;
  gm.onetime = false;
  gm.timeCounter = 12.5f;
  gm.CountForRateUs = 2;
  gm.isVibrate = gm.isSound = gm.isMusic = false;
  gm.MobileController = false;
  gm.isPlayerDetect = gm.isPlayerEscaped = gm.isWindowRaycaster = gm.isPlayShockingSound = true;
}

TEST(ResetVariables, ClearsThePerLevelFlagsAndSwitchesOnScreenInputOnLeavingTheRest) {
  auto e = test::MakeEngine();
  GameManager& gm = GameManager::Instance();
  Dirty(gm);
  e->CreateObject("Reset")->AddComponent<game::ResetVariables>();  // its creation step
  EXPECT_FALSE(gm.gameover);
  EXPECT_FALSE(gm.win);
  EXPECT_FALSE(gm.timeover);
  EXPECT_FALSE(gm.Fade);
  EXPECT_TRUE(gm.MobileController);
  EXPECT_FALSE(gm.isPlayerDetect);
  EXPECT_FALSE(gm.isWindowRaycaster);
  EXPECT_FALSE(gm.isPlayerEscaped);
  EXPECT_FALSE(gm.isPlayShockingSound);
  // Untouched: the settings, the level clock, the rate-us counter and the unused fields.
  EXPECT_FALSE(gm.isVibrate);
  EXPECT_FALSE(gm.isSound);
  EXPECT_FALSE(gm.isMusic);
  EXPECT_EQ(gm.timeCounter, 12.5f);
  EXPECT_EQ(gm.CountForRateUs, 2);
  EXPECT_TRUE(gm.b_ExitDialogEnable);
  EXPECT_TRUE(gm.tag);
  EXPECT_FALSE(gm.onetime);
}

TEST(ResetVariables, EachLoadOfItsSceneStartsTheLevelClean) {
  game::RegisterPlayerComponents();
  auto e = test::MakeEngine();
  const char* scene =
      R"({"objects": [{"name": "Reset", "components": [{"type": "ResetVariables"}]}]})";
  e->scenes().LoadFromText("Level", scene);
  GameManager& gm = GameManager::Instance();
  gm.isPlayerDetect = gm.isPlayerEscaped = gm.gameover = true;  // caught in the last run
  e->scenes().LoadFromText("Level", scene);
  EXPECT_FALSE(gm.isPlayerDetect);
  EXPECT_FALSE(gm.isPlayerEscaped);
  EXPECT_FALSE(gm.gameover);
}

}  // namespace
