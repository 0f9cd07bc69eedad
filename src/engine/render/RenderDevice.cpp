// The GL device: loading GL, the scene and UI programs, default textures, and the uploads and
// deletions every stage asks for. Reads the current GL context, meshes' and textures' CPU data
// and versions, and the slots released since the last frame (GpuSlot::TakeReleased); writes GL
// objects and the GpuSlot of each resource it uploads (handles, version, buffer capacities).

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/RenderInternal.h"
#include "engine/render/RenderShaders.h"

namespace engine::render {

using namespace engine::gl;  // NOLINT(google-build-using-namespace): GL names in this file only

namespace {

uint64_t NextDeviceId() {
  static uint64_t next = 0;
  return ++next;
}

}  // namespace

/// What the warm-up's steps draw with, made at the first step and freed after the last. The
/// samplers the game's textures use: bilinear repeating (the default: materials, plain
/// interface quads) and clamped (sprites), texel for pixel clamped (pixel-art icons), and an
/// alpha-only glyph atlas (bilinear, clamped); the scene programs draw the first two.
struct Device::WarmKit {
  GpuSlot triangle;
  Texture samplers[4]{{4, 4}, {4, 4}, {4, 4}, {4, 4, glm::vec4(1.0f), TextureFormat::Alpha8}};
  static constexpr int kSceneSamplers = 2;
};

Device::Device() = default;
Device::~Device() = default;

void Device::Free(GpuHandles& h) {
  if (h.owner != id) return;
  if (h.texture) gl.DeleteTextures(1, &h.texture);
  if (h.vertexArray) gl.DeleteVertexArrays(1, &h.vertexArray);
  if (h.vertexBuffer) gl.DeleteBuffers(1, &h.vertexBuffer);
  if (h.indexBuffer) gl.DeleteBuffers(1, &h.indexBuffer);
  h = GpuHandles();
}

void Device::DrainReleases() {
  for (GpuHandles h : GpuSlot::TakeReleased()) Free(h);
}

void Device::Shutdown() {
  if (warm_) {
    for (Texture& t : warm_->samplers) Free(t.gpu.gl);
    Free(warm_->triangle.gl);
    warm_.reset();
  }
  Free(white.gpu.gl);
  if (dot) Free(dot->gpu.gl);
  DrainReleases();
  for (const Program& p : scene) gl.DeleteProgram(p.id);
  gl.DeleteProgram(uiProgram);
  gl.DeleteProgram(screenProgram);
  if (screenArrays) gl.DeleteVertexArrays(1, &screenArrays);
}

// ---- set-up ---------------------------------------------------------------------------------

GLuint Device::Compile(GLenum kind, const char* defines, const char* common, const char* body,
                       std::string* error) {
  const GLuint s = gl.CreateShader(kind);
  const char* parts[] = {gl.shaderHeader(), defines, common, body};
  gl.ShaderSource(s, 4, parts, nullptr);
  gl.CompileShader(s);
  GLint ok = 0;
  gl.GetShaderiv(s, kCompileStatus, &ok);
  if (!ok) {
    char log[2048] = {};
    gl.GetShaderInfoLog(s, sizeof(log), nullptr, log);
    *error = std::string("shader does not compile: ") + log;
    gl.DeleteShader(s);
    return 0;
  }
  return s;
}

GLuint Device::Link(const char* vs, const char* fs, std::string* error, const char* defines,
                    const char* common) {
  const GLuint v = Compile(kVertexShader, defines, common, vs, error);
  if (!v) return 0;
  const GLuint f = Compile(kFragmentShader, defines, common, fs, error);
  if (!f) {
    gl.DeleteShader(v);
    return 0;
  }
  const GLuint p = gl.CreateProgram();
  gl.AttachShader(p, v);
  gl.AttachShader(p, f);
  gl.LinkProgram(p);
  gl.DeleteShader(v);
  gl.DeleteShader(f);
  GLint ok = 0;
  gl.GetProgramiv(p, kLinkStatus, &ok);
  if (!ok) {
    char log[2048] = {};
    gl.GetProgramInfoLog(p, sizeof(log), nullptr, log);
    *error = std::string("shaders do not link: ") + log;
    gl.DeleteProgram(p);
    return 0;
  }
  return p;
}

bool Device::Init(std::string* error) {
  if (!gl.Load(error)) return false;
  id = NextDeviceId();
  static const char* const kVariants[4] = {
      "", "#define GREASEPAINT_TEXTURED\n", "#define GREASEPAINT_PIXEL_LIGHTS\n",
      "#define GREASEPAINT_TEXTURED\n#define GREASEPAINT_PIXEL_LIGHTS\n"};
  for (int variant = 0; variant < 4; ++variant) {
    Program& p = scene[variant];
    p.id = Link(shaders::kSceneVertex, shaders::kSceneFragment, error, kVariants[variant],
                shaders::kSceneLighting);
    if (!p.id) return false;
    const auto u = [&](const char* name) { return gl.GetUniformLocation(p.id, name); };
    p.u = {u("uModel"),      u("uViewProj"),   u("uNormalMatrix"), u("uTexST"),
           u("uTex"),        u("uBaseColor"),  u("uEmission"),     u("uAmbient"),
           u("uLit"),        u("uLightCount"), u("uLightPos"),     u("uLightDir"),
           u("uLightColor"), u("uCamPos"),     u("uFog"),          u("uFogColor"),
           u("uSkinned"),    u("uBones"),      u("uBoneNormals"),  u("uPixelLightCount"),
           u("uPixelPos"),   u("uPixelDir"),   u("uPixelRamp"),    u("uCurve")};
  }
  uiProgram = Link(shaders::kUiVertex, shaders::kUiFragment, error);
  if (!uiProgram) return false;
  uiMvp = gl.GetUniformLocation(uiProgram, "uMvp");
  uiTex = gl.GetUniformLocation(uiProgram, "uTex");
  screenProgram = Link(shaders::kScreenVertex, shaders::kScreenFragment, error);
  if (!screenProgram) return false;
  screenScene = gl.GetUniformLocation(screenProgram, "uScene");
  screenScaled = gl.GetUniformLocation(screenProgram, "uScaled");
  screenCurve = gl.GetUniformLocation(screenProgram, "uCurve");
  gl.GenVertexArrays(1, &screenArrays);
  // A soft round dot for particles without a texture.
  dot = std::make_shared<Texture>(32, 32, glm::vec4(1, 1, 1, 0));
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const float d = glm::length(glm::vec2(x + 0.5f, y + 0.5f) - 16.0f) / 16.0f;
      const float a = glm::clamp(1.0f - d, 0.0f, 1.0f);
      dot->SetPixel(x, y, {1, 1, 1, a * a * (3.0f - 2.0f * a)});
    }
  }
  dot->wrap = WrapMode::Clamp;
  ready = true;
  return true;
}

// A software rasteriser (llvmpipe) builds machine code for a program again for each set of fixed
// state it is drawn in: the depth test and writes, blending, and each bound texture's filtering
// and wrapping (and format). That costs milliseconds to tens of milliseconds a set on the first
// draw, which would otherwise fall into the first frame of a level. An empty triangle (its three
// corners in one point, so no pixel is touched) drawn once in every set the frame uses pays for it
// ahead. The sets are drawn in steps (one program in one state each), so a launch can spread them
// over its first frames.

namespace {

// Opaque (strict), a renderer's later materials (equal passes), transparent (blended, depth
// tested, not written).
struct WarmState {
  GLenum depthFunc;
  bool blend;
};
constexpr WarmState kSceneStates[] = {{kLess, false}, {kLequal, false}, {kLequal, true}};
constexpr int kSceneStateCount = 3;
// The scene programs in each state, the interface without the depth test, the brightness
// pass, the interface with the depth test.
constexpr int kSceneSteps = 4 * kSceneStateCount;
constexpr int kWarmSteps = kSceneSteps + 2 + 1;

}  // namespace

int Device::WarmStepsLeft() const {
  return kWarmSteps - warmStep_;
}

void Device::Warm() {
  while (WarmStepsLeft() > 0) WarmStep();
}

void Device::WarmStep() {
  if (warmStep_ >= kWarmSteps) return;
  if (!warm_) {
    warm_ = std::make_unique<WarmKit>();
    const std::vector<Vertex> corners(3, Vertex{});
    const std::vector<uint32_t> order{0, 1, 2};
    Upload(warm_->triangle, corners, &order, kStaticDraw);
    for (int i = 1; i < 4; ++i) warm_->samplers[i].wrap = WrapMode::Clamp;
    warm_->samplers[2].filter = FilterMode::Point;
  }
  const int step = warmStep_++;
  gl.Disable(kCullFace);
  gl.Disable(kScissorTest);
  gl.Enable(kDepthTest);
  gl.BlendFuncSeparate(kSrcAlpha, kOneMinusSrcAlpha, kOne, kOneMinusSrcAlpha);
  gl.ActiveTexture(kTexture0);
  gl.BindVertexArray(warm_->triangle.gl.vertexArray);
  const auto draw = [&](const WarmState& st, const Texture* t) {
    gl.DepthFunc(st.depthFunc);
    gl.DepthMask(st.blend ? kFalse : kTrue);
    if (st.blend) {
      gl.Enable(kBlend);
    } else {
      gl.Disable(kBlend);
    }
    if (t) gl.BindTexture(kTexture2D, TextureFor(t));
    gl.DrawElements(kTriangles, 3, kUnsignedInt, nullptr);
  };
  if (step < kSceneSteps) {
    const int variant = step / kSceneStateCount;
    const WarmState& st = kSceneStates[step % kSceneStateCount];
    gl.UseProgram(scene[variant].id);
    if (scene[variant].u.tex >= 0) gl.Uniform1i(scene[variant].u.tex, 0);
    if (variant % 2 == 1) {
      for (int i = 0; i < WarmKit::kSceneSamplers; ++i) draw(st, &warm_->samplers[i]);
    } else {
      draw(st, nullptr);
    }
  } else if (step == kSceneSteps + 1) {
    WarmBrightness();
  } else {
    // The interface blends, without the depth test (screen-space layers) and, last, with it
    // (world-space layers).
    gl.UseProgram(uiProgram);
    gl.Uniform1i(uiTex, 0);
    if (step == kSceneSteps) gl.Disable(kDepthTest);
    for (const Texture& t : warm_->samplers) draw({kLequal, true}, &t);
    gl.Enable(kDepthTest);
  }
  gl.BindVertexArray(0);
  gl.UseProgram(0);
  gl.Disable(kBlend);
  gl.DepthMask(kTrue);
  gl.DepthFunc(kLess);
  if (warmStep_ == kWarmSteps) {
    for (Texture& t : warm_->samplers) Free(t.gpu.gl);
    Free(warm_->triangle.gl);
    warm_.reset();
  }
}

// The brightness pass samples its target without mip maps, bilinear or texel for pixel; it is
// drawn here behind an empty scissor box, so no pixel changes.
void Device::WarmBrightness() {
  GLuint target = 0;
  gl.GenTextures(1, &target);
  gl.BindTexture(kTexture2D, target);
  gl.TexImage2D(kTexture2D, 0, static_cast<GLint>(kRgba8), 4, 4, 0, kRgba, kUnsignedByte, nullptr);
  gl.TexParameteri(kTexture2D, kTextureWrapS, static_cast<GLint>(kClampToEdge));
  gl.TexParameteri(kTexture2D, kTextureWrapT, static_cast<GLint>(kClampToEdge));
  gl.UseProgram(screenProgram);
  gl.Uniform1i(screenScene, 0);
  const glm::vec4 identity(0, 1, 0, 0);
  gl.Uniform4fv(screenCurve, 1, &identity.x);
  gl.Disable(kDepthTest);
  gl.Disable(kBlend);
  gl.Enable(kScissorTest);
  gl.Scissor(0, 0, 0, 0);
  gl.BindVertexArray(screenArrays);
  for (const GLenum filter : {kNearest, kLinear}) {
    gl.TexParameteri(kTexture2D, kTextureMinFilter, static_cast<GLint>(filter));
    gl.TexParameteri(kTexture2D, kTextureMagFilter, static_cast<GLint>(filter));
    gl.Uniform1i(screenScaled, filter == kLinear ? 1 : 0);
    gl.DrawArrays(kTriangles, 0, 3);
  }
  gl.Disable(kScissorTest);
  gl.Enable(kDepthTest);
  gl.DeleteTextures(1, &target);
}

// ---- resources ------------------------------------------------------------------------------

namespace {

/// The next smaller mip level of a `w` × `h` image of `bpp` bytes a texel: each texel the
/// rounded mean of the 2 × 2 (or 2 × 1 at a side of 1) it covers.
void HalveInto(const std::vector<uint8_t>& from, int w, int h, int bpp, std::vector<uint8_t>& to) {
  const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
  to.resize(static_cast<size_t>(nw) * nh * bpp);
  const auto at = [&](int x, int y, int c) {
    return from[(static_cast<size_t>(std::min(y, h - 1)) * w + std::min(x, w - 1)) * bpp + c];
  };
  for (int y = 0; y < nh; ++y) {
    const int y0 = h > 1 ? 2 * y : 0, y1 = h > 1 ? 2 * y + 1 : 0;
    for (int x = 0; x < nw; ++x) {
      const int x0 = w > 1 ? 2 * x : 0, x1 = w > 1 ? 2 * x + 1 : 0;
      for (int c = 0; c < bpp; ++c) {
        const int sum = at(x0, y0, c) + at(x1, y0, c) + at(x0, y1, c) + at(x1, y1, c);
        to[(static_cast<size_t>(y) * nw + x) * bpp + c] = static_cast<uint8_t>((sum + 2) / 4);
      }
    }
  }
}

}  // namespace

GLuint Device::TextureFor(const Texture* t) {
  if (!t) t = &white;
  GpuSlot& s = t->gpu;
  if (s.gl.owner == id && s.version == t->version()) return s.gl.texture;
  if (s.gl.owner != id) {
    s.gl = GpuHandles();
    s.gl.owner = id;
    gl.GenTextures(1, &s.gl.texture);
  }
  gl.BindTexture(kTexture2D, s.gl.texture);
  gl.PixelStorei(kUnpackAlignment, 1);
  const std::vector<uint8_t>* level = &t->pixels();
  std::vector<uint8_t> spelled;
  auto internal = static_cast<GLint>(kRgba8);
  GLenum format = kRgba;
  int bpp = 4;
  if (t->format() == TextureFormat::Alpha8 && gl.swizzle) {
    // One byte a texel, read as white with that alpha.
    internal = static_cast<GLint>(kR8);
    format = kRed;
    bpp = 1;
    for (const GLenum channel : {kTextureSwizzleR, kTextureSwizzleG, kTextureSwizzleB}) {
      gl.TexParameteri(kTexture2D, channel, static_cast<GLint>(kOne));
    }
    gl.TexParameteri(kTexture2D, kTextureSwizzleA, static_cast<GLint>(kRed));
  } else if (t->format() == TextureFormat::Alpha8) {
    // Without swizzles (WebGL 2) the upload spells the white out.
    spelled.assign(t->pixels().size() * 4, 255);
    for (size_t i = 0; i < t->pixels().size(); ++i) spelled[i * 4 + 3] = t->pixels()[i];
    level = &spelled;
  }
  int w = t->width(), h = t->height();
  gl.TexImage2D(kTexture2D, 0, internal, w, h, 0, format, kUnsignedByte, level->data());
  const bool point = t->filter == FilterMode::Point;
  if (!point) {
    // Mip maps made here rather than by glGenerateMipmap, which a software rasteriser draws
    // with programs it builds for each texture format (tens of milliseconds at launch).
    std::vector<uint8_t> next, spare;
    for (int n = 1; w > 1 || h > 1; ++n) {
      HalveInto(*level, w, h, bpp, next);
      w = std::max(1, w / 2);
      h = std::max(1, h / 2);
      gl.TexImage2D(kTexture2D, n, internal, w, h, 0, format, kUnsignedByte, next.data());
      spare.swap(next);
      level = &spare;
    }
  }
  gl.TexParameteri(kTexture2D, kTextureMinFilter,
                   static_cast<GLint>(point ? kNearest : kLinearMipmapNearest));
  gl.TexParameteri(kTexture2D, kTextureMagFilter, static_cast<GLint>(point ? kNearest : kLinear));
  const GLint wrap = static_cast<GLint>(t->wrap == WrapMode::Repeat ? kRepeat : kClampToEdge);
  gl.TexParameteri(kTexture2D, kTextureWrapS, wrap);
  gl.TexParameteri(kTexture2D, kTextureWrapT, wrap);
  s.version = t->version();
  return s.gl.texture;
}

void Device::MakeArrays(GpuSlot& s, size_t stride,
                        std::initializer_list<FloatAttribute> attributes) {
  s.gl = GpuHandles();
  s.gl.owner = id;
  s.vertexCapacity = s.indexCapacity = 0;
  gl.GenVertexArrays(1, &s.gl.vertexArray);
  gl.GenBuffers(1, &s.gl.vertexBuffer);
  gl.GenBuffers(1, &s.gl.indexBuffer);
  gl.BindVertexArray(s.gl.vertexArray);
  gl.BindBuffer(kArrayBuffer, s.gl.vertexBuffer);
  gl.BindBuffer(kElementArrayBuffer, s.gl.indexBuffer);
  for (const FloatAttribute& a : attributes) {
    gl.EnableVertexAttribArray(a.index);
    gl.VertexAttribPointer(
        a.index, a.size, kFloat, kFalse, static_cast<GLsizei>(stride),
        reinterpret_cast<const void*>(a.offset));  // NOLINT(performance-no-int-to-ptr)
  }
}

void Device::EnsureSceneArrays(GpuSlot& s) {
  if (s.gl.owner == id && s.gl.vertexArray) return;
  MakeArrays(s, sizeof(Vertex),
             {{0, 3, offsetof(Vertex, position)},
              {1, 3, offsetof(Vertex, normal)},
              {2, 2, offsetof(Vertex, uv)},
              {3, 4, offsetof(Vertex, color)}});
  gl.BindVertexArray(0);
}

void Device::Upload(GpuSlot& s, const std::vector<Vertex>& v, const std::vector<uint32_t>* idx,
                    GLenum usage) {
  EnsureSceneArrays(s);
  gl.BindVertexArray(s.gl.vertexArray);
  gl.BindBuffer(kArrayBuffer, s.gl.vertexBuffer);
  const auto vbytes = static_cast<GLsizeiptr>(v.size() * sizeof(Vertex));
  if (usage == kStaticDraw || vbytes > static_cast<GLsizeiptr>(s.vertexCapacity)) {
    gl.BufferData(kArrayBuffer, vbytes, v.data(), usage);
    s.vertexCapacity = static_cast<uint32_t>(vbytes);
  } else {
    gl.BufferSubData(kArrayBuffer, 0, vbytes, v.data());
  }
  if (idx) {
    const auto ibytes = static_cast<GLsizeiptr>(idx->size() * sizeof(uint32_t));
    if (usage == kStaticDraw || ibytes > static_cast<GLsizeiptr>(s.indexCapacity)) {
      gl.BufferData(kElementArrayBuffer, ibytes, idx->data(), usage);
      s.indexCapacity = static_cast<uint32_t>(ibytes);
    } else {
      gl.BufferSubData(kElementArrayBuffer, 0, ibytes, idx->data());
    }
  }
  gl.BindVertexArray(0);
}

void Device::Interleave(const Mesh& m, std::vector<Vertex>& out) {
  out.resize(m.positions.size());
  const bool colors = m.colors.size() == m.positions.size();
  for (size_t i = 0; i < out.size(); ++i) {
    out[i].position = m.positions[i];
    out[i].normal = i < m.normals.size() ? m.normals[i] : glm::vec3(0, 1, 0);
    out[i].uv = i < m.uvs.size() ? m.uvs[i] : glm::vec2(0.0f);
    out[i].color = colors ? m.colors[i] : glm::vec4(1.0f);
  }
}

GLuint Device::MeshArrays(const Mesh& m) {
  if (m.gpu.gl.owner == id && m.gpu.version == m.version()) return m.gpu.gl.vertexArray;
  Interleave(m, scratch);
  Upload(m.gpu, scratch, &m.indices, kStaticDraw);
  m.gpu.version = m.version();
  return m.gpu.gl.vertexArray;
}

}  // namespace engine::render
