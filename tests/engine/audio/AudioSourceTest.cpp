// Sources through the mixer: rendered in capture mode (exact frames, no device) or advanced by
// the frame clock as in headless runs.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/Engine.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

namespace {

using engine::AudioClip;
using engine::AudioListener;
using engine::AudioMixer;
using engine::AudioSource;

// The times expected below rest on 48000 frames a second: 4800 frames are 0.1 s.
constexpr int kRate = AudioMixer::kFrequency;

/// Sample `i` of Ramp(frames): one 16-bit step above the one before, rising through zero.
float RampAt(int frames, int i) {
  // Whole multiples of one step are stored without rounding, so tests can compare exact samples.
  // In a ramp of 48000 frames sample 0 is -24000 steps (-0.7324) and sample 24000 is 0.
  return static_cast<float>(i - frames / 2) / AudioClip::kFullScale;
}

/// A mono clip whose every stored sample is distinct (up to 65536 frames), so a rendered sample
/// tells the position it came from.
std::shared_ptr<AudioClip> Ramp(int frames) {
  std::vector<float> s(frames);
  for (int i = 0; i < frames; ++i) s[i] = RampAt(frames, i);
  return AudioClip::FromSamples("ramp", 1, kRate, std::move(s));
}

// With every sample equal, a rendered value divided by this one is the gain, wherever playback
// stands.
std::shared_ptr<AudioClip> Constant(float value, int frames) {
  return AudioClip::FromSamples("constant", 1, kRate, std::vector<float>(frames, value));
}

// Each test has its own engine, and mixer_ points to that engine's mixer, so it is good only as
// long as e_ lives. A test that calls StartCapture moves playback by exact frames with Render; one
// that does not lets StepFrames move it by the frame clock.
class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    e_ = test::MakeEngine();
    mixer_ = &AudioMixer::Of(*e_);
  }

  AudioSource* Source(std::shared_ptr<AudioClip> clip, const std::string& name = "Speaker") {
    auto* s = e_->CreateObject(name)->AddComponent<AudioSource>();
    // Braces are evaluated from left to right, so the name is read before the pointer is moved
    // away.
    s->clip = {clip->name(), std::move(clip)};
    return s;
  }

  /// Renders `frames` stereo frames (capture mode).
  std::vector<float> Render(int frames) {
    // Left and right alternate: frame i has its left sample at 2 * i and its right one just after.
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    mixer_->Render(out);
    return out;
  }

  // Loudest magnitude over both ears; exactly 0 means silence.
  static float Peak(const std::vector<float>& v) {
    float m = 0.0f;
    for (float x : v) m = std::max(m, std::abs(x));
    return m;
  }

  std::vector<nlohmann::json> Sounds() { return test::CapturedEvents(e_->trace(), "sound"); }

  std::unique_ptr<engine::Engine> e_;
  AudioMixer* mixer_ = nullptr;
};

// ---- the listener pause ------------------------------------------------------------------------

TEST_F(AudioSourceTest, ListenerPauseSilencesASourceAndKeepsItsPosition) {
  mixer_->StartCapture();
  const int n = kRate;  // 1 s
  AudioSource* s = Source(Ramp(n));
  s->Play();
  Render(4800);
  AudioListener::SetPause(true);
  EXPECT_EQ(Peak(Render(4800)), 0.0f);
  EXPECT_TRUE(s->isPlaying());
  // Of the 9600 frames rendered only the 4800 before the pause count: 4800 / 48000 = 0.1 s.
  EXPECT_NEAR(s->time(), 0.1f, 1e-5f);

  AudioListener::SetPause(false);
  const std::vector<float> resumed = Render(1);
  // Sample 4800 is -19200 steps, about -0.586. Had the position run on through the pause, sample
  // 9600 would be heard, about -0.439.
  EXPECT_FLOAT_EQ(resumed[0], RampAt(n, 4800));  // where it stopped, not later
  EXPECT_FLOAT_EQ(resumed[1], RampAt(n, 4800));
}

TEST_F(AudioSourceTest, SourceIgnoringTheListenerPauseKeepsPlaying) {
  mixer_->StartCapture();
  const int n = kRate;
  AudioSource* held = Source(Ramp(n), "Held");
  AudioSource* music = Source(Ramp(n), "Music");
  music->ignoreListenerPause = true;
  held->Play();
  music->Play();
  AudioListener::SetPause(true);
  const std::vector<float> out = Render(4800);
  // Index 200 is the left ear of frame 100. Both sources play the same ramp, so if the held one
  // were mixed in, it would add to this value.
  EXPECT_FLOAT_EQ(out[200], RampAt(n, 100));  // only the ignoring source is heard
  EXPECT_NEAR(music->time(), 0.1f, 1e-5f);
  EXPECT_EQ(held->time(), 0.0f);
}

TEST_F(AudioSourceTest, SourceStartedWhilePausedCountsAsPlayingAndStartsOnUnpause) {
  mixer_->StartCapture();
  const int n = kRate;
  AudioListener::SetPause(true);
  AudioSource* s = Source(Ramp(n));
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(Peak(Render(4800)), 0.0f);
  EXPECT_EQ(s->time(), 0.0f);

  AudioListener::SetPause(false);
  // Neighbouring samples differ by a step, so a start even one frame late would show.
  EXPECT_FLOAT_EQ(Render(1)[0], RampAt(n, 0));  // from its very start
}

TEST_F(AudioSourceTest, ListenerPauseAndSurvivingSourcesLastAcrossSceneLoads) {
  e_->scenes().ReadBuildList();
  e_->scenes().LoadNow("Empty");
  AudioSource* music = Source(Ramp(kRate), "AudioSource");
  music->loop = true;
  // Without this the second load would destroy the object along with its scene.
  e_->DontDestroyOnLoad(&music->gameObject());
  music->Play();
  AudioListener::SetPause(true);
  // Setting the value it already has writes no trace line: the three calls of this test leave two
  // lines.
  AudioListener::SetPause(true);
  e_->scenes().LoadNow("Empty");
  EXPECT_TRUE(AudioListener::pause());
  EXPECT_TRUE(music->isPlaying());
  AudioListener::SetPause(false);

  const auto lines = test::CapturedEvents(e_->trace(), "listener_pause");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["value"], true);
  EXPECT_EQ(lines[1]["value"], false);
}

// ---- playing and ending ------------------------------------------------------------------------

TEST_F(AudioSourceTest, SourceAtVolumeZeroPlaysSilentlyUntilItsClipEnds) {
  mixer_->StartCapture();
  AudioSource* s = Source(Ramp(4800));
  s->volume = 0.0f;
  s->Play();
  EXPECT_EQ(Peak(Render(4000)), 0.0f);
  EXPECT_TRUE(s->isPlaying());
  // 4000 + 1000 frames go past the clip's 4800, so a source nobody hears still moves on and ends.
  Render(1000);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, NonLoopingClipEndsByItselfInRealTimeWithoutADevice) {
  // No output, as in a headless run: the frame clock moves playback.
  AudioSource* s = Source(Ramp(kRate / 2));  // 0.5 s
  s->volume = 0.4f;
  s->Play();
  test::StepFrames(*e_, 29);  // 0.483 s
  EXPECT_TRUE(s->isPlaying());
  test::StepFrames(*e_, 2);  // 0.517 s
  EXPECT_FALSE(s->isPlaying());

  const auto lines = Sounds();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["action"], "play");
  // An end reached by itself writes the same line as a call to Stop, with the source's volume.
  EXPECT_EQ(lines[1]["action"], "stop");
  EXPECT_EQ(lines[1]["path"], "Speaker");
  EXPECT_FLOAT_EQ(lines[1]["volume"].get<float>(), 0.4f);
  EXPECT_EQ(mixer_->voiceCount(), 0u);
}

TEST_F(AudioSourceTest, LoopingClipWrapsToItsStartAndKeepsPlaying) {
  mixer_->StartCapture();
  const int n = 4800;
  AudioSource* s = Source(Ramp(n));
  s->loop = true;
  s->Play();
  const std::vector<float> out = Render(n + 100);
  // Frame 4810 is sample 10 of the second pass, with no gap or repeated frame at the wrap.
  EXPECT_FLOAT_EQ(out[2 * static_cast<size_t>(n + 10)], RampAt(n, 10));
  EXPECT_TRUE(s->isPlaying());
  // The time starts over with the clip: 4900 frames rendered less 4800 leaves 100, about 0.002 s.
  EXPECT_NEAR(s->time(), 100.0f / kRate, 1e-6f);
  EXPECT_EQ(Sounds().size(), 1u);  // a wrap is not a stop
}

TEST_F(AudioSourceTest, PauseHoldsTheSourceUntilUnPause) {
  mixer_->StartCapture();
  const int n = kRate;
  AudioSource* s = Source(Ramp(n));
  s->Play();
  Render(480);
  s->Pause();
  // A source paused by itself does not count as playing, while one held by the listener pause
  // does.
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(Peak(Render(480)), 0.0f);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(Render(1)[0], RampAt(n, 480));
}

TEST_F(AudioSourceTest, PlayRestartsAPlayingSourceFromItsStart) {
  mixer_->StartCapture();
  const int n = kRate;
  AudioSource* s = Source(Ramp(n));
  s->Play();
  Render(2400);
  s->Play();
  EXPECT_FLOAT_EQ(Render(1)[0], RampAt(n, 0));
  // The restart takes the place of the running voice instead of adding a second one, and the trace
  // gets two play lines with no stop between them.
  EXPECT_EQ(mixer_->voiceCount(), 1u);
  const auto lines = Sounds();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["action"], "play");
}

TEST_F(AudioSourceTest, ASceneLoadLetsGoOfTheSamplesOnlyTheSceneThatWentWasPlaying) {
  mixer_->StartCapture();
  e_->scenes().ReadBuildList();
  e_->scenes().LoadNow("Empty");
  // Procedural clips as the sound bank makes them; the test holds none of them itself.
  const auto made = [this](const std::string& name) {
    e_->assets().Add<AudioClip>(
        name, AudioClip::Procedural(name, 1, kRate, 480, [](std::span<float> out) {
          std::fill(out.begin(), out.end(), 0.25f);
        }));
    AudioSource* s = e_->CreateObject(name)->AddComponent<AudioSource>();
    s->clip = {name, e_->assets().Find<AudioClip>(name)};
    s->loop = true;
    s->Play();
    return s;
  };
  // Both clips are made and played alike; only the second one's object outlives the load, so that
  // alone decides which samples stay.
  made("LevelOnly");
  AudioSource* surviving = made("Surviving");
  e_->DontDestroyOnLoad(&surviving->gameObject());
  // Plain pointers, so the test has no share in the clips. The registry still holds them after the
  // load, which keeps the pointers good.
  const AudioClip* levelOnly = e_->assets().Find<AudioClip>("LevelOnly").get();
  const AudioClip* kept = e_->assets().Find<AudioClip>("Surviving").get();
  ASSERT_TRUE(levelOnly->loaded());
  ASSERT_TRUE(kept->loaded());

  // The load destroys the object playing LevelOnly. Its clip stays in the registry and gives up
  // only its samples.
  e_->scenes().LoadNow("Empty");
  EXPECT_FALSE(levelOnly->loaded());
  EXPECT_TRUE(kept->loaded());
  EXPECT_NEAR(Render(1)[0], 0.25f, 1e-6f);  // the survivor plays on
}

TEST_F(AudioSourceTest, ASceneLoadLetsGoOfTheSamplesOfSourcesThatNeverWoke) {
  // One scene holds every level's content and keeps all but one inactive: the sources of the
  // inactive ones hold their clips but have not asked for them, so a load lets their samples
  // go, and the source makes its clip again when its object is first activated.
  mixer_->StartCapture();
  e_->scenes().ReadBuildList();
  e_->scenes().LoadNow("Empty");
  const auto clip = [this](const std::string& name) {
    e_->assets().Add<AudioClip>(
        name, AudioClip::Procedural(name, 1, kRate, 480, [](std::span<float> out) {
          std::fill(out.begin(), out.end(), 0.25f);
        }));
    return e_->assets().Find<AudioClip>(name);
  };
  const auto truck = clip("Truck");
  (void)truck->pcm();  // made while an earlier level played it
  const auto hum = clip("Hum");
  (void)hum->pcm();
  engine::GameObject* level = e_->CreateObject("OtherLevel");
  // Switched off before the source is added, so that source never wakes.
  level->SetActive(false);
  auto* asleep = level->AddComponent<AudioSource>();
  asleep->clip = {"Truck", truck};
  asleep->loop = true;
  AudioSource* awake = e_->CreateObject("Hum")->AddComponent<AudioSource>();
  awake->clip = {"Hum", hum};
  e_->DontDestroyOnLoad(level);
  e_->DontDestroyOnLoad(&awake->gameObject());
  ASSERT_TRUE(truck->loaded());

  // One clip is let go, Truck. The test holds both clips here, so holding a clip does not keep its
  // samples loaded; a woken source using it does.
  EXPECT_EQ(mixer_->ReleaseUnusedClips(), 1u);
  EXPECT_FALSE(truck->loaded());
  EXPECT_TRUE(hum->loaded());  // a woken source keeps its clip, playing or not
  // Activation has to come first, since Play is refused on an inactive object.
  level->SetActive(true);
  asleep->Play();
  EXPECT_NEAR(Render(1)[0], 0.25f, 1e-6f);  // made again at its first play
  EXPECT_TRUE(truck->loaded());
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysOnlyWhenFirstEnabled) {
  auto* go = e_->CreateObject("Music");
  // The object is off while the source is set up, so the clip and the flag are in place when it
  // first wakes.
  go->SetActive(false);
  auto* s = go->AddComponent<AudioSource>();
  s->clip = {"ramp", Ramp(kRate)};
  s->playOnAwake = true;
  go->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
  go->SetActive(false);
  go->SetActive(true);
  // Waking happens once: switching the object off stopped the source, and switching it on again
  // does not start it.
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, PlayIsRefusedWithALogLineOnAnInactiveObjectOrWithoutAClip) {
  AudioSource* noClip = e_->CreateObject("Mute")->AddComponent<AudioSource>();
  noClip->Play();
  AudioSource* inactive = Source(Ramp(kRate), "Off");
  inactive->gameObject().SetActive(false);
  inactive->Play();
  EXPECT_FALSE(noClip->isPlaying());
  EXPECT_FALSE(inactive->isPlaying());
  // One problem for each refused call, and no play line in the trace for either.
  EXPECT_EQ(e_->log().problemCount(), 2);
  EXPECT_TRUE(Sounds().empty());
}

// ---- stopping with the object ------------------------------------------------------------------

TEST_F(AudioSourceTest, DeactivatingDisablingOrDestroyingStopsTheSourceForGood) {
  struct Case {
    const char* how;
    // A plain function pointer is enough because the lambdas capture nothing. The engine is passed
    // along for the case that destroys the object through it.
    void (*end)(AudioSource&, engine::Engine&);
  };
  const Case cases[] = {
      {"deactivate", [](AudioSource& s, engine::Engine&) { s.gameObject().SetActive(false); }},
      {"disable", [](AudioSource& s, engine::Engine&) { s.SetEnabled(false); }},
      {"destroy", [](AudioSource& s, engine::Engine& e) { e.Destroy(&s.gameObject()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // The cases share one engine, so lines from the case before would spoil the count of two.
    e_->trace().ClearCaptured();
    AudioSource* s = Source(Ramp(kRate), c.how);
    // A looping clip cannot run out, so the stop line can come only from the way of ending under
    // test.
    s->loop = true;
    s->Play();
    c.end(*s, *e_);
    // The frame lets a destroyed object really go. From here on s is not touched, as it may no
    // longer exist.
    test::StepFrames(*e_, 1);
    EXPECT_EQ(mixer_->voiceCount(), 0u);
    const auto lines = Sounds();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["action"], "stop");
    EXPECT_EQ(lines[1]["path"], c.how);
  }
  // Coming back does not resume.
  AudioSource* s = Source(Ramp(kRate), "Again");
  s->Play();
  s->gameObject().SetActive(false);
  s->gameObject().SetActive(true);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, StopWritesOneStopLineAndNothingWhenAlreadyStopped) {
  AudioSource* s = Source(Ramp(kRate));
  s->volume = 0.7f;
  s->Play();
  s->Stop();
  s->Stop();
  const auto lines = Sounds();
  // One play and one stop: the second Stop finds nothing playing and writes nothing.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["path"], "Speaker");
  EXPECT_EQ(lines[0]["action"], "play");
  EXPECT_FLOAT_EQ(lines[0]["volume"].get<float>(), 0.7f);
  EXPECT_EQ(lines[1]["action"], "stop");
  EXPECT_FALSE(s->isPlaying());
  // Stop returns to the start, unlike Pause, which keeps the position.
  EXPECT_EQ(s->time(), 0.0f);
}

// ---- 3D ----------------------------------------------------------------------------------------

TEST_F(AudioSourceTest, SpatialSourceHalvesWithEachDoublingOfDistance) {
  mixer_->StartCapture();
  auto* ear = e_->CreateObject("Camera")->AddComponent<AudioListener>();
  (void)ear;
  struct Case {
    float distance;
    float blend;
    float gain;
  };
  // The gain is minDistance / distance, with the distance held between the two limits: 1 / 8 =
  // 0.125, 0.5 counts as 1, and 100 counts as 50, giving 1 / 50 = 0.02. The blend mixes that with
  // full gain, so 0.5 at distance 8 gives (1 + 0.125) / 2 = 0.5625.
  const Case cases[] = {
      {0.5f, 1.0f, 1.0f},   {1.0f, 1.0f, 1.0f},    {2.0f, 1.0f, 0.5f}, {4.0f, 1.0f, 0.25f},
      {8.0f, 1.0f, 0.125f}, {100.0f, 1.0f, 0.02f},  // held beyond maxDistance (50)
      {8.0f, 0.0f, 1.0f},   {8.0f, 0.5f, 0.5625f},  // half spatial: halfway to the fall-off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "distance " << c.distance << " blend " << c.blend);
    AudioSource* s = Source(Constant(0.5f, kRate), "Ahead");
    s->spatialBlend = c.blend;
    s->minDistance = 1.0f;
    s->maxDistance = 50.0f;
    s->transform().SetPosition({0.0f, 0.0f, c.distance});  // straight ahead: no pan
    s->Play();
    const std::vector<float> out = Render(64);
    // A source straight ahead reaches both ears at the full gain; the middle position is not
    // turned down.
    EXPECT_NEAR(out[0], 0.5f * c.gain, 1e-5f);
    EXPECT_NEAR(out[1], 0.5f * c.gain, 1e-5f);
    // The source must be gone before the next case, or its voice would be added to the next
    // result.
    e_->Destroy(&s->gameObject());
    test::StepFrames(*e_, 1);
  }
}

TEST_F(AudioSourceTest, SpatialSourceOnTheListenersRightIsLouderInTheRightEar) {
  mixer_->StartCapture();
  e_->CreateObject("Camera")->AddComponent<AudioListener>();
  AudioSource* s = Source(Constant(0.5f, kRate));
  s->spatialBlend = 1.0f;
  s->transform().SetPosition({1.0f, 0.0f, 0.0f});
  s->Play();
  const std::vector<float> out = Render(8);
  // Index 1 is the right ear, index 0 the left.
  EXPECT_GT(out[1], out[0]);
  EXPECT_GT(out[0], 0.0f);  // still heard on the left
}

TEST_F(AudioSourceTest, MovingTheSourceChangesItsGainOnTheNextFrame) {
  mixer_->StartCapture();
  e_->CreateObject("Camera")->AddComponent<AudioListener>();
  AudioSource* s = Source(Constant(0.5f, kRate));
  s->spatialBlend = 1.0f;
  s->loop = true;
  s->Play();
  s->transform().SetPosition({0.0f, 0.0f, 4.0f});
  // The mixer learns of the new position when a frame runs, not when the transform is set.
  test::StepFrames(*e_, 1);
  Render(64);  // the gain ramps across one block
  // The source was at the listener when played, at full gain. At distance 4 it has 0.5 / 4 =
  // 0.125, which counts on a default minDistance of 1.
  EXPECT_NEAR(Render(1)[0], 0.125f, 1e-5f);
}

}  // namespace
