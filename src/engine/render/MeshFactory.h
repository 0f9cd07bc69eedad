#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/render/Mesh.h"

namespace engine {

class AssetRegistry;

/// The built-in shapes, centred on the origin with unit size unless told otherwise, UVs 0..1
/// per face or around the shape. Round shapes stand along +y; their default tessellation is
/// modest (a few hundred triangles) because scenes use them by the hundred.
class MeshFactory {
 public:
  /// A box of `size`, 24 vertices (flat faces).
  static std::shared_ptr<Mesh> Box(const glm::vec3& size = glm::vec3(1.0f));
  /// A plane in x-z facing +y, `size` wide and deep, split into `segments` × `segments` quads.
  static std::shared_ptr<Mesh> Plane(float size = 10.0f, int segments = 10);
  /// A UV sphere of `radius`.
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int slices = 16, int stacks = 12);
  /// A capsule `height` tall (caps included) of `radius`.
  static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f, int slices = 16,
                                       int capStacks = 5);
  /// A closed cylinder `height` tall of `radius`.
  static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f, int slices = 16);
  /// A closed cone `height` tall, base of `radius` at the bottom, tip up.
  static std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1.0f, int slices = 16);
  /// Two triangles in x-y facing −z (towards a camera looking along +z), 1 × 1.
  static std::shared_ptr<Mesh> Quad();
  /// A shoe print lying flat in the top face of the unit box (y 0.5, facing +y): a broad sole
  /// toward +z (the toe at z 0.5) and a separate heel toward −z, within x −0.5…0.5. A right
  /// print has its arch on the −x side (the inner side of a right foot walking along +z),
  /// a left one on +x. Scaled like the box it replaces, it keeps that box's top.
  static std::shared_ptr<Mesh> Footprint(bool right);
  /// An irregular flat blot in the same top face, within the unit square.
  static std::shared_ptr<Mesh> Smudge();
};

/// Registers "Box", "Plane", "Sphere", "Capsule", "Cylinder", "Cone" and "Quad" as Mesh assets,
/// "SmallSphere": a sphere of 12 × 8 (half the triangles of "Sphere") for small parts, the
/// flat decals "FootprintLeft", "FootprintRight" and "Smudge"; then the characters' shapes
/// (RegisterCharacterMeshes).
void RegisterBuiltInMeshes(AssetRegistry& registry);

}  // namespace engine
