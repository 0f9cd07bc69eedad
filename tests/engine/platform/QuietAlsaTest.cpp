// A machine without a sound card: opening ALSA fails, and the run says so in one warning of its
// own instead of ALSA's library printing its steps on stderr.
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/audio/AudioMixer.h"
#include "engine/platform/Platform.h"
#include "engine/runtime/Engine.h"
#include "support/TestSupport.h"

namespace {

/// What is written on the process's stderr (fd 2) while `run` runs.
std::string CaptureStderr(const std::function<void()>& run) {
  char path[] = "/tmp/greasepaint_stderr_XXXXXX";
  const int file = ::mkstemp(path);
  if (file < 0) return "cannot capture stderr";
  std::fflush(stderr);
  const int saved = ::dup(2);
  ::dup2(file, 2);
  run();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  ::close(file);
  std::ifstream in(path);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ::unlink(path);
  return text;
}

TEST(QuietAlsa, OpeningAlsaPrintsNoLineOfItsOwnAndAFailureIsOneWarning) {
  auto e = test::MakeEngine();
  std::string error;
  auto platform = engine::Platform::CreateDummyWindow({}, e->log(), &error);
  ASSERT_TRUE(platform) << error;
  engine::AudioMixer& mixer = engine::AudioMixer::Of(*e);
  const std::string err = CaptureStderr([&] { mixer.OpenDevice("alsa"); });
  EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
  if (mixer.driverName() == "alsa") {
    EXPECT_EQ(e->log().problemCount(), 0);  // a machine with a card: nothing to say
  } else {
    EXPECT_EQ(mixer.driverName(), "dummy");
    EXPECT_EQ(e->log().problemCount(), 1);
  }
}

}  // namespace
