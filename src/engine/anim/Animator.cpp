/*
 * Turns a state name into bone rotations: Play picks a clip, and each Tick samples it, blends it
 * with the pose frozen at the last change while a fade runs, writes the bones and then runs the IK
 * pass on top. Bind must capture the rest pose before the first write, since poses are offsets
 * from it. Tick stores shownPose_ before IK and Play copies it as the start of the next fade, so
 * IK corrections never enter a blend.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/HumanClips.h"
#include "engine/anim/TwoBoneIK.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"

namespace engine {

namespace {

// Searches depth-first below `t`, excluding `t` itself; the first match wins when names repeat.
Transform* FindDescendant(Transform& t, std::string_view name) {
  for (Transform* child : t.children()) {
    if (child->gameObject().name() == name) return child;
    if (Transform* found = FindDescendant(*child, name)) return found;
  }
  return nullptr;
}

struct Chain {
  HumanBone upper;
  HumanBone lower;
  HumanBone end;
  bool arm;
};

// Indexed by AvatarIKGoal, so the rows must keep that enum's order: left foot, right foot, left
// hand, right hand.
constexpr Chain kChains[] = {
    {HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot, false},
    {HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot, false},
    {HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand, true},
    {HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand, true},
};

size_t Index(HumanBone b) {
  return static_cast<size_t>(b);
}

}  // namespace

void Animator::Reflect(Reflector& r) {
  r.Field("speed", speed);
  r.Field("defaultState", defaultState);
  r.Field("crossFadeDuration", crossFadeDuration);
  r.Operation("Play", this, &Animator::Play);
}

void Animator::Awake() {
  AnimationSystem::For(engine()).Add(this);
  // A state chosen by Play before Awake is kept.
  if (!clip_) {
    if (const AnimationClip* c = HumanClips::Find(defaultState)) {
      clip_ = c;
      state_ = defaultState;
    } else {
      engine().log().Warning("Animator on '" + gameObject().path() + "': default state '" +
                             defaultState + "' is not a known state; using 'Idle'");
      clip_ = HumanClips::Find("Idle");
      state_ = "Idle";
    }
  }
}

void Animator::Play(const std::string& state) {
  // Lets callers ask for the same state every frame without restarting it.
  if (clip_ && state == state_) return;
  const AnimationClip* next = HumanClips::Find(state);
  if (!next) {
    if (std::find(reportedUnknown_.begin(), reportedUnknown_.end(), state) ==
        reportedUnknown_.end()) {
      reportedUnknown_.push_back(state);
      engine().log().Warning("Animator on '" + gameObject().path() + "': no state named '" + state +
                             "'; keeping '" + state_ + "' (states are listed in docs/anim.md)");
    }
    return;
  }
  clip_ = next;
  state_ = state;
  stateTime_ = 0.0f;
  // Before the first pose there is nothing to blend from: the new state shows at once.
  fading_ = ticked_ && crossFadeDuration > 0.0f;
  fadeTime_ = 0.0f;
  // The last blended pose, even one halfway through a fade, becomes the start, so interrupting a
  // fade causes no jump.
  fromPose_ = shownPose_;
}

const std::string& Animator::currentState() const {
  return state_;
}

float Animator::normalizedTime() const {
  // For example, 4.5 s into the 3 s Idle gives 1.5.
  return clip_ ? stateTime_ / clip_->length() : 0.0f;
}

Transform* Animator::GetBoneTransform(HumanBone bone) {
  if (!bound_) Bind();
  return bone == HumanBone::Count ? nullptr : bones_[Index(bone)].get();
}

// Runs once, from the first Tick or GetBoneTransform, whichever comes first; the rotations the
// bones have at that moment become their rest.
void Animator::Bind() {
  bound_ = true;
  std::string missing;
  for (int i = 0; i < kHumanBoneCount; ++i) {
    Transform* t = FindDescendant(transform(), kHumanBoneNames[i]);
    bones_[i] = t;
    if (t) {
      restRotations_[i] = t->localRotation();
    } else {
      missing += (missing.empty() ? "" : ", ") + std::string(kHumanBoneNames[i]);
    }
  }
  if (Transform* hips = bones_[Index(HumanBone::Hips)].get()) restHips_ = hips->localPosition();
  if (!missing.empty()) {
    engine().log().Warning("Animator on '" + gameObject().path() + "': rig bones missing (" +
                           missing + "); add child objects with these names to animate them");
  }
}

void Animator::ApplyPose(const HumanPose& pose) {
  for (int i = 0; i < kHumanBoneCount; ++i) {
    // Starts from the stored rest, not the current rotation, so offsets don't pile up from frame
    // to frame.
    if (Transform* t = bones_[i].get()) t->SetLocalRotation(restRotations_[i] * pose.rotations[i]);
  }
  if (Transform* hips = bones_[Index(HumanBone::Hips)].get()) {
    // Only the height scales: with a rest height of 0.9, Sit's 0.56 puts the hips at 0.504.
    hips->SetLocalPosition({restHips_.x, restHips_.y * pose.hipsHeight, restHips_.z});
  }
}

void Animator::Tick(float dt) {
  if (!bound_) Bind();
  if (!clip_) return;
  // A state requested before the first frame starts at zero and is shown at once.
  if (ticked_) {
    // The fade advances by the same scaled step, so at speed 2 a 0.15 s fade takes 0.075 s.
    const float step = dt * speed;
    stateTime_ += step;
    if (fading_) fadeTime_ += step;
  }
  ticked_ = true;

  HumanPose pose;
  clip_->Sample(stateTime_, pose);
  if (fading_) {
    const float w = crossFadeDuration > 0.0f ? fadeTime_ / crossFadeDuration : 1.0f;
    if (w >= 1.0f) {
      fading_ = false;
    } else {
      // With 0.05 s of a 0.15 s fade done, w is 1/3; the floor of 0 covers a negative speed, which
      // runs fadeTime_ backward.
      pose = BlendPoses(fromPose_, pose, std::max(0.0f, w));
    }
  }
  shownPose_ = pose;
  ApplyPose(pose);
  RunIKPass();
}

void Animator::RunIKPass() {
  // Callbacks come first so that goals they set are solved in this same frame, against the pose
  // just applied.
  for (Behaviour* b : gameObject().GetComponents<Behaviour>()) {
    if (b->isActiveAndEnabled()) b->OnAnimatorIK(0);
  }
  for (size_t g = 0; g < goals_.size(); ++g) {
    const Goal& goal = goals_[g];
    const Chain& chain = kChains[g];
    Transform* upper = bones_[Index(chain.upper)].get();
    Transform* lower = bones_[Index(chain.lower)].get();
    Transform* end = bones_[Index(chain.end)].get();
    if (!upper || !lower || !end) continue;
    // Taken before the solve, which can turn the end bone along with its parents; the slerp below
    // must start from the animated rotation.
    const glm::quat animatedEnd = end->rotation();
    // Without hasPosition, a weight set alone would drag the limb toward the default position (0,
    // 0, 0).
    if (goal.positionWeight > 0.0f && goal.hasPosition) {
      const glm::vec3 from = end->position();
      const glm::vec3 target = from + (goal.position - from) * goal.positionWeight;
      // Elbows bend backward, knees forward: the hint sits off the animated middle joint.
      const glm::vec3 bend = transform().forward() * (chain.arm ? -1.0f : 1.0f);
      // Upper plus lower segment length, so the hint's offset grows and shrinks with the rig.
      const float limb = glm::length(lower->position() - upper->position()) +
                         glm::length(end->position() - lower->position());
      SolveTwoBoneIK(*upper, *lower, *end, target, lower->position() + bend * limb);
    }
    if (goal.rotationWeight > 0.0f && goal.hasRotation) {
      end->SetRotation(glm::slerp(animatedEnd, goal.rotation, goal.rotationWeight));
    }
  }
}

Animator::Goal* Animator::GoalFor(AvatarIKGoal goal) {
  // A negative value converts to a huge size_t, so one comparison catches both ends.
  const auto i = static_cast<size_t>(goal);
  if (i >= goals_.size()) {
    engine().log().Warning("Animator: unknown IK goal; use AvatarIKGoal::LeftHand and the like");
    return nullptr;
  }
  return &goals_[i];
}

void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
  if (Goal* g = GoalFor(goal)) g->positionWeight = glm::clamp(weight, 0.0f, 1.0f);
}

void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
  if (Goal* g = GoalFor(goal)) g->rotationWeight = glm::clamp(weight, 0.0f, 1.0f);
}

void Animator::SetIKPosition(AvatarIKGoal goal, const glm::vec3& worldPosition) {
  if (Goal* g = GoalFor(goal)) {
    g->position = worldPosition;
    g->hasPosition = true;
  }
}

void Animator::SetIKRotation(AvatarIKGoal goal, const glm::quat& worldRotation) {
  if (Goal* g = GoalFor(goal)) {
    g->rotation = worldRotation;
    g->hasRotation = true;
  }
}

float Animator::GetIKPositionWeight(AvatarIKGoal goal) const {
  const auto i = static_cast<size_t>(goal);
  return i < goals_.size() ? goals_[i].positionWeight : 0.0f;
}

float Animator::GetIKRotationWeight(AvatarIKGoal goal) const {
  const auto i = static_cast<size_t>(goal);
  return i < goals_.size() ? goals_[i].rotationWeight : 0.0f;
}

glm::vec3 Animator::GetIKPosition(AvatarIKGoal goal) const {
  const auto i = static_cast<size_t>(goal);
  return i < goals_.size() ? goals_[i].position : glm::vec3(0.0f);
}

glm::quat Animator::GetIKRotation(AvatarIKGoal goal) const {
  const auto i = static_cast<size_t>(goal);
  return i < goals_.size() ? goals_[i].rotation : glm::quat(1, 0, 0, 0);
}

}  // namespace engine
