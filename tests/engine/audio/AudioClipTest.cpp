// Clips hold 16-bit samples, made on first use and made again, the same, after being let go.

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"

namespace {

using engine::AudioClip;

TEST(AudioClipTest, SamplesAreStoredAtTheNearestSixteenBitStep) {
  struct Case {
    float in;
    int16_t stored;
  };
  const float step = 1.0f / AudioClip::kFullScale;
  const Case cases[] = {
      {0.0f, 0},
      {0.5f, 16384},
      {-0.25f, -8192},
      {1.4f * step, 1},
      {1.6f * step, 2},
      {-1.0f, -32768},
      {1.0f, 32767},  // full scale up is one step short of 1
      {3.0f, 32767},  // clamped
      {-3.0f, -32768},
      {std::numeric_limits<float>::quiet_NaN(), -32768},  // a broken sample is heard
  };
  std::vector<float> in;
  for (const Case& c : cases) in.push_back(c.in);
  const auto clip = AudioClip::FromSamples("table", 1, 48000, in);
  const AudioClip::Pcm& pcm = *clip->pcm();
  ASSERT_EQ(pcm.size(), std::size(cases));
  for (size_t i = 0; i < pcm.size(); ++i) {
    SCOPED_TRACE(cases[i].in);
    EXPECT_EQ(pcm[i], cases[i].stored);
  }
}

TEST(AudioClipTest, AProceduralClipLetGoIsMadeAgainTheSameOnItsNextUse) {
  int runs = 0;
  const auto clip = AudioClip::Procedural("tone", 2, 48000, 100, [&runs](std::span<float> out) {
    ++runs;
    for (size_t i = 0; i < out.size(); ++i) out[i] = std::sin(0.1f * static_cast<float>(i));
  });
  EXPECT_FALSE(clip->loaded());
  EXPECT_EQ(runs, 0);
  const auto first = clip->pcm();
  EXPECT_EQ(first->size(), 200u);
  (void)clip->pcm();
  EXPECT_EQ(runs, 1);

  clip->Unload();
  EXPECT_FALSE(clip->loaded());
  EXPECT_EQ(first->size(), 200u);  // whoever holds the samples keeps them
  const auto again = clip->pcm();
  EXPECT_EQ(runs, 2);
  EXPECT_NE(again, first);
  EXPECT_EQ(*again, *first);

  // Samples handed in cannot be made again, so they stay.
  const auto given = AudioClip::FromSamples("given", 1, 48000, std::vector<float>(10, 0.5f));
  given->Unload();
  EXPECT_TRUE(given->loaded());
  EXPECT_EQ(given->pcm()->at(9), 16384);
}

}  // namespace
