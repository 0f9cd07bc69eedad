/*
 * Checks how the window's size and mode last from one launch to the next. A placement saved to a
 * JSON file must come back through a new object on the same path, while bad text and sizes out of
 * range are turned away. The last test needs no file: it hands a saved placement and the
 * command-line options straight to Choose and compares what comes out.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/WindowMemory.h"

namespace {

namespace fs = std::filesystem;
using app::WindowMemory;
using engine::WindowPlacement;

class WindowMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("greasepaint_window_" + std::to_string(::getpid()));
    // The process id keeps test programs running side by side apart, but the tests of one process
    // share the folder, so each starts by emptying it.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path file() const { return dir_ / "window.json"; }
  fs::path dir_;
};

TEST_F(WindowMemoryTest, ASavedPlacementIsReadBackByTheNextLaunch) {
  const WindowMemory memory(file());
  EXPECT_FALSE(memory.Load()) << "nothing before the first save";
  ASSERT_TRUE(memory.Save({1600, 900, true}));
  // A new object on the same path plays the next launch: the values can come only from the file.
  const auto back = WindowMemory(file()).Load();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 1600);
  EXPECT_EQ(back->height, 900);
  EXPECT_TRUE(back->fullscreen);
  ASSERT_TRUE(memory.Save({800, 600, false}));  // a later save replaces it
  EXPECT_FALSE(memory.Load()->fullscreen);
  EXPECT_FALSE(fs::exists(dir_ / "window.json.new"));
}

// A file the game cannot trust opens the default window; a run without a data folder keeps
// nothing.
TEST_F(WindowMemoryTest, AnUnreadableOrOutOfRangeFileIsIgnored) {
  // Each text fails in its own way: empty, not JSON, an array, no height, a width given as a
  // string, a width too small, a height too large.
  for (const char* text :
       {"", "not json", "[1280, 720]", R"({"width": 1280})", R"({"width": "1280", "height": 720})",
        R"({"width": 100, "height": 720})", R"({"width": 1280, "height": 99999})"}) {
    SCOPED_TRACE(text);
    // The unnamed stream closes at the end of this statement, so the text is on disk before Load
    // reads it. Opening it also cuts off the text of the pass before.
    std::ofstream(file()) << text;
    EXPECT_FALSE(WindowMemory(file()).Load());
  }
  EXPECT_FALSE(WindowMemory(fs::path()).Save({1280, 720, false}));
  EXPECT_FALSE(WindowMemory(file()).Save({10, 10, false})) << "out of range is not written";
}

// The remembered size and mode, unless the command line says otherwise: --size WxH is a
// window of that size, --fullscreen is fullscreen (with the size kept for leaving it).
TEST_F(WindowMemoryTest, TheCommandLineWinsOverWhatWasRemembered) {
  struct Case {
    const char* what;
    std::optional<WindowPlacement> saved;
    std::optional<std::pair<int, int>> size;
    bool fullscreenOption;
    WindowPlacement expected;
  };
  const std::vector<Case> cases = {
      {"first launch", std::nullopt, std::nullopt, false, {1280, 720, false}},
      {"remembered", WindowPlacement{1600, 900, true}, std::nullopt, false, {1600, 900, true}},
      {"--size", WindowPlacement{1600, 900, true}, std::pair{1000, 600}, false, {1000, 600, false}},
      {"--fullscreen", WindowPlacement{1600, 900, false}, std::nullopt, true, {1600, 900, true}},
      {"both", std::nullopt, std::pair{1000, 600}, true, {1000, 600, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app::Options o;
    o.size = c.size;
    o.fullscreen = c.fullscreenOption;
    // With nothing saved and no option given, the defaults of WindowOptions come through, so the
    // first case also pins those at 1280x720 in a window.
    const engine::WindowOptions w = WindowMemory::Choose(engine::WindowOptions{}, c.saved, o);
    EXPECT_EQ(w.width, c.expected.width);
    EXPECT_EQ(w.height, c.expected.height);
    EXPECT_EQ(w.fullscreen, c.expected.fullscreen);
  }
}

}  // namespace
