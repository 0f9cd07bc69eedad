// The program as a Linux desktop runs it: its version, its exit code where no window can open,
// and the folders it keeps its files in.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/Version.h"

namespace {

// No meshes made with the game: the test room's mesh is built and kept in the cache folder.
constexpr const char* kBuildMeshes = " GREASEPAINT_NAVMESH=/nonexistent";

namespace fs = std::filesystem;

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

std::string Slurp(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DesktopRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("greasepaint_desktop_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  /// Runs the game under env(1): `env` holds its words ("-u NAME" before "NAME=VALUE").
  Outcome Run(const std::string& env, const std::string& args) {
    const std::string cmd = "env " + env + " " + GREASEPAINT_BINARY + " " + args + " > " +
                            (dir_ / "out.txt").string() + " 2> " + (dir_ / "err.txt").string();
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(dir_ / "out.txt"),
            Slurp(dir_ / "err.txt")};
  }

  static void Touch(const fs::path& file, const std::string& text = "old") {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

  fs::path dir_;
};

TEST_F(DesktopRun, VersionNamesTheBuildAndHelpListsIt) {
  const Outcome v = Run("", "--version");
  EXPECT_EQ(v.code, 0);
  EXPECT_EQ(v.out, std::string(app::VersionText()) + "\n");
  EXPECT_EQ(std::string(app::VersionText()).rfind("greasepaint " GREASEPAINT_VERSION, 0), 0u);
  EXPECT_EQ(std::string(app::BuildName()).rfind(GREASEPAINT_VERSION, 0), 0u);
  const Outcome h = Run("", "--help");
  EXPECT_EQ(h.code, 0);
  EXPECT_NE(h.out.find("--version"), std::string::npos) << h.out;
}

// Without a display SDL falls back to a driver that shows nothing (or is told to use one): a
// windowed run refuses it and ends with the documented exit code and one line.
TEST_F(DesktopRun, AWindowedRunWithoutADisplayExitsWithOneWhateverDriverSdlTries) {
  const std::string display = "XDG_RUNTIME_DIR=" + dir_.string();
  for (const std::string driver : {"", "offscreen", "dummy", "x11"}) {
    const std::string env =
        driver.empty() ? "-u SDL_VIDEODRIVER " + display : display + " SDL_VIDEODRIVER=" + driver;
    const Outcome r = Run("-u DISPLAY -u WAYLAND_DISPLAY " + env,
                          "--frames 5 --data-dir " + (dir_ / "data").string());
    EXPECT_EQ(r.code, 1) << driver << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << driver << ": " << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
  }
}

// Preferences stay in the data folder; navigation meshes go to the cache folder, one folder a
// build, and the log to the state folder. What older builds left is cleared away: the cache
// folder they kept among the preferences and their log there, and every other build's meshes
// but the newest build's.
TEST_F(DesktopRun, TheUsersFoldersHoldPreferencesCachesAndTheLogApart) {
  const fs::path home = dir_ / "home";
  struct Layout {
    std::string env;
    fs::path data, cache, state;
  };
  const std::vector<Layout> layouts = {
      {"-u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME", home / ".local/share",
       home / ".cache", home / ".local/state"},
      {"XDG_DATA_HOME=" + (dir_ / "d").string() + " XDG_CACHE_HOME=" + (dir_ / "c").string() +
           " XDG_STATE_HOME=" + (dir_ / "s").string(),
       dir_ / "d", dir_ / "c", dir_ / "s"},
  };
  for (const Layout& l : layouts) {
    const fs::path data = l.data / "greasepaint";
    const fs::path nav = l.cache / "greasepaint" / "nav";
    Touch(data / "cache" / "nav-0123456789abcdef.bin");
    Touch(data / "greasepaint.log");
    Touch(nav / "0.1.0" / "nav-0123456789abcdef.bin");
    Touch(nav / "0.2.0" / "nav-0123456789abcdef.bin");
    fs::last_write_time(nav / "0.1.0", fs::last_write_time(nav / "0.2.0") - std::chrono::hours(48));

    const Outcome r = Run(l.env + " HOME=" + home.string() + kBuildMeshes,
                          "--headless --scene TestRoom --frames 5 --pref Sound=1");
    ASSERT_EQ(r.code, 0) << l.env << ": " << r.err;
    EXPECT_TRUE(fs::exists(data / "prefs.json")) << l.env;
    EXPECT_FALSE(fs::exists(data / "cache")) << l.env;
    EXPECT_FALSE(fs::exists(data / "greasepaint.log")) << l.env;
    const std::string log = Slurp(l.state / "greasepaint" / "greasepaint.log");
    EXPECT_NE(log.find(app::VersionText()), std::string::npos) << l.env << ": " << log;
    EXPECT_FALSE(fs::exists(nav / "0.1.0")) << l.env;
    EXPECT_TRUE(fs::exists(nav / "0.2.0")) << l.env;
    std::vector<fs::path> meshes;
    for (const auto& f : fs::directory_iterator(nav / app::BuildName())) meshes.push_back(f.path());
    EXPECT_EQ(meshes.size(), 1u) << l.env;
    fs::remove_all(home);
  }
}

// A platform without a cache or state folder of its own (here: no home to find them in) keeps
// the meshes and the log in the data folder, as a page does: the meshes stay from one launch to
// the next.
TEST_F(DesktopRun, WithoutCacheAndStateFoldersBothStayInTheDataFolder) {
  const fs::path data = dir_ / "d" / "greasepaint";
  const std::string env =
      "-u HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME XDG_DATA_HOME=" + (dir_ / "d").string() +
      kBuildMeshes;
  const fs::path meshes = data / "cache" / "nav" / app::BuildName();
  std::vector<std::pair<fs::path, fs::file_time_type>> first;
  for (int launch = 0; launch < 2; ++launch) {
    const Outcome r = Run(env, "--headless --scene TestRoom --frames 5");
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::pair<fs::path, fs::file_time_type>> now;
    for (const auto& f : fs::directory_iterator(meshes))
      now.emplace_back(f.path(), f.last_write_time());
    if (launch == 0) first = now;
    EXPECT_EQ(now, first) << "launch " << launch;
  }
  EXPECT_EQ(first.size(), 1u);
  const std::string log = Slurp(data / "greasepaint.log");
  EXPECT_NE(log.find(app::VersionText()), std::string::npos) << log;
  EXPECT_EQ(log.find("removed"), std::string::npos) << log;
}

// Tests and bug reports give the run a folder of its own: everything it writes stays there.
TEST_F(DesktopRun, WithADataDirEverythingStaysInIt) {
  const fs::path data = dir_ / "data";
  Touch(data / "cache" / "nav-0123456789abcdef.bin");  // a mesh of the time before build folders
  const Outcome r =
      Run("HOME=" + (dir_ / "home").string() + kBuildMeshes,
          "--headless --scene TestRoom --frames 5 --pref Sound=1 --data-dir " + data.string());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(data / "prefs.json"));
  EXPECT_NE(Slurp(data / "greasepaint.log").find(app::VersionText()), std::string::npos);
  EXPECT_FALSE(fs::exists(data / "cache" / "nav-0123456789abcdef.bin"));
  EXPECT_FALSE(fs::is_empty(data / "cache" / "nav" / app::BuildName()));
  EXPECT_FALSE(fs::exists(dir_ / "home"));
}

}  // namespace
