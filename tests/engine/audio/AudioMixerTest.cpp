// The mixer on a real SDL device thread (SDL's silent "dummy" driver, which needs no sound
// hardware): playback moves on the audio thread while the main thread runs frames.

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/Engine.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

namespace {

using engine::AudioClip;
using engine::AudioMixer;
using engine::AudioSource;

TEST(AudioMixerTest, DeviceThreadPlaysAClipToItsEndWhileFramesRun) {
  auto e = test::MakeEngine();
  AudioMixer& mixer = AudioMixer::Of(*e);
  ASSERT_TRUE(mixer.OpenDevice("dummy"));
  EXPECT_EQ(mixer.output(), engine::AudioOutput::Device);
  EXPECT_EQ(mixer.driverName(), "dummy");

  auto* s = e->CreateObject("Beep")->AddComponent<AudioSource>();
  s->clip = {"short", AudioClip::FromSamples("short", 1, 48000, std::vector<float>(2400, 0.5f))};
  s->Play();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (s->isPlaying() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    e->Step(1.0 / 60.0);  // the frame hears of the end
  }
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(test::CapturedEvents(e->trace(), "sound").size(), 2u);
}

TEST(AudioMixerTest, CaptureIsRefusedWhileADeviceIsOpen) {
  auto e = test::MakeEngine();
  AudioMixer& mixer = AudioMixer::Of(*e);
  ASSERT_TRUE(mixer.OpenDevice("dummy"));
  mixer.StartCapture();
  EXPECT_EQ(mixer.output(), engine::AudioOutput::Device);
  EXPECT_EQ(e->log().problemCount(), 1);
}

TEST(AudioMixerTest, UnknownDriverFallsBackToTheDummyWithOneLogLine) {
  auto e = test::MakeEngine();
  AudioMixer& mixer = AudioMixer::Of(*e);
  EXPECT_TRUE(mixer.OpenDevice("no-such-driver"));
  EXPECT_EQ(mixer.driverName(), "dummy");
  EXPECT_EQ(e->log().problemCount(), 1);
}

}  // namespace
