// The camera's scene pass: its viewport and clear, then its culled items. Reads the camera
// (viewport, clear flags, background, orientation), its culled items, the frame's lights, render
// settings (ambient light, fog) and particle systems; writes the framebuffer inside the camera's
// viewport (opaque items front to back with strict depth, a renderer's later materials over its
// first; then transparent items and particles by sortingOrder, then far to near, blended without
// depth writes), the particles' billboard buffers and the stats' draw and triangle counts.

#include <algorithm>
#include <cmath>
#include <iterator>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderInternal.h"
#include "engine/render/RenderSettings.h"

namespace engine::render {

using namespace engine::gl;  // NOLINT(google-build-using-namespace): GL names in this file only

namespace {

constexpr int kMaxLights = 8;
/// Opaque draws handed to a software rasteriser at a time. Its threads meet at the end of
/// every batch of work they are handed, so small batches leave one idle while the other ends
/// its tiles: at 8 draws a flush the houses' views ran 5-15 % slower than at 32 (1280 x 720,
/// two threads), and with no flush at all the first pixels wait for the last draw.
constexpr int kDrawsPerFlush = 32;
/// How far from a spot its cone is taken per pixel: beyond, its pool is small on the screen and
/// its edge, a few pixels across, looks the same per vertex.
constexpr float kPixelConeReach = 5.0f;

glm::vec3 ToLinear(const glm::vec3& c) {
  return c * c;
}

}  // namespace

CameraView ScenePass::Begin(const Camera& cam, int screenW, int screenH) {
  Api& gl = device_.gl;
  const glm::vec4 vp = cam.viewport;
  const int x = static_cast<int>(std::floor(vp.x * screenW));
  const int y = static_cast<int>(std::floor(vp.y * screenH));
  const int w = std::max(1, static_cast<int>(std::round(vp.z * screenW)));
  const int h = std::max(1, static_cast<int>(std::round(vp.w * screenH)));
  gl.Viewport(x, y, w, h);
  gl.Enable(kScissorTest);
  gl.Scissor(x, y, w, h);
  gl.DepthMask(kTrue);
  if (cam.clearFlags == CameraClear::SolidColor) {
    const glm::vec4 c(ApplyCurve(glm::vec3(cam.backgroundColor), curve), cam.backgroundColor.a);
    gl.ClearColor(c.r, c.g, c.b, c.a);
    gl.Clear(kColorBufferBit | kDepthBufferBit);
  } else if (cam.clearFlags == CameraClear::DepthOnly) {
    gl.Clear(kDepthBufferBit);
  }
  gl.Disable(kScissorTest);

  const glm::mat4 viewProj = cam.projectionMatrix() * cam.worldToCameraMatrix();
  const float ppm =
      cam.orthographic
          ? 0.0f
          : static_cast<float>(h) /
                (2.0f * std::tan(glm::radians(std::clamp(cam.fieldOfView, 1.0f, 179.0f)) * 0.5f));
  return CameraView{viewProj, cam.transform().position(), Frustum(viewProj), x, y, w, h, ppm};
}

void ScenePass::Draw(const Camera& cam, const CameraView& view, const CameraItems& items,
                     const FrameScene& scene) {
  Api& gl = device_.gl;
  const glm::vec3& eye = view.eye;
  const RenderSettings defaults;
  const RenderSettings& rs = scene.settings ? *scene.settings : defaults;
  const glm::vec3 ambient = ToLinear(glm::vec3(rs.ambientLight));
  const float span = std::max(rs.fogEndDistance - rs.fogStartDistance, 1e-3f);
  const glm::vec4 fog(rs.fog ? 1.0f : 0.0f, rs.fogStartDistance, 1.0f / span, 0.0f);
  const glm::vec3 fogColor(rs.fogColor);
  for (const Device::Program& p : device_.scene) {
    const SceneUniforms& su = p.u;
    gl.UseProgram(p.id);
    if (su.tex >= 0) gl.Uniform1i(su.tex, 0);
    gl.UniformMatrix4fv(su.viewProj, 1, kFalse, glm::value_ptr(view.viewProj));
    gl.Uniform3fv(su.camPos, 1, glm::value_ptr(eye));
    gl.Uniform3fv(su.ambient, 1, glm::value_ptr(ambient));
    gl.Uniform4fv(su.fog, 1, glm::value_ptr(fog));
    gl.Uniform3fv(su.fogColor, 1, glm::value_ptr(fogColor));
    gl.Uniform4fv(su.curve, 1, glm::value_ptr(curve));
  }
  current_ = &device_.scene[std::size(device_.scene) - 1];  // the one in use after the loop

  gl.Enable(kDepthTest);
  gl.Disable(kBlend);
  // The first surface drawn at a depth keeps it, so a coincident one behind it in the draw
  // order (two walls back to back, a floor laid on a floor) is rejected before it is shaded;
  // a renderer's later materials draw over its first.
  GLenum depthFunc = kLess;
  gl.DepthFunc(depthFunc);
  int sinceFlush = 0;
  for (const DrawItem& d : items.opaque) {
    const GLenum want = d.overlay ? kLequal : kLess;
    if (want != depthFunc) gl.DepthFunc(depthFunc = want);
    Submit(d, scene.lights);
    // A software rasteriser starts on what it has at a flush: its threads fill pixels while
    // this thread works through the rest. (A tiling GPU would store and reload the frame.)
    if (gl.software && ++sinceFlush == kDrawsPerFlush) {
      gl.Flush();
      sinceFlush = 0;
    }
  }
  gl.DepthFunc(kLequal);

  // Transparent things and particles: by sortingOrder, then far to near.
  struct Late {
    int order;
    float distance;
    const DrawItem* item;
    ParticleSystem* particles;
  };
  std::vector<Late> late;
  for (const DrawItem& d : items.transparent) {
    late.push_back({d.sortingOrder, d.distance, &d, nullptr});
  }
  for (ParticleSystem* ps : scene.particles) {
    if (ps->particles().empty()) continue;
    late.push_back({ps->sortingOrder, glm::length(ps->transform().position() - eye), nullptr, ps});
  }
  std::stable_sort(late.begin(), late.end(), [](const Late& a, const Late& b) {
    return a.order != b.order ? a.order < b.order : a.distance > b.distance;
  });
  gl.Enable(kBlend);
  gl.BlendFuncSeparate(kSrcAlpha, kOneMinusSrcAlpha, kOne, kOneMinusSrcAlpha);
  gl.DepthMask(kFalse);
  for (const Late& l : late) {
    if (l.item) {
      Submit(*l.item, scene.lights);
    } else {
      DrawParticles(*l.particles, cam, eye, scene.lights);
    }
  }
  gl.DepthMask(kTrue);
  gl.BindVertexArray(0);
}

void ScenePass::Submit(const DrawItem& d, const std::vector<Light*>& lights) {
  Api& gl = device_.gl;
  const Material& m = *d.material;
  const bool textured = m.mainTexture.get() != nullptr;
  if (m.lit) {
    ChooseLights(d.ownLightBounds ? d.lightBounds : d.bounds, lights, d.bigFaces ? pixelLights : 0,
                 lights_);
  }
  const bool perPixel = m.lit && lights_.pixel > 0;
  const Device::Program& program = device_.scene[(textured ? 1 : 0) + (perPixel ? 2 : 0)];
  if (&program != current_) {
    gl.UseProgram(program.id);
    current_ = &program;
  }
  const SceneUniforms& su = program.u;
  gl.UniformMatrix4fv(su.model, 1, kFalse, glm::value_ptr(d.model));
  const glm::mat3 nm = glm::inverseTranspose(glm::mat3(d.model));
  gl.UniformMatrix3fv(su.normalMatrix, 1, kFalse, glm::value_ptr(nm));
  const glm::vec4 st(m.mainTextureScale, m.mainTextureOffset);
  gl.Uniform4fv(su.texST, 1, glm::value_ptr(st));
  gl.Uniform4fv(su.baseColor, 1, glm::value_ptr(m.color));
  const glm::vec3 emission = glm::clamp(m.activeEmission(), 0.0f, 1.0f);
  gl.Uniform3fv(su.emission, 1, glm::value_ptr(emission));
  gl.Uniform1i(su.lit, m.lit ? 1 : 0);
  gl.Uniform1i(su.skinned, d.palette ? 1 : 0);
  if (d.palette) {
    const auto n = static_cast<GLsizei>(d.palette->bones.size());
    gl.UniformMatrix4fv(su.bones, n, kFalse, glm::value_ptr(d.palette->bones[0]));
    gl.UniformMatrix3fv(su.boneNormals, n, kFalse, glm::value_ptr(d.palette->normals[0]));
  }
  if (textured) {
    gl.ActiveTexture(kTexture0);
    gl.BindTexture(kTexture2D, device_.TextureFor(m.mainTexture.get()));
  }
  if (m.lit) SetLights(su, lights_);
  if (m.doubleSided) {
    gl.Disable(kCullFace);
  } else {
    gl.Enable(kCullFace);
    // Front faces turn clockwise on screen once the view mirrors z (see Camera).
    gl.FrontFace(d.mirrored ? 0x0901 /* CCW */ : kCw);
  }
  gl.BindVertexArray(d.vertexArray);
  if (d.elements) gl.BindBuffer(kElementArrayBuffer, d.elements);
  gl.DrawElements(kTriangles, d.indexCount, kUnsignedInt, nullptr);
  ++stats_.drawCalls;
  stats_.triangles += d.indexCount / 3;
}

namespace {

/// True unless the spot light's cone (apex `pos`, axis `dir`, cos `cosHalf` of its half angle,
/// reaching `range`) certainly misses the sphere around `centre`.
bool ConeReaches(const glm::vec3& pos, const glm::vec3& dir, float cosHalf, float range,
                 const glm::vec3& centre, float radius) {
  const glm::vec3 v = centre - pos;
  const float len2 = glm::dot(v, v);
  if (len2 <= radius * radius) return true;
  if (std::sqrt(len2) - radius > range) return false;
  const float along = glm::dot(v, dir);
  const float across = std::sqrt(std::max(len2 - along * along, 0.0f));
  const float sinHalf = std::sqrt(std::max(1.0f - cosHalf * cosHalf, 0.0f));
  // Signed distance from the centre to the cone's surface (negative inside).
  return cosHalf * across - sinHalf * along <= radius;
}

/// True when the sphere around `centre` lies wholly inside the spot's inner cone, where its
/// light is full (the shaders' inner cone: a quarter of the way from the outer cosine to 1):
/// there the cone has no edge to draw and per-vertex light is exact.
bool InsideInnerCone(const glm::vec3& pos, const glm::vec3& dir, float cosHalf,
                     const glm::vec3& centre, float radius) {
  const glm::vec3 v = centre - pos;
  const float len2 = glm::dot(v, v);
  if (len2 <= radius * radius) return false;
  const float along = glm::dot(v, dir);
  if (along <= radius) return false;
  const float across = std::sqrt(std::max(len2 - along * along, 0.0f));
  const float cosInner = cosHalf + (1.0f - cosHalf) * 0.25f;
  const float sinInner = std::sqrt(std::max(1.0f - cosInner * cosInner, 0.0f));
  return cosInner * across - sinInner * along <= -radius;
}

/// ConeEdgeMayCross for a spot at `at` shining along `along`, `cosHalf` the cosine of its half
/// angle, reaching `range`.
bool EdgeMayCross(const glm::vec3& at, const glm::vec3& along, float cosHalf, float range,
                  const Bounds& part, const Bounds& whole) {
  if (glm::length(whole.center() - at) - glm::length(whole.size()) * 0.5f >= kPixelConeReach) {
    return false;
  }
  const glm::vec3 centre = part.center();
  const float radius = glm::length(part.size()) * 0.5f;
  return ConeReaches(at, along, cosHalf, range, centre, radius) &&
         !InsideInnerCone(at, along, cosHalf, centre, radius);
}

float CosHalfAngle(const Light& l) {
  return std::cos(glm::radians(glm::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f));
}

}  // namespace

bool ConeEdgeMayCross(const Light& l, const Bounds& part, const Bounds& whole) {
  return l.type == LightType::Spot &&
         EdgeMayCross(l.transform().position(), l.transform().forward(), CosHalfAngle(l),
                      std::max(l.range, 1e-3f), part, whole);
}

void ScenePass::ChooseLights(const Bounds& b, const std::vector<Light*>& lights, int perPixel,
                             DrawLights& out) {
  glm::vec4* pos = out.pos;
  glm::vec4* dir = out.dir;
  glm::vec4* col = out.col;
  int n = 0;
  const glm::vec3 centre = b.center();
  const float radius = glm::length(b.size()) * 0.5f;
  struct Candidate {
    const Light* light;
    float distance;
  };
  Candidate near[64];
  int nearCount = 0;
  for (const Light* l : lights) {
    if (l->type == LightType::Directional) {
      if (n >= kMaxLights) continue;
      pos[n] = glm::vec4(0.0f);
      dir[n] = glm::vec4(l->transform().forward(), 0.0f);
      col[n] = glm::vec4(ToLinear(glm::vec3(l->color)) * l->intensity, 1.0f);
      ++n;
    } else if (nearCount < 64) {
      const float d = glm::length(l->transform().position() - centre) - radius;
      if (d < l->range) near[nearCount++] = {l, d};
    }
  }
  std::sort(near, near + nearCount,
            [](const Candidate& a, const Candidate& c) { return a.distance < c.distance; });
  for (int i = 0; i < nearCount && n < kMaxLights; ++i, ++n) {
    const Light* l = near[i].light;
    const bool spot = l->type == LightType::Spot;
    pos[n] = glm::vec4(l->transform().position(), spot ? 2.0f : 1.0f);
    dir[n] = glm::vec4(l->transform().forward(), CosHalfAngle(*l));
    col[n] = glm::vec4(ToLinear(glm::vec3(l->color)) * l->intensity, std::max(l->range, 1e-3f));
  }
  out.count = n;
  // Cones taken per pixel: the same lights, the nearest spots whose cone's edge may cross the
  // draw (the torch, a lamp) moved to the front of the list. Point and directional lights have no
  // cone and stay per vertex, and so does a spot that misses the draw (it adds nothing to it).
  int pixel = 0;
  for (int i = 0; i < n && pixel < perPixel; ++i) {
    // Only where the cone's soft edge may cross the draw: a draw it misses gets nothing from
    // it, one wholly inside its full beam gets it evenly, per vertex.
    const bool take = pos[i].w == 2.0f &&
                      EdgeMayCross(glm::vec3(pos[i]), glm::vec3(dir[i]), dir[i].w, col[i].w, b, b);
    if (!take) continue;
    std::rotate(pos + pixel, pos + i, pos + i + 1);
    std::rotate(dir + pixel, dir + i, dir + i + 1);
    std::rotate(col + pixel, col + i, col + i + 1);
    ++pixel;
  }
  out.pixel = pixel;
}

void ScenePass::SetLights(const SceneUniforms& su, const DrawLights& dl) {
  Api& gl = device_.gl;
  const int n = dl.count;
  if (su.pixelLightCount >= 0) {
    // The pixel stage reads its cones at fixed places.
    glm::vec4 ppos[2]{}, pdir[2]{}, pramp[2]{};
    for (int i = 0; i < dl.pixel; ++i) {
      ppos[i] = dl.pos[i];
      pdir[i] = dl.dir[i];
      const float outer = dl.dir[i].w, inner = glm::mix(outer, 1.0f, 0.25f);
      const float span = std::max(inner * inner - outer * outer, 1e-6f);
      pramp[i] = glm::vec4(1.0f / span, -outer * outer / span, 0.0f, 0.0f);
    }
    gl.Uniform1i(su.pixelLightCount, dl.pixel);
    gl.Uniform4fv(su.pixelPos, 2, glm::value_ptr(ppos[0]));
    gl.Uniform4fv(su.pixelDir, 2, glm::value_ptr(pdir[0]));
    gl.Uniform4fv(su.pixelRamp, 2, glm::value_ptr(pramp[0]));
  }
  gl.Uniform1i(su.lightCount, n);
  if (n > 0) {
    gl.Uniform4fv(su.lightPos, n, glm::value_ptr(dl.pos[0]));
    gl.Uniform4fv(su.lightDir, n, glm::value_ptr(dl.dir[0]));
    gl.Uniform4fv(su.lightColor, n, glm::value_ptr(dl.col[0]));
  }
}

void ScenePass::DrawParticles(ParticleSystem& ps, const Camera& cam, const glm::vec3& eye,
                              const std::vector<Light*>& lights) {
  if (ps.particles().empty()) return;
  const glm::vec3 right = cam.transform().right(), up = cam.transform().up();
  // Far particles first, so alpha blends right within the system.
  std::vector<const ParticleSystem::Particle*> order;
  order.reserve(ps.particles().size());
  for (const auto& p : ps.particles()) order.push_back(&p);
  std::sort(order.begin(), order.end(), [&](const auto* a, const auto* b) {
    return glm::dot(a->position - eye, a->position - eye) >
           glm::dot(b->position - eye, b->position - eye);
  });
  std::vector<Vertex>& scratch = device_.scratch;
  scratch.clear();
  std::vector<uint32_t> idx;
  idx.reserve(order.size() * 6);
  Bounds b{order[0]->position, order[0]->position};
  for (const auto* p : order) {
    const float t = glm::clamp(p->age / p->lifetime, 0.0f, 1.0f);
    const glm::vec4 c =
        ps.colorOverLifetime ? p->color * glm::mix(glm::vec4(1.0f), ps.endColor, t) : p->color;
    const glm::vec3 r = right * (p->size * 0.5f), u = up * (p->size * 0.5f);
    const auto base = static_cast<uint32_t>(scratch.size());
    const glm::vec3 n = -cam.transform().forward();
    scratch.push_back({p->position - r - u, n, {0, 0}, c});
    scratch.push_back({p->position + r - u, n, {1, 0}, c});
    scratch.push_back({p->position + r + u, n, {1, 1}, c});
    scratch.push_back({p->position - r + u, n, {0, 1}, c});
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    b.min = glm::min(b.min, p->position - p->size);
    b.max = glm::max(b.max, p->position + p->size);
  }
  device_.Upload(ps.gpu, scratch, &idx, kStreamDraw);
  const Material* m = ps.sharedMaterial() ? ps.sharedMaterial() : &particleDefault_;
  Material look = *m;
  look.lit = false;
  look.transparent = true;
  look.doubleSided = true;
  if (!look.mainTexture) look.mainTexture.ptr = device_.dot;
  DrawItem d{&look,
             ps.gpu.gl.vertexArray,
             static_cast<GLsizei>(idx.size()),
             glm::mat4(1.0f),
             b,
             ps.sortingOrder,
             0.0f,
             false,
             false};
  Submit(d, lights);
}

}  // namespace engine::render
