#pragma once

#include "engine/core/Behaviour.h"

namespace engine {

/// Fits its object's RectTransform to the screen's safe area (Screen::safeArea, narrowed by
/// Screen::safeAreaInsets) on each layout. Put it on a full-screen child of a screen-space
/// canvas and lay the panels out under it.
class SafeArea final : public Behaviour {
 public:
  void Reflect(Reflector& r) override {}
};

}  // namespace engine
