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
    EXPECT_FALSE(clip->loaded());  // made on first use only

    const auto pcm = clip->pcm();
    ASSERT_EQ(pcm->size(), static_cast<size_t>(clip->samples()) * entry.channels);
    double energy = 0.0;
    float peak = 0.0f;
    for (int16_t stored : *pcm) {
      const float s = stored / AudioClip::kFullScale;
      peak = std::max(peak, std::abs(s));
      energy += static_cast<double>(s) * s;
    }
    // Every recipe ends by scaling its peak to at most 0.95: a sample beyond that clipped, or
    // was not a number (stored at full scale).
    EXPECT_LE(peak, 0.95f + 1.0f / AudioClip::kFullScale);
    EXPECT_GT(peak, 0.3f);
    EXPECT_GT(std::sqrt(energy / pcm->size()), 0.003);  // more than a click in silence
  }
}

TEST(SoundBankTest, LoopingBedsRunFromTheirEndIntoTheirStartWithoutAJump) {
  AssetRegistry assets;
  engine::RegisterSoundBank(assets, 7);
  for (const engine::SoundBankEntry& entry : engine::SoundBankContents()) {
    if (!entry.loopable) continue;
    SCOPED_TRACE(entry.name);
    const AudioClip::Pcm& data = *assets.Find<AudioClip>(entry.name)->pcm();
    const int ch = entry.channels;
    const size_t frames = data.size() / ch;
    int largestStep = 0;
    for (size_t i = 1; i < frames; ++i) {
      largestStep = std::max(largestStep, std::abs(data[i * ch] - data[(i - 1) * ch]));
    }
    const int seam = std::abs(data[0] - data[(frames - 1) * ch]);
    EXPECT_LE(seam, largestStep);
  }
}

TEST(SoundBankTest, SameSeedGivesTheSameSamplesWhateverTheOrder) {
  AssetRegistry a;
  AssetRegistry b;
  engine::RegisterSoundBank(a, 3);
  engine::RegisterSoundBank(b, 3);
  b.Find<AudioClip>("throwSound")->Load();  // made first in b, later in a
  EXPECT_EQ(*a.Find<AudioClip>("KidCry")->pcm(), *b.Find<AudioClip>("KidCry")->pcm());
  EXPECT_EQ(*a.Find<AudioClip>("throwSound")->pcm(), *b.Find<AudioClip>("throwSound")->pcm());
}

}  // namespace
