// Culling: what one camera draws. Reads the camera's view (its frustum and eye), the occlusion
// buffer filled for it, the frame's static batches, mesh renderers (and the static ones when
// nothing is merged), skinned renderers with their bounds and merged characters; writes the
// camera's opaque items (sorted front to back by the nearest point of their bounds, ties in the
// order added: batches, then renderers in tree order, then characters) and transparent items
// (each with its distance from the eye, sorted later with the particles), the index list of each
// batch's clusters in sight, uploads of meshes not yet on the GPU, and the stats' count of
// occluded draws.

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderInternal.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine::render {

using namespace engine::gl;  // NOLINT(google-build-using-namespace): GL names in this file only

Frustum::Frustum(const glm::mat4& m) {
  const glm::mat4 t = glm::transpose(m);
  planes[0] = t[3] + t[0];
  planes[1] = t[3] - t[0];
  planes[2] = t[3] + t[1];
  planes[3] = t[3] - t[1];
  planes[4] = t[3] + t[2];
  planes[5] = t[3] - t[2];
}

bool Frustum::Sees(const Bounds& b) const {
  const glm::vec3 c = b.center(), e = b.size() * 0.5f;
  for (const glm::vec4& p : planes) {
    const float r = e.x * std::abs(p.x) + e.y * std::abs(p.y) + e.z * std::abs(p.z);
    if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
  }
  return true;
}

namespace {

/// The camera's culling of one frame: frustum and occlusion tests, items added in order.
class Cull {
 public:
  Cull(const CameraView& view, const OcclusionBuffer& occlusion, Device& device, RenderStats& stats,
       CameraItems& out)
      : view_(view), occlusion_(occlusion), device_(device), stats_(stats), out_(out) {}

  /// Adds a draw when in sight and not certainly hidden.
  void Add(const Material* m, GLuint vao, GLsizei count, const glm::mat4& model, const Bounds& b,
           int order, bool mirrored, bool overlay, const BonePalette* palette = nullptr) {
    if (!m || count == 0 || !view_.frustum.Sees(b)) return;
    if (occlusion_.Hides(b)) {
      ++stats_.occluded;
      return;
    }
    // Opaque things sort by their nearest point (big merged pieces around the camera first),
    // transparent ones by their centre.
    const glm::vec3& eye = view_.eye;
    const float distance = m->transparent ? glm::length(b.center() - eye)
                                          : glm::length(glm::clamp(eye, b.min, b.max) - eye);
    DrawItem d{m, vao, count, model, b, order, distance, mirrored, overlay, 0, palette};
    (m->transparent ? out_.transparent : out_.opaque).push_back(d);
  }

  /// Adds a mesh renderer's draws (one per material) when its bounds are in sight.
  void AddRenderer(MeshRenderer& mr) {
    const glm::mat4& model = mr.transform().localToWorldMatrix();
    const Bounds b = TransformBounds(mr.mesh->bounds(), model);
    if (!view_.frustum.Sees(b)) return;
    if (occlusion_.Hides(b)) {
      stats_.occluded += static_cast<int>(mr.materials.size());
      return;
    }
    const GLuint vao = device_.MeshArrays(*mr.mesh.get());
    const bool mirrored = glm::determinant(glm::mat3(model)) < 0.0f;
    for (size_t i = 0; i < mr.materials.size(); ++i) {
      Add(mr.materials[i].get(), vao, static_cast<GLsizei>(mr.mesh->indices.size()), model, b,
          mr.sortingOrder, mirrored, i > 0);
    }
  }

  /// Adds a static batch to the opaque pass when in sight. Only its clusters in sight are
  /// drawn: a batch seen through a door need not rasterise the walls hidden behind the near
  /// room. With `spots` (the frame's spot lights, when cones are taken per pixel), the clusters
  /// a cone's edge may cross draw apart from the rest, which per-vertex light draws exactly:
  /// a wall the torch misses or the floor inside its full beam need not pay for the cone at
  /// every pixel.
  void AddBatch(StaticBatch& batch, const std::vector<const Light*>& spots) {
    const Frustum& frustum = view_.frustum;
    if (batch.indexCount == 0 || !frustum.Sees(batch.bounds)) return;
    if (occlusion_.Hides(batch.bounds)) {
      ++stats_.occluded;
      return;
    }
    for (auto& v : batch.visible) v.clear();
    Bounds seen[2]{};
    bool any[2] = {false, false};
    bool all = true, hidden = false;
    for (const Cluster& c : batch.clusters) {
      const bool outside = !frustum.Sees(c.bounds);
      if (outside || occlusion_.Hides(c.bounds)) {
        all = false;
        hidden = hidden || !outside;
        continue;
      }
      const int part = spots.empty() || CrossedByACone(spots, c.bounds, batch.bounds) ? 0 : 1;
      seen[part] = any[part] ? Bounds{glm::min(seen[part].min, c.bounds.min),
                                      glm::max(seen[part].max, c.bounds.max)}
                             : c.bounds;
      any[part] = true;
      batch.visible[part].insert(batch.visible[part].end(), batch.indices.begin() + c.first,
                                 batch.indices.begin() + c.first + c.count);
    }
    if (!any[0] && !any[1]) {
      if (hidden) ++stats_.occluded;
      return;
    }
    for (int part = 0; part < 2; ++part) {
      if (!any[part]) continue;
      GLuint elements = batch.gpu.gl.indexBuffer;
      GLsizei count = batch.indexCount;
      Bounds bounds = batch.bounds;
      if (!all || any[1 - part]) {
        elements = UploadVisible(batch, part);
        count = static_cast<GLsizei>(batch.visible[part].size());
        bounds = seen[part];
      }
      const glm::vec3& eye = view_.eye;
      DrawItem d{batch.material.get(),
                 batch.gpu.gl.vertexArray,
                 count,
                 glm::mat4(1.0f),
                 bounds,
                 0,
                 glm::length(glm::clamp(eye, bounds.min, bounds.max) - eye),
                 false,
                 false,
                 elements};
      d.bigFaces = part == 0;
      if (any[1 - part]) {
        d.ownLightBounds = true;
        d.lightBounds =
            Bounds{glm::min(seen[0].min, seen[1].min), glm::max(seen[0].max, seen[1].max)};
      }
      out_.opaque.push_back(d);
    }
  }

 private:
  static bool CrossedByACone(const std::vector<const Light*>& spots, const Bounds& part,
                             const Bounds& whole) {
    for (const Light* l : spots) {
      if (ConeEdgeMayCross(*l, part, whole)) return true;
    }
    return false;
  }

  /// The batch's index buffer of its clusters in sight this frame, of one part.
  GLuint UploadVisible(StaticBatch& batch, int part) {
    Api& gl = device_.gl;
    GLuint& buffer = batch.visibleIndices[part];
    const std::vector<uint32_t>& visible = batch.visible[part];
    if (!buffer) gl.GenBuffers(1, &buffer);
    // Filled as index data through the batch's own vertex array: WebGL fixes a buffer's kind
    // at its first binding, so index data never passes through the vertex-data target. The
    // draw binds the index buffer it uses anyway; a fresh store each frame never waits on the
    // last frame's draws.
    gl.BindVertexArray(batch.gpu.gl.vertexArray);
    gl.BindBuffer(kElementArrayBuffer, buffer);
    gl.BufferData(kElementArrayBuffer, static_cast<GLsizeiptr>(visible.size() * sizeof(uint32_t)),
                  visible.data(), kStreamDraw);
    gl.BindVertexArray(0);
    return buffer;
  }

  const CameraView& view_;
  const OcclusionBuffer& occlusion_;
  Device& device_;
  RenderStats& stats_;
  CameraItems& out_;
};

/// A far merged character draws its coarse shapes: where they stray from the full ones by less
/// than kCoarsePixels on screen at the group's nearest point (sub-pixel facets).
bool UseCoarse(const CharacterGroup& g, const CameraView& view) {
  constexpr float kCoarsePixels = 0.5f;
  if (g.coarseCount == 0 || view.pixelsPerMetre <= 0.0f) return false;
  const float distance = glm::length(glm::clamp(view.eye, g.bounds.min, g.bounds.max) - view.eye);
  return g.coarseError * view.pixelsPerMetre < kCoarsePixels * distance;
}

}  // namespace

void CollectItems(const CameraView& view, const CullInput& in, Device& device, RenderStats& stats,
                  CameraItems& out) {
  out.opaque.clear();
  out.transparent.clear();
  Cull cull(view, in.occlusion, device, stats, out);
  std::vector<const Light*> spots;
  if (in.pixelCones) {
    for (const Light* l : in.scene.lights) {
      if (l->type == LightType::Spot) spots.push_back(l);
    }
  }
  for (const auto& batch : in.batches) cull.AddBatch(*batch, spots);
  for (MeshRenderer* mr : in.scene.meshes) cull.AddRenderer(*mr);
  if (in.batches.empty()) {
    for (MeshRenderer* mr : in.scene.statics) cull.AddRenderer(*mr);
  }
  for (size_t i = 0; i < in.scene.skinned.size(); ++i) {
    SkinnedMeshRenderer* sk = in.scene.skinned[i];
    const Bounds& b = in.scene.skinnedBounds[i];
    for (size_t m = 0; m < sk->materials.size(); ++m) {
      cull.Add(sk->materials[m].get(), sk->gpu.gl.vertexArray,
               static_cast<GLsizei>(sk->mesh->indices.size()), glm::mat4(1.0f), b, sk->sortingOrder,
               false, m > 0);
    }
  }
  for (const Character* c : in.characters) {
    for (const auto& g : c->groups) {
      const bool far = UseCoarse(*g, view);
      cull.Add(g->material.get(), far ? g->coarse.gl.vertexArray : g->gpu.gl.vertexArray,
               far ? g->coarseCount : g->indexCount, glm::mat4(1.0f), g->bounds, 0, c->mirrored,
               false, &c->palette);
    }
  }
  // Front to back: hidden pixels are skipped early. Stable, so draws at the same distance (a
  // renderer's materials, coincident surfaces, the merged pieces around the camera) keep the
  // order they were added in: the first of two coincident surfaces keeps its pixels and a
  // renderer's later materials follow its first.
  std::stable_sort(out.opaque.begin(), out.opaque.end(),
                   [](const DrawItem& a, const DrawItem& b) { return a.distance < b.distance; });
}

}  // namespace engine::render
