#include "game/gameplay/DreadSound.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerPrefs.h"
#include "game/core/SoundController.h"
#include "game/gameplay/Game_Controller.h"

namespace game {

namespace {

/// A box on the ground plan (x and z, metres).
struct Area {
  float x0, x1, z0, z1;
  bool Holds(const glm::vec3& p) const { return p.x >= x0 && p.x <= x1 && p.z >= z0 && p.z <= z1; }
};

// The ring room, then the two houses' outer walls (docs/clown-house.md, docs/level1.md).
constexpr Area kRingRoom{82.7f, 94.0f, -129.7f, -121.2f};
constexpr Area kClownHouse{70.0f, 99.0f, -130.0f, -108.0f};
constexpr Area kKidsHouse{59.5f, 68.1f, -19.9f, -9.0f};

// Fades, in level per second: a bed crosses over in about two seconds; the heartbeat comes in
// quickly, lingers a little as the clown goes, and gets out of the way at once of a notice.
constexpr float kBedFade = 0.5f;
constexpr float kBeatUp = 1.5f;
constexpr float kBeatDown = 0.6f;
constexpr float kBeatCut = 4.0f;
// The heart races from level 0.6 (the clown some 7 m away) and has given way wholly at 0.9 (5 m).
constexpr float kRaceFrom = 0.6f;
constexpr float kRaceFull = 0.9f;
constexpr float kChaseUp = 1.5f;
constexpr float kChaseDown = 1.5f;

// The house's noises: one every 8 to 20 s of game time (the first within 4 to 10 s), 5 to 9 m
// from the player in any direction, heard through the walls.
constexpr const char* kNoises[3] = {"HouseThump", "HouseCreak", "FarDoor"};
constexpr const char* kBedClips[3] = {"NightOutside", "HouseCreaks", "RingHum"};
constexpr const char* kBedNames[3] = {"OutsideBed", "HouseBed", "RingBed"};

}  // namespace

DreadSound::Place DreadSound::PlaceAt(const glm::vec3& position) {
  if (kRingRoom.Holds(position)) return Place::Ring;
  if (kClownHouse.Holds(position) || kKidsHouse.Holds(position)) return Place::House;
  return Place::Outside;
}

float DreadSound::Nearness(float distance) {
  const float x = std::clamp((kNearFrom - distance) / (kNearFrom - kNearFull), 0.0f, 1.0f);
  return x * x * (3.0f - 2.0f * x);
}

void DreadSound::Reflect(engine::Reflector& r) {
  r.Field("outsideVolume", outsideVolume);
  r.Field("houseVolume", houseVolume);
  r.Field("ringVolume", ringVolume);
  r.Field("heartbeatVolume", heartbeatVolume);
  r.Field("noiseVolume", noiseVolume);
  r.Field("chaseVolume", chaseVolume);
}

engine::AudioSource* DreadSound::MakeSource(const char* name, const char* clip, bool loop,
                                            bool prepare) {
  auto found = engine().assets().Find<engine::AudioClip>(clip);
  if (!found) return nullptr;  // no sound bank (a test without sound): the layer stays silent
  engine::GameObject* go = engine().CreateObject(name, &transform());
  auto* source = go->AddComponent<engine::AudioSource>();
  source->clip = {clip, found};
  source->loop = loop;
  source->volume = 0.0f;
  // In a window a clip the level will play is made on the mixer's thread from the load on, so
  // its first Play waits for nothing; any other is made (there too) if it is ever played.
  if (prepare) engine::AudioMixer::Of(engine()).Prepare(found);
  return source;
}

void DreadSound::Awake() {
  level_ = std::clamp(_PlayerPrefs::GetCurrentLevelNumber(), 1, 8);
  rng_.Seed(engine().services().seed ^ (0xD4EADull * static_cast<uint64_t>(level_ + 1)));
  nextNoise_ = rng_.Range(4.0f, 10.0f);
  // The places each level is played in: the street and the kid's house; the lane; the
  // fairground; the yard and the clown house's hall; the clown house and its ring; and last,
  // the house, the ring and the yard.
  constexpr bool kVisits[8][3] = {{true, true, false}, {true, false, false}, {true, false, false},
                                  {true, true, false}, {false, true, true},  {false, true, true},
                                  {false, true, true}, {true, true, true}};
  const bool(&visits)[3] = kVisits[level_ - 1];
  for (int p = 0; p < 3; ++p) {
    beds_[p].source = MakeSource(kBedNames[p], kBedClips[p], true, visits[p]);
  }
  heartbeat_.source = MakeSource("Heartbeat", "DreadHeartbeat", true, true);
  racing_ = MakeSource("HeartbeatRacing", "DreadHeartbeatFast", true, true);
  if (level_ == 8) {
    chase_.source = MakeSource("ChaseMusic", "ChaseMusic", true, true);
    if (chase_.source) chase_.source->ignoreListenerPause = true;  // music, like the level's bed
  }
  const bool inside = visits[static_cast<int>(Place::House)];
  noise_ = MakeSource("HouseNoise", kNoises[0], false, false);
  if (noise_) {
    noise_->spatialBlend = 1.0f;
    noise_->minDistance = 2.0f;
    noise_->maxDistance = 30.0f;
    for (const char* name : kNoises) {
      if (inside) {
        engine::AudioMixer::Of(engine()).Prepare(engine().assets().Find<engine::AudioClip>(name));
      }
    }
  }
}

void DreadSound::Approach(float& level, float target, float up, float down, float dt) {
  if (level < target) level = std::min(target, level + up * dt);
  if (level > target) level = std::max(target, level - down * dt);
}

void DreadSound::Sound(engine::AudioSource* source, float level, float volume) {
  if (!source) return;
  source->volume = level * volume;
  if (level > 0.0f && !source->isPlaying()) source->Play();
  if (level <= 0.0f && source->isPlaying()) source->Stop();
}

void DreadSound::Fade(Layer& layer, float target, float up, float down, float volume, float dt) {
  Approach(layer.level, target, up, down, dt);
  Sound(layer.source, layer.level, volume);
}

bool DreadSound::LevelOver() {
  const SoundController* sounds = SoundController::Static.get();
  const engine::AudioSource* bed = sounds ? sounds->GameplaySound.get() : nullptr;
  if (!bed) return false;
  if (bed->isPlaying()) backgroundHeard_ = true;
  return backgroundHeard_ && !bed->isPlaying();
}

void DreadSound::Update() {
  const Game_Controller* gc = Game_Controller::Static.get();
  if (!gc || !gc->player) return;
  const glm::vec3 player = gc->player->transform().position();
  const Place place = PlaceAt(player);
  const bool over = LevelOver();
  const float dt = engine().time().unscaledDeltaTime();
  UpdateBeds(place, over, dt);
  UpdateHeartbeat(player, over, dt);
  UpdateChase(over, dt);
  UpdateNoises(place, player, over);
}

void DreadSound::UpdateBeds(Place place, bool over, float dt) {
  const float volumes[3] = {outsideVolume, houseVolume, ringVolume};
  for (int p = 0; p < 3; ++p) {
    const bool here = !over && static_cast<int>(place) == p;
    Fade(beds_[p], here ? 1.0f : 0.0f, kBedFade, kBedFade, volumes[p], dt);
  }
}

void DreadSound::UpdateHeartbeat(const glm::vec3& player, bool over, float dt) {
  if (!heartbeat_.source) return;
  const GameManager& gm = GameManager::Instance();
  const engine::GameObject* clown = Game_Controller::Static->clown.get();
  // Only before the clown has seen the player (its sight ray's verdict): after that the
  // notice, the catch or the chase speak for themselves.
  const bool unseen = !gm.isPlayerDetect && !gm.isPlayerEscaped && !gm.gameover && !gm.win;
  float target = 0.0f;
  if (!over && unseen && clown && clown->activeInHierarchy()) {
    target = Nearness(glm::length(clown->transform().position() - player));
  }
  Approach(heartbeat_.level, target, kBeatUp, unseen ? kBeatDown : kBeatCut, dt);
  // Near enough, the calm heartbeat gives way to the racing one.
  const float race =
      std::clamp((heartbeat_.level - kRaceFrom) / (kRaceFull - kRaceFrom), 0.0f, 1.0f);
  Sound(heartbeat_.source, heartbeat_.level * (1.0f - race), heartbeatVolume);
  Sound(racing_, heartbeat_.level * race, heartbeatVolume);
  const int quarter = static_cast<int>(std::lround(heartbeat_.level * 4.0f));
  if (quarter != tracedQuarter_) {
    tracedQuarter_ = quarter;
    engine::Trace& t = engine().trace();
    if (t.enabled()) {
      t.Write("sound_level",
              {{"path", heartbeat_.source->gameObject().path()}, {"level", quarter / 4.0}});
    }
  }
}

void DreadSound::UpdateChase(bool over, float dt) {
  if (!chase_.source) return;
  const GameManager& gm = GameManager::Instance();
  const engine::GameObject* clown = Game_Controller::Static->clown.get();
  // From the escape trigger until the catch begins or the gate takes the clown away.
  const bool chasing =
      !over && gm.isPlayerEscaped && !gm.gameover && !gm.win && clown && clown->activeInHierarchy();
  Fade(chase_, chasing ? 1.0f : 0.0f, kChaseUp, kChaseDown, gm.isMusic ? chaseVolume : 0.0f, dt);
}

void DreadSound::UpdateNoises(Place place, const glm::vec3& player, bool over) {
  if (!noise_ || over || place == Place::Outside) return;
  nextNoise_ -= engine().time().deltaTime();
  if (nextNoise_ > 0.0f) return;
  nextNoise_ = rng_.Range(8.0f, 20.0f);
  const char* name = kNoises[rng_.Range(0, 3)];
  const float angle = rng_.Range(0.0f, 6.2831853f);
  const float distance = rng_.Range(5.0f, 9.0f);
  const glm::vec3 at = player + glm::vec3(std::cos(angle) * distance, rng_.Range(0.0f, 1.5f),
                                          std::sin(angle) * distance);
  noise_->transform().SetPosition(at);
  noise_->clip = {name, engine().assets().Find<engine::AudioClip>(name)};
  noise_->volume = noiseVolume;
  noise_->Play();
}

}  // namespace game
