// The layers of dread on the stored gameplay scene, in process: the heartbeat that follows the
// clown's distance while it has not seen the player, and the bed of the place the player is in.
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/GameTestSupport.h"
#include "game/clown/ClownHandler.h"
#include "game/core/GameManager.h"
#include "game/gameplay/DreadSound.h"
#include "game/player/RayCaster.h"
#include "support/TraceEvents.h"

namespace game {
namespace {

constexpr const char* kHeartbeat = "Systems/Dread/Heartbeat";

/// Level 5 with the clown held by the test: its patrol, its agent and its sight are off, so it
/// stands where it is put and notices nobody unless the test says so.
class DreadSoundTest : public gametest::LevelScene {
 protected:
  void SetUp() override {
    LoadLevel(5);
    engine::GameObject* clown = Find("Clown");
    clown->GetComponent<ClownHandler>()->SetEnabled(false);
    clown->GetComponent<engine::NavMeshAgent>()->SetEnabled(false);
    Find("Clown/Hips/Spine/Chest/ClownSight")->GetComponent<RayCaster>()->SetEnabled(false);
    player_ = Find("Player")->transform().position();
    PutClown(20.0f);
    Step(2);
  }

  /// The clown `distance` metres south of the player (into the house, through its walls).
  void PutClown(float distance) {
    Find("Clown")->transform().SetPosition(player_ + glm::vec3(0.0f, 0.06f, -distance));
  }
  /// Walks the clown from `from` to `to` metres away at 1.5 m/s, a frame at a time.
  void WalkClown(float from, float to) {
    const int frames = static_cast<int>(std::abs(to - from) / 1.5f * 60.0f);
    for (int f = 1; f <= frames; ++f) {
      PutClown(from + (to - from) * static_cast<float>(f) / frames);
      Step();
    }
  }
  /// The heartbeat's traced levels so far, in order.
  std::vector<double> Levels() const {
    std::vector<double> out;
    for (const auto& ev : test::CapturedEvents(e_->trace(), "sound_level")) {
      if (ev["path"] == kHeartbeat) out.push_back(ev["level"].get<double>());
    }
    return out;
  }
  int Sounds(const std::string& path, const std::string& action) const {
    int n = 0;
    for (const auto& ev : test::CapturedEvents(e_->trace(), "sound")) {
      n += ev["path"] == path && ev["action"] == action;
    }
    return n;
  }
  engine::AudioSource& Heartbeat() {
    return *Find(kHeartbeat)->GetComponent<engine::AudioSource>();
  }
  engine::AudioSource& Racing() {
    return *Find("Systems/Dread/HeartbeatRacing")->GetComponent<engine::AudioSource>();
  }

  glm::vec3 player_{};
};

TEST_F(DreadSoundTest, TheHeartbeatRisesAsTheClownComesNearAndFallsAsItGoes) {
  EXPECT_TRUE(Levels().empty()) << "nothing at 20 m";
  EXPECT_FALSE(Heartbeat().isPlaying());

  // Coming in from 20 m to 2 m: silent until inside 12 m, then the level climbs step by step
  // (quarters, never back) to full.
  WalkClown(20.0f, 12.5f);
  EXPECT_TRUE(Levels().empty()) << "beyond 12 m the clown is not felt";
  WalkClown(12.5f, 2.0f);
  StepSeconds(1.0);
  const std::vector<double> rising = Levels();
  ASSERT_EQ(rising, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
  // Within a few metres the calm heartbeat has given way to the racing one, at full volume.
  const float full = Find("Systems/Dread")->GetComponent<DreadSound>()->heartbeatVolume;
  EXPECT_TRUE(Racing().isPlaying());
  EXPECT_NEAR(Racing().volume, full, 1e-4f);
  EXPECT_FALSE(Heartbeat().isPlaying());
  EXPECT_EQ(Sounds(kHeartbeat, "play"), 1) << "the calm one came first";

  // Half way back the level settles in between, the calm heart alone at half volume; gone
  // beyond 12 m, it falls to nothing and both stop.
  WalkClown(2.0f, 7.5f);
  StepSeconds(2.0);
  EXPECT_EQ(Levels().back(), 0.5) << "7.5 m is half way between 12 m and 3 m";
  EXPECT_TRUE(Heartbeat().isPlaying());
  EXPECT_NEAR(Heartbeat().volume, 0.5f * full, 0.01f);
  EXPECT_FALSE(Racing().isPlaying());
  WalkClown(7.5f, 16.0f);
  StepSeconds(2.5);
  EXPECT_EQ(Levels().back(), 0.0);
  EXPECT_FALSE(Heartbeat().isPlaying());
  EXPECT_FALSE(Racing().isPlaying());
}

TEST_F(DreadSoundTest, TheHeartbeatGivesWayAtOnceWhenTheClownHasSeenThePlayer) {
  WalkClown(20.0f, 4.0f);
  StepSeconds(1.0);
  ASSERT_EQ(Levels().back(), 1.0);
  GameManager::Instance().isPlayerDetect = true;  // the sight ray's verdict
  StepSeconds(0.3);
  EXPECT_EQ(Levels().back(), 0.0) << "the notice speaks for itself";
  EXPECT_FALSE(Heartbeat().isPlaying());
  EXPECT_FALSE(Racing().isPlaying());
  WalkClown(4.0f, 2.0f);
  EXPECT_EQ(Levels().back(), 0.0) << "nearer, but seen: no heartbeat";
}

TEST_F(DreadSoundTest, EachPlaceHasItsBedAndTheBedsCrossOverWhenThePlayerMoves) {
  // Level 5 starts in the clown house's hall; then the ring room, then out of the front door.
  const glm::vec3 ring(88.3f, 25.8f, -125.5f);
  const glm::vec3 yard(84.5f, 25.45f, -100.0f);
  EXPECT_EQ(DreadSound::PlaceAt(player_), DreadSound::Place::House);
  EXPECT_EQ(DreadSound::PlaceAt(ring), DreadSound::Place::Ring);
  EXPECT_EQ(DreadSound::PlaceAt(yard), DreadSound::Place::Outside);
  EXPECT_EQ(DreadSound::PlaceAt({65.0f, 29.5f, -16.0f}), DreadSound::Place::House)
      << "the kid's bedroom";
  EXPECT_EQ(DreadSound::PlaceAt({85.0f, 25.0f, -14.0f}), DreadSound::Place::Outside)
      << "the street";
  EXPECT_EQ(Sounds("Systems/Dread/HouseBed", "play"), 1);
  EXPECT_EQ(Sounds("Systems/Dread/RingBed", "play"), 0);

  struct Move {
    glm::vec3 to;
    const char* starts;
    const char* stops;
  };
  const Move moves[] = {{ring, "Systems/Dread/RingBed", "Systems/Dread/HouseBed"},
                        {yard, "Systems/Dread/OutsideBed", "Systems/Dread/RingBed"}};
  for (const Move& m : moves) {
    SCOPED_TRACE(m.starts);
    Find("Player")->transform().SetPosition(m.to);
    Step();
    EXPECT_EQ(Sounds(m.starts, "play"), 1) << "starts in its place at once";
    EXPECT_EQ(Sounds(m.stops, "stop"), 0) << "the old bed fades out, no gap";
    StepSeconds(2.5);
    EXPECT_EQ(Sounds(m.stops, "stop"), 1) << "and is gone within the crossover";
    EXPECT_TRUE(Find(m.starts)->GetComponent<engine::AudioSource>()->isPlaying());
  }
}

/// The loudness of a clip: its RMS over all of it and over its loudest 50 ms.
struct Loudness {
  double whole = 0.0;
  double loudest = 0.0;
};
Loudness Measure(const engine::AudioClip& clip) {
  const engine::AudioClip::Pcm& pcm = *clip.pcm();
  const size_t window = static_cast<size_t>(0.05 * clip.frequency()) * clip.channels();
  Loudness l;
  double all = 0.0;
  for (size_t start = 0; start + window <= pcm.size(); start += window) {
    double sum = 0.0;
    for (size_t i = start; i < start + window; ++i) sum += static_cast<double>(pcm[i]) * pcm[i];
    all += sum;
    l.loudest = std::max(l.loudest, std::sqrt(sum / window) / engine::AudioClip::kFullScale);
  }
  l.whole = std::sqrt(all / pcm.size()) / engine::AudioClip::kFullScale;
  return l;
}

TEST_F(DreadSoundTest, EveryLayerSitsUnderTheGamesOwnSounds) {
  // At its full volume no layer is as loud as the level's background sound is at its own (1),
  // nor its loudest moment as loud as the notice's, the quietest sting at its peak.
  const DreadSound& dread = *Find("Systems/Dread")->GetComponent<DreadSound>();
  const auto clip = [&](const char* name) { return e_->assets().Find<engine::AudioClip>(name); };
  const Loudness background = Measure(*clip("GameplaySound"));
  const Loudness notice = Measure(*clip("clownNotice"));
  struct Layer {
    const char* clip;
    float volume;
  };
  const Layer layers[] = {{"NightOutside", dread.outsideVolume},
                          {"HouseCreaks", dread.houseVolume},
                          {"RingHum", dread.ringVolume},
                          {"DreadHeartbeat", dread.heartbeatVolume},
                          {"DreadHeartbeatFast", dread.heartbeatVolume},
                          {"ChaseMusic", dread.chaseVolume},
                          {"HouseThump", dread.noiseVolume},
                          {"HouseCreak", dread.noiseVolume},
                          {"FarDoor", dread.noiseVolume}};
  for (const Layer& l : layers) {
    SCOPED_TRACE(l.clip);
    const Loudness heard = Measure(*clip(l.clip));
    EXPECT_LT(heard.whole * l.volume, background.whole);
    EXPECT_LT(heard.loudest * l.volume, notice.loudest);
  }
}

/// Level 8 as stored: the chase's music against the switches.
class DreadChaseTest : public gametest::LevelScene {
 protected:
  void SetUp() override { LoadLevel(8); }
  engine::AudioSource& Source(const std::string& layer) {
    return *Find("Systems/Dread/" + layer)->GetComponent<engine::AudioSource>();
  }
};

TEST_F(DreadChaseTest, TheChaseMusicIsMusicAndEndsWithTheChaseWhileTheBedsAreSound) {
  GameManager& gm = GameManager::Instance();
  StepSeconds(1.0);
  EXPECT_FALSE(Source("ChaseMusic").isPlaying()) << "no chase before the escape";
  gm.isPlayerEscaped = true;  // what the escape trigger sets
  Step();
  EXPECT_TRUE(Source("ChaseMusic").isPlaying()) << "from the chase's first frame";
  StepSeconds(1.0);  // swelled in
  engine::AudioSource& chase = Source("ChaseMusic");
  ASSERT_TRUE(chase.isPlaying());
  EXPECT_FLOAT_EQ(chase.volume, Find("Systems/Dread")->GetComponent<DreadSound>()->chaseVolume);
  // Music plays through the listener pause at the music switch's volume; the beds are effects,
  // held by the pause (sound off, the pause menu).
  EXPECT_TRUE(chase.ignoreListenerPause);
  for (const char* bed :
       {"RingBed", "HouseBed", "OutsideBed", "Heartbeat", "HeartbeatRacing", "HouseNoise"}) {
    EXPECT_FALSE(Source(bed).ignoreListenerPause) << bed;
  }
  gm.isMusic = false;
  Step();
  EXPECT_TRUE(chase.isPlaying());
  EXPECT_EQ(chase.volume, 0.0f) << "music off: played at 0, like the level's background sound";
  gm.isMusic = true;
  // The catch begins: the chase is over and its music fades out within a second.
  gm.gameover = true;
  StepSeconds(1.0);
  EXPECT_FALSE(chase.isPlaying());
}

}  // namespace
}  // namespace game
