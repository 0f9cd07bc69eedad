#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace engine {

class NavMesh;

/// Moves and turns its object along paths on the engine's navigation mesh. Agents step in
/// FramePhase::Tweens (after Update and routines), on scaled time: at time scale 0 they stand
/// still. Enabling puts the agent on the mesh at its object's position (the nearest point within
/// 2 m); a disabled agent neither moves nor holds its object and forgets its path. While
/// enabled, moving the object by code or a tween warps the agent there (its destination is
/// kept and re-planned from the new place).
class NavMeshAgent final : public Behaviour {
 public:
  NavMeshAgent();
  ~NavMeshAgent() override;

  /// Metres per second at full speed; changes take effect in the next step.
  float speed = 3.5f;
  /// Degrees per second the object turns (about world up) toward its steering direction.
  float angularSpeed = 120.0f;
  /// Metres per second squared, for speeding up, braking and turning the velocity.
  float acceleration = 8.0f;
  /// The agent counts as arrived when the remaining distance is at most this (equal counts).
  float stoppingDistance = 0.0f;

  /// Plans a path now, so remainingDistance() is current in the same frame. An unreachable
  /// `target` gets a path to the reachable point closest to it. Setting (nearly) the same
  /// destination again keeps the path; a destination that moved a little is followed by
  /// stretching the path instead of a new search. False (with a log line) when the agent is
  /// disabled or off the mesh, or no mesh lies within 50 m of `target`.
  bool SetDestination(const glm::vec3& target);
  /// The last destination asked for (kept when no new one is given).
  const glm::vec3& destination() const { return destination_; }
  /// Drops the path; the agent brakes where it is.
  void ResetPath();
  /// Puts the agent (and its object) at the mesh point nearest `position`; the destination is
  /// re-planned from there. False when no mesh lies within 2 m.
  bool Warp(const glm::vec3& position);

  /// Distance along the path from the agent to the path's end; 0 without a path.
  float remainingDistance() const;
  /// remainingDistance() <= stoppingDistance.
  bool arrived() const { return remainingDistance() <= stoppingDistance; }
  bool hasPath() const { return hasPath_; }
  /// True when the path ends short of the destination (unreachable destination).
  bool pathIsPartial() const { return partial_; }
  /// Enabled and standing on the current mesh (placing it first if the mesh was not built).
  bool isOnNavMesh();
  /// World velocity of the last step (metres per second).
  const glm::vec3& velocity() const { return velocity_; }
  /// The path's corner points from the agent's position to its end, for debug overlays.
  std::vector<glm::vec3> pathCorners() const;

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

  /// One movement step of `dt` scaled seconds (called by the navigation system).
  void Step(float dt);

 private:
  struct Impl;
  bool EnsurePlaced();
  bool Place(const glm::vec3& position);
  bool Plan(const glm::vec3& target);
  void WriteTransform(const glm::vec3& p);
  /// Corners after the agent's position; `complete` is cleared when the list is cut short.
  std::vector<glm::vec3> Corners(bool* complete) const;
  float PathLength(const std::vector<glm::vec3>& corners, bool complete) const;

  std::unique_ptr<Impl> impl_;
  glm::vec3 destination_{0.0f};
  glm::vec3 velocity_{0.0f};
  glm::vec3 written_{0.0f};  // where the agent last put its object
  float currentSpeed_ = 0.0f;
  int stretches_ = 0;  // destination moves followed without a new search
  bool needPlace_ = true;
  bool warnedOff_ = false;
  bool hasPath_ = false;
  bool partial_ = false;
};

}  // namespace engine
