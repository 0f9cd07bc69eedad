#pragma once

// The stages of RenderSystem and what they share. Internal to src/engine/render (its Render*.cpp
// files and the renderer's tests); game code never includes it. One frame runs them in this order
// (RenderSystem.cpp): gather (RenderGather.cpp), character merging (RenderCharacters.cpp), static
// batching (RenderStatic.cpp, which also takes the occluders of RenderOcclusion.cpp), skinning
// (RenderSkinning.cpp), then per camera the occlusion fill (RenderOcclusion.cpp), culling
// (RenderCull.cpp), the opaque and transparent passes (RenderDraw.cpp) and the world-space UI
// layers, and last the screen-space UI layers (RenderUi.cpp). RenderDevice.cpp holds the GL
// programs and uploads every stage uses.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "engine/render/GlApi.h"
#include "engine/render/GpuSlot.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/OcclusionBuffer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/UiDrawList.h"

namespace engine {

class Animator;
class Camera;
class Engine;
class GameObject;
class Light;
class MeshRenderer;
class ParticleSystem;
class RenderRegistry;
class RenderSettings;
class SkinnedMeshRenderer;
class Transform;
struct UiDrawList;

namespace render {

/// Colours (clamped to 0..1) through the brightness curve whose weights of x², x, √x and ⁴√x are
/// `w`, as the scene's pixel stage and the stretching pass apply it; (0, 1, 0, 0) is the identity.
inline glm::vec3 ApplyCurve(const glm::vec3& c, const glm::vec4& w) {
  const glm::vec3 x = glm::clamp(c, 0.0f, 1.0f);
  const glm::vec3 r = glm::sqrt(x);
  return x * (x * w.x + w.y) + r * w.z + glm::sqrt(r) * w.w;
}

/// The vertex every scene draw uses.
struct Vertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
  glm::vec4 color;
};

/// Six planes of a view-projection matrix; a box outside any of them is not drawn.
struct Frustum {
  glm::vec4 planes[6];

  explicit Frustum(const glm::mat4& m);
  bool Sees(const Bounds& b) const;
};

struct SceneUniforms {
  gl::GLint model, viewProj, normalMatrix, texST, tex, baseColor, emission, ambient, lit,
      lightCount, lightPos, lightDir, lightColor, camPos, fog, fogColor, skinned, bones,
      boneNormals, pixelLightCount, pixelPos, pixelDir, pixelRamp, curve;
};

/// The transforms a merged character draw follows this frame.
struct BonePalette {
  std::vector<glm::mat4> bones;
  std::vector<glm::mat3> normals;
};

/// One thing to draw in a camera's pass.
struct DrawItem {
  const Material* material;
  gl::GLuint vertexArray;
  gl::GLsizei indexCount;
  glm::mat4 model;
  Bounds bounds;
  int sortingOrder;
  float distance;
  bool mirrored;            // negative scale: the winding flips
  bool overlay;             // a later material of the same renderer: drawn over its own surface
  gl::GLuint elements = 0;  // the index buffer to draw from, when not the vertex array's own
  const BonePalette* palette = nullptr;  // a merged character: vertices follow these bones
  bool bigFaces = false;  // merged static geometry: its nearest lights may be lit per pixel
  // A batch drawn in two parts (see CullInput::pixelCones) chooses its lights for its whole
  // part in sight, as it would drawn in one, so both parts take the same lights.
  bool ownLightBounds = false;
  Bounds lightBounds{};
};

/// A camera's view this frame: its matrices and its viewport in pixels.
struct CameraView {
  glm::mat4 viewProj;
  glm::vec3 eye;
  Frustum frustum;
  int x, y, w, h;
  float pixelsPerMetre = 0.0f;  // on screen, of a length 1 m away across the view (0: ortho)
};

// ---- the GL device ------------------------------------------------------------------------

/// The renderer's GL context: its entry points, programs and default textures, and the uploads
/// and deletions of the GL objects behind meshes, textures and stream buffers (GpuSlot).
class Device {
 public:
  /// A scene program and where its uniforms are.
  struct Program {
    gl::GLuint id = 0;
    SceneUniforms u{};
  };
  struct FloatAttribute {
    gl::GLuint index;
    gl::GLint size;
    size_t offset;
  };

  /// Loads GL from the current context and builds the programs; false with a reason.
  bool Init(std::string* error);
  Device();
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  /// Draws each program once in every set of fixed state the frame draws it in, touching no
  /// pixel, so a driver that compiles per state does so now (the steps not drawn yet); leaves
  /// blending off, depth writes on and no program or vertex array bound.
  void Warm();
  /// The next step of Warm: one program in one set of state (nothing once all are done).
  void WarmStep();
  /// Steps of the warm-up not drawn yet. The last is the depth-tested interface (world-space
  /// layers), the dearest on llvmpipe (about 25 ms, a set it does not keep on disk).
  int WarmStepsLeft() const;
  /// Deletes the default textures' and the programs' GL objects and every released slot's;
  /// only while the context is current.
  void Shutdown();

  /// Deletes the objects of `h` when this device made them, and forgets them.
  void Free(GpuHandles& h);
  /// Deletes what released slots (GpuSlot::Release) left; others' belong to dead contexts.
  void DrainReleases();
  /// The GL texture of `t` (white when null), uploaded again when its version changed.
  gl::GLuint TextureFor(const Texture* t);
  /// Gives `s` a fresh vertex array of this device, with its two buffers and these float
  /// attributes over vertices of `stride` bytes; leaves it bound.
  void MakeArrays(GpuSlot& s, size_t stride, std::initializer_list<FloatAttribute> attributes);
  /// Uploads vertices (and indices when given) into `s`, growing its buffers as needed.
  void Upload(GpuSlot& s, const std::vector<Vertex>& v, const std::vector<uint32_t>* idx,
              gl::GLenum usage);
  /// The vertex array of a mesh, uploaded again when its version changed.
  gl::GLuint MeshArrays(const Mesh& m);
  static void Interleave(const Mesh& m, std::vector<Vertex>& out);

  gl::Api gl{};
  uint64_t id = 0;  // GpuHandles::owner of the objects this device makes
  bool ready = false;
  /// Without and with a texture (index bit 0), lit per vertex or partly per pixel (bit 1).
  Program scene[4];
  gl::GLuint uiProgram = 0;
  gl::GLint uiMvp = -1, uiTex = -1;
  /// The brightness pass (RenderShaders' screen program) and its empty vertex array.
  gl::GLuint screenProgram = 0, screenArrays = 0;
  gl::GLint screenScene = -1, screenScaled = -1, screenCurve = -1;
  Texture white{1, 1};
  std::shared_ptr<Texture> dot;  // particles without a texture
  /// Vertices being built on the CPU (a mesh interleaved, a static piece, billboards); any stage
  /// may use it between two calls of another.
  std::vector<Vertex> scratch;

 private:
  /// Makes sure `s` has a vertex array over the scene vertex layout.
  void EnsureSceneArrays(GpuSlot& s);
  gl::GLuint Compile(gl::GLenum kind, const char* defines, const char* common, const char* body,
                     std::string* error);
  gl::GLuint Link(const char* vs, const char* fs, std::string* error, const char* defines = "",
                  const char* common = "");
  void WarmBrightness();

  struct WarmKit;
  std::unique_ptr<WarmKit> warm_;  // between the warm-up's first and last steps
  int warmStep_ = 0;
};

// ---- gathering ------------------------------------------------------------------------------

/// This frame's scene: what is listed, enabled and shown, in tree order.
struct FrameScene {
  std::vector<Camera*> cameras;        // in increasing depth, tree order among equals
  std::vector<MeshRenderer*> meshes;   // drawn one by one
  std::vector<MeshRenderer*> statics;  // to merge (static, every material opaque)
  std::vector<SkinnedMeshRenderer*> skinned;
  std::vector<Bounds> skinnedBounds;  // per skinned renderer, from this frame's skinning
  std::vector<ParticleSystem*> particles;
  std::vector<Light*> lights;
  RenderSettings* settings = nullptr;  // the first, or null
};

class Characters;

/// Fills `out` from the registry's lists; mesh renderers below a character go to `characters`
/// (null: merging is off) when they are plain body parts.
void GatherScene(Engine& e, RenderRegistry& registry, Characters* characters, uint64_t frame,
                 FrameScene& out);

// ---- merged characters ----------------------------------------------------------------------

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
  gl::GLsizei indexCount = 0;
  /// The same parts with their round shapes cut coarser, for far views (see coarseError).
  GpuSlot coarse;
  gl::GLsizei coarseCount = 0;
  /// How far, in metres, the coarse shapes stray from the full ones at most.
  float coarseError = 0.0f;
  std::vector<Bounds> slotBounds;  // per bone, in its space
  std::vector<bool> slotUsed;
  Bounds bounds;  // this frame's, in world space
};

struct Character {
  Ref<const Animator> animator;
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

/// The characters (objects with an Animator) whose plain body parts are drawn merged.
class Characters {
 public:
  explicit Characters(Device& device) : device_(device) {}

  /// The character of `animator`, gathered this frame; null while it is drawn part by part.
  Character* For(const Animator& animator, uint64_t frame);
  /// Takes a mesh renderer below a character into its merge when it is a plain body part;
  /// false leaves it to be drawn on its own.
  bool TakePart(Character& c, const GameObject& go, MeshRenderer& mr);
  /// After gathering: keeps the characters not met through a part that are still shown.
  void KeepShown(Engine& e, uint64_t frame);
  /// Merges characters whose parts changed, poses every merged character's bones for this
  /// frame and forgets characters no longer shown (all of them when `merging` is off).
  void Update(bool merging, uint64_t frame, std::vector<MeshRenderer*>& meshes, RenderStats& stats);
  /// This frame's merged characters, in the order they were gathered.
  const std::vector<Character*>& drawn() const { return drawn_; }
  void FreeAll();

 private:
  void Free(Character& c);
  void Build(Character& c);
  void Prepare(Character& c, std::vector<MeshRenderer*>& meshes, RenderStats& stats);

  Device& device_;
  std::unordered_map<const Animator*, std::unique_ptr<Character>> characters_;
  std::vector<Character*> shown_;  // gathered this frame, in that order
  std::vector<Character*> drawn_;
};

// ---- occlusion ------------------------------------------------------------------------------

/// The big triangles of the static renderers, and per camera the occlusion buffer they fill.
class Occluders {
 public:
  /// Keeps the big triangles of every static renderer as occluders, in world space.
  void Rebuild(const std::vector<MeshRenderer*>& statics);
  /// Fills the buffer for this camera: occluders in view, nearest first, skipping those already
  /// hidden; off leaves a buffer that hides nothing.
  void Fill(bool on, const CameraView& view);
  const OcclusionBuffer& buffer() const { return buffer_; }

 private:
  struct Occluder {
    Bounds bounds;
    uint32_t first = 0, count = 0;  // corners in corners_, three per triangle
    bool flip = false;              // mirrored: its front faces wind the other way
    float distance = 0.0f;          // this camera's
  };
  std::vector<Occluder> occluders_;
  std::vector<glm::vec3> corners_;
  std::vector<const Occluder*> order_;
  OcclusionBuffer buffer_;
};

// ---- static batching ------------------------------------------------------------------------

/// The triangles one static renderer gave a batch: a run of its indices, culled on its own.
struct Cluster {
  uint32_t first = 0, count = 0;  // in the batch's indices
  Bounds bounds;
};

/// What a static batch merges: one material's triangles whose centres lie in one 8 m cell.
struct StaticKey {
  const Material* material = nullptr;
  glm::ivec3 cell{0};
  bool operator==(const StaticKey& o) const { return material == o.material && cell == o.cell; }
};

struct StaticKeyHash {
  size_t operator()(const StaticKey& k) const {
    return std::hash<const void*>()(k.material) ^ (static_cast<size_t>(k.cell.x) * 73856093u) ^
           (static_cast<size_t>(k.cell.y) * 19349663u) ^
           (static_cast<size_t>(k.cell.z) * 83492791u);
  }
};

struct StaticBatch {
  std::shared_ptr<Material> material;
  glm::ivec3 cell{0};  // with the material, its StaticKey
  GpuSlot gpu;
  gl::GLsizei indexCount = 0;
  Bounds bounds;
  std::vector<uint32_t> indices;  // kept to draw only the clusters in sight
  std::vector<Cluster> clusters;
  // This frame's clusters in sight, when not all of them are: [0] those a spot's cone edge may
  // cross (lit per pixel), [1] the rest (lit per vertex, exact there).
  gl::GLuint visibleIndices[2] = {0, 0};
  std::vector<uint32_t> visible[2];
};

/// Static geometry merged per material and cell. A change of the static set merges again only
/// the batches it touches: those of the renderers that came, went or changed (mesh, its version,
/// materials or world matrix), each rebuilt from all the renderers it holds, so every batch,
/// and their order, is what merging the whole set would give.
class StaticBatches {
 public:
  explicit StaticBatches(Device& device) : device_(device) {}

  /// Merges the batches the static set's changes since the last call touch (and takes the
  /// occluders again); `enabled` false keeps no batches. Returns how many batches it merged
  /// (0 when the set did not change).
  int Update(const std::vector<MeshRenderer*>& statics, bool enabled, Occluders& occluders);
  std::vector<std::unique_ptr<StaticBatch>>& batches() { return batches_; }
  int mergedRenderers() const { return mergedRenderers_; }
  /// Frees every batch and forgets every renderer: the next Update merges the whole set.
  void FreeAll();

 private:
  /// A static renderer as it was merged, and the keys of the batches holding its triangles
  /// (in the order they first came up).
  struct Member {
    const Mesh* mesh = nullptr;
    uint64_t meshVersion = 0;
    std::vector<const Material*> materials;
    glm::mat4 model{1.0f};
    std::vector<StaticKey> keys;
  };

  int Merge(const std::vector<MeshRenderer*>& statics);
  void Free(StaticBatch& b);

  Device& device_;
  std::vector<std::unique_ptr<StaticBatch>> batches_;
  std::unordered_map<const MeshRenderer*, Member> members_;
  uint64_t signature_ = 0;
  int mergedRenderers_ = 0;
};

// ---- skinning -------------------------------------------------------------------------------

/// Skins every gathered skinned renderer on the CPU and uploads the result.
class Skinning {
 public:
  void Run(FrameScene& scene, Device& device);

 private:
  std::vector<glm::vec3> positions_, normals_;
};

// ---- culling --------------------------------------------------------------------------------

/// What one camera draws, after culling.
struct CameraItems {
  std::vector<DrawItem> opaque;  // front to back
  std::vector<DrawItem> transparent;
};

/// Everything culling reads besides the camera.
struct CullInput {
  const OcclusionBuffer& occlusion;
  const FrameScene& scene;
  std::vector<std::unique_ptr<StaticBatch>>& batches;
  const std::vector<Character*>& characters;
  /// Whether cones are taken per pixel on merged static geometry: a batch's clusters in sight
  /// are then drawn in two parts, those a spot's cone edge may cross and the rest.
  bool pixelCones = false;
};

/// True when the cone of spot light `l` may have its soft edge on something inside `part` of a
/// draw whose whole is `whole`, near enough to the light to be drawn per pixel: false where the
/// cone misses the part, where the part lies wholly inside the full inner beam, or where the
/// whole is far from the light. The same test picks a draw's cones taken per pixel.
bool ConeEdgeMayCross(const Light& l, const Bounds& part, const Bounds& whole);

/// Fills `out` with what `view` sees of the frame's scene and is not certainly occluded.
void CollectItems(const CameraView& view, const CullInput& in, Device& device, RenderStats& stats,
                  CameraItems& out);

// ---- drawing --------------------------------------------------------------------------------

/// The lights of one draw, as the scene programs take them: the first `pixel` of them are spots
/// whose cone is taken per pixel (pixel programs only).
struct DrawLights {
  glm::vec4 pos[8], dir[8], col[8];
  int count = 0, pixel = 0;
};

/// A camera's scene: its viewport and clear, then opaque and transparent things and particles.
class ScenePass {
 public:
  ScenePass(Device& device, RenderStats& stats) : device_(device), stats_(stats) {}

  /// Sets the camera's viewport and clears it as the camera says.
  CameraView Begin(const Camera& cam, int screenW, int screenH);
  /// Draws the camera's items: the opaque ones front to back, then the transparent ones and
  /// the particle systems by sortingOrder, then far to near.
  void Draw(const Camera& cam, const CameraView& view, const CameraItems& items,
            const FrameScene& scene);

  /// Spot lights whose cone is taken per pixel on big faces (merged static geometry); 0: none.
  int pixelLights = 0;
  /// The brightness curve the scene's pixels are written through (weights of x², x, √x and
  /// ⁴√x; the identity by default), cameras' clear colours included.
  glm::vec4 curve{0.0f, 1.0f, 0.0f, 0.0f};

 private:
  void Submit(const DrawItem& d, const std::vector<Light*>& lights);
  /// Picks the draw's lights (every directional light, then the nearest point and spot lights
  /// reaching `b`, up to eight) and moves up to `perPixel` of them, the nearest spots whose
  /// cone reaches `b`, to the front, to have their cone taken per pixel.
  void ChooseLights(const Bounds& b, const std::vector<Light*>& lights, int perPixel,
                    DrawLights& out);
  /// Sets the program's light uniforms (its pixel lights too when it has them).
  void SetLights(const SceneUniforms& su, const DrawLights& lights);
  void DrawParticles(ParticleSystem& ps, const Camera& cam, const glm::vec3& eye,
                     const std::vector<Light*>& lights);

  Device& device_;
  RenderStats& stats_;
  const Device::Program* current_ = nullptr;  // the scene program in use in this camera's pass
  DrawLights lights_;                         // the draw being submitted
  Material particleDefault_{"Particle", glm::vec4(1.0f), false};
};

// ---- interface ------------------------------------------------------------------------------

/// The interface's draw list: world-space layers with each camera, screen-space layers on top.
class UiPass {
 public:
  UiPass(Device& device, RenderStats& stats) : device_(device), stats_(stats) {}

  /// A new frame: the draw list and the opaque rectangles are uploaded again at their first use.
  void BeginFrame() {
    uploaded_ = false;
    maskReady_ = false;
  }
  /// Draws the world-space layers (with the camera's matrix, clipped to its viewport) or the
  /// screen-space ones (in sortingOrder, stable).
  void Draw(const UiDrawList& list, bool worldLayers, const glm::mat4& viewProj, int vx, int vy,
            int vw, int vh);
  /// Marks the scene target's depth (`w` × `h`, the screen `screenW` × `screenH`) nearest of all
  /// under the screen layers' opaque rectangles, so the scene drawn after is rejected there
  /// before it is shaded. `inset`: screen pixels left unmarked along each rectangle's edges (a
  /// scaled scene is stretched bilinearly, and its edge pixels show). Leaves the viewport full.
  void MaskOpaque(const UiDrawList& list, int w, int h, int screenW, int screenH, float inset);
  void Free() {
    device_.Free(slot_.gl);
    device_.Free(mask_.gl);
  }

 private:
  void Upload(const UiDrawList& list);
  /// Makes `s`'s vertex array for UiVertex data when it has none on this device.
  void MakeUiArrays(GpuSlot& s);

  Device& device_;
  RenderStats& stats_;
  GpuSlot slot_;  // the draw list's stream buffers
  GpuSlot mask_;  // the opaque rectangles' triangles
  std::vector<UiVertex> maskVertices_;
  bool uploaded_ = false;
  bool maskReady_ = false;  // maskVertices_ made and uploaded this frame
};

}  // namespace render
}  // namespace engine
