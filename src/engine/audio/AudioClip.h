#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// A sound: float samples in -1..1 (interleaved when stereo), one or two channels, a sample
/// rate. The length is known from creation; the samples of a clip made by code are made on
/// first use (Load), once, from any thread, so a run that never plays a clip never pays for it.
/// After Load the samples never change, so the audio thread may read them.
class AudioClip {
 public:
  static constexpr const char* kAssetKind = "AudioClip";
  /// Fills `out` (frames × channels samples, zeroed) with the clip's sound.
  using Generator = std::function<void(std::span<float> out)>;

  /// A clip from samples at hand; `samples` holds frames × channels values.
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

  /// Makes the samples if they are not made yet; thread-safe, runs the generator once.
  void Load() const;
  bool loaded() const { return loaded_; }
  /// The samples, made first if needed.
  std::span<const float> data() const;

 private:
  std::string name_;
  int channels_;
  int frequency_;
  int frames_;
  mutable Generator generate_;
  mutable std::vector<float> samples_;
  mutable std::once_flag once_;
  mutable std::atomic<bool> loaded_{false};
};

}  // namespace engine
