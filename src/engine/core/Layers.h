#pragma once

#include <string>
#include <string_view>

namespace engine {

/// Layers 0..31. Built in: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI".
constexpr int kLayerCount = 32;
constexpr int kDefaultLayer = 0;
constexpr int kIgnoreRaycastLayer = 2;

/// -1 when no layer has that name.
int LayerFromName(std::string_view name);
/// Empty for an unnamed layer.
std::string LayerName(int layer);
/// Names a free layer for the game (scene data may then use the name). Process-wide.
void SetLayerName(int layer, std::string name);

/// Bit mask of layers; the default ray mask is every layer but "Ignore Raycast".
constexpr unsigned kAllLayers = 0xFFFFFFFFu;
constexpr unsigned kDefaultRaycastLayers = kAllLayers & ~(1u << kIgnoreRaycastLayer);

}  // namespace engine
