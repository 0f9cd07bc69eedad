#pragma once

#include "engine/core/Behaviour.h"

namespace engine {

/// Where sources are heard from: put one on the camera. Spatial sources fade with their
/// distance from the listener's position and pan along its right axis. With several enabled
/// listeners the most recently enabled one is heard through; with none, spatial sources are
/// heard without fall-off or pan.
class AudioListener final : public Behaviour {
 public:
  /// The global listener pause of the current engine: while on, every source that does not
  /// ignore it is silent and held; it lasts across scene loads. Writes `listener_pause` on a
  /// change.
  static bool pause();
  static void SetPause(bool paused);

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
