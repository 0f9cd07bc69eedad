#pragma once

#include <glm/glm.hpp>

namespace engine {

/// The screen the game draws to, in pixels. Screen space has its origin at the bottom left,
/// x to the right and y up (pointer positions, UI layout and camera conversions all use it).
/// Headless runs use 1280 × 720.
struct Screen {
  int width = 1280;
  int height = 720;
  float dpi = 96.0f;
  bool fullscreen = false;
  /// The part of the screen not covered by notches and rounded corners (x, y, width, height).
  /// The setting `safeAreaInsets` (left, bottom, right, top in pixels) narrows it to emulate a
  /// notched phone.
  glm::vec4 safeArea{0, 0, 1280, 720};
  glm::vec4 safeAreaInsets{0, 0, 0, 0};

  void Resize(int w, int h) {
    width = w;
    height = h;
    safeArea = {safeAreaInsets.x, safeAreaInsets.y, w - safeAreaInsets.x - safeAreaInsets.z,
                h - safeAreaInsets.y - safeAreaInsets.w};
  }
};

/// A half-line in world space.
struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0, 0, 1};  ///< unit length
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
