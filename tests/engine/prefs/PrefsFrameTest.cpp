// The engine and a store that writes on Flush: what a frame writes is on disk, in one write,
// when the frame ends; focus loss and shutdown write at once.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/prefs/ObservedPrefStore.h"
#include "engine/prefs/PrefStore.h"
#include "engine/runtime/Engine.h"

namespace {

namespace fs = std::filesystem;

/// Writes the settings a first start writes, in one Update; one more on quitting.
class SettingsWriter final : public engine::Behaviour {
 public:
  bool armed = false;
  void Update() override {
    if (!armed) return;
    armed = false;
    engine().prefs().SetInt("ConsentSet", 1);
    engine().prefs().SetInt("Vibration", 2);
    engine().prefs().SetInt("Sound", 2);
    engine().prefs().SetInt("Music", 2);
  }
  void OnApplicationQuit() override { engine().prefs().SetInt("QuitSeen", 1); }
};

class PrefsFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "greasepaint-frame-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    engine::Services services = engine::Services::ForTests();
    services.prefs = std::make_unique<engine::ObservedPrefStore>(
        std::make_unique<engine::FilePrefStore>(File(), nullptr,
                                                engine::FilePrefStore::Writes::OnFlush),
        [this] { ++writes_; });
    e_ = std::make_unique<engine::Engine>(std::move(services), engine::Engine::Config{});
    writer_ = e_->CreateObject("Menu")->AddComponent<SettingsWriter>();
  }
  void TearDown() override {
    e_.reset();
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  fs::path File() const { return folder_ / "prefs.json"; }
  /// What another process opening the file now would read.
  int OnDisk(const char* key) const { return engine::FilePrefStore(File(), nullptr).GetInt(key); }

  fs::path folder_;
  int writes_ = 0;
  std::unique_ptr<engine::Engine> e_;
  SettingsWriter* writer_ = nullptr;
};

TEST_F(PrefsFrameTest, TheWritesOfAFrameAreOnDiskWhenItEndsInOneWrite) {
  e_->Step(1.0 / 60.0);
  EXPECT_EQ(writes_, 0);  // nothing written, nothing to write

  writer_->armed = true;
  e_->Step(1.0 / 60.0);
  EXPECT_EQ(writes_, 1);
  for (const char* key : {"ConsentSet", "Vibration", "Sound", "Music"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(e_->prefs().GetInt(key), OnDisk(key));
    EXPECT_GT(OnDisk(key), 0);
  }

  e_->Step(1.0 / 60.0);
  EXPECT_EQ(writes_, 1);
}

TEST_F(PrefsFrameTest, FocusLossAndShutdownWriteAtOnce) {
  e_->prefs().SetInt("Level", 3);  // between frames: waits for the end of the next one
  EXPECT_EQ(OnDisk("Level"), 0);
  e_->SetApplicationFocus(false);
  EXPECT_EQ(OnDisk("Level"), 3);
  EXPECT_EQ(writes_, 1);

  e_->Shutdown();  // what OnApplicationQuit writes is kept
  EXPECT_EQ(OnDisk("QuitSeen"), 1);
  EXPECT_EQ(writes_, 2);
}

}  // namespace
