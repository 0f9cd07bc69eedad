#pragma once

#include "engine/physics/Collider.h"
#include "engine/scene/Asset.h"

namespace engine {

class Mesh;

/// The triangles of a mesh as a static surface (rays and bodies meet its faces from either
/// side; a ray starting inside it still hits it). Uses `sharedMesh`, or the mesh of the
/// object's MeshRenderer when none is set. Rebuilt when the mesh's version changes.
class MeshCollider final : public Collider {
 public:
  Asset<Mesh> sharedMesh;

  ColliderGeometry geometry() const override;
  void Reflect(Reflector& r) override;
};

}  // namespace engine
