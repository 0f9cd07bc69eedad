// Every level's navigation mesh, saved as the cache keeps it, passes the checks a loaded mesh
// must pass and answers as the built one: the checks refuse what is wrong, never what the game
// itself makes.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBuilder.h"
#include "game/GameTestSupport.h"

namespace game {
namespace {

class LevelNavSave : public gametest::LevelScene, public ::testing::WithParamInterface<int> {};

TEST_P(LevelNavSave, TheSavedMeshLoadsBackAndFindsTheSamePathToTheExit) {
  LoadLevel(GetParam());
  const engine::NavMesh& built = *engine::NavMeshBuilder::Of(*e_).mesh();
  ASSERT_FALSE(built.empty());
  engine::NavMesh loaded;
  std::string error;
  ASSERT_TRUE(loaded.Load(built.Save(), &error)) << error;
  EXPECT_EQ(loaded.polygonCount(), built.polygonCount());
  const glm::vec3 from = Find("Player")->transform().position();
  const glm::vec3 to = e_->Find("Exit") ? e_->Find("Exit")->transform().position() : from;
  EXPECT_EQ(loaded.FindPath(from, to), built.FindPath(from, to));
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelNavSave, ::testing::Range(1, 9),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return "Level" + std::to_string(i.param);
                         });

}  // namespace
}  // namespace game
