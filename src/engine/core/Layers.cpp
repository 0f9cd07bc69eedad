/*
 * Maps layer numbers to names and back through one process-wide table, built on first use, where
 * an empty string marks an unnamed layer.
 */
#include "engine/core/Layers.h"

#include <array>

namespace engine {

namespace {
std::array<std::string, kLayerCount>& Names() {
  static std::array<std::string, kLayerCount> names = [] {
    std::array<std::string, kLayerCount> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

int LayerFromName(std::string_view name) {
  const auto& names = Names();
  for (int i = 0; i < kLayerCount; ++i) {
    // Skipping unnamed entries makes an empty name give -1 instead of, say, 3. With duplicate
    // names the lowest layer wins.
    if (!names[static_cast<size_t>(i)].empty() && names[static_cast<size_t>(i)] == name) return i;
  }
  return -1;
}

std::string LayerName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  return Names()[static_cast<size_t>(layer)];
}

void SetLayerName(int layer, std::string name) {
  if (layer < 0 || layer >= kLayerCount) return;
  Names()[static_cast<size_t>(layer)] = std::move(name);
}

}  // namespace engine
