// libFuzzer target: the navigation-mesh loader on any bytes. Each input gets its size and
// checksum fixed up first (NavMesh::Reseal), so the fuzzer reaches the checks behind them and
// the library behind those; a mesh that loads is queried as a level would query it.
//   scripts/fuzz.sh [SECONDS]   builds this with clang's libFuzzer and runs it from a seed mesh
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/nav/NavMesh.h"

namespace {

/// A hall with a wall across, three tiles wide: a small mesh with every part a tile has.
std::vector<uint8_t> SeedMesh() {
  engine::NavGeometry g;
  const auto quad = [&g](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    const auto base = static_cast<uint32_t>(g.positions.size());
    g.positions.insert(g.positions.end(), {a, b, c, d});
    g.indices.insert(g.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  };
  quad({-30, 0, -8}, {-30, 0, 8}, {30, 0, 8}, {30, 0, -8});
  quad({-1, 0, -8}, {-1, 2, -8}, {1, 2, 2}, {1, 0, 2});
  engine::NavMesh m;
  std::string error;
  if (!m.Build(g, {}, &error)) std::fprintf(stderr, "seed mesh: %s\n", error.c_str());
  return m.Save();
}

}  // namespace

// `--write-seed FILE` writes the seed mesh and exits (the script's first step).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i + 1 < *argc; ++i) {
    if (std::strcmp((*argv)[i], "--write-seed") == 0) {
      const std::vector<uint8_t> seed = SeedMesh();
      std::ofstream((*argv)[i + 1], std::ios::binary)
          .write(reinterpret_cast<const char*>(seed.data()),
                 static_cast<std::streamsize>(seed.size()));
      std::exit(seed.empty() ? 1 : 0);
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::NavMesh mesh;
  std::string error;
  if (mesh.Load(engine::NavMesh::Reseal(std::vector<uint8_t>(data, data + size)), &error)) {
    bool partial = false;
    (void)mesh.FindPath({-20, 0, -4}, {20, 0, -4}, &partial);
    (void)mesh.Nearest({3, 0.5f, 1});
    (void)mesh.PathLength({-25, 0, 5}, {25, 0, 5});
  }
  return 0;
}
