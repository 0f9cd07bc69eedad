/*
 * Keeps each enabled agent standing on the navigation mesh and walks it through a corridor of
 * polygons toward its destination. EnsurePlaced is the gate for planning and movement: it picks up
 * the current mesh and has Place set the corridor and the object's position before Plan may
 * search. Step then reads corners from the corridor, chooses a speed, moves the corridor and
 * copies the resulting position to the transform. The position last written is remembered, which
 * is how a move made by other code is told from the agent's own.
 */
#include "engine/nav/NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <DetourPathCorridor.h>
#include <glm/gtc/constants.hpp>

#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavMeshImpl.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"

namespace engine {

namespace {

constexpr int kMaxPathPolys = 256;
constexpr int kMaxCorners = 32;
// The log messages below spell these two radii out as 2 m and 50 m, so change text and value
// together.
constexpr float kPlaceRadius = 2.0f;
constexpr float kFarRadius = 50.0f;
constexpr float kSameDestination = 1e-3f;
constexpr float kStretchLimit = 1.0f;  // destination moves shorter than this stretch the path
constexpr int kStretchesBeforeSearch = 30;

/// The enabled agents of one engine, stepped in FramePhase::Tweens.
struct AgentSystem {
  std::vector<NavMeshAgent*> agents;
  bool installed = false;
};

// The callback holds references to the engine and the singleton, so both must stay at their
// addresses while it can run. The flag stops a second agent from adding the callback again, which
// would step the whole list twice a frame.
AgentSystem& SystemOf(Engine& e) {
  AgentSystem& s = e.Singleton<AgentSystem>();
  if (!s.installed) {
    s.installed = true;
    // Tweens: after Update and routines, so this frame's SetDestination calls are followed
    // at once, and before LateUpdate, so cameras and look-ats see the moved agents.
    e.AddSystem(FramePhase::Tweens, [&e, &s] {
      const float dt = e.time().deltaTime();
      // Indexed, with the size read again each turn, so an agent enabled or disabled during a Step
      // cannot leave a dangling iterator.
      for (size_t i = 0; i < s.agents.size(); ++i) s.agents[i]->Step(dt);
    });
  }
  return s;
}

// Squared horizontal distance: compare it with squared limits, and test y separately where height
// matters.
float Flat2(const glm::vec3& a, const glm::vec3& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

glm::vec3 V(const float* p) {
  return {p[0], p[1], p[2]};
}

}  // namespace

// Polygon refs in the corridor have meaning only for the mesh they came from, so that mesh is held
// here until EnsurePlaced swaps it and clears `placed`.
struct NavMeshAgent::Impl {
  std::shared_ptr<const NavMesh> mesh;
  dtPathCorridor corridor;
  bool placed = false;
  Impl() { corridor.init(kMaxPathPolys); }
  NavMesh::Impl& nav() const { return mesh->impl(); }
};

NavMeshAgent::NavMeshAgent() : impl_(std::make_unique<Impl>()) {}
NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::Reflect(Reflector& r) {
  r.Field("speed", speed);
  r.Field("angularSpeed", angularSpeed);
  r.Field("acceleration", acceleration);
  r.Field("stoppingDistance", stoppingDistance);
  r.Operation("ResetPath", this, &NavMeshAgent::ResetPath);
}

void NavMeshAgent::OnEnable() {
  SystemOf(engine()).agents.push_back(this);
  needPlace_ = true;
  impl_->placed = false;
}

void NavMeshAgent::OnDisable() {
  auto& list = SystemOf(engine()).agents;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  impl_->placed = false;
  hasPath_ = false;
  partial_ = false;
  velocity_ = glm::vec3(0.0f);
  currentSpeed_ = 0.0f;
}

bool NavMeshAgent::EnsurePlaced() {
  if (!isActiveAndEnabled()) return false;
  const auto& mesh = NavMeshBuilder::Of(engine()).mesh();
  if (mesh != impl_->mesh) {
    // A new mesh (scene load or rebuild): stand on it where the object is, keep the goal.
    impl_->mesh = mesh;
    impl_->placed = false;
    needPlace_ = true;
  }
  if (needPlace_ || !impl_->placed) {
    // Place cuts the corridor down to one polygon, so the route has to be searched again. If Place
    // fails, hasPath_ stays set and a later call still resumes the old destination.
    const bool hadPath = hasPath_;
    if (Place(transform().position())) {
      needPlace_ = false;
      hasPath_ = false;
      if (hadPath) Plan(destination_);
    }
  }
  return impl_->placed;
}

bool NavMeshAgent::Place(const glm::vec3& position) {
  impl_->placed = false;
  if (!impl_->mesh || impl_->mesh->empty()) return false;
  const NavLocation at = impl_->mesh->Nearest(position, kPlaceRadius);
  if (!at.valid()) return false;
  impl_->corridor.reset(static_cast<dtPolyRef>(at.polygon), &at.position.x);
  impl_->placed = true;
  warnedOff_ = false;
  WriteTransform(at.position);
  return true;
}

void NavMeshAgent::WriteTransform(const glm::vec3& p) {
  if (Flat2(transform().position(), p) > 1e-10f ||
      std::abs(transform().position().y - p.y) > 1e-5f) {
    transform().SetPosition(p);
  }
  // Read back instead of copied from `p`: if the transform rounds what it stores, Step must not
  // take that difference for an outside move.
  written_ = transform().position();
}

// Needs a placed agent. Success sets hasPath_, but failure leaves it as it was, so callers clear
// it themselves before or after the call.
bool NavMeshAgent::Plan(const glm::vec3& target) {
  const NavMesh& mesh = *impl_->mesh;
  NavLocation end = mesh.Nearest(target, kPlaceRadius);
  if (!end.valid()) end = mesh.Nearest(target, kFarRadius);
  if (!end.valid()) return false;
  NavMesh::Impl& nav = impl_->nav();
  dtPathCorridor& c = impl_->corridor;
  dtPolyRef path[kMaxPathPolys];
  glm::vec3 goal;
  const int n = nav.PlanPath(c.getFirstPoly(), c.getPos(), &target.x, end, path, kMaxPathPolys,
                             &goal.x, &partial_);
  if (n == 0) return false;
  c.setCorridor(&goal.x, path, n);
  hasPath_ = true;
  stretches_ = 0;
  return true;
}

bool NavMeshAgent::SetDestination(const glm::vec3& target) {
  if (!EnsurePlaced()) {
    if (!warnedOff_) {
      warnedOff_ = true;
      engine().log().Warning(
          gameObject().path() +
          ": SetDestination needs an enabled agent standing on the navigation mesh; enable it "
          "or Warp it onto walkable ground first");
    }
    return false;
  }
  // destination_ is not updated here, so tiny moves add up against the old value and are acted on
  // once they reach 1 mm.
  if (hasPath_ && glm::length(target - destination_) < kSameDestination) return true;
  // A partial path ends somewhere other than its destination, so it is never stretched. A target
  // moving 0.1 m per call is stretched 30 times, then the next call searches afresh and Plan
  // resets the count.
  if (hasPath_ && !partial_ && stretches_ < kStretchesBeforeSearch &&
      glm::length(target - destination_) < kStretchLimit) {
    NavMesh::Impl& nav = impl_->nav();
    dtPathCorridor& c = impl_->corridor;
    // The corridor's end slides along the surface and can stop at a wall, so it counts only if it
    // lands within 5 cm horizontally and one agent height vertically. A rejected stretch has
    // already altered the corridor; Plan below replaces it or the path is dropped.
    if (c.moveTargetPosition(&target.x, nav.query, &nav.filter) &&
        Flat2(V(c.getTarget()), target) < 0.05f * 0.05f &&
        std::abs(c.getTarget()[1] - target.y) < impl_->mesh->settings().agentHeight) {
      destination_ = target;
      ++stretches_;
      return true;
    }
  }
  destination_ = target;
  if (!Plan(target)) {
    hasPath_ = false;
    engine().log().Warning(gameObject().path() +
                           ": no navigation mesh within 50 m of the destination; path dropped");
    return false;
  }
  return true;
}

// The corridor is kept, so the agent remains placed. Asking for the same destination again plans
// anew, because SetDestination checks hasPath_ first.
void NavMeshAgent::ResetPath() {
  hasPath_ = false;
  partial_ = false;
}

bool NavMeshAgent::Warp(const glm::vec3& position) {
  if (!isActiveAndEnabled()) {
    engine().log().Warning(gameObject().path() + ": Warp needs an enabled agent; ignored");
    return false;
  }
  EnsurePlaced();
  const bool hadPath = hasPath_;
  // A failed Place has cleared `placed` but not moved the object or touched hasPath_, so the next
  // EnsurePlaced puts the agent back where its object stands and plans the old route again.
  if (!Place(position)) {
    engine().log().Warning(gameObject().path() +
                           ": Warp target is not within 2 m of the navigation mesh; ignored");
    return false;
  }
  needPlace_ = false;
  hasPath_ = false;
  if (hadPath) Plan(destination_);
  return true;
}

bool NavMeshAgent::isOnNavMesh() {
  return EnsurePlaced();
}

std::vector<glm::vec3> NavMeshAgent::Corners(bool* complete) const {
  std::vector<glm::vec3> out;
  *complete = true;
  if (!hasPath_ || !impl_->placed) return out;
  NavMesh::Impl& nav = impl_->nav();
  float verts[kMaxCorners * 3];
  unsigned char flags[kMaxCorners];
  dtPolyRef polys[kMaxCorners];
  // The library drops corners almost touching the agent, so n can be 0 close to the goal. The n <
  // kMaxCorners test below then short-circuits before flags[n - 1] is read.
  const int n =
      impl_->corridor.findCorners(verts, flags, polys, kMaxCorners, nav.query, &nav.filter);
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(V(&verts[static_cast<ptrdiff_t>(i) * 3]));
  *complete = n < kMaxCorners || (flags[n - 1] & DT_STRAIGHTPATH_END) != 0;
  return out;
}

float NavMeshAgent::PathLength(const std::vector<glm::vec3>& corners, bool complete) const {
  glm::vec3 at = V(impl_->corridor.getPos());
  float len = 0.0f;
  for (const glm::vec3& c : corners) {
    len += glm::length(c - at);
    at = c;
  }
  // A list cut off at 32 corners is topped up with a straight line to the target. The real rest of
  // the route cannot be shorter, so this never overstates the distance.
  if (!complete) len += glm::length(V(impl_->corridor.getTarget()) - at);
  return len;
}

float NavMeshAgent::remainingDistance() const {
  bool complete = true;
  const std::vector<glm::vec3> corners = Corners(&complete);
  return hasPath_ && impl_->placed ? PathLength(corners, complete) : 0.0f;
}

std::vector<glm::vec3> NavMeshAgent::pathCorners() const {
  bool complete = true;
  std::vector<glm::vec3> corners = Corners(&complete);
  if (!corners.empty()) corners.insert(corners.begin(), V(impl_->corridor.getPos()));
  return corners;
}

void NavMeshAgent::Step(float dt) {
  if (!EnsurePlaced()) {
    velocity_ = glm::vec3(0.0f);
    return;
  }
  const glm::vec3 now = transform().position();
  if (glm::length(now - written_) > 1e-4f) {
    // Moved by code or a tween while enabled: the agent follows its object (a warp).
    const bool hadPath = hasPath_;
    if (Place(now)) {
      hasPath_ = false;
      if (hadPath) Plan(destination_);
    } else {
      // hasPath_ is left set, so the route is planned again once the object is back within reach
      // of the mesh.
      written_ = now;  // off the mesh: hold still until moved back or warped
      needPlace_ = true;
      velocity_ = glm::vec3(0.0f);
      return;
    }
  }
  // Comes after the outside-move check, so moving the object still warps the agent while time
  // stands still, and it keeps dt from being a zero divisor below.
  if (dt <= 0.0f) return;  // time scale 0: frozen, velocity kept for when time runs again
  bool complete = true;
  const std::vector<glm::vec3> corners = Corners(&complete);
  const float remaining = hasPath_ ? PathLength(corners, complete) : 0.0f;
  // Arrival keeps the path, so lowering stoppingDistance afterwards makes the agent walk on.
  if (!hasPath_ || corners.empty() || remaining <= stoppingDistance) {
    velocity_ = glm::vec3(0.0f);
    currentSpeed_ = 0.0f;
    return;
  }

  // Speed: accelerate toward `speed`, braking so that it reaches 0 at the stopping ring.
  const float accel = std::max(acceleration, 0.0f);
  // From v * v = 2 * a * d, the fastest speed that can still stop in the distance left. With
  // acceleration 8 and 0.25 m to go this gives 2 m/s; at 1 m it gives 4, so the default speed of
  // 3.5 is the limit.
  const float brake = std::sqrt(2.0f * accel * (remaining - stoppingDistance));
  const float wanted = std::min(std::max(speed, 0.0f), brake);
  const float dv = std::clamp(wanted - currentSpeed_, -accel * dt, accel * dt);
  currentSpeed_ = std::max(0.0f, currentSpeed_ + dv);
  if (currentSpeed_ <= 0.0f && wanted > 0.0f) currentSpeed_ = std::min(wanted, accel * dt);

  // Walk that far along the corners (never past the end).
  const glm::vec3 from = V(impl_->corridor.getPos());
  float left = std::min(currentSpeed_ * dt, remaining);
  glm::vec3 at = from;
  // With 0.5 m to walk and corners 0.2 m and then 1 m further on, the first uses up 0.2 and the
  // point ends 0.3 m into the second segment.
  for (const glm::vec3& c : corners) {
    const float seg = glm::length(c - at);
    if (seg >= left) {
      if (seg > 0.0f) at += (c - at) * (left / seg);
      left = 0.0f;
      break;
    }
    left -= seg;
    at = c;
  }
  NavMesh::Impl& nav = impl_->nav();
  // The library keeps the move on the mesh surface, so the corridor may end up short of `at`.
  // Velocity and transform therefore use the position it reports.
  impl_->corridor.movePosition(&at.x, nav.query, &nav.filter);
  const glm::vec3 moved = V(impl_->corridor.getPos());
  velocity_ = (moved - from) / dt;
  WriteTransform(moved);

  // Turn toward the steering direction, about world up.
  const glm::vec3 steer = corners.front() - from;
  // Yaw needs a horizontal direction, so a steer that is nearly vertical or zero leaves the
  // rotation alone.
  if (angularSpeed > 0.0f && Flat2(steer, glm::vec3(0.0f)) > 1e-8f) {
    const float wantYaw = std::atan2(steer.x, steer.z);
    const glm::vec3 fwd = transform().forward();
    const float yaw = Flat2(fwd, glm::vec3(0.0f)) > 1e-8f ? std::atan2(fwd.x, fwd.z) : wantYaw;
    // Wrapped to the short way round: from 170 to -170 degrees the raw difference is -340, which
    // becomes a turn of 20. At 120 degrees per second and a 1/60 s step, 2 of those are turned
    // now.
    float diff = std::remainder(wantYaw - yaw, 2.0f * glm::pi<float>());
    const float maxTurn = glm::radians(angularSpeed) * dt;
    diff = std::clamp(diff, -maxTurn, maxTurn);
    // Replaces the whole rotation with a pure yaw, so pitch or roll set by other code is lost
    // while the agent steers.
    transform().SetRotation(glm::angleAxis(yaw + diff, glm::vec3(0, 1, 0)));
  }
}

}  // namespace engine
