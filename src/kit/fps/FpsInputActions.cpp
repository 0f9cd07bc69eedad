#include "kit/fps/FpsInputActions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/nav/NavMeshBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/qa/InputScript.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Engine.h"
#include "kit/fps/FirstPersonController.h"
#include "kit/fps/FirstPersonLook.h"
#include "kit/touch/VirtualInput.h"

namespace kit::fps {

namespace {

/// Horizontal distance from the target at which a walk has arrived (targets off the mesh end at
/// the mesh point nearest them).
constexpr float kReach = 0.6f;
/// Horizontal distance from a target off the mesh (a chest, a keypad on a wall) within which the
/// path's end counts as having reached it, with no warning.
constexpr float kOffMeshReach = 1.5f;
/// Horizontal distance at which a path corner (or the path's end) counts as reached.
constexpr float kCornerReach = 0.2f;
/// How often a walk plans its path again from where the player is, seconds.
constexpr float kReplanSeconds = 1.0f;
/// Fastest turn of the body while walking, degrees per second.
constexpr float kTurnSpeed = 360.0f;

float Flat(const glm::vec3& a, const glm::vec3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

std::string Where(const glm::vec3& p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  return buf;
}

std::string NeedsTarget(const engine::Value& j) {
  if (!j.Get("target").isString() || j.Get("target").asString().empty()) {
    return "needs \"target\": the name (or path) of an object in the scene";
  }
  return {};
}

/// The bounds of an object's shown meshes: its own renderer's, else those of the renderers below
/// it; false when it has none.
bool TargetBounds(const engine::GameObject& go, engine::Bounds* out) {
  if (const auto* r = go.GetComponent<engine::MeshRenderer>(); r && r->mesh) {
    *out = r->worldBounds();
    return true;
  }
  bool any = false;
  for (const engine::MeshRenderer* r : go.GetComponentsInChildren<engine::MeshRenderer>()) {
    if (!r->mesh || !r->isActiveAndEnabled()) continue;
    const engine::Bounds b = r->worldBounds();
    out->min = any ? glm::min(out->min, b.min) : b.min;
    out->max = any ? glm::max(out->max, b.max) : b.max;
    any = true;
  }
  return any;
}

bool IsWithin(const engine::GameObject* go, const engine::GameObject& root) {
  for (const engine::Transform* t = go ? &go->transform() : nullptr; t; t = t->parent()) {
    if (&t->gameObject() == &root) return true;
  }
  return false;
}

/// Where the view aims on an object: a point of its mesh bounds that the eye sees on the object
/// itself — the centre first, then the middles of the faces and the corners, each drawn a
/// little inward — so a drawer set in a chest is aimed at its front, not at its hidden middle.
/// The centre when no such point shows; the object's position when it has no mesh.
glm::vec3 AimPoint(engine::Engine& e, const engine::GameObject& go, const glm::vec3& eye) {
  engine::Bounds b;
  if (!TargetBounds(go, &b)) return go.transform().position();
  const glm::vec3 c = b.center();
  const glm::vec3 half = 0.5f * (b.max - b.min);
  std::vector<glm::vec3> candidates{c};
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-1.0f, 1.0f}) {
      glm::vec3 p = c;
      p[axis] += side * 0.8f * half[axis];
      candidates.push_back(p);
    }
  }
  for (int corner = 0; corner < 8; ++corner) {
    candidates.push_back(c + 0.6f * glm::vec3(corner & 1 ? half.x : -half.x,
                                              corner & 2 ? half.y : -half.y,
                                              corner & 4 ? half.z : -half.z));
  }
  engine::Physics& physics = engine::Physics::Of(e);
  for (const glm::vec3& p : candidates) {
    const glm::vec3 to = p - eye;
    const float length = glm::length(to);
    if (length < 1e-4f) continue;
    engine::RaycastHit hit;
    if (physics.Raycast({eye, to / length}, length + 0.05f, &hit) && hit.collider &&
        (IsWithin(hit.gameObject, go) || IsWithin(&hit.collider->gameObject(), go))) {
      return p;
    }
  }
  return c;
}

/// The bot of the "walk" action, one per engine: a virtual-input source steering the player
/// along a path, fed just before each frame's input is fixed.
struct WalkBot {
  bool installed = false;
  bool active = false;
  int source = 0;
  std::string targetName;
  engine::Ref<engine::GameObject> target;
  engine::Ref<FirstPersonController> player;
  std::vector<glm::vec3> corners;
  size_t next = 0;
  bool partial = false;
  float elapsed = 0.0f;
  float timeout = 0.0f;
  float sincePlan = 0.0f;

  void Install(engine::Engine& e) {
    if (installed) return;
    installed = true;
    auto& vi = touch::VirtualInput::Of(e);
    source = vi.NewSource();
    vi.AddFeeder([this, &e] { Feed(e); });
  }

  bool Plan(engine::Engine& e) {
    const auto& mesh = engine::NavMeshBuilder::Of(e).mesh();
    corners =
        mesh->FindPath(player->transform().position(), target->transform().position(), &partial);
    next = corners.size() > 1 ? 1 : 0;
    sincePlan = 0.0f;
    return !corners.empty();
  }

  void Stop(engine::Engine& e) {
    active = false;
    touch::VirtualInput::Of(e).ReleaseSource(source);
  }

  /// Every walk line ends in one `walked` trace line: the target, and whether the walk got
  /// there (false: it could not start, gave up with a warning, or a new walk replaced it).
  void Ended(engine::Engine& e, bool reached) const {
    if (e.trace().enabled()) {
      e.trace().Write("walked", {{"target", targetName}, {"reached", reached}});
    }
  }

  /// A walk that cannot start: the warning, and its end at once.
  void Refuse(engine::Engine& e, const std::string& problem) const {
    e.log().Warning("walk: " + problem);
    Ended(e, false);
  }

  void Begin(engine::Engine& e, const engine::Value& j) {
    Install(e);
    if (active) {
      Stop(e);
      Ended(e, false);
    }
    targetName = j.Get("target").asString();
    engine::GameObject* goal = FindInputTarget(e, targetName);
    if (!goal) {
      Refuse(e, "no active object named '" + targetName + "'");
      return;
    }
    engine::GameObject* who = FindInputPlayer(e);
    auto* controller = who ? who->GetComponent<FirstPersonController>() : nullptr;
    if (!controller) {
      Refuse(e,
             "no player to walk (an active object tagged \"Player\" with a "
             "FirstPersonController)");
      return;
    }
    if (engine::NavMeshBuilder::Of(e).mesh()->empty()) {
      Refuse(e, "the scene has no navigation mesh (no static walkable geometry)");
      return;
    }
    target = goal;
    player = controller;
    if (!Plan(e)) {
      Refuse(e, "no path from the player at " + Where(controller->transform().position()) +
                    " to '" + targetName + "' (is the player on the navigation mesh?)");
      return;
    }
    float length = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i) length += glm::length(corners[i] - corners[i - 1]);
    const float walkSpeed = std::max(controller->speed, 0.1f);
    timeout = j.Has("timeout") ? j.Get("timeout").asFloat() : 5.0f + 3.0f * length / walkSpeed;
    elapsed = 0.0f;
    active = true;
  }

  void Finish(engine::Engine& e, const std::string& problem) {
    if (!problem.empty()) e.log().Warning("walk: " + problem);
    Stop(e);
    Ended(e, problem.empty());
  }

  void Feed(engine::Engine& e) {
    if (!active) return;
    FirstPersonController* p = player.get();
    engine::GameObject* goal = target.get();
    if (!p || !goal || !p->isActiveAndEnabled()) {
      Finish(e, "the player or '" + targetName + "' went away before the walk ended");
      return;
    }
    const float dt = e.time().deltaTime();
    elapsed += dt;
    sincePlan += dt;
    const glm::vec3 pos = p->transform().position();
    const float toGoal = Flat(pos, goal->transform().position());
    if (toGoal <= kReach) {
      Finish(e, "");
      return;
    }
    if (elapsed > timeout) {
      Finish(e, "did not reach '" + targetName + "' in " + std::to_string(timeout) +
                    " s; the player stopped at " + Where(pos) + ", " + std::to_string(toGoal) +
                    " m away" + (p->playerFrozen ? " (the player is frozen)" : ""));
      return;
    }
    if (sincePlan >= kReplanSeconds && !Plan(e)) {
      Finish(e,
             "lost the navigation mesh at " + Where(pos) + " on the way to '" + targetName + "'");
      return;
    }
    while (next + 1 < corners.size() && Flat(pos, corners[next]) <= kCornerReach) ++next;
    const glm::vec3 aim = corners[next];
    const float left = Flat(pos, aim);
    if (next + 1 >= corners.size() && left <= kCornerReach) {
      // The end of the path: the nearest the mesh comes to a target off it. Furniture stands
      // off the mesh, so only an end well away from the target is worth a warning.
      Finish(e, partial && toGoal > kOffMeshReach
                    ? "'" + targetName +
                          "' cannot be reached along the navigation mesh; the player "
                          "stopped at the nearest point, " +
                          std::to_string(toGoal) + " m away"
                    : "");
      return;
    }
    glm::vec3 dir(aim.x - pos.x, 0.0f, aim.z - pos.z);
    dir /= std::max(left, 1e-5f);

    // Face where it walks (turning no faster than kTurnSpeed), unless the game holds the view
    // or the player is frozen.
    auto* look = p->GetComponent<FirstPersonLook>();
    if (look && look->lookEnabled && !p->playerFrozen) {
      const float want = glm::degrees(std::atan2(dir.x, dir.z));
      float delta = std::fmod(want - look->yaw() + 540.0f, 360.0f) - 180.0f;
      const float most = kTurnSpeed * dt;
      delta = std::clamp(delta, -most, most);
      look->SetYaw(look->yaw() + delta);
    }
    glm::vec3 forward = p->transform().forward();
    forward.y = 0.0f;
    forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : glm::vec3(0, 0, 1);
    const glm::vec3 right(forward.z, 0.0f, -forward.x);
    // Slow down on the last stretch so the end of the path is met, not passed.
    float amount = 1.0f;
    if (next + 1 >= corners.size() && dt > 0.0f) {
      amount = std::clamp(left / (std::max(p->speed, 0.1f) * dt), 0.0f, 1.0f);
    }
    auto& vi = touch::VirtualInput::Of(e);
    vi.SetAxis(touch::VirtualInput::kHorizontal, source, glm::dot(dir, right) * amount);
    vi.SetAxis(touch::VirtualInput::kVertical, source, glm::dot(dir, forward) * amount);
  }
};

}  // namespace

void RegisterFpsInputActions(engine::InputScript& script) {
  engine::InputScript::Action aim;
  aim.validate = NeedsTarget;
  aim.begin = [](engine::Engine& e, const engine::Value& j) {
    const std::string name = j.Get("target").asString();
    engine::GameObject* goal = FindInputTarget(e, name);
    if (!goal) {
      e.log().Warning("aim: no active object named '" + name + "'");
      return;
    }
    engine::GameObject* who = FindInputPlayer(e);
    auto* look = who ? who->GetComponent<FirstPersonLook>() : nullptr;
    if (!look) {
      e.log().Warning(
          "aim: no player to turn (an active object tagged \"Player\" with a FirstPersonLook)");
      return;
    }
    if (!look->lookEnabled) {
      e.log().Warning("aim: the player's look is switched off (lookEnabled false); '" + name +
                      "' was not aimed at");
      return;
    }
    engine::Camera* view = look->ViewCamera();
    const glm::vec3 eye = view ? view->transform().position() : who->transform().position();
    look->LookAt(AimPoint(e, *goal, eye));
  };
  script.RegisterAction("aim", std::move(aim));

  engine::InputScript::Action view;
  view.validate = [](const engine::Value&) { return std::string(); };
  view.begin = [](engine::Engine& e, const engine::Value&) {
    engine::GameObject* who = FindInputPlayer(e);
    auto* look = who ? who->GetComponent<FirstPersonLook>() : nullptr;
    if (!look) {
      e.log().Warning(
          "view: no player (an active object tagged \"Player\" with a FirstPersonLook)");
      return;
    }
    if (e.trace().enabled()) {
      e.trace().Write("view", {{"yaw", look->yaw()}, {"pitch", look->pitch()}});
    }
  };
  script.RegisterAction("view", std::move(view));

  engine::InputScript::Action walk;
  walk.validate = [](const engine::Value& j) -> std::string {
    std::string problem = NeedsTarget(j);
    if (!problem.empty()) return problem;
    if (j.Has("timeout") && (!j.Get("timeout").isNumber() || j.Get("timeout").asNumber() <= 0)) {
      return "\"timeout\" is seconds (a number > 0)";
    }
    return {};
  };
  walk.begin = [](engine::Engine& e, const engine::Value& j) {
    e.Singleton<WalkBot>().Begin(e, j);
  };
  script.RegisterAction("walk", std::move(walk));
}

engine::GameObject* FindInputTarget(engine::Engine& e, const std::string& name) {
  std::string path = name;
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  const size_t slash = path.find('/');
  if (slash == std::string::npos) return e.Find(path);
  engine::GameObject* root = e.Find(path.substr(0, slash));
  if (!root) return nullptr;
  engine::Transform* t = root->transform().Find(path.substr(slash + 1));
  return t && t->gameObject().activeInHierarchy() ? &t->gameObject() : nullptr;
}

engine::GameObject* FindInputPlayer(engine::Engine& e) {
  for (engine::GameObject* go : e.FindGameObjectsWithTag("Player")) {
    if (go->GetComponent<FirstPersonController>() || go->GetComponent<FirstPersonLook>()) return go;
  }
  return nullptr;
}

bool WalkUnderWay(engine::Engine& e) {
  return e.Singleton<WalkBot>().active;
}

}  // namespace kit::fps
