#include "engine/render/MeshFactory.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/render/CharacterMeshes.h"
#include "engine/scene/Asset.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

/// Builds a mesh vertex by vertex; triangles are turned so their front faces outward (along
/// the vertices' normals) and degenerate ones (at poles) are dropped.
class Builder {
 public:
  explicit Builder(std::string name) : mesh_(std::make_shared<Mesh>()) {
    mesh_->name = std::move(name);
  }

  // The normal may have any length except zero, which cannot be normalised. The returned index is
  // what the joining methods take.
  uint32_t Vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
    mesh_->positions.push_back(p);
    mesh_->normals.push_back(glm::normalize(n));
    mesh_->uvs.push_back(uv);
    return static_cast<uint32_t>(mesh_->positions.size() - 1);
  }

  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    const auto& p = mesh_->positions;
    const auto& n = mesh_->normals;
    const glm::vec3 face = glm::cross(p[b] - p[a], p[c] - p[a]);
    // Compares the squared cross product, so triangles of area below about 5e-8 are dropped
    // whatever the scale of the mesh.
    if (glm::dot(face, face) < 1e-14f) return;
    // A face pointing against the sum of its corner normals is turned by swapping two corners.
    if (glm::dot(face, n[a] + n[b] + n[c]) < 0.0f) std::swap(b, c);
    mesh_->indices.insert(mesh_->indices.end(), {a, b, c});
  }

  /// Quad seen from its front: p0 bottom left, p1 bottom right, p2 top right, p3 top left.
  void Quad(uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3) {
    Triangle(p0, p2, p1);
    Triangle(p0, p3, p2);
  }

  /// A grid of rows × cols vertices already emitted from `first`, row-major; joins neighbours.
  void Grid(uint32_t first, int rows, int cols) {
    for (int i = 0; i + 1 < rows; ++i) {
      for (int j = 0; j + 1 < cols; ++j) {
        // With first 0 and 3 columns, the first cell has a = 0, b = 1, c = 4 and d = 3, giving
        // triangles 0-1-4 and 0-4-3.
        const uint32_t a = first + i * cols + j;
        const uint32_t b = a + 1;
        const uint32_t c = a + cols + 1;
        const uint32_t d = a + cols;
        Triangle(a, b, c);
        Triangle(a, c, d);
      }
    }
  }

  /// A flat disc at height y facing `up` (±1).
  void Disc(float radius, float y, float up, int slices) {
    const uint32_t centre = Vertex({0, y, 0}, {0, up, 0}, {0.5f, 0.5f});
    const uint32_t first = static_cast<uint32_t>(mesh_->positions.size());
    // Runs to slices inclusive, so the last rim vertex repeats the first position and the fan
    // below needs no wraparound.
    for (int j = 0; j <= slices; ++j) {
      const float t = 2.0f * kPi * j / slices;
      Vertex({radius * std::sin(t), y, radius * std::cos(t)}, {0, up, 0},
             {0.5f + 0.5f * std::sin(t), 0.5f + 0.5f * std::cos(t)});
    }
    // The order is the same for both values of up; Triangle turns the faces to suit.
    for (int j = 0; j < slices; ++j) Triangle(centre, first + j, first + j + 1);
  }

  std::shared_ptr<Mesh> Done() {
    // Computes the bounds, which are still empty until now.
    mesh_->Apply();
    return mesh_;
  }

 private:
  std::shared_ptr<Mesh> mesh_;
};

/// Rings around +y: each ring is (y, radius, normal y, normal radial), joined in order.
struct Ring {
  float y, radius, ny, nr, v;
};

// Rings must run in order along the profile, since only neighbours in the list are joined. The
// first index is remembered, so the sweep also works in a builder that already holds vertices.
void Revolve(Builder& b, const std::vector<Ring>& rings, int slices) {
  uint32_t first = 0;
  bool haveFirst = false;
  for (const Ring& r : rings) {
    // Each ring has slices + 1 vertices, because the seam needs one position with two texture
    // coordinates. With 3 slices, u runs 1, 0.67, 0.33, 0.
    for (int j = 0; j <= slices; ++j) {
      const float t = 2.0f * kPi * j / slices;
      const float s = std::sin(t), c = std::cos(t);
      const uint32_t v = b.Vertex({r.radius * s, r.y, r.radius * c}, {r.nr * s, r.ny, r.nr * c},
                                  {1.0f - static_cast<float>(j) / slices, r.v});
      if (!haveFirst) {
        first = v;
        haveFirst = true;
      }
    }
  }
  b.Grid(first, static_cast<int>(rings.size()), slices + 1);
}

}  // namespace

std::shared_ptr<Mesh> MeshFactory::Box(const glm::vec3& size) {
  Builder b("Box");
  const glm::vec3 h = size * 0.5f;
  struct Face {
    glm::vec3 n, u, v;  // outward normal; right and up as seen from the front
  };
  const Face faces[] = {
      {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
  };
  // Each face emits its own four corners, 24 in total, because a corner shared by three faces
  // needs three normals.
  for (const Face& f : faces) {
    // Multiplying by h picks the half extent along each axis. For size (2, 4, 6) the +x face has c
    // = (1, 0, 0), u = (0, 0, 3), v = (0, 2, 0), so p0 is (1, -2, -3).
    const glm::vec3 c = f.n * h, u = f.u * h, v = f.v * h;
    const uint32_t p0 = b.Vertex(c - u - v, f.n, {0, 0});
    const uint32_t p1 = b.Vertex(c + u - v, f.n, {1, 0});
    const uint32_t p2 = b.Vertex(c + u + v, f.n, {1, 1});
    const uint32_t p3 = b.Vertex(c - u + v, f.n, {0, 1});
    b.Quad(p0, p1, p2, p3);
  }
  return b.Done();
}

std::shared_ptr<Mesh> MeshFactory::Plane(float size, int segments) {
  // At least one segment, as the loop divides by it. Two segments give 3 × 3 vertices and 8
  // triangles.
  segments = std::max(segments, 1);
  Builder b("Plane");
  uint32_t first = 0;
  for (int i = 0; i <= segments; ++i) {
    for (int j = 0; j <= segments; ++j) {
      const float u = static_cast<float>(j) / segments, v = static_cast<float>(i) / segments;
      const uint32_t idx = b.Vertex({(u - 0.5f) * size, 0, (v - 0.5f) * size}, {0, 1, 0}, {u, v});
      if (i == 0 && j == 0) first = idx;
    }
  }
  b.Grid(first, segments + 1, segments + 1);
  return b.Done();
}

std::shared_ptr<Mesh> MeshFactory::Sphere(float radius, int slices, int stacks) {
  slices = std::max(slices, 3);
  stacks = std::max(stacks, 2);
  Builder b("Sphere");
  std::vector<Ring> rings;
  // The first and last rings shrink to the poles, where one triangle of each cell collapses and
  // Triangle drops it. Two stacks give rings at y = -radius, 0 and radius.
  for (int i = 0; i <= stacks; ++i) {
    const float phi = kPi * i / stacks;  // 0 at the bottom pole
    rings.push_back({-radius * std::cos(phi), radius * std::sin(phi), -std::cos(phi), std::sin(phi),
                     static_cast<float>(i) / stacks});
  }
  Revolve(b, rings, slices);
  return b.Done();
}

std::shared_ptr<Mesh> MeshFactory::Capsule(float radius, float height, int slices, int capStacks) {
  slices = std::max(slices, 3);
  capStacks = std::max(capStacks, 1);
  // The height includes both caps, so it can't be less than the diameter. At exactly that height
  // the capsule is a sphere, and the strip between the caps vanishes.
  height = std::max(height, 2.0f * radius);
  Builder b("Capsule");
  const float half = height * 0.5f - radius;  // centre of each cap
  std::vector<Ring> rings;
  for (int cap = 0; cap < 2; ++cap) {
    const float centre = cap == 0 ? -half : half;
    for (int k = 0; k <= capStacks; ++k) {
      // The lower cap covers phi from 0 to a quarter turn and the upper one continues to a half
      // turn. With radius 0.5 and height 2 they span y from -1 to -0.5 and from 0.5 to 1; joining
      // the two rings at the equators makes the straight side.
      const float phi = kPi * 0.5f * (cap + static_cast<float>(k) / capStacks);
      const float y = centre - radius * std::cos(phi);
      rings.push_back(
          {y, radius * std::sin(phi), -std::cos(phi), std::sin(phi), (y + height * 0.5f) / height});
    }
  }
  Revolve(b, rings, slices);
  return b.Done();
}

std::shared_ptr<Mesh> MeshFactory::Cylinder(float radius, float height, int slices) {
  slices = std::max(slices, 3);
  Builder b("Cylinder");
  const float h = height * 0.5f;
  // The side's normals are purely radial. The discs add their own rim vertices with vertical
  // normals, which keeps the edges sharp.
  Revolve(b, {{-h, radius, 0, 1, 0}, {h, radius, 0, 1, 1}}, slices);
  b.Disc(radius, h, 1.0f, slices);
  b.Disc(radius, -h, -1.0f, slices);
  return b.Done();
}

std::shared_ptr<Mesh> MeshFactory::Cone(float radius, float height, int slices) {
  slices = std::max(slices, 3);
  Builder b("Cone");
  const float h = height * 0.5f;
  // Radius 3 and height 4 give length 5 and a normal of 0.8 outward and 0.6 up, at right angles to
  // the slope. The tip is a ring of radius 0, so each slice keeps its own normal there.
  const float len = std::sqrt(radius * radius + height * height);
  // The slanted side: its normal leans up by radius / length.
  Revolve(b,
          {{-h, radius, radius / len, height / len, 0}, {h, 0.0f, radius / len, height / len, 1}},
          slices);
  b.Disc(radius, -h, -1.0f, slices);
  return b.Done();
}

std::shared_ptr<Mesh> MeshFactory::Quad() {
  Builder b("Quad");
  // Faces -z, so +x is on the right for a viewer looking along +z.
  const glm::vec3 n{0, 0, -1};
  const uint32_t p0 = b.Vertex({-0.5f, -0.5f, 0}, n, {0, 0});
  const uint32_t p1 = b.Vertex({0.5f, -0.5f, 0}, n, {1, 0});
  const uint32_t p2 = b.Vertex({0.5f, 0.5f, 0}, n, {1, 1});
  const uint32_t p3 = b.Vertex({-0.5f, 0.5f, 0}, n, {0, 1});
  b.Quad(p0, p1, p2, p3);
  return b.Done();
}

namespace {

/// A flat strip in the plane y = 0.5 between an outline's two sides: at each z of `rows`, the
/// outline runs from x = left(z) to x = right(z); neighbouring rows are joined by two triangles.
template <class Left, class Right>
void Strip(Builder& b, float z0, float z1, int rows, Left left, Right right) {
  const glm::vec3 up{0, 1, 0};
  uint32_t previous = 0;
  for (int i = 0; i <= rows; ++i) {
    const float z = z0 + (z1 - z0) * static_cast<float>(i) / rows;
    const float xl = left(z), xr = right(z);
    const uint32_t a = b.Vertex({xl, 0.5f, z}, up, {xl + 0.5f, z + 0.5f});
    b.Vertex({xr, 0.5f, z}, up, {xr + 0.5f, z + 0.5f});
    if (i > 0) b.Quad(previous, previous + 1, a + 1, a);
    previous = a;
  }
}

/// Half the width of an ellipse of half-length `a` and half-width `w` centred at `zc`, at z.
float EllipseHalfWidth(float z, float zc, float a, float w) {
  const float t = (z - zc) / a;
  return w * std::sqrt(std::max(0.0f, 1.0f - t * t));
}

}  // namespace

std::shared_ptr<Mesh> MeshFactory::Footprint(bool right) {
  Builder b(right ? "FootprintRight" : "FootprintLeft");
  // Drawn as a right print (inner side −x), then mirrored for a left one.
  const float m = right ? 1.0f : -1.0f;
  const auto side = [m](float inner, float outer) {
    return std::pair<float, float>{m > 0 ? -inner : -outer, m > 0 ? outer : inner};
  };
  // The heel: an oval, its front edge cut straight.
  const auto heel = [](float z) { return EllipseHalfWidth(z, -0.31f, 0.19f, 0.36f); };
  Strip(
      b, -0.5f, -0.14f, 6, [&](float z) { return side(heel(z), heel(z)).first; },
      [&](float z) { return side(heel(z), heel(z)).second; });
  // The sole: a narrow waist with the arch on the inner side, widening into the round toe.
  const auto inner = [](float z) {
    if (z >= 0.18f) return EllipseHalfWidth(z, 0.18f, 0.32f, 0.5f);
    const float t = (z + 0.04f) / 0.22f;
    return 0.2f + 0.3f * t * t * (3.0f - 2.0f * t);
  };
  const auto outer = [](float z) {
    if (z >= 0.18f) return EllipseHalfWidth(z, 0.18f, 0.32f, 0.5f);
    const float t = (z + 0.04f) / 0.22f;
    return 0.36f + 0.14f * t;
  };
  Strip(
      b, -0.04f, 0.18f, 3, [&](float z) { return side(inner(z), outer(z)).first; },
      [&](float z) { return side(inner(z), outer(z)).second; });
  Strip(
      b, 0.18f, 0.5f, 6, [&](float z) { return side(inner(z), outer(z)).first; },
      [&](float z) { return side(inner(z), outer(z)).second; });
  return b.Done();
}

std::shared_ptr<Mesh> MeshFactory::Smudge() {
  Builder b("Smudge");
  const glm::vec3 up{0, 1, 0};
  constexpr int kPoints = 11;
  // Lobes of a fixed irregular outline, at most 0.5 from the centre.
  constexpr float kRadius[kPoints] = {0.5f,  0.36f, 0.44f, 0.3f,  0.47f, 0.4f,
                                      0.27f, 0.42f, 0.5f,  0.33f, 0.45f};
  const uint32_t centre = b.Vertex({0, 0.5f, 0}, up, {0.5f, 0.5f});
  for (int j = 0; j < kPoints; ++j) {
    const float t = 2.0f * kPi * j / kPoints;
    const glm::vec2 p{kRadius[j] * std::sin(t), kRadius[j] * std::cos(t)};
    b.Vertex({p.x, 0.5f, p.y}, up, p + 0.5f);
  }
  for (int j = 0; j < kPoints; ++j) {
    b.Triangle(centre, centre + 1 + j, centre + 1 + (j + 1) % kPoints);
  }
  return b.Done();
}

void RegisterBuiltInMeshes(AssetRegistry& registry) {
  registry.Add<Mesh>("Box", MeshFactory::Box());
  registry.Add<Mesh>("Plane", MeshFactory::Plane());
  registry.Add<Mesh>("Sphere", MeshFactory::Sphere());
  // Half the triangles, for parts a few centimetres across (eyes, buttons, knobs), whose
  // facets no view comes near enough to see.
  auto small = MeshFactory::Sphere(0.5f, 12, 8);
  small->name = "SmallSphere";
  registry.Add<Mesh>("SmallSphere", small);
  registry.Add<Mesh>("Capsule", MeshFactory::Capsule());
  registry.Add<Mesh>("Cylinder", MeshFactory::Cylinder());
  registry.Add<Mesh>("Cone", MeshFactory::Cone());
  registry.Add<Mesh>("Quad", MeshFactory::Quad());
  registry.Add<Mesh>("FootprintLeft", MeshFactory::Footprint(false));
  registry.Add<Mesh>("FootprintRight", MeshFactory::Footprint(true));
  registry.Add<Mesh>("Smudge", MeshFactory::Smudge());
  RegisterCharacterMeshes(registry);
}

}  // namespace engine
