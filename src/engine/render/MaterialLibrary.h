#pragma once

#include <string>

namespace engine {

class AssetRegistry;
class JsonValue;

/// Textures made in code, registered by name: "Checker", "WoodPlanks", "Wallpaper", "Brick",
/// "Concrete", "Grass", "Noise", and the characters' (RegisterCharacterTextures). Deterministic;
/// made once at start (a few milliseconds).
void RegisterProceduralTextures(AssetRegistry& registry);

/// Registers the materials of a library document:
///   {"materials": {"Wallpaper": {"lit": true, "color": "#6b5a4a", "texture": "Wallpaper",
///                                "tiling": [4, 2], "emission": "#000000", "emissive": false,
///                                "transparent": false, "doubleSided": false}}}
/// Textures are looked up by name among the registered ones. Throws SceneError naming the
/// file, the material and the key for bad content.
void LoadMaterialLibrary(const JsonValue& doc, const std::string& label, AssetRegistry& registry);

}  // namespace engine
