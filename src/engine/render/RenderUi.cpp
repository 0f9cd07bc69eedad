// The UI pass: the interface's draw list, filled by the UI in FramePhase::PreRender. Reads the
// draw list (vertices, indices, layers with their batches, textures and clip rectangles) and, for
// world-space layers, the camera's matrix and viewport; writes the list's stream buffers (once a
// frame, at the first layer drawn), the framebuffer (alpha blended, no depth writes; world
// layers depth tested, screen layers on top in sortingOrder, stable, from the last layer that
// covers the whole screen on) and the stats' draw, batch and triangle counts.

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/RenderInternal.h"
#include "engine/render/UiDrawList.h"

namespace engine::render {

using namespace engine::gl;  // NOLINT(google-build-using-namespace): GL names in this file only

void UiPass::MakeUiArrays(GpuSlot& s) {
  if (s.gl.owner == device_.id && s.gl.vertexArray) return;
  device_.MakeArrays(s, sizeof(UiVertex),
                     {{0, 2, offsetof(UiVertex, position)},
                      {1, 2, offsetof(UiVertex, uv)},
                      {2, 4, offsetof(UiVertex, color)}});
}

void UiPass::Upload(const UiDrawList& list) {
  if (list.indices.empty()) return;
  Api& gl = device_.gl;
  GpuSlot& s = slot_;
  MakeUiArrays(s);
  gl.BindVertexArray(s.gl.vertexArray);
  gl.BindBuffer(kArrayBuffer, s.gl.vertexBuffer);
  const auto vbytes = static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex));
  const auto ibytes = static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t));
  // Orphaning each frame keeps the driver from waiting on last frame's draws.
  gl.BufferData(kArrayBuffer, vbytes, list.vertices.data(), kStreamDraw);
  gl.BufferData(kElementArrayBuffer, ibytes, list.indices.data(), kStreamDraw);
  gl.BindVertexArray(0);
  uploaded_ = true;
}

void UiPass::Draw(const UiDrawList& list, bool worldLayers, const glm::mat4& viewProj, int vx,
                  int vy, int vw, int vh) {
  if (list.layers.empty() || list.indices.empty()) return;
  std::vector<const UiLayer*> layers;
  for (const UiLayer& l : list.layers) {
    if (l.worldSpace == worldLayers) layers.push_back(&l);
  }
  if (layers.empty()) return;
  if (!worldLayers) {
    std::stable_sort(layers.begin(), layers.end(), [](const UiLayer* a, const UiLayer* b) {
      return a->sortingOrder < b->sortingOrder;
    });
  }
  // Under a layer that covers the whole screen nothing shows: draw from its cover on.
  size_t firstLayer = 0;
  if (!worldLayers) {
    for (size_t i = layers.size(); i-- > 0;) {
      if (layers[i]->coverIndex >= 0) {
        firstLayer = i;
        break;
      }
    }
  }
  if (!uploaded_) Upload(list);
  Api& gl = device_.gl;
  gl.UseProgram(device_.uiProgram);
  gl.Uniform1i(device_.uiTex, 0);
  gl.ActiveTexture(kTexture0);
  gl.BindVertexArray(slot_.gl.vertexArray);
  gl.Disable(kCullFace);
  gl.Enable(kBlend);
  gl.BlendFuncSeparate(kSrcAlpha, kOneMinusSrcAlpha, kOne, kOneMinusSrcAlpha);
  gl.DepthMask(kFalse);
  if (worldLayers) {
    gl.Enable(kDepthTest);
  } else {
    gl.Disable(kDepthTest);
  }
  const glm::mat4 screen = glm::ortho(0.0f, static_cast<float>(vw), 0.0f, static_cast<float>(vh));
  const size_t indexCount = list.indices.size();
  for (size_t li = firstLayer; li < layers.size(); ++li) {
    const UiLayer* l = layers[li];
    const glm::mat4 mvp = worldLayers ? viewProj * l->model : screen;
    gl.UniformMatrix4fv(device_.uiMvp, 1, kFalse, glm::value_ptr(mvp));
    const auto from = static_cast<uint32_t>(
        li == firstLayer && !worldLayers ? std::max<int64_t>(l->coverIndex, 0) : 0);
    for (const UiBatch& b : l->batches) {
      if (b.indexCount == 0 || b.firstIndex + b.indexCount > indexCount) continue;
      if (b.firstIndex + b.indexCount <= from) continue;
      const uint32_t first = std::max(b.firstIndex, from);
      const uint32_t count = b.firstIndex + b.indexCount - first;
      if (b.clip) {
        gl.Enable(kScissorTest);
        gl.Scissor(static_cast<GLint>(std::floor(b.clipRect.x)),
                   static_cast<GLint>(std::floor(b.clipRect.y)),
                   std::max(0, static_cast<GLint>(std::ceil(b.clipRect.z))),
                   std::max(0, static_cast<GLint>(std::ceil(b.clipRect.w))));
      } else if (worldLayers) {
        gl.Enable(kScissorTest);
        gl.Scissor(vx, vy, vw, vh);
      } else {
        gl.Disable(kScissorTest);
      }
      gl.BindTexture(kTexture2D, device_.TextureFor(b.texture));
      gl.DrawElements(kTriangles, static_cast<GLsizei>(count), kUnsignedInt,
                      reinterpret_cast<const void*>(  // NOLINT(performance-no-int-to-ptr)
                          static_cast<uintptr_t>(first) * 4));
      ++stats_.drawCalls;
      ++stats_.uiBatches;
      stats_.triangles += static_cast<int>(count / 3);
    }
  }
  gl.Disable(kScissorTest);
  gl.DepthMask(kTrue);
  gl.BindVertexArray(0);
}

void UiPass::MaskOpaque(const UiDrawList& list, int w, int h, int screenW, int screenH,
                        float inset) {
  Api& gl = device_.gl;
  // The rectangles are the frame's: made and uploaded at its first camera, drawn at each.
  if (!maskReady_) {
    maskReady_ = true;
    maskVertices_.clear();
    for (const UiLayer& l : list.layers) {
      if (l.worldSpace) continue;
      for (const glm::vec4& r : l.opaqueRects) {
        const glm::vec2 lo(r.x + inset, r.y + inset), hi(r.z - inset, r.w - inset);
        if (hi.x <= lo.x || hi.y <= lo.y) continue;
        for (const glm::vec2 p : {lo, glm::vec2(hi.x, lo.y), hi, lo, hi, glm::vec2(lo.x, hi.y)}) {
          maskVertices_.push_back({p, {0, 0}, {0, 0, 0, 1}});
        }
      }
    }
    if (maskVertices_.empty()) return;
    MakeUiArrays(mask_);
    gl.BindBuffer(kArrayBuffer, mask_.gl.vertexBuffer);
    gl.BufferData(kArrayBuffer, static_cast<GLsizeiptr>(maskVertices_.size() * sizeof(UiVertex)),
                  maskVertices_.data(), kStreamDraw);
  }
  if (maskVertices_.empty()) return;
  gl.BindVertexArray(mask_.gl.vertexArray);
  // Screen pixels to clip space at the near plane: depth 0, which no scene fragment passes.
  glm::mat4 mvp = glm::ortho(0.0f, static_cast<float>(screenW), 0.0f, static_cast<float>(screenH));
  mvp[3][2] = -1.0f;
  gl.UseProgram(device_.uiProgram);
  gl.UniformMatrix4fv(device_.uiMvp, 1, kFalse, glm::value_ptr(mvp));
  gl.Viewport(0, 0, w, h);
  gl.Disable(kScissorTest);
  gl.Disable(kBlend);
  gl.Disable(kCullFace);
  gl.Enable(kDepthTest);
  gl.DepthFunc(kAlways);
  gl.DepthMask(kTrue);
  gl.ColorMask(kFalse, kFalse, kFalse, kFalse);
  gl.DrawArrays(kTriangles, 0, static_cast<GLsizei>(maskVertices_.size()));
  gl.ColorMask(kTrue, kTrue, kTrue, kTrue);
  gl.DepthFunc(kLess);
  gl.BindVertexArray(0);
  ++stats_.drawCalls;
  stats_.triangles += static_cast<int>(maskVertices_.size() / 3);
}

}  // namespace engine::render
