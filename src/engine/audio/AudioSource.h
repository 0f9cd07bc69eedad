#pragma once

#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Behaviour.h"
#include "engine/scene/Asset.h"

namespace engine {

/// Plays a clip through the engine's mixer. A source plays while it is active and enabled:
/// deactivating its object, disabling it or destroying it stops it (a `sound` stop line), and
/// coming back does not resume it. Under the listener pause a source that does not ignore the
/// pause is held silent at its position and still counts as playing; one started meanwhile
/// waits at its start. Writes `sound` {path, action, volume} to the trace when it starts
/// ("play", also on a restart) and when it stops ("stop": Stop, end of a non-looping clip,
/// deactivation, destruction).
class AudioSource final : public Behaviour {
 public:
  Asset<AudioClip> clip;     ///< taken by Play; a change reaches a playing source at its next Play
  float volume = 1.0f;       ///< 0..1; a source at 0 still plays and counts as playing
  bool loop = false;         ///< read every frame, so it can be switched while playing
  bool playOnAwake = false;  ///< plays when the source is first enabled (once per lifetime)
  bool ignoreListenerPause = false;
  float spatialBlend = 0.0f;   ///< 0: heard as is; 1: fades and pans with the listener's position
  float minDistance = 1.0f;    ///< full volume within; beyond, gain = minDistance / distance
  float maxDistance = 500.0f;  ///< the fall-off stops here

  ~AudioSource() override;

  /// Plays the clip from its start, restarting a source that plays or is paused. Refused with
  /// a log line on a disabled source, an inactive object, or without a clip.
  void Play();
  /// Stops and rewinds; nothing happens when the source is not playing.
  void Stop();
  /// Holds a playing source at its position (isPlaying turns false) until UnPause.
  void Pause();
  void UnPause();
  /// True from Play until Stop, Pause, deactivation or the end of a non-looping clip; also
  /// while the listener pause holds the source or its volume is 0.
  bool isPlaying() const;
  /// Playback position in seconds; 0 when stopped. SetTime moves a playing or paused source
  /// (clamped into the clip) and is ignored otherwise.
  float time() const;
  void SetTime(float seconds);

  /// The 3D fall-off: 1 up to `minDistance`, then minDistance / distance (halving with each
  /// doubling of the distance), held constant beyond `maxDistance`.
  static float DistanceGain(float distance, float minDistance, float maxDistance);
  /// Gains and flags the mixer gets for this source now (volume, spatial fall-off and pan
  /// against the mixer's listener).
  VoiceSettings CurrentSettings() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 private:
  friend class AudioMixer;
  /// The mixer found the clip over; called on the main thread.
  void OnVoiceEnded();
  void EndVoice();
  void TraceSound(const char* action) const;

  AudioMixer* mixer_ = nullptr;
  uint32_t voice_ = 0;
  bool paused_ = false;
  bool enabledBefore_ = false;
};

}  // namespace engine
