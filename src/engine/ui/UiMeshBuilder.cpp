/*
 * Turns quads and triangles given in element space into vertices, indices and texture batches on a
 * draw list shared by the layers. Begin has to come first, because the list and layer pointers are
 * null until then; the matrix, alpha and texture set afterwards apply to the shapes added after
 * them. Opaque untextured quads also leave a note in the layer about the screen area they hide.
 */
#include "engine/ui/UiMeshBuilder.h"

namespace engine {

void UiMeshBuilder::Begin(UiDrawList& list, UiLayer& layer, glm::vec2 screen) {
  list_ = &list;
  layer_ = &layer;
  // The element matrix and alpha are not reset here; they carry over until the next SetElement.
  texture_ = nullptr;
  screen_ = screen;
}

// An axis-aligned rectangle in element space under an element matrix that keeps axes.
bool UiMeshBuilder::ScreenRect(const glm::vec2 p[4], glm::vec4& rect) const {
  if (screen_.x <= 0.0f || screen_.y <= 0.0f) return false;
  if (axisX_.y != 0.0f || axisY_.x != 0.0f) return false;
  if (p[0].y != p[1].y || p[1].x != p[2].x || p[2].y != p[3].y || p[3].x != p[0].x) return false;
  // A mirrored element swaps the corners: with axisX (-1, 0), x from 0 to 10 maps to 0 to -10, so
  // the bounds need a min and max.
  glm::vec2 lo = Map(p[0]), hi = lo;
  for (int i = 1; i < 4; ++i) {
    lo = glm::min(lo, Map(p[i]));
    hi = glm::max(hi, Map(p[i]));
  }
  rect = {lo, hi};
  return true;
}

void UiMeshBuilder::SetTexture(const Texture* texture) {
  texture_ = texture;
}

UiBatch& UiMeshBuilder::Batch() {
  auto& batches = layer_->batches;
  // Comparing with the last batch alone keeps the drawing order: textures A, B, A give three
  // batches.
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
  // Leaving before Batch() keeps an invisible quad from opening an empty batch.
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
  // Two triangles share the diagonal from corner 0 to 2; with base 8 the indices are 8, 9, 10 and
  // 8, 10, 11.
  idx[0] = base;
  idx[1] = base + 1;
  idx[2] = base + 2;
  idx[3] = base;
  idx[4] = base + 2;
  idx[5] = base + 3;
  b.indexCount += 6;
  // A rectangle whose bounds reach every pixel centre covers the screen; smaller opaque ones
  // hide the scene under them (only those worth a draw's set-up: 32 x 32 pixels or more).
  glm::vec4 r;
  if (!texture_ && c.a >= 1.0f && ScreenRect(p, r)) {
    if (r.x <= 0.5f && r.y <= 0.5f && r.z >= screen_.x - 0.5f && r.w >= screen_.y - 0.5f) {
      // A later covering quad overwrites this, so the topmost cover wins.
      layer_->coverIndex = static_cast<int64_t>(i0);
    } else if ((r.z - r.x) * (r.w - r.y) >= 1024.0f) {
      layer_->opaqueRects.push_back(r);
    }
  }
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
