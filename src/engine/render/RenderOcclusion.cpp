// Occlusion: the big triangles of static geometry hide what is behind them. Rebuild (when the
// static set changes) reads the static renderers' meshes and world matrices and writes the
// occluders (triangles of at least 0.25 m², in world space); Fill (per camera) reads the
// occluders and the camera's view and writes the occlusion buffer (OcclusionBuffer) that culling
// asks whether a box is certainly hidden.

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderInternal.h"

namespace engine::render {

namespace {

constexpr float kMinOccluderArea = 0.25f;  // m²; smaller static triangles hide nothing

}  // namespace

void Occluders::Rebuild(const std::vector<MeshRenderer*>& statics) {
  occluders_.clear();
  corners_.clear();
  for (const MeshRenderer* mr : statics) {
    const Mesh& mesh = *mr->mesh.get();
    const glm::mat4 model = mr->transform().localToWorldMatrix();
    Occluder o;
    o.first = static_cast<uint32_t>(corners_.size());
    o.flip = glm::determinant(glm::mat3(model)) < 0.0f;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      glm::vec3 t[3];
      bool valid = true;
      for (int k = 0; k < 3; ++k) {
        const uint32_t v = mesh.indices[i + k];
        if (v >= mesh.positions.size()) valid = false;
        if (valid) t[k] = glm::vec3(model * glm::vec4(mesh.positions[v], 1.0f));
      }
      if (!valid || glm::length(glm::cross(t[1] - t[0], t[2] - t[0])) * 0.5f < kMinOccluderArea) {
        continue;
      }
      for (const glm::vec3& c : t) {
        o.bounds = corners_.size() == o.first
                       ? Bounds{c, c}
                       : Bounds{glm::min(o.bounds.min, c), glm::max(o.bounds.max, c)};
        corners_.push_back(c);
      }
    }
    o.count = static_cast<uint32_t>(corners_.size()) - o.first;
    if (o.count > 0) occluders_.push_back(o);
  }
}

void Occluders::Fill(bool on, const CameraView& view) {
  if (!on) {
    buffer_ = OcclusionBuffer();  // hides nothing
    return;
  }
  const glm::vec3& eye = view.eye;
  buffer_.Begin(view.viewProj, view.w, view.h);
  order_.clear();
  for (Occluder& o : occluders_) {
    if (!view.frustum.Sees(o.bounds)) continue;
    const glm::vec3 nearest = glm::clamp(eye, o.bounds.min, o.bounds.max);
    o.distance = glm::length(nearest - eye);
    order_.push_back(&o);
  }
  std::stable_sort(order_.begin(), order_.end(),
                   [](const Occluder* a, const Occluder* b) { return a->distance < b->distance; });
  for (const Occluder* o : order_) {
    if (buffer_.Hides(o->bounds)) continue;
    for (uint32_t i = o->first; i < o->first + o->count; i += 3) {
      buffer_.AddTriangle(corners_[i], corners_[i + 1], corners_[i + 2], o->flip);
    }
  }
}

}  // namespace engine::render
