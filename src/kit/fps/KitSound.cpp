/*
 * Looks up a clip by name in the engine's assets and plays it through an AudioSource, which
 * PlaySoundOn adds to the object when it has none.
 */
#include "kit/fps/KitSound.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/Engine.h"

namespace kit::fps {

void PlaySound(engine::AudioSource& source, const std::string& clipName) {
  if (clipName.empty()) return;
  engine::Engine& e = source.engine();
  auto clip = e.assets().Find<engine::AudioClip>(clipName);
  if (!clip) {
    e.log().Warning(source.gameObject().path() + ": no sound named '" + clipName +
                    "' (is the sound bank registered?)");
    return;
  }
  source.clip = {clipName, std::move(clip)};
  source.Play();
}

void PlaySoundOn(engine::GameObject& go, bool spatial, const std::string& clipName) {
  if (clipName.empty()) return;
  auto* source = go.GetComponent<engine::AudioSource>();
  if (!source) {
    source = go.AddComponent<engine::AudioSource>();
    // Applies only to a source added here; one already on the object keeps its own settings,
    // whatever `spatial` says.
    source->spatialBlend = spatial ? 1.0f : 0.0f;
    source->minDistance = 2.0f;
  }
  PlaySound(*source, clipName);
}

}  // namespace kit::fps
