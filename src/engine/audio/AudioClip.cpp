/*
 * Both factories share one constructor, and once_ decides who fills samples_: FromSamples spends
 * it at creation, while Procedural leaves it for the first Load. Reads go through data(), which
 * calls Load and so waits for a fill running on another thread.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>

namespace engine {

AudioClip::AudioClip(std::string name, int channels, int frequency, int frames, Generator generate)
    : name_(std::move(name)),
      channels_(std::clamp(channels, 1, 2)),
      frequency_(std::max(frequency, 1)),
      frames_(std::max(frames, 0)),
      generate_(std::move(generate)) {}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int channels, int frequency,
                                                  std::vector<float> samples) {
  const int ch = std::clamp(channels, 1, 2);
  // Integer division drops a trailing partial frame: 7 stereo values give 3 frames, and the resize
  // below trims them to 6.
  const int frames = static_cast<int>(samples.size() / static_cast<size_t>(ch));
  auto clip = std::make_shared<AudioClip>(std::move(name), ch, frequency, frames, nullptr);
  samples.resize(static_cast<size_t>(frames) * ch);
  clip->samples_ = std::move(samples);
  // Spending the flag here keeps a later Load from replacing the given samples with zeros.
  std::call_once(clip->once_, [&] { clip->loaded_ = true; });
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Procedural(std::string name, int channels, int frequency,
                                                 int frames, Generator generate) {
  return std::make_shared<AudioClip>(std::move(name), channels, frequency, frames,
                                     std::move(generate));
}

void AudioClip::Load() const {
  std::call_once(once_, [this] {
    samples_.assign(static_cast<size_t>(frames_) * channels_, 0.0f);
    if (generate_) generate_(samples_);
    // Releases whatever the generator captured, since it never runs again.
    generate_ = nullptr;
    for (float& s : samples_) s = std::clamp(s, -1.0f, 1.0f);
    loaded_ = true;
  });
}

std::span<const float> AudioClip::data() const {
  Load();
  return samples_;
}

}  // namespace engine
