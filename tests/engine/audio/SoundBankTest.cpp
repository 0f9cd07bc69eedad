// The sound bank: every sound the game names exists, sounds like something (not silence, no
// broken samples) and is reproducible.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundBank.h"
#include "engine/scene/Asset.h"

namespace {

using engine::AssetRegistry;
using engine::AudioClip;

TEST(SoundBankTest, EveryClipIsAudibleFiniteAndWithinFullScale) {
  AssetRegistry assets;
  engine::RegisterSoundBank(assets, 7);
  for (const engine::SoundBankEntry& entry : engine::SoundBankContents()) {
    SCOPED_TRACE(entry.name);
    const auto clip = assets.Find<AudioClip>(entry.name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->frequency(), 48000);
    EXPECT_EQ(clip->channels(), entry.channels);
    EXPECT_NEAR(clip->length(), entry.seconds, 1e-3f);
    if (!entry.loopable) {
      EXPECT_GE(clip->length(), 0.2f);
      EXPECT_LE(clip->length(), 4.0f);
    }
    // This check has to stay ahead of the first data() call, which makes the samples. Rate,
    // channels and length are therefore known without generating anything.
    EXPECT_FALSE(clip->loaded());  // made on first use only

    double energy = 0.0;
    float peak = 0.0f;
    bool finite = true;
    for (float s : clip->data()) {
      // NaN needs its own flag: std::max keeps the old peak when compared with NaN, so the peak
      // checks alone would let it through.
      finite = finite && std::isfinite(s);
      peak = std::max(peak, std::abs(s));
      energy += static_cast<double>(s) * s;
    }
    EXPECT_TRUE(finite);
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.3f);
    // This is the root mean square over the whole clip. One sample of 0.5 in 48000 silent ones
    // passes the peak check but gives about 0.0023 here and fails.
    EXPECT_GT(std::sqrt(energy / clip->data().size()), 0.003);  // more than a click in silence
  }
}

TEST(SoundBankTest, LoopingBedsRunFromTheirEndIntoTheirStartWithoutAJump) {
  AssetRegistry assets;
  engine::RegisterSoundBank(assets, 7);
  for (const engine::SoundBankEntry& entry : engine::SoundBankContents()) {
    if (!entry.loopable) continue;
    SCOPED_TRACE(entry.name);
    const auto data = assets.Find<AudioClip>(entry.name)->data();
    const int ch = entry.channels;
    const size_t frames = data.size() / ch;
    float largestStep = 0.0f;
    for (size_t i = 1; i < frames; ++i) {
      // Stepping by the channel count compares neighbouring frames of the first channel, not the
      // left and right samples of one frame.
      largestStep = std::max(largestStep, std::abs(data[i * ch] - data[(i - 1) * ch]));
    }
    // Looping plays the first frame right after the last. That step may be no larger than the
    // largest one inside the clip, so the seam does not stand out.
    const float seam = std::abs(data[0] - data[(frames - 1) * ch]);
    EXPECT_LE(seam, largestStep);
  }
}

TEST(SoundBankTest, SameSeedGivesTheSameSamplesWhateverTheOrder) {
  AssetRegistry a;
  AssetRegistry b;
  engine::RegisterSoundBank(a, 3);
  engine::RegisterSoundBank(b, 3);
  (void)b.Find<AudioClip>("throwSound")->data();  // made first in b, later in a
  const auto ka = a.Find<AudioClip>("KidCry")->data();
  const auto kb = b.Find<AudioClip>("KidCry")->data();
  const auto ta = a.Find<AudioClip>("throwSound")->data();
  const auto tb = b.Find<AudioClip>("throwSound")->data();
  EXPECT_TRUE(std::equal(ka.begin(), ka.end(), kb.begin()));
  EXPECT_TRUE(std::equal(ta.begin(), ta.end(), tb.begin()));
}

}  // namespace
