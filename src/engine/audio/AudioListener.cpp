/*
 * Forwards listener enabling and the global pause to the engine's mixer, which holds the state.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioMixer.h"
#include "engine/runtime/Engine.h"

namespace engine {

// Without a current engine this reads as not paused, and SetPause does nothing.
bool AudioListener::pause() {
  Engine* e = Engine::TryCurrent();
  return e && AudioMixer::Of(*e).listenerPaused();
}

void AudioListener::SetPause(bool paused) {
  if (Engine* e = Engine::TryCurrent()) AudioMixer::Of(*e).SetListenerPaused(paused);
}

void AudioListener::OnEnable() {
  AudioMixer::Of(engine()).AddListener(this);
}
void AudioListener::OnDisable() {
  AudioMixer::Of(engine()).RemoveListener(this);
}

}  // namespace engine
