/*
 * Drives one mixer voice on behalf of a scene object. The handle voice_ is the state the methods
 * share: 0 means stopped, and pausing and seeking reach the mixer only while it is nonzero. Play
 * sets it, Stop and OnDisable clear it through EndVoice, and OnVoiceEnded clears it when the clip
 * runs out.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "engine/audio/AudioListener.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"

namespace engine {

namespace {
/// How far a fully spatial source at the listener's side leans to that ear: the other ear
/// keeps 40 %, so a sound to one side never vanishes from the other.
constexpr float kPanDepth = 0.6f;
}  // namespace

AudioSource::~AudioSource() {
  // OnDisable normally ends the voice; this covers a source torn down without it.
  if (voice_ && mixer_) mixer_->StopVoice(voice_);
}

void AudioSource::Reflect(Reflector& r) {
  r.Field("clip", clip);
  r.Field("volume", volume);
  r.Field("loop", loop);
  r.Field("playOnAwake", playOnAwake);
  r.Field("ignoreListenerPause", ignoreListenerPause);
  r.Field("spatialBlend", spatialBlend);
  r.Field("minDistance", minDistance);
  r.Field("maxDistance", maxDistance);
  r.Operation("Play", this, &AudioSource::Play);
  r.Operation("Stop", this, &AudioSource::Stop);
  r.Operation("Pause", this, &AudioSource::Pause);
  r.Operation("UnPause", this, &AudioSource::UnPause);
}

void AudioSource::Awake() {
  mixer_ = &AudioMixer::Of(engine());
  // On a device, the clip's samples are made on the mixer's thread from the scene load on, so
  // neither the load nor the frame that first plays it waits for them.
  if (clip) mixer_->Prepare(clip.ptr);
}

void AudioSource::OnEnable() {
  const bool first = !enabledBefore_;
  // Set even when playOnAwake is off, so switching that on later does not make the next enabling
  // play.
  enabledBefore_ = true;
  if (first && playOnAwake) Play();
}

void AudioSource::OnDisable() {
  if (!voice_) return;
  EndVoice();
  TraceSound("stop");
}

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    engine().log().Warning("AudioSource.Play on " + gameObject().path() +
                           ": the source is disabled or its object inactive; enable it first");
    return;
  }
  if (!clip) {
    engine().log().Warning("AudioSource.Play on " + gameObject().path() +
                           ": no clip; set `clip` before Play");
    return;
  }
  // Covers a Play that comes before Awake; CurrentSettings below also needs the mixer to find the
  // listener.
  if (!mixer_) mixer_ = &AudioMixer::Of(engine());
  // Ends the old voice without going through Stop, so a restart traces "play" with no "stop"
  // before it.
  if (voice_) mixer_->StopVoice(voice_);
  paused_ = false;
  voice_ = mixer_->StartVoice(*this, clip.ptr, CurrentSettings());
  TraceSound("play");
  mixer_->NotifyPlay(*this);
}

void AudioSource::Stop() {
  if (!voice_) return;
  EndVoice();
  TraceSound("stop");
}

void AudioSource::Pause() {
  if (!voice_ || paused_) return;
  paused_ = true;
  mixer_->SetVoicePaused(voice_, true);
}

void AudioSource::UnPause() {
  if (!voice_ || !paused_) return;
  paused_ = false;
  mixer_->SetVoicePaused(voice_, false);
}

bool AudioSource::isPlaying() const {
  return voice_ != 0 && !paused_;
}

float AudioSource::time() const {
  return voice_ ? static_cast<float>(mixer_->VoiceTime(voice_)) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
  if (voice_) mixer_->SetVoiceTime(voice_, seconds);
}

float AudioSource::DistanceGain(float distance, float minDistance, float maxDistance) {
  // The floor keeps the divisor above zero, and raising far to near keeps the clamp bounds in
  // order. With 1 and 500, distance 4 gives 0.25 and distance 1000 gives 1 / 500 = 0.002.
  const float near = std::max(minDistance, 1e-4f);
  const float far = std::max(maxDistance, near);
  return near / std::clamp(distance, near, far);
}

VoiceSettings AudioSource::CurrentSettings() const {
  VoiceSettings s;
  s.loop = loop;
  s.ignoreListenerPause = ignoreListenerPause;
  const float v = std::clamp(volume, 0.0f, 1.0f);
  const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
  float falloff = 1.0f;
  float pan = 0.0f;
  const AudioListener* listener = mixer_ ? mixer_->listener() : nullptr;
  if (blend > 0.0f && listener) {
    const glm::vec3 d = transform().position() - listener->transform().position();
    const float distance = glm::length(d);
    falloff = DistanceGain(distance, minDistance, maxDistance);
    // A source on top of the listener has no direction, so it stays centred instead of dividing by
    // zero.
    if (distance > 1e-4f) pan = glm::dot(d / distance, listener->transform().right());
  }
  // Blend mixes the plain and the faded level: volume 1, blend 0.5 and falloff 0.25 give 0.625.
  const float gain = v * (1.0f - blend + blend * falloff);
  const float p = kPanDepth * blend * pan;
  // Panning only lowers the far ear and never boosts the near one: p = 0.3 gives 0.7 left and 1
  // right.
  s.gainLeft = gain * std::min(1.0f, 1.0f - p);
  s.gainRight = gain * std::min(1.0f, 1.0f + p);
  return s;
}

// Makes no StopVoice call, unlike EndVoice, because the mixer itself reports this end.
void AudioSource::OnVoiceEnded() {
  voice_ = 0;
  paused_ = false;
  TraceSound("stop");
}

// Callers check voice_ first; a nonzero voice_ means Play has set mixer_, which is used unchecked
// here.
void AudioSource::EndVoice() {
  mixer_->StopVoice(voice_);
  voice_ = 0;
  paused_ = false;
}

void AudioSource::TraceSound(const char* action) const {
  Trace& t = engine().trace();
  if (t.enabled()) {
    t.Write("sound", {{"path", gameObject().path()}, {"action", action}, {"volume", volume}});
  }
}

}  // namespace engine
