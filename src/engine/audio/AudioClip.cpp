/*
 * Keeps a sound as 16-bit samples, converted at once from given floats or made by a generator on
 * first demand. Both ways go through Convert, which turns each float into its stored form with
 * ToPcm. Load and Unload are const because they change only the cached samples, guarded by a
 * mutex; loaded_ mirrors that state so it can be read without the lock.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

std::shared_ptr<const AudioClip::Pcm> Convert(std::span<const float> samples) {
  auto pcm = std::make_shared<AudioClip::Pcm>(samples.size());
  std::transform(samples.begin(), samples.end(), pcm->begin(), &AudioClip::ToPcm);
  return pcm;
}

}  // namespace

AudioClip::AudioClip(std::string name, int channels, int frequency, int frames, Generator generate)
    : name_(std::move(name)),
      channels_(std::clamp(channels, 1, 2)),
      frequency_(std::max(frequency, 1)),
      frames_(std::max(frames, 0)),
      generate_(std::move(generate)) {}

int16_t AudioClip::ToPcm(float sample) {
  // Not a number (a broken recipe) is stored at full scale: heard, and caught, not hidden.
  if (std::isnan(sample)) return static_cast<int16_t>(-kFullScale);
  const float scaled = std::round(std::clamp(sample, -1.0f, 1.0f) * kFullScale);
  // 1.0 scales to 32768, one above what int16_t holds, so it is stored as 32767, while -1.0 keeps
  // its exact -32768.
  return static_cast<int16_t>(std::clamp(scaled, -kFullScale, kFullScale - 1.0f));
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int channels, int frequency,
                                                  std::vector<float> samples) {
  const int ch = std::clamp(channels, 1, 2);
  const int frames = static_cast<int>(samples.size() / static_cast<size_t>(ch));
  auto clip = std::make_shared<AudioClip>(std::move(name), ch, frequency, frames, nullptr);
  // Drops a trailing partial frame: 5 stereo values give 2 frames, so 4 values stay.
  samples.resize(static_cast<size_t>(frames) * ch);
  clip->pcm_ = Convert(samples);
  clip->loaded_ = true;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Procedural(std::string name, int channels, int frequency,
                                                 int frames, Generator generate) {
  return std::make_shared<AudioClip>(std::move(name), channels, frequency, frames,
                                     std::move(generate));
}

void AudioClip::Load() const {
  if (!loaded()) (void)pcm();
}

std::shared_ptr<const AudioClip::Pcm> AudioClip::pcm() const {
  std::lock_guard lock(mutex_);
  if (!pcm_) {
    // Made as floats (the recipes add and scale), stored as 16 bits.
    std::vector<float> made(static_cast<size_t>(frames_) * channels_, 0.0f);
    // Runs with the mutex held, so a generator must not ask this same clip for its samples.
    if (generate_) generate_(made);
    pcm_ = Convert(made);
    loaded_.store(true, std::memory_order_release);
  }
  // The pointer is copied before the lock is released, so a following Unload leaves the caller's
  // samples alive.
  return pcm_;
}

void AudioClip::Unload() const {
  if (!generate_) return;
  std::lock_guard lock(mutex_);
  loaded_.store(false, std::memory_order_release);
  pcm_.reset();
}

}  // namespace engine
