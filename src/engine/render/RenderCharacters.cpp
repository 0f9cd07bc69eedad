// Character merging. A character (an object with an Animator) is drawn as one mesh per material:
// its plain body parts are baked into the space of the transform each hangs from (its bone) and
// follow that transform in the vertex shader. A part is plain when its object holds nothing but
// the mesh renderer, with one shared opaque material. A part that changes in any way after it was
// merged (deactivated, disabled, destroyed, moved on its bone, given another mesh, material or
// component, or its own material copy) leaves the merge for as long as the character is shown
// and is drawn on its own; the rest is merged again without it. Reads the gathered body parts
// (their meshes, materials, local transforms, component counts) and each character's bones'
// world matrices; writes each character's merged meshes (GL buffers), bone palette and bounds,
// the frame's drawn characters, the parts left to draw one by one (FrameScene::meshes) and the
// stats' character counts.

#include <algorithm>
#include <string>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/Animator.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderInternal.h"
#include "engine/runtime/Engine.h"

namespace engine::render {

using namespace engine::gl;  // NOLINT(google-build-using-namespace): GL names in this file only

namespace {

/// Transforms one merged character draw can follow (the shader's uBones array).
constexpr size_t kMaxCharacterBones = 24;

/// A built-in round shape cut coarser, and how far it strays from the full one per unit of
/// the part's scale across its axis.
struct CoarseShape {
  std::string name;
  size_t fullVertices = 0;
  bool aroundY = false;  // revolved about y: only x and z scale its round faces
  std::shared_ptr<Mesh> mesh;
};

/// Half the segments of each built-in round shape: about a quarter of the triangles. Made
/// once; meshes are never changed after.
const std::vector<CoarseShape>& CoarseShapes() {
  static const std::vector<CoarseShape> shapes = [] {
    std::vector<CoarseShape> v;
    v.push_back({"Sphere", MeshFactory::Sphere()->positions.size(), false,
                 MeshFactory::Sphere(0.5f, 8, 6)});
    v.push_back({"SmallSphere", MeshFactory::Sphere(0.5f, 12, 8)->positions.size(), false,
                 MeshFactory::Sphere(0.5f, 6, 4)});
    v.push_back({"Capsule", MeshFactory::Capsule()->positions.size(), true,
                 MeshFactory::Capsule(0.5f, 2.0f, 8, 3)});
    v.push_back({"Cylinder", MeshFactory::Cylinder()->positions.size(), true,
                 MeshFactory::Cylinder(0.5f, 2.0f, 8)});
    v.push_back(
        {"Cone", MeshFactory::Cone()->positions.size(), true, MeshFactory::Cone(0.5f, 1.0f, 8)});
    return v;
  }();
  return shapes;
}

/// The coarse shape standing in for `mesh` (one of the built-in round shapes, unchanged), or
/// null; `error` gets how far it strays, in the part's bone space, at `scale`.
const Mesh* CoarseOf(const Mesh& mesh, const glm::vec3& scale, float* error) {
  // Eight segments around instead of sixteen: a radius of 0.5 falls short by 1 - cos(22.5°)
  // of itself between two corners at most.
  constexpr float kStray = 0.5f * 0.0762f;
  for (const CoarseShape& c : CoarseShapes()) {
    if (mesh.name != c.name || mesh.positions.size() != c.fullVertices) continue;
    const glm::vec3 a = glm::abs(scale);
    *error = kStray * (c.aroundY ? std::max(a.x, a.z) : std::max({a.x, a.y, a.z}));
    return c.mesh.get();
  }
  return nullptr;
}

/// A merged character's vertex: the scene vertex in the space of the transform it follows.
struct CharacterVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
  glm::vec4 color;
  float bone;
};

/// Uploads a merged mesh into `slot` (made afresh); returns its index count.
GLsizei Upload(Device& device, GpuSlot& slot, const std::vector<CharacterVertex>& vertices,
               const std::vector<uint32_t>& indices);

CharacterPart PartState(const GameObject& go, const MeshRenderer& mr) {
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

bool SameState(const CharacterPart& a, const CharacterPart& b) {
  return a.parent == b.parent && a.mesh == b.mesh && a.meshVersion == b.meshVersion &&
         a.material == b.material && a.position == b.position && a.rotation == b.rotation &&
         a.scale == b.scale && a.components == b.components;
}

/// Where a walk of the tree reaches `go`: it and its ancestors active and not being destroyed,
/// in the loaded or the surviving scene.
bool Reached(Engine& e, const GameObject& go) {
  if (!go.activeInHierarchy()) return false;
  const Transform* t = &go.transform();
  for (; t->parent(); t = t->parent()) {
    if (t->gameObject().isDestroying()) return false;
  }
  const GameObject& root = t->gameObject();
  return !root.isDestroying() &&
         (root.scene() == &e.activeScene() || root.scene() == &e.survivingScene());
}

}  // namespace

Character* Characters::For(const Animator& animator, uint64_t frame) {
  auto& slot = characters_[&animator];
  if (!slot || slot->animator.get() != &animator || slot->owner != &animator.gameObject()) {
    if (slot) Free(*slot);
    slot = std::make_unique<Character>();
    slot->animator = &animator;
    slot->owner = &animator.gameObject();
  }
  Character* c = slot.get();
  if (c->seen != frame) {
    c->seen = frame;
    c->candidates.clear();
    c->candidateSlots.clear();
    shown_.push_back(c);
  }
  return c->off ? nullptr : c;
}

void Characters::KeepShown(Engine& e, uint64_t frame) {
  // A character none of whose parts was gathered (all hidden one by one, say) stays while its
  // Animator is shown, so the parts that changed stay out of the merge when they come back.
  for (auto& [key, c] : characters_) {
    if (c->seen == frame) continue;
    const Animator* a = c->animator.get();
    if (!a || a != key || a->isDestroying() || &a->gameObject() != c->owner) continue;
    if (c->owner->GetComponent<Animator>() != a || !Reached(e, *c->owner)) continue;
    For(*a, frame);
  }
}

bool Characters::TakePart(Character& c, const GameObject& go, MeshRenderer& mr) {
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

void Characters::Free(Character& c) {
  for (auto& g : c.groups) {
    device_.Free(g->gpu.gl);
    device_.Free(g->coarse.gl);
  }
  c.groups.clear();
}

void Characters::FreeAll() {
  for (auto& [key, c] : characters_) Free(*c);
}

/// Bakes the character's parts of this frame into one mesh per material.
void Characters::Build(Character& c) {
  std::unordered_set<const MeshRenderer*> now(c.candidates.begin(), c.candidates.end());
  for (const CharacterPart& p : c.parts) {
    if (!now.count(p.renderer)) c.changed.insert(p.renderer);  // gone since: keep it out
  }
  Free(c);
  c.parts.clear();
  c.partIndex.clear();
  c.slots.clear();
  std::unordered_map<const Material*, size_t> groupOf;
  std::vector<std::vector<CharacterVertex>> vertices;
  std::vector<std::vector<uint32_t>> indices;
  std::vector<std::vector<CharacterVertex>> coarseVertices;
  std::vector<std::vector<uint32_t>> coarseIndices;
  std::vector<Vertex>& scratch = device_.scratch;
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
      coarseVertices.emplace_back();
      coarseIndices.emplace_back();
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
    const auto add = [&](const Mesh& mesh, std::vector<CharacterVertex>& v,
                         std::vector<uint32_t>& idx, bool bounds) {
      Device::Interleave(mesh, scratch);
      const auto base = static_cast<uint32_t>(v.size());
      for (const Vertex& s : scratch) {
        const glm::vec3 p = glm::vec3(local * glm::vec4(s.position, 1.0f));
        // Not normalised: the shader normalises after the bone's normal matrix, as it does
        // after the part's own.
        v.push_back({p, normalLocal * s.normal, s.uv, s.color, static_cast<float>(slot)});
        if (!bounds) continue;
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
    };
    add(*state.mesh, v, idx, true);
    float error = 0.0f;
    const Mesh* coarse = CoarseOf(*state.mesh, state.scale, &error);
    add(coarse ? *coarse : *state.mesh, coarseVertices[it->second], coarseIndices[it->second],
        false);
    g.coarseError = std::max(g.coarseError, error);
  }
  for (size_t i = 0; i < c.groups.size(); ++i) {
    CharacterGroup& g = *c.groups[i];
    g.indexCount = Upload(device_, g.gpu, vertices[i], indices[i]);
    // Only where the coarse shapes are fewer triangles.
    if (coarseIndices[i].size() < indices[i].size()) {
      g.coarseCount = Upload(device_, g.coarse, coarseVertices[i], coarseIndices[i]);
    }
  }
}

namespace {

GLsizei Upload(Device& device, GpuSlot& slot, const std::vector<CharacterVertex>& vertices,
               const std::vector<uint32_t>& indices) {
  device.MakeArrays(slot, sizeof(CharacterVertex),
                    {{0, 3, offsetof(CharacterVertex, position)},
                     {1, 3, offsetof(CharacterVertex, normal)},
                     {2, 2, offsetof(CharacterVertex, uv)},
                     {3, 4, offsetof(CharacterVertex, color)},
                     {4, 1, offsetof(CharacterVertex, bone)}});
  Api& gl = device.gl;
  gl.BufferData(kArrayBuffer, static_cast<GLsizeiptr>(vertices.size() * sizeof(CharacterVertex)),
                vertices.data(), kStaticDraw);
  gl.BufferData(kElementArrayBuffer, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                indices.data(), kStaticDraw);
  gl.BindVertexArray(0);
  return static_cast<GLsizei>(indices.size());
}

}  // namespace

void Characters::Update(bool merging, uint64_t frame, std::vector<MeshRenderer*>& meshes,
                        RenderStats& stats) {
  drawn_.clear();
  for (auto it = characters_.begin(); it != characters_.end();) {
    Character& c = *it->second;
    if (c.seen != frame || !merging) {  // hidden, destroyed or merging off
      Free(c);
      it = characters_.erase(it);
      continue;
    }
    ++it;
  }
  if (merging) {
    for (Character* c : shown_) Prepare(*c, meshes, stats);
  }
  shown_.clear();
}

/// Merges the character again when its parts changed and poses its bones for this frame.
void Characters::Prepare(Character& c, std::vector<MeshRenderer*>& meshes, RenderStats& stats) {
  if (c.off) return;
  bool same = c.candidates.size() == c.parts.size();
  for (size_t i = 0; same && i < c.parts.size(); ++i) {
    same = c.parts[i].renderer == c.candidates[i];
  }
  if (!same) Build(c);
  if (c.parts.empty()) return;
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
    Free(c);
    c.parts.clear();
    c.partIndex.clear();
    return;
  }
  c.mirrored = mirrored != 0;
  for (auto& g : c.groups) {
    bool any = false;
    for (size_t s = 0; s < c.slots.size(); ++s) {
      if (!g->slotUsed[s]) continue;
      const Bounds b = TransformBounds(g->slotBounds[s], c.palette.bones[s]);
      g->bounds = any ? Bounds{glm::min(g->bounds.min, b.min), glm::max(g->bounds.max, b.max)} : b;
      any = true;
    }
  }
  ++stats.characters;
  stats.characterParts += static_cast<int>(c.parts.size());
  drawn_.push_back(&c);
}

}  // namespace engine::render
