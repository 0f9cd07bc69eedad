// greasepaint_navmesh: makes the navigation meshes of the shipped scenes while the game is
// built, so that no player's first launch builds one (docs/nav.md, "Made with the game").
//
//   greasepaint_navmesh --assets DIR --out DIR
//
// Each scene of the build list is started headless as the game starts it (app::Session, the
// game's own set-up), the gameplay scene once per level. The game runs until it asks for its
// navigation mesh by itself (an agent's first step) or for a second, after which a level is
// asked for its mesh as a walk would ask; a scene nobody walks in gets none. The builder keeps
// each mesh in the output folder under its key, as the cache folder does, and index.json lists
// which scene and level each file belongs to. Exit code 0, or 2 with a line on stderr.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "app/App.h"
#include "app/CommandLine.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/runtime/Engine.h"

namespace {

namespace fs = std::filesystem;

/// The scene that plays the levels, and how many there are ("levelConditions" 1 to 8).
constexpr const char* kGameplayScene = "2_Gameplay";
constexpr int kLevelCount = 8;
/// How long the game is given to ask for its mesh by itself: an agent asks in its first frame.
constexpr int kFramesToAsk = 60;

struct Job {
  std::string scene;
  int level = 0;  ///< 0: a scene that plays no level
};

int Fail(const std::string& why) {
  std::fprintf(stderr, "greasepaint_navmesh: error: %s\n", why.c_str());
  return 2;
}

std::vector<std::string> BuildList(const fs::path& assets, std::string* error) {
  std::ifstream in(assets / "scenes" / "build.json");
  const nlohmann::json list = nlohmann::json::parse(in, nullptr, false);
  if (list.is_discarded() || !list.contains("scenes") || !list["scenes"].is_array()) {
    *error = "no build list at '" + (assets / "scenes" / "build.json").string() + "'";
    return {};
  }
  std::vector<std::string> scenes;
  for (const auto& name : list["scenes"]) {
    if (name.is_string()) scenes.push_back(name.get<std::string>());
  }
  return scenes;
}

/// Runs one scene (and level) until its mesh is known; fills `row` for the index, or leaves it
/// null when the scene got no mesh. False with `error` when the game could not run.
bool Bake(const Job& job, const fs::path& assets, const fs::path& out, const fs::path& dataDir,
          nlohmann::json* row, std::string* error) {
  app::Options o;
  o.headless = true;
  o.seed = 1;
  o.network = engine::NetworkReachability::NotReachable;  // a build reaches no server
  o.assetDir = assets.string();
  o.dataDir = dataDir.string();
  o.scene = job.scene;
  if (job.level > 0) {
    o.prefs = {{"Level", job.level}, {"levelConditions", job.level}};
  }
  app::SessionHooks hooks;
  hooks.engineMade = [&out](engine::Engine& e) {
    engine::NavMeshBuilder& b = engine::NavMeshBuilder::Of(e);
    b.prebuiltDir.clear();      // every mesh from its geometry, none from an earlier bake
    b.cacheDir = out.string();  // where the builder keeps what it builds
  };
  app::Session session(o, hooks);
  if (session.Start() != 0) {
    *error = session.error();
    return false;
  }
  engine::Engine& e = *session.engine();
  engine::NavMeshBuilder& builder = engine::NavMeshBuilder::Of(e);
  for (int frame = 0; frame < kFramesToAsk && builder.lastSource() == engine::NavMeshSource::None;
       ++frame) {
    if (!session.Frame()) break;
  }
  const bool asked = builder.lastSource() != engine::NavMeshSource::None;
  if (asked || job.level > 0) {
    const engine::NavMesh& mesh = *builder.mesh();
    if (!mesh.empty()) {
      *row = {{"scene", job.scene},
              {"level", job.level},
              {"file", engine::NavMeshBuilder::FileName(builder.key())},
              {"polygons", mesh.polygonCount()}};
    }
  }
  if (session.Finish() != 0) {
    *error = session.error();
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path assets, out;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--assets") {
      assets = argv[i + 1];
    } else if (flag == "--out") {
      out = argv[i + 1];
    } else {
      return Fail("unknown option '" + flag + "' (usage: --assets DIR --out DIR)");
    }
  }
  if (assets.empty() || out.empty() || argc % 2 == 0) {
    return Fail("usage: greasepaint_navmesh --assets DIR --out DIR");
  }
  std::string error;
  const std::vector<std::string> scenes = BuildList(assets, &error);
  if (scenes.empty()) return Fail(error.empty() ? "the build list names no scene" : error);

  // A bake starts from nothing: a mesh of content that has changed since must not stay.
  std::error_code ec;
  fs::remove_all(out, ec);
  fs::create_directories(out, ec);
  if (ec) return Fail("cannot make '" + out.string() + "': " + ec.message());
  const fs::path dataDir =
      fs::temp_directory_path() / ("greasepaint-navmesh-" + std::to_string(::getpid()));

  std::vector<Job> jobs;
  for (const std::string& scene : scenes) {
    if (scene != kGameplayScene) {
      jobs.push_back({scene, 0});
      continue;
    }
    for (int level = 1; level <= kLevelCount; ++level) jobs.push_back({scene, level});
  }
  nlohmann::json index = nlohmann::json::array();
  for (const Job& job : jobs) {
    fs::remove_all(dataDir, ec);  // each run starts as a first launch
    nlohmann::json row;
    if (!Bake(job, assets, out, dataDir, &row, &error)) {
      fs::remove_all(dataDir, ec);
      return Fail(job.scene + (job.level ? " level " + std::to_string(job.level) : "") + ": " +
                  error);
    }
    if (!row.is_null()) index.push_back(std::move(row));
  }
  fs::remove_all(dataDir, ec);

  std::ofstream file(out / "index.json");
  file << nlohmann::json{{"meshes", index}}.dump(1) << "\n";
  if (!file.good()) return Fail("cannot write '" + (out / "index.json").string() + "'");
  return 0;
}
