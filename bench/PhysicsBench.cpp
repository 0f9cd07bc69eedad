// Ray casts in a furnished level, the fixed step of a level with characters and bodies, and the
// fixed step of a furnished level where one character walks and all else stands still.

#include <memory>

#include <benchmark/benchmark.h>

#include "engine/modules/EngineComponents.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/runtime/Engine.h"

namespace {

// Sizes the collider itself and leaves the transform's scale alone. Without a Rigidbody the box is
// scenery, or a volume to pass through when `trigger` is set.
engine::BoxCollider* AddBox(engine::Engine& e, const glm::vec3& pos, const glm::vec3& size,
                            bool trigger = false) {
  engine::GameObject* go = e.CreateObject("Box");
  go->transform().SetPosition(pos);
  auto* box = go->AddComponent<engine::BoxCollider>();
  box->size = size;
  box->isTrigger = trigger;
  return box;
}

/// A 40 m × 40 m level: floor, walls, 400 pieces of furniture, 12 trigger volumes.
void Furnish(engine::Engine& e) {
  AddBox(e, {0, -0.5f, 0}, {40, 1, 40});
  for (int i = 0; i < 4; ++i) {
    // The sign comes from i < 2 and the axis from i's parity: 0 is the wall at x = 20, 1 at z =
    // 20, 2 at x = -20, 3 at z = -20.
    const float s = i < 2 ? 1.0f : -1.0f;
    AddBox(e, i % 2 ? glm::vec3(0, 1.5f, 20 * s) : glm::vec3(20 * s, 1.5f, 0),
           i % 2 ? glm::vec3(40, 3, 0.2f) : glm::vec3(0.2f, 3, 40));
  }
  for (int i = 0; i < 400; ++i) {
    // A 20 × 20 grid, 1.8 m apart: i = 47 is column 7, row 2, so x = -5.4, z = -14.4 and the
    // height is 1.0 m.
    const float x = -18.0f + 1.8f * static_cast<float>(i % 20);
    const float z = -18.0f + 1.8f * static_cast<float>(i / 20);
    AddBox(e, {x, 0.4f, z}, {0.6f, 0.8f + 0.1f * static_cast<float>(i % 5), 0.6f});
  }
  for (int i = 0; i < 12; ++i) {
    AddBox(e, {-15.0f + 2.7f * static_cast<float>(i), 1, 0.9f}, {1.5f, 2, 1.5f}, true);
  }
}

/// One first-hit ray across the furnished level, from eye height (target: ≤ 2 µs).
void BM_RaycastFurnishedLevel(benchmark::State& state) {
  engine::RegisterEngineComponents();
  engine::Engine e(engine::Services::ForTests(), {});
  Furnish(e);
  engine::Physics& p = engine::Physics::Of(e);
  // No step runs in this benchmark, so the positions just set are passed on here, before the first
  // ray.
  p.SyncTransforms();
  engine::RaycastHit hit;
  int n = 0;
  for (auto _ : state) {
    // 63 directions 0.1 rad apart make almost a full turn, then repeat. The slight downward slope
    // would meet the floor only after about 32 m, beyond the 30 m limit, so hits come from walls
    // and furniture.
    const float a = 0.1f * static_cast<float>(n++ % 63);
    engine::Ray ray{{0.3f, 1.6f, 0.4f},
                    glm::normalize(glm::vec3(std::cos(a), -0.05f, std::sin(a)))};
    benchmark::DoNotOptimize(p.Raycast(ray, 30.0f, &hit));
  }
}
BENCHMARK(BM_RaycastFurnishedLevel)->Unit(benchmark::kMicrosecond);

/// One fixed step: three walking characters, four falling bodies, trigger volumes
/// (target: ≤ 0.3 ms).
void BM_StepThreeCharacters(benchmark::State& state) {
  engine::RegisterEngineComponents();
  engine::Engine e(engine::Services::ForTests(), {});
  AddBox(e, {0, -0.5f, 0}, {40, 1, 40});
  for (int i = 0; i < 30; ++i) AddBox(e, {-12.0f + 0.8f * i, 0.5f, 6}, {0.5f, 1, 0.5f});
  for (int i = 0; i < 8; ++i) AddBox(e, {-8.0f + 2.0f * i, 1, 0}, {1.5f, 2, 1.5f}, true);
  engine::CharacterController* cc[3];
  for (int i = 0; i < 3; ++i) {
    engine::GameObject* go = e.CreateObject("Character");
    // x = -6, -2 and 2 line up with three of the trigger volumes, so walking along z takes the
    // characters through them.
    go->transform().SetPosition({-6.0f + 4.0f * i, 0, -2});
    cc[i] = go->AddComponent<engine::CharacterController>();
  }
  for (int i = 0; i < 4; ++i) {
    engine::GameObject* go = e.CreateObject("Crate");
    go->transform().SetPosition({-3.0f + 2.0f * i, 0.25f, 3});
    go->AddComponent<engine::BoxCollider>()->size = glm::vec3(0.5f);
    go->AddComponent<engine::Rigidbody>();
  }
  engine::Physics& p = engine::Physics::Of(e);
  // Keeps the first step, which meets all the new bodies, out of the timing.
  p.Step();
  int n = 0;
  for (auto _ : state) {
    // Turns round every 120 steps: 120 × 0.03 m is a 3.6 m leg, from z = -2 to 1.6 if nothing
    // blocks it. The small downward move presses the characters to the floor.
    const float dir = (n++ / 120) % 2 ? -1.0f : 1.0f;
    for (auto* c : cc) c->Move({0, -0.02f, 0.03f * dir});
    p.Step();
  }
}
BENCHMARK(BM_StepThreeCharacters)->Unit(benchmark::kMicrosecond);

/// One fixed step of the furnished level (405 boxes, 12 trigger volumes standing on the floor)
/// with a character walking to and fro through the volumes before it, as a level's frame does:
/// nothing but the character moves (target: ≤ 30 µs).
void BM_StepFurnishedLevelOneWalker(benchmark::State& state) {
  engine::RegisterEngineComponents();
  engine::Engine e(engine::Services::ForTests(), {});
  Furnish(e);
  engine::GameObject* go = e.CreateObject("Walker");
  go->transform().SetPosition({-16, 0, 0.9f});
  auto* cc = go->AddComponent<engine::CharacterController>();
  engine::Physics& p = engine::Physics::Of(e);
  p.Step();
  int n = 0;
  for (auto _ : state) {
    const float dir = (n++ / 300) % 2 ? -1.0f : 1.0f;  // 300 steps of 0.1 m: across and back
    cc->Move({0.1f * dir, -0.02f, 0});
    p.Step();
  }
}
BENCHMARK(BM_StepFurnishedLevelOneWalker)->Unit(benchmark::kMicrosecond);

}  // namespace
