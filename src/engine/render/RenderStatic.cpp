// Static batching: the gathered static renderers (every material opaque, on objects marked
// static) baked into world space and merged per material and 8 m cell, their triangles split
// until no edge is longer than 1.5 m so per-vertex light falls off smoothly. Reads the static
// renderers (meshes, materials, world matrices) and a signature of them, so the work is done only
// when their set changes, and then only for the batches the change touches; writes the batches
// (vertex and index buffers, the indices and clusters kept for drawing only the clusters in
// sight) and has the occluders taken again (Occluders).

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderInternal.h"

namespace engine::render {

using namespace engine::gl;  // NOLINT(google-build-using-namespace): GL names in this file only

namespace {

constexpr float kStaticCell = 8.0f;  // metres; static triangles merge per material and cell
constexpr float kMaxStaticEdge =
    1.5f;  // metres; merged triangles are split down to this for lighting

/// Adds triangle (a, b, c), halving its longest edge until every edge is at most
/// kMaxStaticEdge long, so per-vertex light falls off smoothly across walls and floors.
void Split(std::vector<Vertex>& v, std::vector<uint32_t>& out, uint32_t a, uint32_t b, uint32_t c,
           int depth = 0) {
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
bool QuadOf(const std::vector<Vertex>& v, const uint32_t t[3], const uint32_t u[3],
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
          !same(vp.uv + vq.uv, vr.uv + vs.uv) || !same(vp.color + vq.color, vr.color + vs.color) ||
          !same(vp.normal, vq.normal) || !same(vp.normal, vr.normal) ||
          !same(vp.normal, vs.normal)) {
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
void SplitQuad(std::vector<Vertex>& v, std::vector<uint32_t>& out, const uint32_t quad[4]) {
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

/// The set of static renderers as merged: who, which meshes (and versions) and materials.
uint64_t Signature(const std::vector<MeshRenderer*>& statics, bool enabled) {
  uint64_t sig = 1469598103934665603ull;
  const auto mix = [&sig](uint64_t v) { sig = (sig ^ v) * 1099511628211ull; };
  mix(enabled ? 1 : 2);
  for (const MeshRenderer* mr : statics) {
    mix(reinterpret_cast<uintptr_t>(mr));
    mix(reinterpret_cast<uintptr_t>(mr->mesh.get()));
    mix(mr->mesh->version());
    for (const auto& m : mr->materials) mix(reinterpret_cast<uintptr_t>(m.get()));
  }
  return sig;
}

using Key = StaticKey;
using KeyHash = StaticKeyHash;
using KeySet = std::unordered_set<Key, KeyHash>;

/// A batch being merged.
struct Building {
  std::shared_ptr<Material> material;
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  Bounds bounds;
  bool any = false;
  std::vector<Cluster> clusters;
  const MeshRenderer* lastOwner = nullptr;  // whose triangles the last cluster holds
};

/// The batches being merged: all of them, or only those of `only`.
struct Merging {
  const KeySet* only = nullptr;
  std::unordered_map<Key, Building, KeyHash> building;
  std::vector<uint32_t> remap;
};

/// One static renderer's triangles in world space, split for lighting: `vertices` and the
/// triangles `split` indexes into them.
struct Baked {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> split;
};

glm::ivec3 CellOf(const std::vector<Vertex>& v, const uint32_t* t) {
  const glm::vec3 centre = (v[t[0]].position + v[t[1]].position + v[t[2]].position) / 3.0f;
  return glm::ivec3(glm::floor(centre / kStaticCell + 0.5f));
}

/// Appends to `keys` the keys of `mr`'s baked triangles not in it yet, in the order they come up:
/// material by material, triangle by triangle.
void KeysOf(const MeshRenderer& mr, const Baked& baked, std::vector<Key>& keys) {
  for (const auto& mat : mr.materials) {
    glm::ivec3 last(0);
    for (size_t i = 0; i < baked.split.size(); i += 3) {
      const glm::ivec3 cell = CellOf(baked.vertices, &baked.split[i]);
      if (i > 0 && cell == last) continue;
      last = cell;
      const Key key{mat.get(), cell};
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
  }
}

/// Adds one material's share of a baked static renderer to the batches of the cells holding its
/// triangles' centres (only those of `m.only`, when set, exactly as merging them all would).
void AddShare(Merging& m, const MeshRenderer* mr, const Asset<Material>& mat, const Baked& baked) {
  // Each triangle goes to the cell holding its centre (cells centred on the world origin), so
  // big surfaces split into pieces that can be culled one by one. Vertices are shared within a
  // run of triangles in one cell.
  const std::vector<Vertex>& scratch = baked.vertices;
  const std::vector<uint32_t>& split = baked.split;
  Building* b = nullptr;
  glm::ivec3 bCell(0);
  m.remap.assign(scratch.size(), UINT32_MAX);
  for (size_t i = 0; i < split.size(); i += 3) {
    const glm::ivec3 cell = CellOf(scratch, &split[i]);
    if (i == 0 || cell != bCell) {
      if (i > 0) m.remap.assign(scratch.size(), UINT32_MAX);
      bCell = cell;
      const Key key{mat.get(), cell};
      b = nullptr;
      if (!m.only || m.only->count(key)) {
        auto [it, fresh] = m.building.try_emplace(key);
        if (fresh) it->second.material = mat.ptr;
        b = &it->second;
      }
    }
    if (!b) continue;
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
      if (m.remap[v] == UINT32_MAX) {
        m.remap[v] = static_cast<uint32_t>(b->vertices.size());
        b->vertices.push_back(scratch[v]);
        const glm::vec3& p = scratch[v].position;
        b->bounds =
            b->any ? Bounds{glm::min(b->bounds.min, p), glm::max(b->bounds.max, p)} : Bounds{p, p};
        b->any = true;
      }
      b->indices.push_back(m.remap[v]);
      cluster.bounds = {glm::min(cluster.bounds.min, scratch[v].position),
                        glm::max(cluster.bounds.max, scratch[v].position)};
    }
  }
}

/// Bakes `mr` into world space and splits its triangles (the two halves of a flat quad as one
/// grid), wound as GL draws them.
void Bake(const MeshRenderer& mr, const glm::mat4& model, Baked& out) {
  const Mesh& mesh = *mr.mesh.get();
  std::vector<Vertex>& scratch = out.vertices;
  const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(model));
  const bool mirrored = glm::determinant(glm::mat3(model)) < 0.0f;
  Device::Interleave(mesh, scratch);
  for (Vertex& v : scratch) {
    v.position = glm::vec3(model * glm::vec4(v.position, 1.0f));
    const glm::vec3 n = normalMatrix * v.normal;
    const float len = glm::length(n);
    v.normal = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
  }
  const size_t meshVertices = scratch.size();
  out.split.clear();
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
      SplitQuad(scratch, out.split, quad);
      i += 3;
      continue;
    }
    Split(scratch, out.split, t[0], t[1], t[2]);
  }
}

}  // namespace

void StaticBatches::Free(StaticBatch& b) {
  for (gl::GLuint& buffer : b.visibleIndices) {
    if (b.gpu.gl.owner == device_.id && buffer) device_.gl.DeleteBuffers(1, &buffer);
    buffer = 0;
  }
  device_.Free(b.gpu.gl);
}

void StaticBatches::FreeAll() {
  for (auto& b : batches_) Free(*b);
  batches_.clear();
  members_.clear();
  mergedRenderers_ = 0;
  signature_ = 0;
}

int StaticBatches::Update(const std::vector<MeshRenderer*>& statics, bool enabled,
                          Occluders& occluders) {
  const uint64_t sig = Signature(statics, enabled);
  if (sig == signature_) return 0;
  occluders.Rebuild(statics);
  if (!enabled) {
    FreeAll();
    signature_ = sig;
    return 0;
  }
  signature_ = sig;
  mergedRenderers_ = static_cast<int>(statics.size());
  return Merge(statics);
}

int StaticBatches::Merge(const std::vector<MeshRenderer*>& statics) {
  // Which renderers came or changed and which went: the keys they held and hold are the
  // batches to merge again.
  KeySet dirty;
  std::vector<const MeshRenderer*> changed;
  std::unordered_set<const MeshRenderer*> present;
  for (const MeshRenderer* mr : statics) {
    present.insert(mr);
    Member now;
    now.mesh = mr->mesh.get();
    now.meshVersion = now.mesh->version();
    for (const auto& m : mr->materials) now.materials.push_back(m.get());
    now.model = mr->transform().localToWorldMatrix();
    auto it = members_.find(mr);
    if (it != members_.end()) {
      const Member& was = it->second;
      if (was.mesh == now.mesh && was.meshVersion == now.meshVersion &&
          was.materials == now.materials && was.model == now.model) {
        continue;
      }
      dirty.insert(was.keys.begin(), was.keys.end());
    }
    members_[mr] = std::move(now);
    changed.push_back(mr);
  }
  for (auto it = members_.begin(); it != members_.end();) {
    if (present.count(it->first)) {
      ++it;
      continue;
    }
    dirty.insert(it->second.keys.begin(), it->second.keys.end());
    it = members_.erase(it);
  }
  // Most of the set new (a first merge): all of it, in one pass. Otherwise the newcomers are
  // baked first, to learn which batches they join, and kept for their share.
  const bool whole = changed.size() * 2 > statics.size();
  std::unordered_map<const MeshRenderer*, Baked> fresh;
  if (!whole) {
    for (const MeshRenderer* mr : changed) {
      Member& member = members_[mr];
      Baked& baked = fresh[mr];
      Bake(*mr, member.model, baked);
      KeysOf(*mr, baked, member.keys);
      dirty.insert(member.keys.begin(), member.keys.end());
    }
  }

  // Every renderer holding a batch to merge gives it its share, in the set's order.
  Merging m;
  m.only = whole ? nullptr : &dirty;
  Baked scratch;
  for (const MeshRenderer* mr : statics) {
    Member& member = members_[mr];
    const Baked* baked = nullptr;
    if (auto it = fresh.find(mr); it != fresh.end()) {
      baked = &it->second;
    } else if (whole || std::any_of(member.keys.begin(), member.keys.end(),
                                    [&dirty](const Key& k) { return dirty.count(k) > 0; })) {
      Bake(*mr, member.model, scratch);
      if (whole) {
        member.keys.clear();
        KeysOf(*mr, scratch, member.keys);
      }
      baked = &scratch;
    }
    if (!baked) continue;
    for (const auto& mat : mr->materials) AddShare(m, mr, mat, *baked);
  }

  // The batches in the order their keys first come up in the set, as one merge of it all.
  std::unordered_map<Key, std::unique_ptr<StaticBatch>, KeyHash> kept;
  for (auto& b : batches_) kept[Key{b->material.get(), b->cell}] = std::move(b);
  batches_.clear();
  KeySet placed;
  int merged = 0;
  for (const MeshRenderer* mr : statics) {
    for (const Key& key : members_[mr].keys) {
      if (!placed.insert(key).second) continue;
      auto built = m.building.find(key);
      if (built == m.building.end()) {
        // Untouched: as it was merged.
        if (auto& batch = kept[key]) batches_.push_back(std::move(batch));
        continue;
      }
      Building& b = built->second;
      auto batch = std::make_unique<StaticBatch>();
      batch->material = b.material;
      batch->cell = key.cell;
      batch->indexCount = static_cast<GLsizei>(b.indices.size());
      batch->bounds = b.bounds;
      device_.Upload(batch->gpu, b.vertices, &b.indices, kStaticDraw);
      batch->indices = std::move(b.indices);
      batch->clusters = std::move(b.clusters);
      batches_.push_back(std::move(batch));
      ++merged;
    }
  }
  for (auto& [key, b] : kept) {
    if (b) Free(*b);
  }
  return merged;
}

}  // namespace engine::render
