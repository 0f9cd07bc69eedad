/*
 * Runs the black overlay of the gameplay scene through its fades and reads two alphas: the raw one
 * the fade drives, which may pass 1, and the applied one the screen shows. Touch blocking is
 * checked along with them, since it must last as long as the fade. Steps are sixtieths of a
 * second.
 */
#include <gtest/gtest.h>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/gameplay/FadeScript.h"
#include "game/gameplay/GameplayFixture.h"

namespace {

using gameplaytest::GameplayScene;

class FadeOverlay : public GameplayScene {
 protected:
  void SetUp() override {
    GameplayScene::SetUp();
    Load(5);
    // Taken after Load, because the static instance has to come from the scene just loaded.
    fade = game::FadeScript::Static.get();
    overlay = fade->fadeImg.get();
  }
  game::FadeScript* fade = nullptr;
  engine::CanvasGroup* overlay = nullptr;
};

TEST_F(FadeOverlay, FadeInIsBlackAfterAThirdOfASecondAndStopsBlockingTouchesWhenItEnds) {
  fade->FadeIn();
  EXPECT_TRUE(overlay->gameObject().activeSelf());
  EXPECT_TRUE(overlay->blocksRaycasts);
  Step(12);  // 0.2 s
  // Alpha climbs by 3 a second: 0.2 s gives 0.6, and 1 is passed at a third of a second.
  EXPECT_NEAR(overlay->alpha, 0.6f, 0.06f);
  Step(12);  // 0.4 s
  EXPECT_EQ(overlay->appliedAlpha(), 1.0f);
  EXPECT_TRUE(overlay->blocksRaycasts);
  Step(40);  // past 1 s
  // The raw value runs on to 3 at 1 s, while the applied one stays at 1.
  EXPECT_EQ(overlay->alpha, 3.0f);
  EXPECT_EQ(overlay->appliedAlpha(), 1.0f);
  EXPECT_FALSE(overlay->blocksRaycasts);
  EXPECT_TRUE(overlay->gameObject().activeSelf());
}

TEST_F(FadeOverlay, FadeOutSwitchesTheImageOnAndClearsInOneSecond) {
  fade->FadeOut();
  EXPECT_TRUE(overlay->gameObject().GetComponent<engine::Image>()->enabled());
  EXPECT_EQ(overlay->alpha, 1.0f);
  Step(30);
  EXPECT_NEAR(overlay->alpha, 0.5f, 0.03f);
  Step(32);
  EXPECT_EQ(overlay->alpha, 0.0f);
  EXPECT_FALSE(overlay->blocksRaycasts);
}

TEST_F(FadeOverlay, TheFadeFlagIsClearedAndFadesBackOneAndAHalfSecondsLater) {
  gm().Fade = true;
  fade->FadeIn();
  Step(62);  // the fade in has ended
  EXPECT_FALSE(gm().Fade);
  EXPECT_TRUE(overlay->blocksRaycasts);  // the fade back is still to come
  EXPECT_EQ(overlay->appliedAlpha(), 1.0f);
  Step(88);  // 2.47 s: still black
  EXPECT_EQ(overlay->appliedAlpha(), 1.0f);
  Step(4);  // 2.53 s: the fade back has begun
  EXPECT_LT(overlay->alpha, 1.0f);
  Step(62);
  EXPECT_EQ(overlay->alpha, 0.0f);
  EXPECT_FALSE(overlay->blocksRaycasts);
}

TEST_F(FadeOverlay, FadeInThenACaptureLeavesTheScreenBlackBehindTheFailurePanel) {
  fade->FadeIn();
  Step(90);  // the capture calls LevelFail 1.5 s after its fade
  game::GamePlayScript::Static->LevelFail();
  Step(120);
  EXPECT_EQ(overlay->appliedAlpha(), 1.0f);
  EXPECT_TRUE(PanelShown(1));
}

TEST_F(FadeOverlay, StandsStillWhileTimeIsStopped) {
  fade->FadeIn();
  Step(6);
  const float alpha = overlay->alpha;
  // The 120 frames below would end the fade if it did not follow scaled time.
  e->time().SetTimeScale(0.0f);
  Step(120);
  EXPECT_EQ(overlay->alpha, alpha);
  EXPECT_TRUE(overlay->blocksRaycasts);
}

TEST_F(FadeOverlay, BlackoutReachesBlackInTwoAndAHalfSeconds) {
  fade->Blackout();
  Step(75);  // 1.25 s
  // Half of 2.5 s gives half the alpha; the next 77 frames bring the total to 152, just past the
  // end.
  EXPECT_NEAR(overlay->alpha, 0.5f, 0.02f);
  Step(77);
  EXPECT_EQ(overlay->alpha, 1.0f);
  EXPECT_FALSE(overlay->blocksRaycasts);
}

}  // namespace
