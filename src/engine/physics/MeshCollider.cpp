/*
 * Describes a mesh surface to the physics module. The version travels beside the pointer so that
 * SameGeometry notices an edit to the same mesh; with no mesh, BuildShape makes no shape.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Reflect.h"

namespace engine {

ColliderGeometry MeshCollider::geometry() const {
  ColliderGeometry g;
  g.kind = ColliderGeometry::Kind::Mesh;
  const Mesh* mesh = sharedMesh.get();
  if (!mesh) {
    if (auto* mr = gameObject().GetComponent<MeshRenderer>()) mesh = mr->mesh.get();
  }
  g.mesh = mesh;
  g.meshVersion = mesh ? mesh->version() : 0;
  return g;
}

void MeshCollider::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.Field("sharedMesh", sharedMesh);
}

}  // namespace engine
