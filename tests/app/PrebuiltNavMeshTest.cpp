// The navigation meshes made with the game (greasepaint_navmesh, docs/nav.md): the first launch
// of every level on a fresh data folder takes its mesh from them and builds none.
#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "app/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;
using scenario::HeadlessRun;
using scenario::RunResult;
using scenario::Script;

TEST_F(HeadlessRun, EveryLevelsFirstLaunchTakesTheMeshMadeWithTheGameAndBuildsNone) {
  // A walk asks for the mesh (in the levels with the clown its agent has asked already).
  const fs::path walk =
      Write("walk.jsonl", Script().At(0.2, R"("do": "walk", "target": "Player")").text());
  for (int level = 1; level <= 8; ++level) {
    const std::string n = std::to_string(level);
    std::error_code ec;
    fs::remove_all(dir_ / "data", ec);
    const RunResult r = Start("--seed 1 --frames 30 --scene 2_Gameplay --input " + walk.string() +
                              " --pref Level=" + n + " --pref levelConditions=" + n);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_GE(r.First("walked", "reached", true), 0.0) << "level " << n << ": " << r.err;
    // A built mesh would be kept there; one taken as made is not.
    const fs::path cache = dir_ / "data" / "cache";
    bool kept = false;
    if (fs::exists(cache)) {
      for (const auto& f : fs::recursive_directory_iterator(cache)) kept |= f.is_regular_file();
    }
    EXPECT_FALSE(kept) << "level " << n << " built its mesh";
    EXPECT_EQ(r.err, "") << "level " << n;
  }
}

}  // namespace
