#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// A sound: 16-bit samples (interleaved when stereo), one or two channels, a sample rate. The
/// length is known from creation; the samples of a clip made by code are made on first use
/// (Load), once, from any thread, so a run that never plays a clip never pays for it. Made
/// samples never change; they are shared, so a voice keeps the samples it plays even when the
/// clip lets its own go (Unload).
class AudioClip {
 public:
  static constexpr const char* kAssetKind = "AudioClip";
  /// A stored sample s stands for s / kFullScale (-1 .. 32767/32768).
  static constexpr float kFullScale = 32768.0f;
  using Pcm = std::vector<int16_t>;
  /// Fills `out` (frames × channels samples, zeroed) with the clip's sound, in -1..1.
  using Generator = std::function<void(std::span<float> out)>;

  /// A clip from samples at hand (-1..1); `samples` holds frames × channels values.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, int channels, int frequency,
                                                std::vector<float> samples);
  /// A clip of `frames` frames whose samples `generate` makes on first use.
  static std::shared_ptr<AudioClip> Procedural(std::string name, int channels, int frequency,
                                               int frames, Generator generate);

  AudioClip(std::string name, int channels, int frequency, int frames, Generator generate);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  /// Frames (samples per channel).
  int samples() const { return frames_; }
  /// Seconds.
  float length() const { return frequency_ > 0 ? static_cast<float>(frames_) / frequency_ : 0.0f; }
  /// Whether the clip can make its samples again after Unload (it was made by code).
  bool procedural() const { return static_cast<bool>(generate_); }

  /// Makes the samples if they are not made yet; thread-safe: the generator runs once per
  /// load, and a second caller waits for the first.
  void Load() const;
  bool loaded() const { return loaded_.load(std::memory_order_acquire); }
  /// The samples (frames × channels), made first if needed.
  std::shared_ptr<const Pcm> pcm() const;
  /// Lets a procedural clip's samples go (voices playing them keep theirs); the next use makes
  /// them again, the same. A clip from samples at hand keeps its samples.
  void Unload() const;

  /// The stored form of a sample in -1..1 (nearest step; clamped; not a number: -1).
  static int16_t ToPcm(float sample);

 private:
  std::string name_;
  int channels_;
  int frequency_;
  int frames_;
  Generator generate_;
  mutable std::mutex mutex_;  // guards pcm_ while it is made or let go
  mutable std::shared_ptr<const Pcm> pcm_;
  mutable std::atomic<bool> loaded_{false};
};

}  // namespace engine
