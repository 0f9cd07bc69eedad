#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Engine.h"
#include "kit/fps/FirstPersonController.h"
#include "kit/fps/FirstPersonLook.h"
#include "kit/fps/KitHooks.h"
#include "kit/touch/VirtualInput.h"
#include "support/TestSupport.h"

namespace kit::fps::playertest {

inline float Flat(const glm::vec3& a, const glm::vec3& b) {
  return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

inline glm::quat Yaw(float degrees) {
  return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
}

/// A small world with physics: boxes, a player built as the prefab builds it (capsule 1.8 m ×
/// 0.3 m, camera child at 1.6 m), and a virtual-input source the test holds axes and buttons on.
struct PlayerWorld {
  std::unique_ptr<engine::Engine> e = test::MakeEngine();
  engine::GameObject* player = nullptr;
  engine::CharacterController* cc = nullptr;
  FirstPersonController* controller = nullptr;
  FirstPersonLook* look = nullptr;
  engine::Camera* camera = nullptr;
  int source = 0;
  std::vector<std::string> warnings;

  /// `onScreen`: what KitHooks::useOnScreenInput answers.
  explicit PlayerWorld(bool onScreen = true) {
    engine::InstallPhysics(*e);
    KitHooks::Of(*e).useOnScreenInput = [onScreen] { return onScreen; };
    source = touch::VirtualInput::Of(*e).NewSource();
    e->log().AddSink([this](engine::LogLevel level, std::string_view line) {
      if (level != engine::LogLevel::Info) warnings.emplace_back(line);
    });
  }

  /// A solid box; `walkable` also marks it static with a renderer, so the navigation mesh
  /// is built on it.
  engine::GameObject* Box(const char* name, const glm::vec3& center, const glm::vec3& size,
                          bool walkable = false) {
    engine::GameObject* go = e->CreateObject(name);
    go->transform().SetPosition(center);
    go->AddComponent<engine::BoxCollider>()->size = size;
    if (walkable) {
      go->SetStatic(true);
      go->AddComponent<engine::MeshRenderer>()->mesh.ptr = engine::MeshFactory::Box(size);
    }
    return go;
  }
  /// A 40 × 40 m floor whose top is at y = 0.
  void Floor(bool walkable = false) { Box("Floor", {0, -0.5f, 0}, {40, 1, 40}, walkable); }

  /// The player at `feet`, facing `yawDegrees`, under `parent` (the scene root when null).
  void MakePlayer(const glm::vec3& feet = glm::vec3(0.0f), float yawDegrees = 0.0f,
                  engine::Transform* parent = nullptr) {
    player = e->CreateObject("Player", parent);
    player->SetTag("Player");
    player->transform().SetPosition(feet);
    player->transform().SetRotation(Yaw(yawDegrees));
    cc = player->AddComponent<engine::CharacterController>();
    cc->center = {0, 0.9f, 0};
    cc->height = 1.8f;
    cc->radius = 0.3f;
    engine::GameObject* cam = e->CreateObject("MainCamera", &player->transform());
    cam->SetTag("MainCamera");
    cam->transform().SetLocalPosition({0, 1.6f, 0});
    camera = cam->AddComponent<engine::Camera>();
    e->CreateObject("Torch", &cam->transform());
    controller = player->AddComponent<FirstPersonController>();
    look = player->AddComponent<FirstPersonLook>();
  }

  glm::vec3 pos() const { return player->transform().position(); }
  float bodyYaw() const {
    const glm::vec3 f = player->transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
  }

  void Axis(const char* name, float value) {
    touch::VirtualInput::Of(*e).SetAxis(name, source, value);
  }
  /// Holds the button for one frame.
  void Tap(const char* name) {
    auto& vi = touch::VirtualInput::Of(*e);
    vi.SetButton(name, source, true);
    Step(1);
    vi.SetButton(name, source, false);
  }
  void Release() { touch::VirtualInput::Of(*e).ReleaseSource(source); }
  void Step(int frames) { test::StepFrames(*e, frames); }
  /// Seconds of 1/60 s frames.
  void Run(float seconds) { Step(static_cast<int>(seconds * 60.0f + 0.5f)); }
};

}  // namespace kit::fps::playertest
