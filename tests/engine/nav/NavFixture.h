#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/nav/NavMeshAgent.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Engine.h"
#include "support/TestSupport.h"

namespace engine::navtest {

/// A static box (floor, wall, obstacle) centred at `center`.
inline GameObject* StaticBox(Engine& e, const char* name, const glm::vec3& center,
                             const glm::vec3& size) {
  GameObject* go = e.CreateObject(name);
  go->SetStatic(true);
  go->transform().SetPosition(center);
  go->AddComponent<MeshRenderer>()->mesh.ptr = MeshFactory::Box(size);
  return go;
}

/// A 20 × 20 m floor (top at y = 0) with a wall across the middle: x = 0, z from −4 to 4.
struct WalledFloor {
  std::unique_ptr<Engine> e = test::MakeEngine();
  GameObject* floor = StaticBox(*e, "Floor", {0, -0.1f, 0}, {20, 0.2f, 20});
  GameObject* wall = StaticBox(*e, "Wall", {0, 1, 0}, {0.4f, 2, 8});

  NavMeshAgent* Agent(const glm::vec3& at, const char* name = "Clown") {
    GameObject* go = e->CreateObject(name);
    go->transform().SetPosition(at);
    return go->AddComponent<NavMeshAgent>();
  }
  /// Steps until the agent arrives or `seconds` pass; returns the seconds taken.
  float WalkUntilArrived(NavMeshAgent& a, float seconds) {
    float t = 0;
    while (t < seconds && !a.arrived()) {
      test::StepFrames(*e, 1);
      t += 1.0f / 60.0f;
    }
    return t;
  }
};

inline float Flat(const glm::vec3& a, const glm::vec3& b) {
  return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

}  // namespace engine::navtest
