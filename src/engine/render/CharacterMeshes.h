#pragma once

#include <memory>

#include "engine/render/Mesh.h"

namespace engine {

class AssetRegistry;

/// Shapes for characters built on the rig: parts hang from their bone, so the long ones have
/// their pivot at the top and hang along −y, as the bones' limbs do at rest. Few triangles each:
/// a character is made of dozens of them and drawn merged per material.
class CharacterMeshes {
 public:
  /// A tapered tube from y = 0 (radius 0.5) down to y = −1 (radius 0.5 × `taper`), closed at
  /// both ends; u runs around it, v from 1 at the top to 0 at the bottom.
  static std::shared_ptr<Mesh> Limb(float taper, int slices);
  /// A pleated collar in x-z around +y: `pleats` folds between an inner radius of 0.2 and an
  /// outer one of 0.5, each fold tipped up or down by ±0.12, seen from both faces.
  static std::shared_ptr<Mesh> Ruff(int pleats);
};

/// Registers "Limb" (a tube tapering to 0.7, 10 sides), "Finger" (tapering to 0.45, 6 sides),
/// "LowSphere" (8 × 6, for joints), "PinSphere" (6 × 4, for pinpoints and buttons), "Spike" (a
/// cone of 7 sides, for tufts) and "Ruff" (22 pleats) as Mesh assets.
void RegisterCharacterMeshes(AssetRegistry& registry);

}  // namespace engine
