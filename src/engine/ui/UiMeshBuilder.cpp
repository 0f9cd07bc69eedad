/*
 * Turns the quads and triangles of graphics into vertices and indices, grouped into batches by
 * texture. Begin has to come first, as it sets the target list and layer and clears the texture;
 * each Add call then uses the element and texture set last. The vertex and index arrays are shared
 * by all layers, so indices count from the start of the list.
 */
#include "engine/ui/UiMeshBuilder.h"

namespace engine {

void UiMeshBuilder::Begin(UiDrawList& list, UiLayer& layer) {
  list_ = &list;
  layer_ = &layer;
  texture_ = nullptr;
}

void UiMeshBuilder::SetTexture(const Texture* texture) {
  texture_ = texture;
}

// Only the last batch is compared, so textures A, B, A make three batches and the drawing order is
// kept.
UiBatch& UiMeshBuilder::Batch() {
  auto& batches = layer_->batches;
  if (batches.empty() || batches.back().texture != texture_) {
    UiBatch b;
    b.texture = texture_;
    b.firstIndex = static_cast<uint32_t>(list_->indices.size());
    batches.push_back(b);
  }
  return batches.back();
}

void UiMeshBuilder::AddQuad(const glm::vec2 p[4], const glm::vec2 uv[4], const glm::vec4& color) {
  const glm::vec4 c(color.r, color.g, color.b, color.a * alpha_);
  // Tested before Batch, so an invisible quad does not open an empty batch.
  if (c.a <= 0.0f) return;
  UiBatch& b = Batch();
  auto& verts = list_->vertices;
  auto& inds = list_->indices;
  const size_t v0 = verts.size(), i0 = inds.size();
  verts.resize(v0 + 4);
  inds.resize(i0 + 6);
  UiVertex* v = verts.data() + v0;
  for (int i = 0; i < 4; ++i) v[i] = {Map(p[i]), uv[i], c};
  const auto base = static_cast<uint32_t>(v0);
  uint32_t* idx = inds.data() + i0;
  // With 8 vertices already in the list the two triangles are 8, 9, 10 and 8, 10, 11, sharing one
  // diagonal.
  idx[0] = base;
  idx[1] = base + 1;
  idx[2] = base + 2;
  idx[3] = base;
  idx[4] = base + 2;
  idx[5] = base + 3;
  b.indexCount += 6;
}

void UiMeshBuilder::AddRect(const glm::vec4& r, const glm::vec4& uv, const glm::vec4& color) {
  const glm::vec2 p[4] = {{r.x, r.y}, {r.z, r.y}, {r.z, r.w}, {r.x, r.w}};
  const glm::vec2 t[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
  AddQuad(p, t, color);
}

void UiMeshBuilder::AddTriangle(const glm::vec2 p[3], const glm::vec2 uv[3],
                                const glm::vec4& color) {
  const glm::vec4 c(color.r, color.g, color.b, color.a * alpha_);
  if (c.a <= 0.0f) return;
  UiBatch& b = Batch();
  const auto base = static_cast<uint32_t>(list_->vertices.size());
  for (int i = 0; i < 3; ++i) list_->vertices.push_back({Map(p[i]), uv[i], c});
  const uint32_t idx[3] = {base, base + 1, base + 2};
  list_->indices.insert(list_->indices.end(), idx, idx + 3);
  b.indexCount += 3;
}

}  // namespace engine
