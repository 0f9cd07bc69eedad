// The layers of dread in the sound bank: their loops turn over without a kink, and they are
// registered with the rest of the bank (so the bank's own checks cover them too).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AmbientBank.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundBank.h"
#include "engine/scene/Asset.h"

namespace {

using engine::AssetRegistry;
using engine::AudioClip;

TEST(AmbientBankTest, EveryLayerIsInTheBank) {
  const auto contents = engine::SoundBankContents();
  for (const engine::BankRecipe& r : engine::AmbientSounds()) {
    SCOPED_TRACE(r.entry.name);
    EXPECT_TRUE(std::any_of(contents.begin(), contents.end(), [&](const auto& e) {
      return std::string(e.name) == r.entry.name && e.seconds == r.entry.seconds;
    }));
  }
}

TEST(AmbientBankTest, LoopsTurnOverWithoutAKink) {
  // A step at the wrap is a click; a kink (the slope jumping) is a softer one the step test of
  // the bank lets through. Across the wrap the second difference stays within what the clip
  // does anywhere else: no more than its 1-in-1000 largest.
  AssetRegistry assets;
  engine::RegisterSoundBank(assets, 7);
  for (const engine::BankRecipe& r : engine::AmbientSounds()) {
    if (!r.entry.loopable) continue;
    SCOPED_TRACE(r.entry.name);
    const AudioClip::Pcm& pcm = *assets.Find<AudioClip>(r.entry.name)->pcm();
    const int ch = r.entry.channels;
    const long frames = static_cast<long>(pcm.size()) / ch;
    const auto at = [&](long i, int c) {
      return static_cast<double>(
          pcm[static_cast<size_t>(((i % frames) + frames) % frames) * ch + c]);
    };
    const auto kink = [&](long i, int c) {
      return std::abs(at(i + 1, c) - 2.0 * at(i, c) + at(i - 1, c));
    };
    std::vector<double> inside;
    for (int c = 0; c < ch; ++c) {
      for (long i = 1; i + 1 < frames; ++i) inside.push_back(kink(i, c));
    }
    std::nth_element(inside.begin(), inside.begin() + inside.size() * 999 / 1000, inside.end());
    const double usual = inside[inside.size() * 999 / 1000];
    for (int c = 0; c < ch; ++c) {
      for (long i = -1; i <= 0; ++i) EXPECT_LE(kink(i, c), usual) << "at the wrap, channel " << c;
    }
  }
}

}  // namespace
