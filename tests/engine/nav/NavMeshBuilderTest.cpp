#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "NavFixture.h"
#include "engine/nav/NavMeshBuilder.h"

namespace engine {
namespace {

using navtest::StaticBox;
using navtest::WalledFloor;

// Both extra boxes differ from the fixture's own in one property, non-static or inactive, so each
// exclusion rule is exercised by itself.
TEST(NavMeshBuilderTest, OnlyActiveStaticMeshesAreWalkable) {
  WalledFloor w;
  GameObject* moving = StaticBox(*w.e, "Crate", {5, 0.5f, 5}, {1, 1, 1});
  moving->SetStatic(false);
  GameObject* hidden = StaticBox(*w.e, "Hidden", {-5, 0.5f, 5}, {1, 1, 1});
  hidden->SetActive(false);
  const NavGeometry g = NavMeshBuilder::GatherStaticGeometry(w.e->activeScene());
  const size_t boxTriangles = MeshFactory::Box()->triangleCount();
  EXPECT_EQ(g.indices.size() / 3, 2 * boxTriangles);  // the floor and the wall only
}

TEST(NavMeshBuilderTest, DebugTrianglesCoverTheFloorAroundTheWall) {
  WalledFloor w;
  const auto& mesh = NavMeshBuilder::Of(*w.e).mesh();
  ASSERT_FALSE(mesh->empty());
  const std::vector<glm::vec3> tris = mesh->DebugTriangles();
  ASSERT_EQ(tris.size() % 3, 0u);
  // Sums triangle areas as half the length of the cross product of two edges. A triangle counts as
  // floor when its first corner lies within 0.3 m of y = 0, which leaves out surfaces higher up.
  float floorArea = 0;
  for (size_t i = 0; i < tris.size(); i += 3) {
    const float area = 0.5f * glm::length(glm::cross(tris[i + 1] - tris[i], tris[i + 2] - tris[i]));
    if (std::abs(tris[i].y) < 0.3f) floorArea += area;
  }
  // 20 × 20 m shrunk by about the agent's radius (0.3–0.6 m) at the edges and round the wall.
  EXPECT_GT(floorArea, 18.8f * 18.8f - 1.6f * 9.2f);
  // A clearance of 0.6 m gives the lower bound, 18.8² − 1.6 × 9.2 ≈ 338.7 m², and 0.3 m gives this
  // upper one, 19.4² − 8.6 ≈ 367.8 m².
  EXPECT_LT(floorArea, 19.4f * 19.4f - 1.0f * 8.6f);
}

TEST(NavMeshBuilderTest, RebuildPicksUpNewContentAndReusesUnchangedBuilds) {
  WalledFloor w;
  NavMeshBuilder& b = NavMeshBuilder::Of(*w.e);
  const float around = b.mesh()->PathLength({-5, 0, 6}, {5, 0, 6});
  EXPECT_NEAR(around, 10.0f, 0.1f);  // passes the wall's end
  // Spans z = 4 to 10 at x = 0, across the straight line at z = 6, so the old 10 m path is no
  // longer possible.
  GameObject* block = StaticBox(*w.e, "Block", {0, 1, 7}, {0.4f, 2, 6});
  b.Rebuild();
  EXPECT_GT(b.mesh()->PathLength({-5, 0, 6}, {5, 0, 6}), 11.0f);
  EXPECT_FALSE(b.lastBuildWasCached());
  // Returns the scene to its first state after a different build came in between, so the cache has
  // to hold more than the latest result.
  block->SetActive(false);
  b.Rebuild();
  EXPECT_NEAR(b.mesh()->PathLength({-5, 0, 6}, {5, 0, 6}), around, 1e-3f);
  EXPECT_TRUE(b.lastBuildWasCached());
}

/// A 90 × 12 m floor (several build tiles wide) with a wall at x = −6.6 from z = −6 to 2.
NavGeometry LongHall() {
  NavGeometry g;
  // The box is made round the origin, and the translation puts it at its centre while appending.
  const auto add = [&g](const glm::vec3& center, const glm::vec3& size) {
    const auto box = MeshFactory::Box(size);
    g.Append(box->positions, box->indices, glm::translate(glm::mat4(1.0f), center));
  };
  // The top lies at −0.1 + 0.1 = 0, so the paths below can be given at y = 0.
  add({0, -0.1f, 0}, {90, 0.2f, 12});
  // Leaves z = 2 to 6 open, the one way past the wall.
  add({-6.6f, 1, -2}, {0.4f, 2, 8});
  return g;
}

TEST(NavMeshBuilderTest, AMeshOfSeveralTilesIsJoinedAcrossTheirSeamsAndBuildsTheSameEveryTime) {
  const NavGeometry g = LongHall();
  NavMesh a;
  NavMesh b;
  ASSERT_TRUE(a.Build(g, {}, nullptr));
  ASSERT_TRUE(b.Build(g, {}, nullptr));
  // Starts as true, so the check below passes only if FindPath clears it.
  bool partial = true;
  const std::vector<glm::vec3> straight = a.FindPath({-40, 0, 4}, {40, 0, 4}, &partial);
  ASSERT_FALSE(straight.empty());
  EXPECT_FALSE(partial);
  EXPECT_NEAR(a.PathLength({-40, 0, 4}, {40, 0, 4}), 80.0f, 0.1f);  // no detour at the seams
  // Round the wall's end (z = 2 plus the agent's clearance): about 42.3–42.6 m.
  const float around = a.PathLength({-20, 0, -4}, {20, 0, -4});
  // With a bend near z = 2.5 the two legs are √(13.4² + 6.5²) + √(26.6² + 6.5²) ≈ 14.9 + 27.4 =
  // 42.3 m. Hugging the bare wall end at z = 2 would give just under 42, so this bound also
  // catches lost clearance.
  EXPECT_GT(around, 42.0f);
  EXPECT_LT(around, 43.2f);
  EXPECT_EQ(a.polygonCount(), b.polygonCount());
  // Compares coordinates and their order exactly, so a build whose tiles came out in a varying
  // order would fail here.
  EXPECT_EQ(a.DebugTriangles(), b.DebugTriangles());
  EXPECT_EQ(a.FindPath({-20, 0, -4}, {20, 0, -4}), b.FindPath({-20, 0, -4}, {20, 0, -4}));
}

TEST(NavMeshBuilderTest, ASavedMeshLoadsAsTheSameMeshAndDamagedBytesAreRefused) {
  const NavGeometry g = LongHall();
  NavMesh built;
  ASSERT_TRUE(built.Build(g, {}, nullptr));
  const std::vector<uint8_t> bytes = built.Save();
  NavMesh loaded;
  std::string error;
  ASSERT_TRUE(loaded.Load(bytes, &error)) << error;
  EXPECT_EQ(loaded.polygonCount(), built.polygonCount());
  EXPECT_EQ(loaded.DebugTriangles(), built.DebugTriangles());
  for (const auto& [from, to] : {std::pair{glm::vec3{-20, 0, -4}, glm::vec3{20, 0, -4}},
                                 std::pair{glm::vec3{-40, 0, 4}, glm::vec3{40, 0, 4}}}) {
    EXPECT_EQ(loaded.FindPath(from, to), built.FindPath(from, to));
  }
  // The polygon's identifier has to survive saving too, not just the shape of the surface.
  EXPECT_EQ(loaded.Nearest({3, 0.5f, 1}).polygon, built.Nearest({3, 0.5f, 1}).polygon);

  struct Damage {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Covers no data, missing data, a change deep in the contents and a wrong beginning. The last
  // two start as full copies and are altered below; XOR with a non-zero value is certain to change
  // the byte.
  std::vector<Damage> damaged{{"nothing", {}},
                              {"cut short", {bytes.begin(), bytes.begin() + bytes.size() / 2}},
                              {"one byte changed", bytes},
                              {"another kind of file", bytes}};
  damaged[2].bytes[bytes.size() - 40] ^= 0x5a;
  damaged[3].bytes[0] ^= 0xff;
  for (const Damage& d : damaged) {
    NavMesh m;
    error.clear();
    EXPECT_FALSE(m.Load(d.bytes, &error)) << d.what;
    EXPECT_FALSE(error.empty()) << d.what;
    // A refused load must leave nothing half loaded behind, and a path query on the empty mesh
    // must answer with no points.
    EXPECT_TRUE(m.empty()) << d.what;
    EXPECT_TRUE(m.FindPath({-20, 0, -4}, {20, 0, -4}).empty()) << d.what;
  }
}

// Bytes whose size and checksum match but whose contents are wrong (another build's, or crafted
// to crash the library) are refused by the checks behind the checksum, never handed on.
TEST(NavMeshBuilderTest, CraftedBytesBehindAMatchingChecksumAreRefused) {
  NavMesh built;
  ASSERT_TRUE(built.Build(LongHall(), {}, nullptr));
  const std::vector<uint8_t> bytes = built.Save();
  // The layout of Save: a 24-byte header, the settings (6 floats), the library's mesh
  // parameters (28 bytes), the tile count, then each tile's size and its data.
  constexpr size_t kSettings = 24, kParams = 48, kTile = 84;
  const auto with = [&bytes](size_t at, auto value) {
    std::vector<uint8_t> b = bytes;
    std::memcpy(b.data() + at, &value, sizeof value);
    return NavMesh::Reseal(std::move(b));
  };
  const auto count = [&bytes](size_t field) {
    int32_t n = 0;
    std::memcpy(&n, bytes.data() + kTile + field, 4);
    return static_cast<size_t>(n);
  };
  const auto align4 = [](size_t n) { return (n + 3) & ~size_t{3}; };
  const size_t firstPolygon = kTile + 100 + align4(12 * count(28));
  const size_t firstDetail = firstPolygon + align4(32 * count(24)) + align4(12 * count(32));
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } crafted[] = {
      {"a cell size of 1e-30", with(kSettings + 16, 1e-30f)},
      {"room for -1 tiles", with(kParams + 20, int32_t{-1})},
      {"a tile of a million polygons", with(kTile + 24, int32_t{1 << 20})},
      {"a tile without links", with(kTile + 32, int32_t{0})},
      {"a vertex at NaN", with(kTile + 100, std::numeric_limits<float>::quiet_NaN())},
      {"a polygon naming vertex 65535", with(firstPolygon + 4, uint16_t{0xffff})},
      {"a polygon without detail triangles", with(firstDetail + 9, uint8_t{0})},  // a null read
  };
  for (const auto& c : crafted) {
    NavMesh m;
    std::string error;
    EXPECT_FALSE(m.Load(c.bytes, &error)) << c.what;
    EXPECT_NE(error.find("not one this game makes"), std::string::npos) << c.what << ": " << error;
    EXPECT_TRUE(m.empty()) << c.what;
  }
}

TEST(NavMeshBuilderTest, ACacheFolderKeepsBuildsAcrossLaunchesAndADamagedFileIsBuiltAgain) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("greasepaint-navcache-" + std::to_string(::getpid()));
  // Clears whatever an earlier process with the same id may have left, since the first launch must
  // find no cached build.
  std::filesystem::remove_all(dir);
  // One launch: an engine of its own on the same content and folder.
  const auto launch = [&dir](std::vector<std::string>* warnings = nullptr) {
    auto w = std::make_unique<WalledFloor>();
    if (warnings) {
      w->e->log().AddSink([warnings](LogLevel level, std::string_view line) {
        if (level == LogLevel::Warning) warnings->emplace_back(line);
      });
    }
    NavMeshBuilder& b = NavMeshBuilder::Of(*w->e);
    // Has to be set before mesh() is called, because that call is expected to load or store the
    // build in this folder.
    b.cacheDir = dir.string();
    const std::vector<glm::vec3> path = b.mesh()->FindPath({-5, 0, 6}, {5, 0, 6});
    // The path is returned by value because the engine and its builder are destroyed when the
    // lambda ends.
    return std::pair{b.lastBuildWasLoaded(), path};
  };
  const auto [firstLoaded, firstPath] = launch();
  EXPECT_FALSE(firstLoaded);
  ASSERT_FALSE(firstPath.empty());
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u) << "one file per build, nothing left half written";

  const auto [secondLoaded, secondPath] = launch();
  EXPECT_TRUE(secondLoaded);
  EXPECT_EQ(secondPath, firstPath);

  {
    // Opening for both reading and writing keeps the contents, where writing alone would truncate
    // the file. One byte is overwritten 20 before the end, so the length stays the same, and the
    // scope closes the file before the next launch reads it.
    std::fstream f(files[0], std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(-20, std::ios::end);
    f.put('\x7f');
  }
  std::vector<std::string> warnings;
  const auto [damagedLoaded, damagedPath] = launch(&warnings);
  EXPECT_FALSE(damagedLoaded);
  EXPECT_EQ(damagedPath, firstPath);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("damaged"), std::string::npos) << warnings[0];
  EXPECT_TRUE(launch().first) << "the damaged file was replaced";
  std::filesystem::remove_all(dir);
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

size_t FilesIn(const std::filesystem::path& dir) {
  std::error_code ec;
  size_t n = 0;
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != decltype(it)(); ++it) {
    ++n;
  }
  return n;
}

// Meshes made with the game: the file in prebuiltDir under the geometry's key is taken before
// the cache and before a build. One that is damaged, made for another geometry or other
// settings, or no kept mesh at all, is one warning, and the mesh comes from the cache or a build.
TEST(NavMeshBuilderTest, APrebuiltMeshIsTakenWhenItMatchesAndRefusedOtherwise) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("greasepaint-navprebuilt-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const std::filesystem::path prebuilt = dir / "prebuilt", cache = dir / "cache";
  struct Launch {
    NavMeshSource source;
    std::vector<glm::vec3> path;
    std::vector<std::string> warnings;
  };
  // One launch on the walled floor (with a block beside it, or finer cells, for other meshes).
  const auto launch = [&](const std::filesystem::path& keep, bool block = false,
                          float cellSize = NavMeshSettings{}.cellSize) {
    auto w = std::make_unique<WalledFloor>();
    if (block) StaticBox(*w->e, "Block", {6, 1, 6}, {1, 2, 1});
    Launch l;
    w->e->log().AddSink([&l](LogLevel level, std::string_view line) {
      if (level == LogLevel::Warning) l.warnings.emplace_back(line);
    });
    NavMeshBuilder& b = NavMeshBuilder::Of(*w->e);
    b.settings.cellSize = cellSize;
    b.prebuiltDir = prebuilt.string();
    b.cacheDir = keep.string();
    l.path = b.mesh()->FindPath({-5, 0, 6}, {5, 0, 6});
    l.source = b.lastSource();
    return std::pair{l, NavMeshBuilder::FileName(b.key())};
  };
  // What the build-time tool makes: the builder's own files, of this floor and of two others.
  const auto [made, file] = launch(dir / "made");
  ASSERT_EQ(made.source, NavMeshSource::Built);
  const std::vector<uint8_t> good = ReadFile(dir / "made" / file);
  ASSERT_FALSE(good.empty());
  const std::string otherGeometry = launch(dir / "made", true).second;
  const std::string otherSettings = launch(dir / "made", false, 0.25f).second;
  std::vector<uint8_t> settingsUnderThisKey = ReadFile(dir / "made" / otherSettings);
  std::copy(good.begin(), good.begin() + 12, settingsUnderThisKey.begin());  // mark and key
  std::vector<uint8_t> damaged = good;
  damaged[damaged.size() - 30] ^= 0x5a;

  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    bool cached;  ///< the cache folder holds this floor's mesh too
    NavMeshSource source;
    const char* warning;
  } cases[] = {
      {"made for this floor", good, false, NavMeshSource::Prebuilt, nullptr},
      {"made for this floor, cached too", good, true, NavMeshSource::Prebuilt, nullptr},
      {"made for another floor", ReadFile(dir / "made" / otherGeometry), false,
       NavMeshSource::Built, "made for other geometry or settings"},
      {"made with other settings", settingsUnderThisKey, false, NavMeshSource::Built,
       "made with other settings"},
      {"damaged", damaged, false, NavMeshSource::Built, "damaged"},
      {"cut short", {good.begin(), good.begin() + 40}, false, NavMeshSource::Built, "damaged"},
      {"a bare saved mesh",
       {good.begin() + 12, good.end()},
       false,
       NavMeshSource::Built,
       "not a navigation mesh kept by this game"},
      {"damaged, cached", damaged, true, NavMeshSource::Cache, "damaged"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(prebuilt);
    std::filesystem::remove_all(cache);
    WriteFile(prebuilt / file, c.bytes);
    if (c.cached) WriteFile(cache / file, good);
    const Launch l = launch(cache).first;
    EXPECT_EQ(l.source, c.source) << c.what;
    EXPECT_EQ(l.path, made.path) << c.what;
    if (c.warning) {
      ASSERT_EQ(l.warnings.size(), 1u) << c.what;
      EXPECT_NE(l.warnings[0].find("prebuilt navigation mesh"), std::string::npos) << c.what;
      EXPECT_NE(l.warnings[0].find(c.warning), std::string::npos)
          << c.what << ": " << l.warnings[0];
    } else {
      EXPECT_TRUE(l.warnings.empty()) << c.what << ": " << l.warnings[0];
    }
    // A build is kept in the cache as ever; a mesh taken as made leaves the cache as it was.
    EXPECT_EQ(FilesIn(cache), c.cached || c.source == NavMeshSource::Built ? 1u : 0u) << c.what;
  }
  std::filesystem::remove_all(dir);
}

// A cache file that cannot be written whole (here the process's file-size limit, as a full disk
// would) is one warning and leaves no part file behind; the mesh itself is built and used.
TEST(NavMeshBuilderTest, ACacheWriteThatFailsWarnsAndLeavesNoPartFile) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("greasepaint-navfull-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const auto child = [&dir] {
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    const rlimit limit{64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    auto w = std::make_unique<WalledFloor>();
    std::vector<std::string> warnings;
    w->e->log().AddSink([&warnings](LogLevel level, std::string_view line) {
      if (level == LogLevel::Warning) warnings.emplace_back(line);
    });
    NavMeshBuilder& b = NavMeshBuilder::Of(*w->e);
    b.cacheDir = dir.string();
    const bool walked = !b.mesh()->FindPath({-5, 0, 6}, {5, 0, 6}).empty();
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      (void)entry;
      ++files;
    }
    const bool warned =
        warnings.size() == 1 && warnings[0].find("could not be written") != std::string::npos;
    std::exit(walked && warned && files == 0 ? 0 : 1);
  };
  EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
