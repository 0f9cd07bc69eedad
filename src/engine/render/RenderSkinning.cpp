// Skinning: each gathered skinned renderer's mesh deformed by its bones on the CPU, once per
// frame before any camera draws. Reads the skinned renderers (mesh, bones, bind poses, their
// objects' transforms); writes each renderer's GPU copy of the skinned vertices (its GpuSlot,
// indices only when the mesh changed) and the frame's skinned bounds (FrameScene::skinnedBounds).

#include "engine/core/Transform.h"
#include "engine/render/RenderInternal.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine::render {

void Skinning::Run(FrameScene& scene, Device& device) {
  std::vector<Vertex>& scratch = device.scratch;
  scene.skinnedBounds.clear();
  for (SkinnedMeshRenderer* sk : scene.skinned) {
    sk->Skin(positions_, normals_);
    Bounds b{sk->transform().position(), sk->transform().position()};
    if (!positions_.empty()) b.min = b.max = positions_[0];
    for (const glm::vec3& p : positions_) {
      b.min = glm::min(b.min, p);
      b.max = glm::max(b.max, p);
    }
    scene.skinnedBounds.push_back(b);
    const Mesh& m = *sk->mesh.get();
    Device::Interleave(m, scratch);
    for (size_t i = 0; i < scratch.size(); ++i) {
      scratch[i].position = positions_[i];
      scratch[i].normal = normals_[i];
    }
    const bool newIndices = sk->gpu.gl.owner != device.id || sk->gpu.version != m.version();
    device.Upload(sk->gpu, scratch, newIndices ? &m.indices : nullptr, gl::kDynamicDraw);
    sk->gpu.version = m.version();
  }
}

}  // namespace engine::render
