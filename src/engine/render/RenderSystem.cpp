#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>

#include <SDL.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/GlApi.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OcclusionBuffer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderShaders.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/UiDrawList.h"
#include "engine/runtime/Engine.h"

namespace engine {

namespace {

using namespace engine::gl;  // NOLINT(google-build-using-namespace): GL names in this file only

constexpr int kMaxLights = 8;
constexpr float kStaticCell = 8.0f;        // metres; static triangles merge per material and cell
constexpr float kMinOccluderArea = 0.25f;  // m²; smaller static triangles hide nothing
constexpr float kMaxStaticEdge =
    1.5f;  // metres; merged triangles are split down to this for lighting
/// Opaque draws handed to a software rasteriser at a time.
constexpr int kDrawsPerFlush = 8;
/// Transforms one merged character draw can follow (the shader's uBones array).
constexpr size_t kMaxCharacterBones = 24;

/// The vertex every scene draw uses.
struct Vertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
  glm::vec4 color;
};

glm::vec3 ToLinear(const glm::vec3& c) {
  return c * c;
}

uint64_t NextRendererId() {
  static uint64_t next = 0;
  return ++next;
}

/// Six planes of a view-projection matrix; a box outside any of them is not drawn.
struct Frustum {
  glm::vec4 planes[6];

  explicit Frustum(const glm::mat4& m) {
    const glm::mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
  }

  bool Sees(const Bounds& b) const {
    const glm::vec3 c = b.center(), e = b.size() * 0.5f;
    for (const glm::vec4& p : planes) {
      const float r = e.x * std::abs(p.x) + e.y * std::abs(p.y) + e.z * std::abs(p.z);
      if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    }
    return true;
  }
};

struct SceneUniforms {
  GLint model, viewProj, normalMatrix, texST, tex, baseColor, emission, ambient, lit, lightCount,
      lightPos, lightDir, lightColor, camPos, fog, fogColor, skinned, bones, boneNormals;
};

/// A merged character's vertex: the scene vertex in the space of the transform it follows.
struct CharacterVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
  glm::vec4 color;
  float bone;
};

/// The transforms a merged character draw follows this frame.
struct BonePalette {
  std::vector<glm::mat4> bones;
  std::vector<glm::mat3> normals;
};

/// One thing to draw in a camera's pass.
struct DrawItem {
  const Material* material;
  GLuint vertexArray;
  GLsizei indexCount;
  glm::mat4 model;
  Bounds bounds;
  int sortingOrder;
  float distance;
  bool mirrored;        // negative scale: the winding flips
  bool overlay;         // a later material of the same renderer: drawn over its own surface
  GLuint elements = 0;  // the index buffer to draw from, when not the vertex array's own
  const BonePalette* palette = nullptr;  // a merged character: vertices follow these bones
};

}  // namespace

struct RenderSystem::Impl {
  Engine* engine = nullptr;
  Api gl{};
  uint64_t id = 0;
  RenderStats stats;
  bool ready = false;

  /// A scene program and where its uniforms are.
  struct Program {
    GLuint id = 0;
    SceneUniforms u{};
  };
  Program scene[2];                  // without and with a texture
  const Program* current = nullptr;  // the scene program in use in this camera's pass
  GLuint uiProgram = 0;
  GLint uiMvp = -1, uiTex = -1;
  Texture white{1, 1};
  std::shared_ptr<Texture> dot;
  GpuSlot ui;  // the UI draw list's stream buffers
  Material particleDefault{"Particle", glm::vec4(1.0f), false};

  // This frame's gathered scene.
  std::vector<Camera*> cameras;
  std::vector<MeshRenderer*> meshes;
  std::vector<MeshRenderer*> statics;
  std::vector<SkinnedMeshRenderer*> skinned;
  std::vector<ParticleSystem*> particles;
  std::vector<Light*> lights;
  RenderSettings* settings = nullptr;

  /// The triangles one static renderer gave a batch: a run of its indices, culled on its own.
  struct Cluster {
    uint32_t first = 0, count = 0;  // in the batch's indices
    Bounds bounds;
  };
  struct StaticBatch {
    std::shared_ptr<Material> material;
    GpuSlot gpu;
    GLsizei indexCount = 0;
    Bounds bounds;
    std::vector<uint32_t> indices;  // kept to draw only the clusters in sight
    std::vector<Cluster> clusters;
    GLuint visibleIndices = 0;  // this frame's clusters in sight, when not all of them are
    std::vector<uint32_t> visible;
  };
  std::vector<std::unique_ptr<StaticBatch>> batches;
  /// A static renderer's big triangles, which hide what is behind them.
  struct Occluder {
    Bounds bounds;
    uint32_t first = 0, count = 0;  // corners in occluderCorners, three per triangle
    bool flip = false;              // mirrored: its front faces wind the other way
    float distance = 0.0f;          // this camera's
  };
  std::vector<Occluder> occluders;
  std::vector<glm::vec3> occluderCorners;
  std::vector<const Occluder*> occluderOrder;
  OcclusionBuffer occlusion;
  bool occlusionOn = true;
  uint64_t staticSignature = 0;
  int mergedRenderers = 0;

  // ---- merged characters ----
  /// What a merged body part looked like when it was merged; any change leaves it out for good.
  struct CharacterPart {
    const MeshRenderer* renderer = nullptr;
    const Transform* parent = nullptr;
    const Mesh* mesh = nullptr;
    uint64_t meshVersion = 0;
    const Material* material = nullptr;
    glm::vec3 position{0.0f}, scale{1.0f};
    glm::quat rotation{1, 0, 0, 0};
    size_t components = 0;
  };
  /// One material's merged parts.
  struct CharacterGroup {
    std::shared_ptr<Material> material;
    GpuSlot gpu;
    GLsizei indexCount = 0;
    std::vector<Bounds> slotBounds;  // per bone, in its space
    std::vector<bool> slotUsed;
    Bounds bounds;  // this frame's, in world space
  };
  struct Character {
    const GameObject* owner = nullptr;
    uint64_t seen = 0;  // frame it was last gathered in
    bool off = false;   // drawn part by part from now on (bones mirrored unlike each other)
    std::vector<CharacterPart> parts;  // merged now, in gathering order
    std::unordered_map<const MeshRenderer*, size_t> partIndex;
    std::vector<MeshRenderer*> candidates;  // this frame's mergeable parts, in gathering order
    std::vector<const Transform*> candidateSlots;
    std::unordered_set<const MeshRenderer*> changed;  // changed once: drawn on their own
    std::vector<const Transform*> slots;              // the transforms parts hang from
    std::vector<std::unique_ptr<CharacterGroup>> groups;
    BonePalette palette;
    bool mirrored = false;
  };
  std::unordered_map<const Animator*, std::unique_ptr<Character>> characters;
  std::vector<Character*> drawnCharacters;
  bool mergeCharacters = true;

  std::vector<DrawItem> opaque, transparent;
  std::vector<Vertex> scratch;
  std::vector<glm::vec3> skinPositions, skinNormals;
  std::vector<Bounds> skinnedBounds;

  ~Impl() {
    if (!ready || !SDL_GL_GetCurrentContext()) return;  // the context and its objects are gone
    for (auto& b : batches) FreeBatch(*b);
    for (auto& [key, c] : characters) FreeCharacter(*c);
    Free(ui.gl);
    Free(white.gpu.gl);
    if (dot) Free(dot->gpu.gl);
    DrainReleases();
    for (const Program& p : scene) gl.DeleteProgram(p.id);
    gl.DeleteProgram(uiProgram);
  }

  void Free(GpuHandles& h) {
    if (h.owner != id) return;
    if (h.texture) gl.DeleteTextures(1, &h.texture);
    if (h.vertexArray) gl.DeleteVertexArrays(1, &h.vertexArray);
    if (h.vertexBuffer) gl.DeleteBuffers(1, &h.vertexBuffer);
    if (h.indexBuffer) gl.DeleteBuffers(1, &h.indexBuffer);
    h = GpuHandles();
  }

  void FreeBatch(StaticBatch& b) {
    if (b.gpu.gl.owner == id && b.visibleIndices) gl.DeleteBuffers(1, &b.visibleIndices);
    b.visibleIndices = 0;
    Free(b.gpu.gl);
  }

  void DrainReleases() {
    for (GpuHandles h : GpuSlot::TakeReleased()) Free(h);  // others' belong to dead contexts
  }

  // ---- set-up -------------------------------------------------------------------------------

  GLuint Compile(GLenum kind, const char* defines, const char* body, std::string* error) {
    const GLuint s = gl.CreateShader(kind);
    const char* parts[] = {gl.shaderHeader(), defines, body};
    gl.ShaderSource(s, 3, parts, nullptr);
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

  GLuint Link(const char* vs, const char* fs, std::string* error, const char* defines = "") {
    const GLuint v = Compile(kVertexShader, defines, vs, error);
    if (!v) return 0;
    const GLuint f = Compile(kFragmentShader, defines, fs, error);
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

  bool Init(Engine& e, std::string* error) {
    engine = &e;
    if (!gl.Load(error)) return false;
    id = NextRendererId();
    for (int textured = 0; textured < 2; ++textured) {
      Program& p = scene[textured];
      p.id = Link(shaders::kSceneVertex, shaders::kSceneFragment, error,
                  textured ? "#define GREASEPAINT_TEXTURED\n" : "");
      if (!p.id) return false;
      const auto u = [&](const char* name) { return gl.GetUniformLocation(p.id, name); };
      p.u = {u("uModel"),      u("uViewProj"),   u("uNormalMatrix"), u("uTexST"),
             u("uTex"),        u("uBaseColor"),  u("uEmission"),     u("uAmbient"),
             u("uLit"),        u("uLightCount"), u("uLightPos"),     u("uLightDir"),
             u("uLightColor"), u("uCamPos"),     u("uFog"),          u("uFogColor"),
             u("uSkinned"),    u("uBones"),      u("uBoneNormals")};
    }
    uiProgram = Link(shaders::kUiVertex, shaders::kUiFragment, error);
    if (!uiProgram) return false;
    uiMvp = gl.GetUniformLocation(uiProgram, "uMvp");
    uiTex = gl.GetUniformLocation(uiProgram, "uTex");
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

  // ---- resources ----------------------------------------------------------------------------

  GLuint TextureFor(const Texture* t) {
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
    gl.TexImage2D(kTexture2D, 0, static_cast<GLint>(kRgba8), t->width(), t->height(), 0, kRgba,
                  kUnsignedByte, t->pixels().data());
    const bool point = t->filter == FilterMode::Point;
    if (!point) gl.GenerateMipmap(kTexture2D);
    gl.TexParameteri(kTexture2D, kTextureMinFilter,
                     static_cast<GLint>(point ? kNearest : kLinearMipmapNearest));
    gl.TexParameteri(kTexture2D, kTextureMagFilter, static_cast<GLint>(point ? kNearest : kLinear));
    const GLint wrap = static_cast<GLint>(t->wrap == WrapMode::Repeat ? kRepeat : kClampToEdge);
    gl.TexParameteri(kTexture2D, kTextureWrapS, wrap);
    gl.TexParameteri(kTexture2D, kTextureWrapT, wrap);
    s.version = t->version();
    return s.gl.texture;
  }

  struct FloatAttribute {
    GLuint index;
    GLint size;
    size_t offset;
  };

  /// Gives `s` a fresh vertex array of this renderer, with its two buffers and these float
  /// attributes over vertices of `stride` bytes; leaves it bound.
  void MakeArrays(GpuSlot& s, size_t stride, std::initializer_list<FloatAttribute> attributes) {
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

  /// Makes sure `s` has a vertex array over the scene vertex layout.
  void EnsureSceneArrays(GpuSlot& s) {
    if (s.gl.owner == id && s.gl.vertexArray) return;
    MakeArrays(s, sizeof(Vertex),
               {{0, 3, offsetof(Vertex, position)},
                {1, 3, offsetof(Vertex, normal)},
                {2, 2, offsetof(Vertex, uv)},
                {3, 4, offsetof(Vertex, color)}});
    gl.BindVertexArray(0);
  }

  /// Uploads vertices (and indices when given) into `s`, growing its buffers as needed.
  void Upload(GpuSlot& s, const std::vector<Vertex>& v, const std::vector<uint32_t>* idx,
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

  static void Interleave(const Mesh& m, std::vector<Vertex>& out) {
    out.resize(m.positions.size());
    const bool colors = m.colors.size() == m.positions.size();
    for (size_t i = 0; i < out.size(); ++i) {
      out[i].position = m.positions[i];
      out[i].normal = i < m.normals.size() ? m.normals[i] : glm::vec3(0, 1, 0);
      out[i].uv = i < m.uvs.size() ? m.uvs[i] : glm::vec2(0.0f);
      out[i].color = colors ? m.colors[i] : glm::vec4(1.0f);
    }
  }

  GLuint MeshArrays(const Mesh& m) {
    if (m.gpu.gl.owner == id && m.gpu.version == m.version()) return m.gpu.gl.vertexArray;
    Interleave(m, scratch);
    Upload(m.gpu, scratch, &m.indices, kStaticDraw);
    m.gpu.version = m.version();
    return m.gpu.gl.vertexArray;
  }

  // ---- gathering ----------------------------------------------------------------------------

  void Gather() {
    cameras.clear();
    meshes.clear();
    statics.clear();
    skinned.clear();
    particles.clear();
    lights.clear();
    settings = nullptr;
    std::function<void(const GameObject&, Character*)> visit = [&](const GameObject& go,
                                                                   Character* character) {
      if (mergeCharacters) {
        if (const auto* animator = go.GetComponent<Animator>()) character = CharacterFor(*animator);
      }
      for (const auto& c : go.components()) {
        Component* comp = c.get();
        auto* b = dynamic_cast<Behaviour*>(comp);
        if (!b || !b->enabled() || b->isDestroying()) continue;
        if (auto* mr = dynamic_cast<MeshRenderer*>(b)) {
          if (!mr->mesh || mr->materials.empty()) continue;
          if (go.isStatic() && IsMergeable(*mr)) {
            statics.push_back(mr);
          } else if (!character || !TakePart(*character, go, *mr)) {
            meshes.push_back(mr);
          }
        } else if (auto* cam = dynamic_cast<Camera*>(b)) {
          cameras.push_back(cam);
        } else if (auto* light = dynamic_cast<Light*>(b)) {
          lights.push_back(light);
        } else if (auto* ps = dynamic_cast<ParticleSystem*>(b)) {
          particles.push_back(ps);
        } else if (auto* sk = dynamic_cast<SkinnedMeshRenderer*>(b)) {
          if (sk->mesh && !sk->materials.empty()) skinned.push_back(sk);
        } else if (auto* rs = dynamic_cast<RenderSettings*>(b)) {
          if (!settings) settings = rs;
        }
      }
      for (const Transform* child : go.transform().children()) {
        const GameObject& cg = child->gameObject();
        if (cg.activeInHierarchy() && !cg.isDestroying()) visit(cg, character);
      }
    };
    for (Scene* scene : {&engine->activeScene(), &engine->survivingScene()}) {
      for (GameObject* root : scene->rootObjects()) {
        if (root->activeInHierarchy() && !root->isDestroying()) visit(*root, nullptr);
      }
    }
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  }

  bool IsMergeable(const MeshRenderer& mr) const {
    for (const auto& m : mr.materials) {
      if (!m || m->transparent) return false;
    }
    return true;
  }

  // ---- merged characters --------------------------------------------------------------------
  //
  // A character (an object with an Animator) is drawn as one mesh per material: its plain body
  // parts are baked into the space of the transform each hangs from (its bone) and follow that
  // transform in the vertex shader. A part is plain when its object holds nothing but the mesh
  // renderer, with one shared opaque material. A part that changes in any way after it was
  // merged (deactivated, disabled, destroyed, moved on its bone, given another mesh, material or
  // component, or its own material copy) leaves the merge for as long as the character is shown
  // and is drawn on its own; the rest is merged again without it.

  Character* CharacterFor(const Animator& animator) {
    auto& slot = characters[&animator];
    if (!slot || slot->owner != &animator.gameObject()) {
      if (slot) FreeCharacter(*slot);
      slot = std::make_unique<Character>();
      slot->owner = &animator.gameObject();
    }
    Character* c = slot.get();
    if (c->seen != stats.frame) {
      c->seen = stats.frame;
      c->candidates.clear();
      c->candidateSlots.clear();
    }
    return c->off ? nullptr : c;
  }

  static CharacterPart PartState(const GameObject& go, const MeshRenderer& mr) {
    const Transform& t = go.transform();
    CharacterPart p;
    p.renderer = &mr;
    p.parent = t.parent();
    p.mesh = mr.mesh.get();
    p.meshVersion = mr.mesh->version();
    p.material = mr.materials.size() == 1 ? mr.materials[0].get() : nullptr;
    p.position = t.localPosition();
    p.rotation = t.localRotation();
    p.scale = t.localScale();
    p.components = go.components().size();
    return p;
  }

  static bool SameState(const CharacterPart& a, const CharacterPart& b) {
    return a.parent == b.parent && a.mesh == b.mesh && a.meshVersion == b.meshVersion &&
           a.material == b.material && a.position == b.position && a.rotation == b.rotation &&
           a.scale == b.scale && a.components == b.components;
  }

  /// Takes a mesh renderer below a character into its merge when it is a plain body part;
  /// false leaves it to be drawn on its own.
  bool TakePart(Character& c, const GameObject& go, MeshRenderer& mr) {
    if (c.changed.count(&mr) || &go == c.owner) return false;
    const CharacterPart state = PartState(go, mr);
    const auto known = c.partIndex.find(&mr);
    const bool plain = state.parent && state.material && !state.material->transparent &&
                       !mr.hasOwnMaterial() && state.components == 2 &&  // Transform, renderer
                       state.scale.x * state.scale.y * state.scale.z > 0.0f;
    if (known != c.partIndex.end() && (!plain || !SameState(c.parts[known->second], state))) {
      c.changed.insert(&mr);
      return false;
    }
    if (!plain) return false;
    if (std::find(c.candidateSlots.begin(), c.candidateSlots.end(), state.parent) ==
        c.candidateSlots.end()) {
      if (c.candidateSlots.size() == kMaxCharacterBones) return false;
      c.candidateSlots.push_back(state.parent);
    }
    c.candidates.push_back(&mr);
    return true;
  }

  void FreeCharacter(Character& c) {
    for (auto& g : c.groups) Free(g->gpu.gl);
    c.groups.clear();
  }

  /// Bakes the character's parts of this frame into one mesh per material.
  void BuildCharacter(Character& c) {
    std::unordered_set<const MeshRenderer*> now(c.candidates.begin(), c.candidates.end());
    for (const CharacterPart& p : c.parts) {
      if (!now.count(p.renderer)) c.changed.insert(p.renderer);  // gone since: keep it out
    }
    FreeCharacter(c);
    c.parts.clear();
    c.partIndex.clear();
    c.slots.clear();
    std::unordered_map<const Material*, size_t> groupOf;
    std::vector<std::vector<CharacterVertex>> vertices;
    std::vector<std::vector<uint32_t>> indices;
    for (MeshRenderer* mr : c.candidates) {
      const CharacterPart state = PartState(mr->gameObject(), *mr);
      c.partIndex[mr] = c.parts.size();
      c.parts.push_back(state);
      auto slotIt = std::find(c.slots.begin(), c.slots.end(), state.parent);
      const auto slot = static_cast<size_t>(slotIt - c.slots.begin());
      if (slotIt == c.slots.end()) c.slots.push_back(state.parent);
      auto [it, fresh] = groupOf.try_emplace(state.material, c.groups.size());
      if (fresh) {
        auto g = std::make_unique<CharacterGroup>();
        g->material = mr->materials[0].ptr;
        c.groups.push_back(std::move(g));
        vertices.emplace_back();
        indices.emplace_back();
      }
      CharacterGroup& g = *c.groups[it->second];
      std::vector<CharacterVertex>& v = vertices[it->second];
      std::vector<uint32_t>& idx = indices[it->second];
      if (g.slotBounds.size() < kMaxCharacterBones) {
        g.slotBounds.resize(kMaxCharacterBones);
        g.slotUsed.resize(kMaxCharacterBones, false);
      }
      // The part's place on its bone, built as its transform builds it.
      const glm::mat4 local = glm::translate(glm::mat4(1.0f), state.position) *
                              glm::mat4_cast(state.rotation) *
                              glm::scale(glm::mat4(1.0f), state.scale);
      const glm::mat3 normalLocal = glm::inverseTranspose(glm::mat3(local));
      const Mesh& mesh = *state.mesh;
      Interleave(mesh, scratch);
      const auto base = static_cast<uint32_t>(v.size());
      for (const Vertex& s : scratch) {
        const glm::vec3 p = glm::vec3(local * glm::vec4(s.position, 1.0f));
        // Not normalised: the shader normalises after the bone's normal matrix, as it does
        // after the part's own.
        v.push_back({p, normalLocal * s.normal, s.uv, s.color, static_cast<float>(slot)});
        Bounds& b = g.slotBounds[slot];
        b = g.slotUsed[slot] ? Bounds{glm::min(b.min, p), glm::max(b.max, p)} : Bounds{p, p};
        g.slotUsed[slot] = true;
      }
      for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        if (mesh.indices[i] >= scratch.size() || mesh.indices[i + 1] >= scratch.size() ||
            mesh.indices[i + 2] >= scratch.size()) {
          continue;
        }
        for (int k = 0; k < 3; ++k) idx.push_back(base + mesh.indices[i + k]);
      }
    }
    for (size_t i = 0; i < c.groups.size(); ++i) {
      CharacterGroup& g = *c.groups[i];
      MakeArrays(g.gpu, sizeof(CharacterVertex),
                 {{0, 3, offsetof(CharacterVertex, position)},
                  {1, 3, offsetof(CharacterVertex, normal)},
                  {2, 2, offsetof(CharacterVertex, uv)},
                  {3, 4, offsetof(CharacterVertex, color)},
                  {4, 1, offsetof(CharacterVertex, bone)}});
      gl.BufferData(kArrayBuffer,
                    static_cast<GLsizeiptr>(vertices[i].size() * sizeof(CharacterVertex)),
                    vertices[i].data(), kStaticDraw);
      gl.BufferData(kElementArrayBuffer,
                    static_cast<GLsizeiptr>(indices[i].size() * sizeof(uint32_t)),
                    indices[i].data(), kStaticDraw);
      gl.BindVertexArray(0);
      g.indexCount = static_cast<GLsizei>(indices[i].size());
    }
  }

  /// After gathering: merges characters whose parts changed, poses every merged character's
  /// bones for this frame and forgets characters no longer shown.
  void UpdateCharacters() {
    drawnCharacters.clear();
    for (auto it = characters.begin(); it != characters.end();) {
      Character& c = *it->second;
      if (c.seen != stats.frame || !mergeCharacters) {  // hidden, destroyed or merging off
        FreeCharacter(c);
        it = characters.erase(it);
        continue;
      }
      ++it;
      if (c.off) continue;
      bool same = c.candidates.size() == c.parts.size();
      for (size_t i = 0; same && i < c.parts.size(); ++i) {
        same = c.parts[i].renderer == c.candidates[i];
      }
      if (!same) BuildCharacter(c);
      if (c.parts.empty()) continue;
      c.palette.bones.resize(c.slots.size());
      c.palette.normals.resize(c.slots.size());
      int mirrored = 0;
      for (size_t s = 0; s < c.slots.size(); ++s) {
        const glm::mat4& m = c.slots[s]->localToWorldMatrix();
        c.palette.bones[s] = m;
        c.palette.normals[s] = glm::inverseTranspose(glm::mat3(m));
        if (glm::determinant(glm::mat3(m)) < 0.0f) ++mirrored;
      }
      if (mirrored != 0 && mirrored != static_cast<int>(c.slots.size())) {
        // One winding per draw: bones mirrored unlike each other are drawn part by part.
        c.off = true;
        for (MeshRenderer* mr : c.candidates) meshes.push_back(mr);
        FreeCharacter(c);
        c.parts.clear();
        c.partIndex.clear();
        continue;
      }
      c.mirrored = mirrored != 0;
      for (auto& g : c.groups) {
        bool any = false;
        for (size_t s = 0; s < c.slots.size(); ++s) {
          if (!g->slotUsed[s]) continue;
          const Bounds b = TransformBounds(g->slotBounds[s], c.palette.bones[s]);
          g->bounds =
              any ? Bounds{glm::min(g->bounds.min, b.min), glm::max(g->bounds.max, b.max)} : b;
          any = true;
        }
      }
      ++stats.characters;
      stats.characterParts += static_cast<int>(c.parts.size());
      drawnCharacters.push_back(&c);
    }
  }

  // ---- static merging -----------------------------------------------------------------------

  /// Adds triangle (a, b, c), halving its longest edge until every edge is at most
  /// kMaxStaticEdge long, so per-vertex light falls off smoothly across walls and floors.
  static void Split(std::vector<Vertex>& v, std::vector<uint32_t>& out, uint32_t a, uint32_t b,
                    uint32_t c, int depth = 0) {
    const float ab = glm::length(v[a].position - v[b].position);
    const float bc = glm::length(v[b].position - v[c].position);
    const float ca = glm::length(v[c].position - v[a].position);
    const float longest = std::max(ab, std::max(bc, ca));
    if (longest <= kMaxStaticEdge || depth >= 12) {
      out.insert(out.end(), {a, b, c});
      return;
    }
    // Rotate so that (a, b) is the longest edge; the winding stays.
    if (bc == longest) {
      std::swap(a, b);
      std::swap(b, c);
    } else if (ca == longest) {
      std::swap(a, c);
      std::swap(b, c);
    }
    Vertex m;
    m.position = (v[a].position + v[b].position) * 0.5f;
    m.normal = glm::normalize(v[a].normal + v[b].normal + glm::vec3(1e-6f));
    m.uv = (v[a].uv + v[b].uv) * 0.5f;
    m.color = (v[a].color + v[b].color) * 0.5f;
    v.push_back(m);
    const auto mid = static_cast<uint32_t>(v.size() - 1);
    Split(v, out, a, mid, c, depth + 1);
    Split(v, out, mid, b, c, depth + 1);
  }

  /// Whether triangles t = (p, q, r) and u, wound alike, are the two halves of a flat
  /// parallelogram across the diagonal p–q (u = (q, p, s) rotated) whose attributes vary
  /// linearly over it (as every box face and plane cell does); if so `quad` gets its corners
  /// in winding order (p, s, q, r).
  static bool QuadOf(const std::vector<Vertex>& v, const uint32_t t[3], const uint32_t u[3],
                     uint32_t quad[4]) {
    for (int i = 0; i < 3; ++i) {
      const uint32_t p = t[i], q = t[(i + 1) % 3], r = t[(i + 2) % 3];
      for (int j = 0; j < 3; ++j) {
        if (u[j] != q || u[(j + 1) % 3] != p) continue;
        const uint32_t s = u[(j + 2) % 3];
        const auto same = [](auto a, auto b) {
          return glm::all(glm::lessThan(glm::abs(a - b), decltype(a)(1e-4f)));
        };
        const Vertex &vp = v[p], &vq = v[q], &vr = v[r], &vs = v[s];
        if (!same(vp.position + vq.position, vr.position + vs.position) ||
            !same(vp.uv + vq.uv, vr.uv + vs.uv) ||
            !same(vp.color + vq.color, vr.color + vs.color) || !same(vp.normal, vq.normal) ||
            !same(vp.normal, vr.normal) || !same(vp.normal, vs.normal)) {
          return false;
        }
        quad[0] = p;
        quad[1] = s;
        quad[2] = q;
        quad[3] = r;
        return true;
      }
    }
    return false;
  }

  /// Adds the flat parallelogram `quad` (corners in winding order) as a grid whose cells'
  /// sides are at most kMaxStaticEdge / √2, so no edge, the cells' diagonals included, is
  /// longer than kMaxStaticEdge. A side's cell count depends on its length alone, so faces
  /// meeting along an edge cut it at the same points. Long thin faces (skirting boards, kerbs,
  /// fences) take a row of cells instead of the fans of slivers halving would make.
  static void SplitQuad(std::vector<Vertex>& v, std::vector<uint32_t>& out,
                        const uint32_t quad[4]) {
    constexpr float kCell = kMaxStaticEdge * 0.70710678f;
    const Vertex c0 = v[quad[0]];
    const auto cells = [&](uint32_t to) {
      const float length = glm::length(v[to].position - c0.position);
      return std::clamp(static_cast<int>(std::ceil(length / kCell - 1e-4f)), 1, 256);
    };
    const int nu = cells(quad[1]), nv = cells(quad[3]);
    if (nu == 1 && nv == 1) {
      out.insert(out.end(), {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]});
      return;
    }
    const Vertex du = v[quad[1]], dv = v[quad[3]];
    const auto at = [&](int i, int j) -> uint32_t {
      if (i == 0 && j == 0) return quad[0];
      if (i == nu && j == 0) return quad[1];
      if (i == nu && j == nv) return quad[2];
      if (i == 0 && j == nv) return quad[3];
      const float a = static_cast<float>(i) / static_cast<float>(nu);
      const float b = static_cast<float>(j) / static_cast<float>(nv);
      Vertex m = c0;
      m.position += (du.position - c0.position) * a + (dv.position - c0.position) * b;
      m.uv += (du.uv - c0.uv) * a + (dv.uv - c0.uv) * b;
      m.color += (du.color - c0.color) * a + (dv.color - c0.color) * b;
      v.push_back(m);
      return static_cast<uint32_t>(v.size() - 1);
    };
    const auto cell = [nu](int i, int j) {
      return static_cast<size_t>(j) * static_cast<size_t>(nu + 1) + static_cast<size_t>(i);
    };
    std::vector<uint32_t> grid(cell(0, nv + 1));
    for (int j = 0; j <= nv; ++j) {
      for (int i = 0; i <= nu; ++i) grid[cell(i, j)] = at(i, j);
    }
    for (int j = 0; j < nv; ++j) {
      for (int i = 0; i < nu; ++i) {
        const uint32_t a = grid[cell(i, j)], b = grid[cell(i + 1, j)];
        const uint32_t c = grid[cell(i + 1, j + 1)], d = grid[cell(i, j + 1)];
        out.insert(out.end(), {a, b, c, a, c, d});
      }
    }
  }

  void UpdateStaticBatches(bool enabled) {
    uint64_t sig = 1469598103934665603ull;
    const auto mix = [&sig](uint64_t v) { sig = (sig ^ v) * 1099511628211ull; };
    mix(enabled ? 1 : 2);
    for (const MeshRenderer* mr : statics) {
      mix(reinterpret_cast<uintptr_t>(mr));
      mix(reinterpret_cast<uintptr_t>(mr->mesh.get()));
      mix(mr->mesh->version());
      for (const auto& m : mr->materials) mix(reinterpret_cast<uintptr_t>(m.get()));
    }
    if (sig == staticSignature) return;
    staticSignature = sig;
    for (auto& b : batches) FreeBatch(*b);
    batches.clear();
    mergedRenderers = 0;
    GatherOccluders();
    if (!enabled) return;

    struct Key {
      const Material* material;
      glm::ivec3 cell;
      bool operator==(const Key& o) const { return material == o.material && cell == o.cell; }
    };
    struct KeyHash {
      size_t operator()(const Key& k) const {
        return std::hash<const void*>()(k.material) ^ (static_cast<size_t>(k.cell.x) * 73856093u) ^
               (static_cast<size_t>(k.cell.y) * 19349663u) ^
               (static_cast<size_t>(k.cell.z) * 83492791u);
      }
    };
    struct Building {
      std::shared_ptr<Material> material;
      std::vector<Vertex> vertices;
      std::vector<uint32_t> indices;
      Bounds bounds;
      bool any = false;
      std::vector<Cluster> clusters;
      const MeshRenderer* lastOwner = nullptr;  // whose triangles the last cluster holds
    };
    std::unordered_map<Key, Building, KeyHash> building;
    std::vector<Key> order;
    std::vector<uint32_t> split, remap;
    for (const MeshRenderer* mr : statics) {
      const Mesh& mesh = *mr->mesh.get();
      const glm::mat4 model = mr->transform().localToWorldMatrix();
      const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(model));
      const bool mirrored = glm::determinant(glm::mat3(model)) < 0.0f;
      Interleave(mesh, scratch);
      for (Vertex& v : scratch) {
        v.position = glm::vec3(model * glm::vec4(v.position, 1.0f));
        const glm::vec3 n = normalMatrix * v.normal;
        const float len = glm::length(n);
        v.normal = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
      }
      const size_t meshVertices = scratch.size();
      split.clear();
      // Triangles wound as GL draws them; the two halves of a flat quad split as one grid.
      const auto wound = [&](size_t i, uint32_t t[3]) {
        t[0] = mesh.indices[i];
        t[1] = mesh.indices[mirrored ? i + 2 : i + 1];
        t[2] = mesh.indices[mirrored ? i + 1 : i + 2];
        return t[0] < meshVertices && t[1] < meshVertices && t[2] < meshVertices;
      };
      for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        uint32_t t[3], u[3], quad[4];
        if (!wound(i, t)) continue;
        if (i + 5 < mesh.indices.size() && wound(i + 3, u) && QuadOf(scratch, t, u, quad)) {
          SplitQuad(scratch, split, quad);
          i += 3;
          continue;
        }
        Split(scratch, split, t[0], t[1], t[2]);
      }
      for (const auto& mat : mr->materials) {
        // Each triangle goes to the cell holding its centre (cells centred on the world
        // origin), so big surfaces split into pieces that can be culled one by one.
        Building* b = nullptr;
        glm::ivec3 bCell(0);
        remap.assign(scratch.size(), UINT32_MAX);
        for (size_t i = 0; i < split.size(); i += 3) {
          const glm::vec3 centre = (scratch[split[i]].position + scratch[split[i + 1]].position +
                                    scratch[split[i + 2]].position) /
                                   3.0f;
          const glm::ivec3 cell = glm::ivec3(glm::floor(centre / kStaticCell + 0.5f));
          if (!b || cell != bCell) {
            const Key key{mat.get(), cell};
            auto [it, fresh] = building.try_emplace(key);
            if (fresh) {
              order.push_back(key);
              it->second.material = mat.ptr;
            }
            if (b && &it->second != b) remap.assign(scratch.size(), UINT32_MAX);
            b = &it->second;
            bCell = cell;
          }
          if (b->lastOwner != mr) {
            Cluster c;
            c.first = static_cast<uint32_t>(b->indices.size());
            c.bounds = {scratch[split[i]].position, scratch[split[i]].position};
            b->clusters.push_back(c);
            b->lastOwner = mr;
          }
          Cluster& cluster = b->clusters.back();
          cluster.count += 3;
          for (int k = 0; k < 3; ++k) {
            const uint32_t v = split[i + k];
            if (remap[v] == UINT32_MAX) {
              remap[v] = static_cast<uint32_t>(b->vertices.size());
              b->vertices.push_back(scratch[v]);
              const glm::vec3& p = scratch[v].position;
              b->bounds = b->any ? Bounds{glm::min(b->bounds.min, p), glm::max(b->bounds.max, p)}
                                 : Bounds{p, p};
              b->any = true;
            }
            b->indices.push_back(remap[v]);
            cluster.bounds = {glm::min(cluster.bounds.min, scratch[v].position),
                              glm::max(cluster.bounds.max, scratch[v].position)};
          }
        }
      }
      ++mergedRenderers;
    }
    for (const Key& key : order) {
      Building& b = building[key];
      auto batch = std::make_unique<StaticBatch>();
      batch->material = b.material;
      batch->indexCount = static_cast<GLsizei>(b.indices.size());
      batch->bounds = b.bounds;
      Upload(batch->gpu, b.vertices, &b.indices, kStaticDraw);
      batch->indices = std::move(b.indices);
      batch->clusters = std::move(b.clusters);
      batches.push_back(std::move(batch));
    }
  }

  /// Keeps the big triangles of every static renderer as occluders, in world space.
  void GatherOccluders() {
    occluders.clear();
    occluderCorners.clear();
    for (const MeshRenderer* mr : statics) {
      const Mesh& mesh = *mr->mesh.get();
      const glm::mat4 model = mr->transform().localToWorldMatrix();
      Occluder o;
      o.first = static_cast<uint32_t>(occluderCorners.size());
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
          o.bounds = occluderCorners.size() == o.first
                         ? Bounds{c, c}
                         : Bounds{glm::min(o.bounds.min, c), glm::max(o.bounds.max, c)};
          occluderCorners.push_back(c);
        }
      }
      o.count = static_cast<uint32_t>(occluderCorners.size()) - o.first;
      if (o.count > 0) occluders.push_back(o);
    }
  }

  /// Fills the occlusion buffer for this camera: occluders in view, nearest first, skipping
  /// those already hidden.
  void FillOcclusion(const Frustum& frustum, const glm::mat4& viewProj, const glm::vec3& eye, int w,
                     int h) {
    if (!occlusionOn) {
      occlusion = OcclusionBuffer();  // hides nothing
      return;
    }
    occlusion.Begin(viewProj, w, h);
    occluderOrder.clear();
    for (Occluder& o : occluders) {
      if (!frustum.Sees(o.bounds)) continue;
      const glm::vec3 nearest = glm::clamp(eye, o.bounds.min, o.bounds.max);
      o.distance = glm::length(nearest - eye);
      occluderOrder.push_back(&o);
    }
    std::stable_sort(
        occluderOrder.begin(), occluderOrder.end(),
        [](const Occluder* a, const Occluder* b) { return a->distance < b->distance; });
    for (const Occluder* o : occluderOrder) {
      if (occlusion.Hides(o->bounds)) continue;
      for (uint32_t i = o->first; i < o->first + o->count; i += 3) {
        occlusion.AddTriangle(occluderCorners[i], occluderCorners[i + 1], occluderCorners[i + 2],
                              o->flip);
      }
    }
  }

  // ---- drawing ------------------------------------------------------------------------------

  void Draw(const DrawItem& d, const glm::vec3& eye) {
    const Material& m = *d.material;
    const bool textured = m.mainTexture.get() != nullptr;
    const Program& program = scene[textured ? 1 : 0];
    if (&program != current) {
      gl.UseProgram(program.id);
      current = &program;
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
      gl.BindTexture(kTexture2D, TextureFor(m.mainTexture.get()));
    }
    if (m.lit) SetLights(su, d.bounds);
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
    ++stats.drawCalls;
    stats.triangles += d.indexCount / 3;
    (void)eye;
  }

  void SetLights(const SceneUniforms& su, const Bounds& b) {
    glm::vec4 pos[kMaxLights], dir[kMaxLights], col[kMaxLights];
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
      dir[n] = glm::vec4(l->transform().forward(),
                         std::cos(glm::radians(glm::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f)));
      col[n] = glm::vec4(ToLinear(glm::vec3(l->color)) * l->intensity, std::max(l->range, 1e-3f));
    }
    gl.Uniform1i(su.lightCount, n);
    if (n > 0) {
      gl.Uniform4fv(su.lightPos, n, glm::value_ptr(pos[0]));
      gl.Uniform4fv(su.lightDir, n, glm::value_ptr(dir[0]));
      gl.Uniform4fv(su.lightColor, n, glm::value_ptr(col[0]));
    }
  }

  void SkinAll() {
    skinnedBounds.clear();
    for (SkinnedMeshRenderer* sk : skinned) {
      sk->Skin(skinPositions, skinNormals);
      Bounds b{sk->transform().position(), sk->transform().position()};
      if (!skinPositions.empty()) b.min = b.max = skinPositions[0];
      for (const glm::vec3& p : skinPositions) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
      }
      skinnedBounds.push_back(b);
      const Mesh& m = *sk->mesh.get();
      Interleave(m, scratch);
      for (size_t i = 0; i < scratch.size(); ++i) {
        scratch[i].position = skinPositions[i];
        scratch[i].normal = skinNormals[i];
      }
      const bool newIndices = sk->gpu.gl.owner != id || sk->gpu.version != m.version();
      Upload(sk->gpu, scratch, newIndices ? &m.indices : nullptr, kDynamicDraw);
      sk->gpu.version = m.version();
    }
  }

  /// Adds a static batch to the opaque pass when in sight. Only its clusters in sight are drawn:
  /// a batch seen through a door need not rasterise the walls hidden behind the near room.
  void AddBatch(StaticBatch& batch, const Frustum& frustum, const glm::vec3& eye) {
    if (batch.indexCount == 0 || !frustum.Sees(batch.bounds)) return;
    if (occlusion.Hides(batch.bounds)) {
      ++stats.occluded;
      return;
    }
    batch.visible.clear();
    Bounds seen{};
    bool all = true, any = false, hidden = false;
    for (const Cluster& c : batch.clusters) {
      const bool outside = !frustum.Sees(c.bounds);
      if (outside || occlusion.Hides(c.bounds)) {
        all = false;
        hidden = hidden || !outside;
        continue;
      }
      seen = any ? Bounds{glm::min(seen.min, c.bounds.min), glm::max(seen.max, c.bounds.max)}
                 : c.bounds;
      any = true;
      batch.visible.insert(batch.visible.end(), batch.indices.begin() + c.first,
                           batch.indices.begin() + c.first + c.count);
    }
    if (!any) {
      if (hidden) ++stats.occluded;
      return;
    }
    GLuint elements = batch.gpu.gl.indexBuffer;
    GLsizei count = batch.indexCount;
    if (!all) {
      if (!batch.visibleIndices) gl.GenBuffers(1, &batch.visibleIndices);
      // Filled as index data through the batch's own vertex array: WebGL fixes a buffer's kind
      // at its first binding, so index data never passes through the vertex-data target. The
      // draw binds the index buffer it uses anyway; a fresh store each frame never waits on the
      // last frame's draws.
      gl.BindVertexArray(batch.gpu.gl.vertexArray);
      gl.BindBuffer(kElementArrayBuffer, batch.visibleIndices);
      gl.BufferData(kElementArrayBuffer,
                    static_cast<GLsizeiptr>(batch.visible.size() * sizeof(uint32_t)),
                    batch.visible.data(), kStreamDraw);
      gl.BindVertexArray(0);
      elements = batch.visibleIndices;
      count = static_cast<GLsizei>(batch.visible.size());
    } else {
      seen = batch.bounds;
    }
    DrawItem d{batch.material.get(),
               batch.gpu.gl.vertexArray,
               count,
               glm::mat4(1.0f),
               seen,
               0,
               glm::length(glm::clamp(eye, seen.min, seen.max) - eye),
               false,
               false,
               elements};
    opaque.push_back(d);
  }

  void CollectItems(const Camera& cam, const Frustum& frustum, const glm::vec3& eye) {
    opaque.clear();
    transparent.clear();
    const auto add = [&](const Material* m, GLuint vao, GLsizei count, const glm::mat4& model,
                         const Bounds& b, int order, bool mirrored, bool overlay,
                         const BonePalette* palette = nullptr) {
      if (!m || count == 0 || !frustum.Sees(b)) return;
      if (occlusion.Hides(b)) {
        ++stats.occluded;
        return;
      }
      // Opaque things sort by their nearest point (big merged pieces around the camera first),
      // transparent ones by their centre.
      const float distance = m->transparent ? glm::length(b.center() - eye)
                                            : glm::length(glm::clamp(eye, b.min, b.max) - eye);
      DrawItem d{m, vao, count, model, b, order, distance, mirrored, overlay, 0, palette};
      (m->transparent ? transparent : opaque).push_back(d);
    };
    for (const auto& batch : batches) AddBatch(*batch, frustum, eye);
    const auto addRenderer = [&](MeshRenderer* mr) {
      const glm::mat4& model = mr->transform().localToWorldMatrix();
      const Bounds b = TransformBounds(mr->mesh->bounds(), model);
      if (!frustum.Sees(b)) return;
      if (occlusion.Hides(b)) {
        stats.occluded += static_cast<int>(mr->materials.size());
        return;
      }
      const GLuint vao = MeshArrays(*mr->mesh.get());
      const bool mirrored = glm::determinant(glm::mat3(model)) < 0.0f;
      for (size_t i = 0; i < mr->materials.size(); ++i) {
        add(mr->materials[i].get(), vao, static_cast<GLsizei>(mr->mesh->indices.size()), model, b,
            mr->sortingOrder, mirrored, i > 0);
      }
    };
    for (MeshRenderer* mr : meshes) addRenderer(mr);
    if (batches.empty()) {
      for (MeshRenderer* mr : statics) addRenderer(mr);
    }
    for (size_t i = 0; i < skinned.size(); ++i) {
      SkinnedMeshRenderer* sk = skinned[i];
      const Bounds& b = skinnedBounds[i];
      for (size_t m = 0; m < sk->materials.size(); ++m) {
        add(sk->materials[m].get(), sk->gpu.gl.vertexArray,
            static_cast<GLsizei>(sk->mesh->indices.size()), glm::mat4(1.0f), b, sk->sortingOrder,
            false, m > 0);
      }
    }
    for (const Character* c : drawnCharacters) {
      for (const auto& g : c->groups) {
        add(g->material.get(), g->gpu.gl.vertexArray, g->indexCount, glm::mat4(1.0f), g->bounds, 0,
            c->mirrored, false, &c->palette);
      }
    }
    (void)cam;
    std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
      return a.distance < b.distance;  // front to back: hidden pixels are skipped early
    });
  }

  void DrawParticles(ParticleSystem& ps, const Camera& cam, const glm::vec3& eye) {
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
    Upload(ps.gpu, scratch, &idx, kStreamDraw);
    const Material* m = ps.sharedMaterial() ? ps.sharedMaterial() : &particleDefault;
    Material look = *m;
    look.lit = false;
    look.transparent = true;
    look.doubleSided = true;
    if (!look.mainTexture) look.mainTexture.ptr = dot;
    DrawItem d{&look,
               ps.gpu.gl.vertexArray,
               static_cast<GLsizei>(idx.size()),
               glm::mat4(1.0f),
               b,
               ps.sortingOrder,
               0.0f,
               false,
               false};
    Draw(d, eye);
  }

  void DrawCamera(Camera& cam, int screenW, int screenH) {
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
      const glm::vec4& c = cam.backgroundColor;
      gl.ClearColor(c.r, c.g, c.b, c.a);
      gl.Clear(kColorBufferBit | kDepthBufferBit);
    } else if (cam.clearFlags == CameraClear::DepthOnly) {
      gl.Clear(kDepthBufferBit);
    }
    gl.Disable(kScissorTest);

    const glm::mat4 viewProj = cam.projectionMatrix() * cam.worldToCameraMatrix();
    const glm::vec3 eye = cam.transform().position();
    const Frustum frustum(viewProj);
    FillOcclusion(frustum, viewProj, eye, w, h);
    CollectItems(cam, frustum, eye);

    const RenderSettings defaults;
    const RenderSettings& rs = settings ? *settings : defaults;
    const glm::vec3 ambient = ToLinear(glm::vec3(rs.ambientLight));
    const float span = std::max(rs.fogEndDistance - rs.fogStartDistance, 1e-3f);
    const glm::vec4 fog(rs.fog ? 1.0f : 0.0f, rs.fogStartDistance, 1.0f / span, 0.0f);
    const glm::vec3 fogColor(rs.fogColor);
    for (const Program& p : scene) {
      const SceneUniforms& su = p.u;
      gl.UseProgram(p.id);
      if (su.tex >= 0) gl.Uniform1i(su.tex, 0);
      gl.UniformMatrix4fv(su.viewProj, 1, kFalse, glm::value_ptr(viewProj));
      gl.Uniform3fv(su.camPos, 1, glm::value_ptr(eye));
      gl.Uniform3fv(su.ambient, 1, glm::value_ptr(ambient));
      gl.Uniform4fv(su.fog, 1, glm::value_ptr(fog));
      gl.Uniform3fv(su.fogColor, 1, glm::value_ptr(fogColor));
    }
    current = &scene[1];

    gl.Enable(kDepthTest);
    gl.Disable(kBlend);
    // The first surface drawn at a depth keeps it, so a coincident one behind it in the draw
    // order (two walls back to back, a floor laid on a floor) is rejected before it is shaded;
    // a renderer's later materials draw over its first.
    GLenum depthFunc = kLess;
    gl.DepthFunc(depthFunc);
    int sinceFlush = 0;
    for (const DrawItem& d : opaque) {
      const GLenum want = d.overlay ? kLequal : kLess;
      if (want != depthFunc) gl.DepthFunc(depthFunc = want);
      Draw(d, eye);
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
    for (const DrawItem& d : transparent) late.push_back({d.sortingOrder, d.distance, &d, nullptr});
    for (ParticleSystem* ps : particles) {
      if (ps->particles().empty()) continue;
      late.push_back(
          {ps->sortingOrder, glm::length(ps->transform().position() - eye), nullptr, ps});
    }
    std::stable_sort(late.begin(), late.end(), [](const Late& a, const Late& b) {
      return a.order != b.order ? a.order < b.order : a.distance > b.distance;
    });
    gl.Enable(kBlend);
    gl.BlendFuncSeparate(kSrcAlpha, kOneMinusSrcAlpha, kOne, kOneMinusSrcAlpha);
    gl.DepthMask(kFalse);
    for (const Late& l : late) {
      if (l.item) {
        Draw(*l.item, eye);
      } else {
        DrawParticles(*l.particles, cam, eye);
      }
    }
    gl.DepthMask(kTrue);
    gl.BindVertexArray(0);

    DrawUi(true, viewProj, x, y, w, h);
  }

  // ---- interface ----------------------------------------------------------------------------

  bool uiUploaded = false;

  void UploadUi() {
    const UiDrawList& list = engine->Singleton<UiDrawList>();
    if (list.indices.empty()) return;
    GpuSlot& s = ui;
    if (s.gl.owner != id || !s.gl.vertexArray) {
      MakeArrays(s, sizeof(UiVertex),
                 {{0, 2, offsetof(UiVertex, position)},
                  {1, 2, offsetof(UiVertex, uv)},
                  {2, 4, offsetof(UiVertex, color)}});
    }
    gl.BindVertexArray(s.gl.vertexArray);
    gl.BindBuffer(kArrayBuffer, s.gl.vertexBuffer);
    const auto vbytes = static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex));
    const auto ibytes = static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t));
    // Orphaning each frame keeps the driver from waiting on last frame's draws.
    gl.BufferData(kArrayBuffer, vbytes, list.vertices.data(), kStreamDraw);
    gl.BufferData(kElementArrayBuffer, ibytes, list.indices.data(), kStreamDraw);
    gl.BindVertexArray(0);
    uiUploaded = true;
  }

  void DrawUi(bool worldLayers, const glm::mat4& viewProj, int vx, int vy, int vw, int vh) {
    const UiDrawList& list = engine->Singleton<UiDrawList>();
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
    if (!uiUploaded) UploadUi();
    gl.UseProgram(uiProgram);
    gl.Uniform1i(uiTex, 0);
    gl.ActiveTexture(kTexture0);
    gl.BindVertexArray(ui.gl.vertexArray);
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
    for (const UiLayer* l : layers) {
      const glm::mat4 mvp = worldLayers ? viewProj * l->model : screen;
      gl.UniformMatrix4fv(uiMvp, 1, kFalse, glm::value_ptr(mvp));
      for (const UiBatch& b : l->batches) {
        if (b.indexCount == 0 || b.firstIndex + b.indexCount > indexCount) continue;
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
        gl.BindTexture(kTexture2D, TextureFor(b.texture));
        gl.DrawElements(kTriangles, static_cast<GLsizei>(b.indexCount), kUnsignedInt,
                        reinterpret_cast<const void*>(  // NOLINT(performance-no-int-to-ptr)
                            static_cast<uintptr_t>(b.firstIndex) * 4));
        ++stats.drawCalls;
        ++stats.uiBatches;
        stats.triangles += static_cast<int>(b.indexCount / 3);
      }
    }
    gl.Disable(kScissorTest);
    gl.DepthMask(kTrue);
    gl.BindVertexArray(0);
  }

  // ---- frame --------------------------------------------------------------------------------

  void Frame(bool merge) {
    DrainReleases();
    const int screenW = std::max(1, engine->screen().width);
    const int screenH = std::max(1, engine->screen().height);
    RenderStats s;
    s.frame = stats.frame + 1;
    stats = s;
    uiUploaded = false;

    Gather();
    UpdateCharacters();
    UpdateStaticBatches(merge);
    SkinAll();

    gl.BindFramebuffer(kFramebuffer, 0);
    gl.ColorMask(kTrue, kTrue, kTrue, kTrue);
    gl.DepthMask(kTrue);
    gl.Disable(kScissorTest);
    gl.Viewport(0, 0, screenW, screenH);
    gl.ClearColor(0.02f, 0.02f, 0.035f, 1.0f);  // behind every camera: the night sky
    gl.ClearDepthf(1.0f);
    gl.Clear(kColorBufferBit | kDepthBufferBit);

    for (Camera* cam : cameras) DrawCamera(*cam, screenW, screenH);
    gl.Viewport(0, 0, screenW, screenH);
    DrawUi(false, glm::mat4(1.0f), 0, 0, screenW, screenH);

    stats.cameras = static_cast<int>(cameras.size());
    stats.staticBatches = static_cast<int>(batches.size());
    stats.staticRenderers = mergedRenderers;
  }
};

RenderSystem::RenderSystem() : impl_(std::make_unique<Impl>()) {}
RenderSystem::~RenderSystem() = default;

RenderSystem* RenderSystem::Install(Engine& e, std::string* error) {
  RenderSystem& rs = e.Singleton<RenderSystem>();
  if (rs.impl_->ready) return &rs;
  std::string reason;
  if (!rs.impl_->Init(e, &reason)) {
    if (error) *error = "cannot start the renderer: " + reason;
    return nullptr;
  }
  RenderSystem* self = &rs;
  e.AddSystem(FramePhase::Render, [self] { self->Render(); });
  return self;
}

RenderSystem* RenderSystem::Find(Engine& e) {
  RenderSystem& rs = e.Singleton<RenderSystem>();
  return rs.impl_->ready ? &rs : nullptr;
}

void RenderSystem::Render() {
  if (!impl_->ready) return;
  impl_->occlusionOn = occlusionCulling;
  impl_->mergeCharacters = mergeCharacters;
  impl_->Frame(staticBatching);
}

std::shared_ptr<Texture> RenderSystem::ReadPixels() {
  if (!impl_->ready) return nullptr;
  const Screen& s = impl_->engine->screen();
  auto tex = std::make_shared<Texture>(s.width, s.height);
  impl_->gl.PixelStorei(kPackAlignment, 1);
  impl_->gl.ReadPixels(0, 0, tex->width(), tex->height(), kRgba, kUnsignedByte,
                       tex->mutablePixels().data());
  // The framebuffer's alpha is not part of the picture.
  auto& px = tex->mutablePixels();
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  tex->Apply();
  return tex;
}

void RenderSystem::Finish() {
  if (impl_->ready) impl_->gl.Finish();
}

const RenderStats& RenderSystem::stats() const {
  return impl_->stats;
}

const std::string& RenderSystem::contextDescription() const {
  return impl_->gl.description;
}

}  // namespace engine
