/*
 * Builds low-polygon body-part meshes from rings of vertices and registers them under names. Add
 * appends vertices and Face appends triangles by index, so the vertices of a triangle must exist
 * before Face is called. Face settles the winding from the vertex normals, which lets the builders
 * list corners in either order. Apply runs once a shape's arrays are filled.
 */
#include "engine/render/CharacterMeshes.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/render/MeshFactory.h"
#include "engine/scene/Asset.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Keeps the three vertex arrays the same length and returns the new index. The normal may have any
// length except zero, which cannot be normalised.
uint32_t Add(Mesh& m, const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
  m.positions.push_back(p);
  m.normals.push_back(glm::normalize(n));
  m.uvs.push_back(uv);
  return static_cast<uint32_t>(m.positions.size() - 1);
}

/// A triangle turned so its front faces along its vertices' normals.
void Face(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
  const auto& p = m.positions;
  const glm::vec3 face = glm::cross(p[b] - p[a], p[c] - p[a]);
  // Drops triangles with no area, whose winding could not be told. With a taper of 0 the lower
  // ring shrinks to a point, and this removes the bottom cap and half of the side triangles.
  if (glm::dot(face, face) < 1e-14f) return;
  if (glm::dot(face, m.normals[a] + m.normals[b] + m.normals[c]) < 0.0f) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

// A fan with its own rim vertices, because the flat cap needs other normals than the side at the
// same positions. `up` is 1 or −1 and through Face also decides the winding.
void Cap(Mesh& m, float radius, float y, float up, int slices) {
  const uint32_t centre = Add(m, {0, y, 0}, {0, up, 0}, {0.5f, 0.5f});
  const auto first = static_cast<uint32_t>(m.positions.size());
  // One vertex more than there are slices: the last repeats the first position, so j + 1 needs no
  // wrap below.
  for (int j = 0; j <= slices; ++j) {
    const float t = 2.0f * kPi * j / slices;
    Add(m, {radius * std::sin(t), y, radius * std::cos(t)}, {0, up, 0},
        {0.5f + 0.5f * std::sin(t), 0.5f + 0.5f * std::cos(t)});
  }
  for (int j = 0; j < slices; ++j) Face(m, centre, first + j, first + j + 1);
}

}  // namespace

std::shared_ptr<Mesh> CharacterMeshes::Limb(float taper, int slices) {
  // Fewer than three sides enclose nothing, and zero would divide by zero.
  slices = std::max(slices, 3);
  auto m = std::make_shared<Mesh>();
  m->name = "Limb";
  const float top = 0.5f, bottom = 0.5f * taper;
  // The side leans in by (top − bottom) over a height of 1: its normal tips up by that much.
  const float lean = top - bottom;
  const auto first = static_cast<uint32_t>(m->positions.size());
  for (int ring = 0; ring < 2; ++ring) {
    const float r = ring == 0 ? top : bottom;
    const float y = ring == 0 ? 0.0f : -1.0f;
    for (int j = 0; j <= slices; ++j) {
      const float t = 2.0f * kPi * j / slices;
      Add(*m, {r * std::sin(t), y, r * std::cos(t)}, {std::sin(t), lean, std::cos(t)},
          {1.0f - static_cast<float>(j) / slices, ring == 0 ? 1.0f : 0.0f});
    }
  }
  for (int j = 0; j < slices; ++j) {
    // Each ring holds slices + 1 vertices, the extra one closing the texture seam. With 10 slices,
    // j = 0 gives a = 0, b = 1 above and d = 11, c = 12 below.
    const uint32_t a = first + j, b = a + 1, c = a + slices + 2, d = a + slices + 1;
    Face(*m, a, b, c);
    Face(*m, a, c, d);
  }
  Cap(*m, top, 0.0f, 1.0f, slices);
  Cap(*m, bottom, -1.0f, -1.0f, slices);
  m->Apply();
  return m;
}

std::shared_ptr<Mesh> CharacterMeshes::Ruff(int pleats) {
  pleats = std::max(pleats, 3);
  auto m = std::make_shared<Mesh>();
  m->name = "Ruff";
  // The count is even, so the repeated last vertex is lifted the same way as the first and the
  // collar closes.
  const int edge = pleats * 2;  // outer vertices: a fold up, a fold down, ...
  // Both sides lie at the same positions with opposed normals, so Face winds them oppositely and
  // each shows from its own side. 22 pleats give 88 triangles a side, 176 in all.
  for (int side = 0; side < 2; ++side) {
    const float up = side == 0 ? 1.0f : -1.0f;
    const auto first = static_cast<uint32_t>(m->positions.size());
    for (int j = 0; j <= edge; ++j) {
      const float t = 2.0f * kPi * j / edge;
      const float s = std::sin(t), c = std::cos(t);
      const float lift = (j % 2 == 0 ? 0.12f : -0.12f);
      // The folds' faces lean out from the neck.
      const glm::vec3 n = glm::vec3(0, up, 0) + glm::vec3(s, 0, c) * 0.25f;
      Add(*m, {0.2f * s, 0.0f, 0.2f * c}, glm::vec3(0, up, 0) + glm::vec3(s, 0, c) * 0.1f,
          {static_cast<float>(j) / edge, 0.0f});
      Add(*m, {0.5f * s, lift, 0.5f * c}, n, {static_cast<float>(j) / edge, 1.0f});
    }
    for (int j = 0; j < edge; ++j) {
      // Vertices were added in pairs, inner then outer, so the next pair starts two further on.
      const uint32_t in0 = first + 2 * j, out0 = in0 + 1, in1 = in0 + 2, out1 = in0 + 3;
      Face(*m, in0, out0, out1);
      Face(*m, in0, out1, in1);
    }
  }
  m->Apply();
  return m;
}

void RegisterCharacterMeshes(AssetRegistry& registry) {
  registry.Add<Mesh>("Limb", CharacterMeshes::Limb(0.7f, 10));
  auto finger = CharacterMeshes::Limb(0.45f, 6);
  // Limb names every mesh it makes "Limb", so the finger is renamed before it is registered.
  finger->name = "Finger";
  registry.Add<Mesh>("Finger", finger);
  auto low = MeshFactory::Sphere(0.5f, 8, 6);
  low->name = "LowSphere";
  registry.Add<Mesh>("LowSphere", low);
  auto spike = MeshFactory::Cone(0.5f, 1.0f, 7);
  spike->name = "Spike";
  registry.Add<Mesh>("Spike", spike);
  auto pin = MeshFactory::Sphere(0.5f, 6, 4);
  pin->name = "PinSphere";
  registry.Add<Mesh>("PinSphere", pin);
  registry.Add<Mesh>("Ruff", CharacterMeshes::Ruff(22));
}

}  // namespace engine
