#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/services/Random.h"

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

namespace game {

/// The sound that carries the fear between the game's own cues, under them: each place's bed
/// (wind and a far fair organ outside, a settling house inside, the hum of the ring), the
/// house's random noises, a heartbeat that rises (and races, nearest) as the clown comes near
/// before it has seen the player, and the chase music of the last level's escape. It makes its own
/// sources as children of its object and drives their volumes every frame; each source writes its
/// `sound` play and stop lines, and the heartbeat's level is traced as `sound_level` {path, level}
/// in quarters.
///
/// Switches: the beds, the noises and the heartbeat are effects, heard through the listener
/// (silent while it is paused: sound off, the pause menu); the chase music is music, played
/// through the listener pause at its volume while the music switch is on and at 0 while it is
/// off, like the level's background sound. Everything fades out once the level's background
/// sound has been stopped (the level is over). Without the sound bank it stays silent.
class DreadSound final : public engine::Behaviour {
 public:
  /// Where the player is, as the beds hear it.
  enum class Place { Outside, House, Ring };
  /// The place at a world position: the ring room, inside the kid's house or the clown house,
  /// or outside.
  static Place PlaceAt(const glm::vec3& position);
  /// How near the clown is, 0 at kNearFrom and beyond, rising smoothly to 1 at kNearFull.
  static float Nearness(float distance);
  static constexpr float kNearFrom = 12.0f;
  static constexpr float kNearFull = 3.0f;

  // Each layer's volume at its full level (scene data may change them).
  float outsideVolume = 0.4f;
  float houseVolume = 0.35f;
  float ringVolume = 0.3f;
  float heartbeatVolume = 0.35f;
  float noiseVolume = 0.7f;
  float chaseVolume = 0.6f;

  void Awake() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  /// One looping layer: its source and its level (0..1, faded per frame), which scales its
  /// volume; it plays while the level is above 0.
  struct Layer {
    engine::Ref<engine::AudioSource> source;
    float level = 0.0f;
  };
  /// A child object `name` with a source of `clip` at volume 0; null without the clip. With
  /// `prepare` the clip's samples are asked for at once.
  engine::AudioSource* MakeSource(const char* name, const char* clip, bool loop, bool prepare);
  /// Moves `level` toward `target`, rising at `up` and falling at `down` per second.
  static void Approach(float& level, float target, float up, float down, float dt);
  /// Sets `source`'s volume to `level` × `volume`, starting it while the level is above 0 (at
  /// any volume, 0 included: the music switch) and stopping it at 0 (null: nothing).
  static void Sound(engine::AudioSource* source, float level, float volume);
  /// Approach, then Sound.
  static void Fade(Layer& layer, float target, float up, float down, float volume, float dt);
  /// The level is over once its background sound has played and been stopped.
  bool LevelOver();
  void UpdateBeds(Place place, bool over, float dt);
  void UpdateHeartbeat(const glm::vec3& player, bool over, float dt);
  void UpdateChase(bool over, float dt);
  void UpdateNoises(Place place, const glm::vec3& player, bool over);

  Layer beds_[3];    // by Place
  Layer heartbeat_;  // the calm heartbeat; its level is the clown's nearness, faded
  engine::Ref<engine::AudioSource> racing_;  // the racing heartbeat, in for the calm one when near
  Layer chase_;
  engine::Ref<engine::AudioSource> noise_;
  int level_ = 1;
  int tracedQuarter_ = 0;  // the heartbeat's level last traced, in quarters
  bool backgroundHeard_ = false;
  float nextNoise_ = 0.0f;  // game seconds until the next house noise
  engine::Random rng_;      // the layers' own draws, so the game's random source is untouched
};

}  // namespace game
