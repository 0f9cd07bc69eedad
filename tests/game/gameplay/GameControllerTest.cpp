/*
 * Loads the gameplay scene with a chosen level and reads what Game_Controller has set up: the
 * level root, the doors, the clown and the places of player and clown. A table covers good levels,
 * a second one levels outside 1 to 8, and a scene with short arrays covers missing slots. In the
 * last two cases play has to go on, and the warnings gathered by the fixture say what was wrong.
 */
#include <algorithm>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "engine/core/MathUtil.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/clown/ClownHandler.h"
#include "game/gameplay/GameplayFixture.h"
#include "kit/fps/FirstPersonLook.h"

namespace {

using gameplaytest::GameplayScene;

// The level counts from 1, while doorsOn holds slots of the doors array from 0. clownActive is
// about the clown's object, clownHunts about its agent and handler, so a clown can stand in the
// level without hunting, as in level 1.
struct DoorCase {
  int level;
  std::vector<int> doorsOn;
  bool clownActive;
  bool clownHunts;
};

class GameControllerLevels : public GameplayScene,
                             public ::testing::WithParamInterface<DoorCase> {};

TEST_P(GameControllerLevels, SwitchesOnTheLevelRootItsDoorsAndTheClownsHunt) {
  const DoorCase c = GetParam();
  Load(c.level);
  for (int i = 0; i < 8; ++i) {
    // Exactly one root may be on: level 5 switches on slot 4 and leaves the other seven off.
    EXPECT_EQ(gc().lPlay[i]->activeSelf(), i == c.level - 1) << "level root " << i;
  }
  for (int d = 0; d < 6; ++d) {
    // Doors not listed must be off, not merely unmentioned: for level 5 slots 1, 2 and 4 are on
    // and 0, 3 and 5 off.
    const bool on = std::find(c.doorsOn.begin(), c.doorsOn.end(), d) != c.doorsOn.end();
    EXPECT_EQ(gc().doors[d]->activeSelf(), on) << "door " << d;
  }
  EXPECT_EQ(gc().clown->activeSelf(), c.clownActive);
  EXPECT_EQ(gc().clown->GetComponent<engine::NavMeshAgent>()->enabled(), c.clownHunts);
  EXPECT_EQ(gc().clown->GetComponent<game::ClownHandler>()->enabled(), c.clownHunts);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GameControllerLevels,
    ::testing::Values(DoorCase{1, {0, 2, 4}, true, false}, DoorCase{4, {0, 2, 4}, false, false},
                      DoorCase{5, {1, 2, 4}, true, true}, DoorCase{6, {1, 3, 4}, true, true},
                      DoorCase{8, {1, 3, 5}, true, true}),
    [](const auto& info) { return "Level" + std::to_string(info.param.level); });

/// Same rotation up to rounding.
void ExpectSameRotation(const glm::quat& a, const glm::quat& b) {
  // A quaternion and its negative are the same rotation, so the dot product may be close to 1 or
  // to -1; hence the absolute value.
  EXPECT_GT(std::abs(glm::dot(a, b)), 1.0f - 1e-5f);
}

TEST(GameControllerPlace, PositonPlayerSetsLocalPositionAndWorldAngles) {
  auto e = test::MakeEngine();
  engine::GameObject* parent = e->CreateObject("Parent");
  parent->transform().SetPosition({5, 0, 0});
  parent->transform().SetEulerAngles({0, 90, 0});
  engine::GameObject* thing = e->CreateObject("Thing", &parent->transform());
  auto* gc = e->CreateObject("Setup")->AddComponent<game::Game_Controller>();
  // The parent is turned by 90 degrees to tell local from world: the position is local, but the
  // yaw must be 40 in the world. Taken as a local angle, it would come out as 130.
  gc->PositonPlayer(thing, {1, 2, 3}, {0, 40, 0});
  EXPECT_EQ(thing->transform().localPosition(), glm::vec3(1, 2, 3));
  ExpectSameRotation(thing->transform().rotation(), engine::QuatFromEuler({0, 40, 0}));
}

using GameControllerMarkers = GameplayScene;

TEST_F(GameControllerMarkers, PlayerAndClownTakeTheMarkersLocalValuesUnderARotatedParent) {
  Load(6, 30);  // the look runs for half a second afterwards
  engine::GameObject* marker = e->Find("PlayerStart6");
  // Without a parent the marker's local and world values would be equal, and the checks below
  // could not tell them apart.
  ASSERT_NE(marker->transform().parent(), nullptr);
  engine::Transform& player = gc().player->transform();
  EXPECT_EQ(player.localPosition(), marker->transform().localPosition());
  ExpectSameRotation(player.rotation(), engine::QuatFromEuler({0, 60, 0}));
  auto* look = gc().player->GetComponent<kit::fps::FirstPersonLook>();
  // The look keeps a yaw of its own; it has to agree with the placed 60 degrees after 30 frames,
  // or it would turn the player away again.
  EXPECT_NEAR(look->yaw(), 60.0f, 1e-3f);

  engine::Transform& clown = gc().clown->transform();
  EXPECT_EQ(clown.localPosition(), e->Find("ClownStart6")->transform().localPosition());
  ExpectSameRotation(clown.rotation(), engine::QuatFromEuler({0, 210, 0}));
}

TEST_F(GameControllerMarkers, ReplayingPlacesAtTheSameMarkersAgain) {
  Load(2);
  gc().player->transform().SetPosition({40, 0, 40});  // walked away
  Load(2);
  // Compared with fixed numbers and not with the markers, so a marker that had itself been moved
  // would show up too.
  EXPECT_EQ(gc().player->transform().localPosition(), glm::vec3(2, 0, 4));
  EXPECT_EQ(gc().clown->transform().localPosition(), glm::vec3(-2, 0, 6));
}

// ---- bad content ----------------------------------------------------------------------------

class GameControllerBadLevel : public GameplayScene, public ::testing::WithParamInterface<int> {};

// The bad number is replaced by 1 in the store, and everything after that must match level 1: root
// 0, doors 0, 2 and 4, the first start position and the first hint.
TEST_P(GameControllerBadLevel, IsStoredAsLevelOneAndPlaysItSayingSoOnce) {
  const int level = GetParam();
  Load(level, 90);
  EXPECT_EQ(game::_PlayerPrefs::GetCurrentLevelNumber(), 1);
  EXPECT_TRUE(gc().lPlay[0]->activeSelf());
  for (int i = 1; i < 8; ++i) EXPECT_FALSE(gc().lPlay[i]->activeSelf());
  for (int d = 0; d < 6; ++d) EXPECT_EQ(gc().doors[d]->activeSelf(), d == 0 || d == 2 || d == 4);
  EXPECT_EQ(gc().player->transform().localPosition(),
            gc().levelPositions[0]->transform().localPosition());
  EXPECT_EQ(gps().hintText->text(),
            "Hey! Take a Look around by sliding your finger on the screen.");
  // The space after the number makes it match whole: a 9 would not be found in a 90.
  EXPECT_EQ(WarningsMentioning("stored current level " + std::to_string(level) + " "), 1);
  EXPECT_EQ(warnings.size(), 1u);

  // The opening objective of a level outside 1..8 on its own: nothing at all.
  game::_PlayerPrefs::SetCurrentLevelNumber(level);
  // Text and background are cleared first, so anything seen after the 90 frames could only have
  // come since.
  gps().hintText->SetText("");
  gps().textBg->alpha = 0.0f;
  gps().CheckCanvasBehaviour();
  Step(90);
  EXPECT_EQ(gps().hintText->text(), "");
  EXPECT_EQ(gps().textBg->alpha, 0.0f);
  gps().LevelWin();  // ends without indexing past an array
  EXPECT_TRUE(PanelShown(3));
}

INSTANTIATE_TEST_SUITE_P(Levels, GameControllerBadLevel, ::testing::Values(0, 9, -3, 1000),
                         [](const auto& info) {
                           // Test names may not hold a minus sign, so -3 becomes Minus3.
                           return (info.param < 0 ? "Minus" : "") +
                                  std::to_string(std::abs(info.param));
                         });

// Slots count from 0, so level 2 asks for slot 1 of the position arrays and for doors 0, 2 and 4.
// Door 0 exists and must still open up, which shows that a missing slot is skipped without ending
// the setup.
TEST_F(GameControllerMarkers, ShortArraysInABadSceneAreSkippedWithAWarning) {
  Load(2, 2, "gameplay_short");
  EXPECT_TRUE(e->Find("Level2")->activeSelf());
  EXPECT_TRUE(e->Find("Door0")->activeSelf());
  EXPECT_EQ(WarningsMentioning("levelPositions slot 1"), 1);
  EXPECT_EQ(WarningsMentioning("clownPositions slot 1"), 1);
  EXPECT_EQ(WarningsMentioning("doors slot 2"), 1);
  EXPECT_EQ(WarningsMentioning("doors slot 4"), 1);

  // Level 8 reaches for the last slots, 7 for the root and 5 for the doors, and this scene has no
  // clown to place either.
  Load(8, 2, "gameplay_short");
  EXPECT_EQ(WarningsMentioning("lPlay slot 7"), 1);
  EXPECT_EQ(WarningsMentioning("doors slot 5"), 1);
  EXPECT_EQ(WarningsMentioning("no clown"), 1);
  auto& gps = *game::GamePlayScript::Static;
  gps.BtnPause();
  EXPECT_TRUE(gps.popups[0]->activeSelf());
  gps.BtnResume();
  gps.LevelWin();  // slot 4 missing: a warning, no crash
  EXPECT_EQ(WarningsMentioning("popups slot 4"), 1);
  gps.LevelFail();
  gps.BtnNextLevel();
  // Lets work that the calls above put off run out over 400 frames; getting through them is the
  // check.
  Step(400);
}

}  // namespace
