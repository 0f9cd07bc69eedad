#pragma once

#include <string>

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

namespace kit::fps {

/// Plays the named clip of the engine's assets on `source`; the clip is swapped in, so one
/// source serves several sounds. An empty name plays nothing; an unknown one is logged.
void PlaySound(engine::AudioSource& source, const std::string& clipName);
/// The same on the first AudioSource of `go`, which is added when there is none (`spatial`:
/// heard where the object is). An empty name plays nothing and adds nothing.
void PlaySoundOn(engine::GameObject& go, bool spatial, const std::string& clipName);

}  // namespace kit::fps
