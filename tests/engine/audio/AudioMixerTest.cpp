// The mixer on a real SDL device thread (SDL's silent "dummy" driver, which needs no sound
// hardware): playback moves on the audio thread while the main thread runs frames.

#include <atomic>
#include <chrono>
#include <future>
#include <span>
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

TEST(AudioMixerTest, AClipNotMadeYetIsMadeOffTheMainThreadAndPlaysFromItsStartOnceMade) {
  auto e = test::MakeEngine();
  AudioMixer& mixer = AudioMixer::Of(*e);
  ASSERT_TRUE(mixer.OpenDevice("dummy"));

  // The clip's synthesis waits for the test, so the voice is seen waiting for it.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> madeOnMain{false};
  const std::thread::id main = std::this_thread::get_id();
  auto clip = AudioClip::Procedural("slow", 1, 48000, 2400, [&](std::span<float> out) {
    madeOnMain = std::this_thread::get_id() == main;
    released.wait_for(std::chrono::seconds(5));  // bounded: a main-thread maker fails, not hangs
    std::fill(out.begin(), out.end(), 0.5f);
  });
  auto* s = e->CreateObject("Slow")->AddComponent<AudioSource>();
  s->clip = {"slow", clip};
  s->Play();  // returns without the samples
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(test::CapturedEvents(e->trace(), "sound").size(), 1u);
  for (int frame = 0; frame < 3; ++frame) {
    std::this_thread::sleep_for(std::chrono::milliseconds(15));  // device blocks go by
    e->Step(1.0 / 60.0);
  }
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);  // held at its start

  release.set_value();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (s->isPlaying() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    e->Step(1.0 / 60.0);
  }
  EXPECT_FALSE(s->isPlaying());  // played to its end
  EXPECT_FALSE(madeOnMain);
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

TEST(AudioMixerTest, ADeviceOpenedInTheBackgroundTakesOverAVoiceStartedBeforeIt) {
  // SDL's default driver: a machine without a card falls back to the silent one (one warning).
  auto e = test::MakeEngine();
  AudioMixer& mixer = AudioMixer::Of(*e);
  int opened = 0;
  mixer.OpenDeviceInBackground([&] { ++opened; });
  mixer.OpenDeviceInBackground([&] { ++opened; });  // one open at a time: ignored
  auto* s = e->CreateObject("Beep")->AddComponent<AudioSource>();
  s->clip = {"short", AudioClip::FromSamples("short", 1, 48000, std::vector<float>(4800, 0.5f))};
  s->Play();  // before the device, whenever it opens
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (opened == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    e->Step(1.0 / 60.0);  // a frame takes the device once it is open
  }
  ASSERT_EQ(opened, 1);
  EXPECT_EQ(mixer.output(), engine::AudioOutput::Device);
  EXPECT_FALSE(mixer.driverName().empty());
  EXPECT_EQ(e->log().problemCount(), mixer.driverName() == "dummy" ? 1 : 0);
  while (s->isPlaying() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    e->Step(1.0 / 60.0);
  }
  EXPECT_FALSE(s->isPlaying());     // played to its end on the device
  EXPECT_TRUE(mixer.OpenDevice());  // already open
  EXPECT_EQ(opened, 1);
}

TEST(AudioMixerTest, AnEngineGoneWhileItsDeviceIsOpeningWaitsForItAndClosesIt) {
  for (int i = 0; i < 3; ++i) {
    auto e = test::MakeEngine();
    bool opened = false;
    AudioMixer::Of(*e).OpenDeviceInBackground([&] { opened = true; });
    e.reset();  // no frame ran: the device was never taken, and nothing is called
    EXPECT_FALSE(opened);
  }
  auto e = test::MakeEngine();
  AudioMixer& mixer = AudioMixer::Of(*e);
  mixer.OpenDeviceInBackground();
  EXPECT_TRUE(mixer.OpenDevice());  // waits for the open under way and takes it
  EXPECT_EQ(mixer.output(), engine::AudioOutput::Device);
}

}  // namespace
