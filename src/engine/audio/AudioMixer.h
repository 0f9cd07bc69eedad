#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

class AudioClip;
class AudioListener;
class ClipMaker;
class AudioSource;
class Engine;

/// Where the mixed sound goes.
enum class AudioOutput {
  None,     ///< nowhere; playback positions follow real time (headless runs, the default)
  Device,   ///< an SDL audio device pulls mixed sound on its own thread
  Capture,  ///< nothing moves until Render() is called (tests render exact frames)
};

/// What the game side tells the mixer about one playing voice.
struct VoiceSettings {
  float gainLeft = 1.0f;
  float gainRight = 1.0f;
  bool loop = false;
  bool ignoreListenerPause = false;
};

/// The engine's mixer: voices (one per playing AudioSource), the global listener pause, and the
/// output. All methods are for the main thread. The audio thread only touches the voice table
/// (clip samples that no longer change, positions, gains) under the mixer's lock; it never sees
/// a game object. Voices end (a clip that is over) on whichever side advances them; the owning
/// source hears of it on the main thread, in FramePhase::Render, or at once after Render().
///
/// Clip samples are made where they are heard. On a device (desktop) a thread of the mixer's
/// own makes them: a voice whose clip is not made yet waits at its start, silent and counted as
/// playing, and sounds from its first sample once the samples are there. In capture, and on a
/// device in a build without threads (the page), a clip is made when a load prepares it or at
/// its first Play. Without output no samples are made at all.
class AudioMixer {
 public:
  static constexpr int kFrequency = 48000;
  static constexpr int kChannels = 2;

  AudioMixer();
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  /// The engine's mixer, created on first use (then it hooks into FramePhase::Render) and
  /// destroyed with the engine.
  static AudioMixer& Of(Engine& engine);

  /// Starts sound on an SDL audio device (float32 stereo 48 kHz, ~10 ms buffer), on `driver`
  /// or SDL's default. Without a usable device it falls back to SDL's silent "dummy" driver
  /// with one log line; if even that fails, output stays None. Never fatal; returns whether a
  /// device (real or dummy) is open.
  bool OpenDevice(const char* driver = nullptr);
  /// OpenDevice on SDL's default driver, done on a thread of its own so the launch does not
  /// wait for the sound system (a machine without a card spends some 100 ms in SDL finding that
  /// out). Until the device is open, sound goes as without output; the first frame after
  /// (FramePhase::Render) takes the device on the main thread, logs as OpenDevice does, then
  /// calls `opened`. In a build without threads it opens at once. OpenDevice and destruction
  /// wait for a pending open.
  void OpenDeviceInBackground(std::function<void()> opened = {});
  /// Switches to capture: playback moves only inside Render(). For tests.
  void StartCapture();
  AudioOutput output() const { return output_; }
  /// The SDL driver in use ("pulseaudio", "dummy"), empty without a device.
  const std::string& driverName() const { return driverName_; }

  /// Capture only: mixes `out.size() / 2` stereo frames (interleaved), advancing every voice
  /// that is not held; then tells the owners of voices that ended.
  void Render(std::span<float> out);

  /// The global listener pause: silences and holds every voice that does not ignore it.
  /// Writes `listener_pause` to the trace on a change.
  bool listenerPaused() const { return listenerPaused_; }
  void SetListenerPaused(bool paused);

  /// The whole output silenced and every voice held, those that ignore the listener pause
  /// too (the window lost focus, the page was hidden). Writes `mute` to the trace on a change.
  bool muted() const { return muted_; }
  void SetMuted(bool muted);

  /// The listener heard through: the most recently enabled AudioListener still enabled.
  AudioListener* listener() const { return listeners_.empty() ? nullptr : listeners_.back(); }
  void AddListener(AudioListener* listener);
  void RemoveListener(AudioListener* listener);

  /// A clip a source will play: on a device, its samples are made now on the mixer's thread
  /// (a scene load asks for every clip its sources hold), or at once in a build without
  /// threads; without a device nothing happens.
  void Prepare(const std::shared_ptr<const AudioClip>& clip);
  /// Lets go of the samples of every procedural clip in the engine's assets that no woken
  /// source and no voice holds: a scene that has gone takes its sounds with it, and so does
  /// content the new scene keeps inactive (a source asks for its clip again when it wakes).
  /// The engine calls it after every scene load; returns how many clips were let go.
  size_t ReleaseUnusedClips();

  /// Observers of what starts playing: each is called on the main thread from
  /// AudioSource::Play, once the voice has started, with the source (its clip, place, volume).
  /// For the game's captions, which must only name sounds that were played. Returns a token for
  /// RemovePlayObserver; an observer may remove itself while it is called.
  using PlayObserver = std::function<void(const AudioSource&)>;
  int AddPlayObserver(PlayObserver observer);
  void RemovePlayObserver(int token);
  /// Tells the observers that `source` started playing (AudioSource::Play calls it).
  void NotifyPlay(const AudioSource& source);

  // Voices, for AudioSource. A voice starts at the clip's beginning; a zero id is "no voice".
  uint32_t StartVoice(AudioSource& owner, std::shared_ptr<const AudioClip> clip,
                      const VoiceSettings& settings);
  /// Removes the voice without telling its owner.
  void StopVoice(uint32_t id);
  void SetVoicePaused(uint32_t id, bool paused);
  void SetVoiceSettings(uint32_t id, const VoiceSettings& settings);
  /// Playback position in seconds (0 for an unknown voice).
  double VoiceTime(uint32_t id) const;
  void SetVoiceTime(uint32_t id, double seconds);
  size_t voiceCount() const;

 private:
  struct Voice;
  struct Device;
  struct Binding {
    uint32_t id;
    AudioSource* owner;
  };

  /// Once per frame: moves playback by the frame's real time when there is no output, hands
  /// each source's current gains to its voice, and tells owners whose voices ended.
  void Update();
  /// Under the lock: mixes into `out` (zeroed first) and advances voices.
  void MixLocked(float* out, int frames);
  void AdvanceLocked(double now, double delta);
  void FinishEnded();
  /// Starts sound on `device`, open on SDL's side (`why` says why the first choice failed).
  void Adopt(std::unique_ptr<Device> device, const std::string& why);
  /// The device opened in the background, once it is: adopted, and its callback run.
  void AdoptOpened();
  /// The clip's samples are made (on the mixer's thread): its waiting voices start.
  void ClipReady(const std::shared_ptr<const AudioClip>& clip);
  Voice* FindLocked(uint32_t id);
  const Voice* FindLocked(uint32_t id) const;

  Engine* engine_ = nullptr;
  AudioOutput output_ = AudioOutput::None;
  std::string driverName_;
  std::unique_ptr<Device> device_;
  mutable std::mutex mutex_;       // guards voices_ and listenerPaused_ for the audio thread
  std::vector<Voice> voices_;      // shared with the audio thread
  bool listenerPaused_ = false;    // written under the lock
  bool muted_ = false;             // written under the lock
  std::vector<Binding> bindings_;  // main thread only
  std::vector<AudioListener*> listeners_;
  std::vector<std::pair<int, PlayObserver>> playObservers_;  // main thread only
  int nextObserver_ = 1;
  uint32_t nextId_ = 1;
  std::unique_ptr<ClipMaker> maker_;  // on a device, in builds with threads; destroyed first
  /// A device being opened in the background: the thread, then what it made and said.
  struct Opening {
    std::thread thread;
    std::atomic<bool> done{false};
    std::unique_ptr<Device> device;
    std::string why;
    std::function<void()> opened;
  };
  std::unique_ptr<Opening> opening_;
};

}  // namespace engine
