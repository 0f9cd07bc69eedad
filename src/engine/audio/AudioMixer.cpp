#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <SDL.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipMaker.h"
#include "engine/core/World.h"
#include "engine/runtime/Engine.h"

namespace engine {

/// One playing clip. Written by the main thread (and by the mixer's clip thread when the
/// samples arrive) and read and advanced by the audio thread, always under the mixer's lock.
/// `pcm` keeps the samples alive; voices are only ever removed on the main thread, so the audio
/// thread never frees anything.
struct AudioMixer::Voice {
  uint32_t id = 0;
  std::shared_ptr<const AudioClip> clip;
  std::shared_ptr<const AudioClip::Pcm> pcm;
  const int16_t* data = nullptr;  // null without samples (no output): positions only
  bool waiting = false;           // on a device, until the clip's samples are made
  int frames = 0;
  int channels = 1;
  double step = 1.0;  // clip frames per output frame
  double pos = 0.0;   // in clip frames
  VoiceSettings settings;
  float curLeft = 0.0f;  // gains reached so far; ramp toward the settings within a block
  float curRight = 0.0f;
  bool paused = false;
  double startedAt = 0.0;  // real time of the start, for the first real-time advance
  bool ended = false;
};

/// The SDL device: opens the audio subsystem, pulls mixed blocks on SDL's audio thread.
struct AudioMixer::Device {
  SDL_AudioDeviceID id = 0;

  static void Callback(void* user, Uint8* stream, int len) {
    auto* mixer = static_cast<AudioMixer*>(user);
    const int frames = len / static_cast<int>(sizeof(float) * kChannels);
    std::lock_guard lock(mixer->mutex_);
    mixer->MixLocked(reinterpret_cast<float*>(stream), frames);
  }

  /// Returns an empty string on success, else why it failed.
  std::string Open(AudioMixer* mixer, const char* driver) {
    if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    const int rc = SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (rc != 0) return std::string("cannot start audio: ") + SDL_GetError();
    SDL_AudioSpec want{};
    want.freq = kFrequency;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = 512;  // ~10.7 ms
    want.callback = &Callback;
    want.userdata = mixer;
    SDL_AudioSpec have{};
    id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
      std::string why = std::string("cannot open an audio device: ") + SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return why;
    }
    return {};
  }

  ~Device() {
    if (id == 0) return;
    SDL_CloseAudioDevice(id);  // waits for the callback to return
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
};

AudioMixer::AudioMixer() = default;

namespace {
constexpr float kFromPcm = 1.0f / AudioClip::kFullScale;
}  // namespace

AudioMixer::~AudioMixer() {
  if (opening_ && opening_->thread.joinable()) opening_->thread.join();
  opening_.reset();  // a device it opened closes with it
  maker_.reset();    // its last clip may still tell waiting voices
  device_.reset();
}

AudioMixer& AudioMixer::Of(Engine& engine) {
  AudioMixer& m = engine.Singleton<AudioMixer>();
  if (!m.engine_) {
    m.engine_ = &engine;
    // Render: no game code plays sounds while the frame is drawn, so this never registers a
    // system from inside the phase it joins; by then cameras and sources have moved.
    engine.AddSystem(FramePhase::Render, [&m] { m.Update(); });
    engine.scenes().AddLoadedHook([&m] { m.ReleaseUnusedClips(); });
  }
  return m;
}

bool AudioMixer::OpenDevice(const char* driver) {
  if (opening_) AdoptOpened();
  if (device_) return true;
  auto device = std::make_unique<Device>();
  std::string why = device->Open(this, driver);
  if (!why.empty()) {
    const std::string fallback = device->Open(this, "dummy");
    if (!fallback.empty()) {
      if (engine_) engine_->log().Warning("no sound: " + why + "; " + fallback);
      return false;
    }
  }
  Adopt(std::move(device), why);
  return true;
}

void AudioMixer::OpenDeviceInBackground(std::function<void()> opened) {
  if (device_ || opening_) return;
#ifdef __EMSCRIPTEN__
  if (OpenDevice() && opened) opened();
#else
  opening_ = std::make_unique<Opening>();
  opening_->opened = std::move(opened);
  Opening* o = opening_.get();
  // Only SDL's own audio calls run here, on the default driver (no hint is set); the main
  // thread makes none until it has joined this thread.
  o->thread = std::thread([this, o] {
    auto device = std::make_unique<Device>();
    o->why = device->Open(this, nullptr);
    if (o->why.empty()) o->device = std::move(device);
    // SDL keeps an error buffer per thread; one that SDL did not start must free its own.
    SDL_TLSCleanup();
    o->done.store(true, std::memory_order_release);
  });
#endif
}

void AudioMixer::AdoptOpened() {
  std::unique_ptr<Opening> o = std::move(opening_);
  if (o->thread.joinable()) o->thread.join();
  if (!o->device) {
    // The silent driver opens at once; here, since choosing it sets one of SDL's hints.
    auto device = std::make_unique<Device>();
    const std::string fallback = device->Open(this, "dummy");
    if (fallback.empty()) {
      o->device = std::move(device);
    } else if (engine_) {
      engine_->log().Warning("no sound: " + o->why + "; " + fallback);
    }
  }
  if (o->device) Adopt(std::move(o->device), o->why);
  if (o->opened) o->opened();
}

void AudioMixer::Adopt(std::unique_ptr<Device> device, const std::string& why) {
  if (!why.empty() && engine_) {
    engine_->log().Warning("no sound: " + why + "; playing on the silent dummy driver");
  }
  const char* name = SDL_GetCurrentAudioDriver();
  driverName_ = name ? name : "";
#ifndef __EMSCRIPTEN__
  // The page's build has no threads: there a clip is made at its first Play.
  maker_ = std::make_unique<ClipMaker>(
      [this](const std::shared_ptr<const AudioClip>& clip) { ClipReady(clip); });
#endif
  {
    std::lock_guard lock(mutex_);
    output_ = AudioOutput::Device;
    // Voices started before the device carry no samples yet.
    for (Voice& v : voices_) {
      if (v.pcm || !v.clip) continue;
      if (maker_ && !v.clip->loaded()) {
        v.waiting = true;
        maker_->Request(v.clip);
      } else {
        v.pcm = v.clip->pcm();
        v.data = v.pcm->data();
      }
    }
  }
  device_ = std::move(device);
  SDL_PauseAudioDevice(device_->id, 0);
}

void AudioMixer::StartCapture() {
  if (output_ == AudioOutput::Device) {
    if (engine_)
      engine_->log().Warning("AudioMixer.StartCapture: a device is open; capture refused");
    return;
  }
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    if (v.pcm || !v.clip) continue;
    v.pcm = v.clip->pcm();
    v.data = v.pcm->data();
  }
  output_ = AudioOutput::Capture;
}

void AudioMixer::Render(std::span<float> out) {
  if (output_ != AudioOutput::Capture) {
    if (engine_) engine_->log().Warning("AudioMixer.Render: call StartCapture first");
    return;
  }
  {
    std::lock_guard lock(mutex_);
    MixLocked(out.data(), static_cast<int>(out.size() / kChannels));
  }
  FinishEnded();
}

void AudioMixer::SetListenerPaused(bool paused) {
  if (paused == listenerPaused_) return;
  {
    std::lock_guard lock(mutex_);
    listenerPaused_ = paused;
  }
  if (engine_ && engine_->trace().enabled()) {
    engine_->trace().Write("listener_pause", {{"value", paused}});
  }
}

void AudioMixer::SetMuted(bool muted) {
  if (muted == muted_) return;
  {
    std::lock_guard lock(mutex_);
    muted_ = muted;
  }
  if (engine_ && engine_->trace().enabled()) engine_->trace().Write("mute", {{"value", muted}});
}

void AudioMixer::AddListener(AudioListener* listener) {
  RemoveListener(listener);
  listeners_.push_back(listener);
}

void AudioMixer::RemoveListener(AudioListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

uint32_t AudioMixer::StartVoice(AudioSource& owner, std::shared_ptr<const AudioClip> clip,
                                const VoiceSettings& settings) {
  Voice v;
  v.id = nextId_++;
  if (nextId_ == 0) nextId_ = 1;
  v.frames = clip->samples();
  v.channels = clip->channels();
  v.step = static_cast<double>(clip->frequency()) / kFrequency;
  // Samples are made only where they are heard: here, on the main thread, in capture and in a
  // build without threads; on the mixer's thread otherwise.
  const bool later = output_ == AudioOutput::Device && maker_;
  if (output_ != AudioOutput::None && !later) {
    v.pcm = clip->pcm();
    v.data = v.pcm->data();
  }
  v.clip = std::move(clip);
  v.settings = settings;
  v.curLeft = settings.gainLeft;
  v.curRight = settings.gainRight;
  v.startedAt = engine_ ? engine_->time().realtimeSinceStartup() : 0.0;
  bindings_.push_back({v.id, &owner});
  const uint32_t id = v.id;
  std::lock_guard lock(mutex_);
  if (later) {
    // Under the lock: the clip thread tells waiting voices under it too, so a clip finished
    // between the check and the push is seen here, and one finished later finds the voice.
    if (v.clip->loaded()) {
      v.pcm = v.clip->pcm();
      v.data = v.pcm->data();
    } else {
      v.waiting = true;
      maker_->Request(v.clip);
    }
  }
  voices_.push_back(std::move(v));
  return id;
}

void AudioMixer::Prepare(const std::shared_ptr<const AudioClip>& clip) {
  if (output_ != AudioOutput::Device || !clip) return;
  if (maker_) {
    maker_->Request(clip);
  } else {
    // Without threads (the page) the clip is made now, during the load that asks for it, so
    // the frame that first plays it (a chase starting) does not wait for its synthesis.
    (void)clip->pcm();
  }
}

void AudioMixer::ClipReady(const std::shared_ptr<const AudioClip>& clip) {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    if (!v.waiting || v.clip != clip) continue;
    v.pcm = clip->pcm();
    v.data = v.pcm->data();
    v.waiting = false;
  }
}

size_t AudioMixer::ReleaseUnusedClips() {
  if (!engine_) return 0;
  // Held: the clips of sources that have woken and of voices. A source whose object has never
  // been active has not asked for its clip (a level's content kept inactive in the scene, the
  // other levels' among it); it asks when it wakes, and the clip is made again then.
  std::unordered_set<const AudioClip*> held;
  for (const Ref<Behaviour>& b : engine_->world().LiveBehaviours(false)) {
    const auto* source = dynamic_cast<const AudioSource*>(b.get());
    if (source && source->clip) held.insert(source->clip.get());
  }
  {
    std::lock_guard lock(mutex_);
    for (const Voice& v : voices_) held.insert(v.clip.get());
  }
  size_t released = 0;
  engine_->assets().ForEach<AudioClip>([&](const AudioClip& clip) {
    if (!clip.loaded() || !clip.procedural() || held.contains(&clip)) return;
    clip.Unload();
    ++released;
  });
  return released;
}

void AudioMixer::StopVoice(uint32_t id) {
  std::erase_if(bindings_, [id](const Binding& b) { return b.id == id; });
  std::shared_ptr<const AudioClip> keep;  // released after the lock
  std::shared_ptr<const AudioClip::Pcm> keepSamples;
  std::lock_guard lock(mutex_);
  auto it =
      std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
  if (it == voices_.end()) return;
  keep = std::move(it->clip);
  keepSamples = std::move(it->pcm);
  voices_.erase(it);
}

void AudioMixer::SetVoicePaused(uint32_t id, bool paused) {
  std::lock_guard lock(mutex_);
  if (Voice* v = FindLocked(id)) v->paused = paused;
}

void AudioMixer::SetVoiceSettings(uint32_t id, const VoiceSettings& settings) {
  std::lock_guard lock(mutex_);
  if (Voice* v = FindLocked(id)) v->settings = settings;
}

double AudioMixer::VoiceTime(uint32_t id) const {
  std::lock_guard lock(mutex_);
  const Voice* v = FindLocked(id);
  if (!v || !v->clip) return 0.0;
  return std::min(v->pos, static_cast<double>(v->frames)) / v->clip->frequency();
}

void AudioMixer::SetVoiceTime(uint32_t id, double seconds) {
  std::lock_guard lock(mutex_);
  Voice* v = FindLocked(id);
  if (!v || !v->clip) return;
  const double frames = seconds * v->clip->frequency();
  v->pos = std::clamp(frames, 0.0, std::max(0.0, v->frames - 1.0));
  v->ended = false;
}

size_t AudioMixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

int AudioMixer::AddPlayObserver(PlayObserver observer) {
  playObservers_.emplace_back(nextObserver_, std::move(observer));
  return nextObserver_++;
}

void AudioMixer::RemovePlayObserver(int token) {
  std::erase_if(playObservers_, [token](const auto& o) { return o.first == token; });
}

void AudioMixer::NotifyPlay(const AudioSource& source) {
  if (playObservers_.empty()) return;
  // A copy: an observer may add or remove observers while it runs.
  const std::vector<std::pair<int, PlayObserver>> observers = playObservers_;
  for (const auto& [token, observer] : observers) observer(source);
}

AudioMixer::Voice* AudioMixer::FindLocked(uint32_t id) {
  for (Voice& v : voices_) {
    if (v.id == id) return &v;
  }
  return nullptr;
}

const AudioMixer::Voice* AudioMixer::FindLocked(uint32_t id) const {
  for (const Voice& v : voices_) {
    if (v.id == id) return &v;
  }
  return nullptr;
}

void AudioMixer::Update() {
  if (opening_ && opening_->done.load(std::memory_order_acquire)) AdoptOpened();
  const Time& time = engine_->time();
  // Gains follow the sources and the listener as they move.
  std::vector<std::pair<uint32_t, VoiceSettings>> settings;
  settings.reserve(bindings_.size());
  for (const Binding& b : bindings_) settings.emplace_back(b.id, b.owner->CurrentSettings());
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, s] : settings) {
      if (Voice* v = FindLocked(id)) v->settings = s;
    }
    if (output_ == AudioOutput::None) {
      AdvanceLocked(time.realtimeSinceStartup(), time.unscaledDeltaTime());
    }
  }
  FinishEnded();
}

void AudioMixer::AdvanceLocked(double now, double delta) {
  if (muted_) return;
  for (Voice& v : voices_) {
    if (v.ended || v.paused || (listenerPaused_ && !v.settings.ignoreListenerPause)) continue;
    // A voice started during this frame has played for no time yet; one started between
    // frames (a scene load, before the first frame) has played for the whole frame.
    const double seconds = std::clamp(now - v.startedAt, 0.0, delta);
    v.pos += seconds * v.clip->frequency();
    if (v.pos < v.frames) continue;
    if (v.settings.loop && v.frames > 0) {
      v.pos = std::fmod(v.pos, static_cast<double>(v.frames));
    } else {
      v.ended = true;
    }
  }
}

void AudioMixer::MixLocked(float* out, int frames) {
  std::fill(out, out + static_cast<size_t>(frames) * kChannels, 0.0f);
  if (muted_) return;
  const float invFrames = frames > 0 ? 1.0f / static_cast<float>(frames) : 0.0f;
  for (Voice& v : voices_) {
    if (v.ended || v.paused || v.waiting) continue;
    if (listenerPaused_ && !v.settings.ignoreListenerPause) continue;
    if (v.frames <= 0) {
      v.ended = true;
      continue;
    }
    // Gains ramp linearly across the block, so volume and pan changes do not click.
    const float l0 = v.curLeft;
    const float r0 = v.curRight;
    const float dl = (v.settings.gainLeft - l0) * invFrames;
    const float dr = (v.settings.gainRight - r0) * invFrames;
    const bool stereo = v.channels == 2;
    const double last = static_cast<double>(v.frames);
    int i = 0;
    for (; i < frames; ++i) {
      float sl = 0.0f;
      float sr = 0.0f;
      if (v.data) {
        const int k = static_cast<int>(v.pos);
        const float frac = static_cast<float>(v.pos - k);
        int k1 = k + 1;
        if (k1 >= v.frames) k1 = v.settings.loop ? 0 : k;
        if (stereo) {
          const int16_t* a = v.data + 2 * static_cast<ptrdiff_t>(k);
          const int16_t* b = v.data + 2 * static_cast<ptrdiff_t>(k1);
          const float al = a[0] * kFromPcm;
          const float ar = a[1] * kFromPcm;
          sl = al + frac * (b[0] * kFromPcm - al);
          sr = ar + frac * (b[1] * kFromPcm - ar);
        } else {
          const float a = v.data[k] * kFromPcm;
          sl = sr = a + frac * (v.data[k1] * kFromPcm - a);
        }
      }
      const float gl = l0 + dl * static_cast<float>(i);
      const float gr = r0 + dr * static_cast<float>(i);
      float* o = out + 2 * static_cast<ptrdiff_t>(i);
      o[0] += sl * gl;
      o[1] += sr * gr;
      v.pos += v.step;
      if (v.pos >= last) {
        if (v.settings.loop) {
          v.pos -= last;
        } else {
          v.ended = true;
          ++i;
          break;
        }
      }
    }
    v.curLeft = l0 + dl * static_cast<float>(i);
    v.curRight = r0 + dr * static_cast<float>(i);
    if (i == frames) {
      v.curLeft = v.settings.gainLeft;
      v.curRight = v.settings.gainRight;
    }
  }
  for (int i = 0; i < frames * kChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioMixer::FinishEnded() {
  std::vector<uint32_t> ended;
  {
    std::lock_guard lock(mutex_);
    for (const Voice& v : voices_) {
      if (v.ended) ended.push_back(v.id);
    }
  }
  for (uint32_t id : ended) {
    auto it = std::find_if(bindings_.begin(), bindings_.end(),
                           [id](const Binding& b) { return b.id == id; });
    AudioSource* owner = it != bindings_.end() ? it->owner : nullptr;
    StopVoice(id);
    if (owner) owner->OnVoiceEnded();
  }
}

}  // namespace engine
