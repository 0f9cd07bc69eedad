#pragma once

#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/HumanBone.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {

/// The limb ends the IK pass can pull toward a goal.
enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };

/// Poses the humanoid rig below its object (bones found by name, see HumanBone) from the
/// built-in clips (HumanClips), once per frame in FramePhase::Animation on scaled time, then runs
/// the IK pass: OnAnimatorIK(0) on every active, enabled behaviour of this object, then the goals
/// set so far are solved. Only bones move: the animator never moves its own object.
/// A disabled animator holds its last pose and runs no IK pass.
class Animator final : public Behaviour {
 public:
  /// Playback rate of the clips (1 = as made); the animator also follows the time scale.
  float speed = 1.0f;
  /// The state shown until code asks for another.
  std::string defaultState = "Idle";
  /// Seconds a change of state blends from the pose shown to the new state.
  float crossFadeDuration = 0.15f;

  /// Switches to `state`. The state already playing (or being faded into) continues; another
  /// one starts at its beginning and is faded in, except before the animator's first update,
  /// when it is shown at once. An unknown name logs once and keeps the current state.
  void Play(const std::string& state);
  const std::string& currentState() const;
  /// Seconds (scaled by speed) spent in the current state since it started.
  float stateTime() const { return stateTime_; }
  /// Position in the current clip: 0 at its start, 1 at its end; loops keep counting (2.5 =
  /// halfway through the third pass).
  float normalizedTime() const;
  bool isInTransition() const { return fading_; }
  /// The bone's Transform, or null when the rig has no such bone.
  Transform* GetBoneTransform(HumanBone bone);

  /// IK goals, read in the IK pass. Weights (0..1) and goals persist until changed; a goal with
  /// weight > 0 and no new position this pass keeps its last one. Position and rotation are in
  /// world space; the rotation is the end bone's (hand, foot) world rotation.
  void SetIKPositionWeight(AvatarIKGoal goal, float weight);
  void SetIKRotationWeight(AvatarIKGoal goal, float weight);
  void SetIKPosition(AvatarIKGoal goal, const glm::vec3& worldPosition);
  void SetIKRotation(AvatarIKGoal goal, const glm::quat& worldRotation);
  float GetIKPositionWeight(AvatarIKGoal goal) const;
  float GetIKRotationWeight(AvatarIKGoal goal) const;
  glm::vec3 GetIKPosition(AvatarIKGoal goal) const;
  glm::quat GetIKRotation(AvatarIKGoal goal) const;

  void Reflect(Reflector& r) override;
  void Awake() override;

  /// Called by the animation system each frame while active and enabled: advances by `dt`
  /// scaled seconds, poses the rig, runs the IK pass.
  void Tick(float dt);

 private:
  struct Goal {
    float positionWeight = 0.0f;
    float rotationWeight = 0.0f;
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    bool hasPosition = false;
    bool hasRotation = false;
  };
  void Bind();
  void ApplyPose(const HumanPose& pose);
  void RunIKPass();
  Goal* GoalFor(AvatarIKGoal goal);

  const AnimationClip* clip_ = nullptr;
  std::string state_;
  float stateTime_ = 0.0f;
  bool ticked_ = false;
  bool fading_ = false;
  float fadeTime_ = 0.0f;
  HumanPose fromPose_;
  HumanPose shownPose_;
  bool bound_ = false;
  std::array<Ref<Transform>, kHumanBoneCount> bones_;
  std::array<glm::quat, kHumanBoneCount> restRotations_{};
  glm::vec3 restHips_{0.0f};
  std::array<Goal, 4> goals_;
  std::vector<std::string> reportedUnknown_;
};

}  // namespace engine
