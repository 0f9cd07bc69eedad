/*
 * Checks the level clock's text format and its countdown, which lives in the game manager and so
 * carries over from level to level. A true startTime holds the clock and false lets it run, so the
 * tests clear it after each load.
 */
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/gameplay/GameplayFixture.h"
#include "game/gameplay/TimeHandler.h"

namespace {

using game::TimeHandler;
using gameplaytest::GameplayScene;

TEST(TimeHandlerFormat, WholeMinutesAndSecondsWithTwoDigitsEach) {
  const std::pair<float, const char*> cases[] = {
      {59.5f, "00:59"}, {75.0f, "01:15"}, {60.0f, "01:00"}, {0.99f, "00:00"}, {605.0f, "10:05"}};
  // Fractions are dropped, not rounded: 59.5 gives 00:59 and 0.99 gives 00:00.
  for (const auto& [seconds, text] : cases)
    EXPECT_EQ(TimeHandler::Format(seconds), text) << seconds;
}

using TimeHandlerClock = GameplayScene;

TEST_F(TimeHandlerClock, StandsStillWhileStartTimeIsSet) {
  Load(3, 120);
  EXPECT_EQ(gm().timeCounter, 60.0f);
  EXPECT_EQ(TimeHandler::Static->timer->text(), "01:00");  // the scene's own text
}

TEST_F(TimeHandlerClock, OneSixtySecondBudgetForTheWholeLaunchStoppingForGoodAtZero) {
  Load(3);
  TimeHandler::Static->startTime = false;
  Step(1800);  // 30 s
  EXPECT_NEAR(gm().timeCounter, 30.0f, 0.05f);
  EXPECT_EQ(TimeHandler::Static->timer->text(), "00:30");

  Load(4);  // another level: the clock goes on from what is left
  EXPECT_NEAR(gm().timeCounter, 30.0f, 0.05f);
  TimeHandler::Static->startTime = false;
  // Nearly all of the 30 s left; below one second the text already reads 00:00.
  Step(1790);
  EXPECT_EQ(TimeHandler::Static->timer->text(), "00:00");
  EXPECT_LT(gm().timeCounter, 1.0f);
  EXPECT_GT(gm().timeCounter, 0.0f);
  EXPECT_TRUE(TimeHandler::Static->startTime);
  const float left = gm().timeCounter;
  Step(120);
  EXPECT_EQ(gm().timeCounter, left);
  EXPECT_FALSE(gm().timeover);  // running out ends no level

  // No frame runs, so startTime is cleared before the clock's first update, which must set it
  // again.
  Load(5, 0);  // the scene runs the clock from its first frame
  TimeHandler::Static->startTime = false;
  Step(60);
  EXPECT_EQ(gm().timeCounter, left);
  EXPECT_TRUE(TimeHandler::Static->startTime);
}

}  // namespace
