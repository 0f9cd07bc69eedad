/*
 * Makes AudioSource and AudioListener known to the global component registry under the string
 * names given here.
 */
#include "engine/audio/AudioComponents.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void RegisterAudioComponents() {
  auto& r = ComponentRegistry::Global();
  r.Register<AudioSource>("AudioSource");
  r.Register<AudioListener>("AudioListener");
}

}  // namespace engine
