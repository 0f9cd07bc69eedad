/*
 * Stores rotation keys per bone and height keys for the hips, and turns a time into a full pose.
 * Sample wraps the time, then handles each track on its own: before the first key or after the
 * last it holds that key, and in between Segment finds the two neighbours to blend. Since Segment
 * stops at the first key not earlier than t, keys must be added in time order.
 */
#include "engine/anim/AnimationClip.h"

#include <cmath>

#include "engine/core/MathUtil.h"

namespace engine {

namespace {

/// Index of the key that ends the segment holding t (keys[i-1].time < t <= keys[i].time) and
/// the eased fraction inside it; t is already within the track's first and last key.
template <class K>
size_t Segment(const std::vector<K>& keys, float t, float& u) {
  // Starting at 1 keeps keys[i - 1] valid. With keys at 0 s and 2 s, t = 0.5 gives a raw fraction
  // of 0.25, eased to about 0.16.
  size_t i = 1;
  while (i + 1 < keys.size() && keys[i].time < t) ++i;
  const float span = keys[i].time - keys[i - 1].time;
  u = span > 0.0f ? SmoothStep(0.0f, 1.0f, (t - keys[i - 1].time) / span) : 1.0f;
  return i;
}

}  // namespace

HumanPose BlendPoses(const HumanPose& a, const HumanPose& b, float t) {
  HumanPose out;
  for (size_t i = 0; i < out.rotations.size(); ++i) {
    out.rotations[i] = glm::slerp(a.rotations[i], b.rotations[i], t);
  }
  out.hipsHeight = a.hipsHeight + (b.hipsHeight - a.hipsHeight) * t;
  return out;
}

// A length of zero or less becomes 1, so WrapTime and normalizedTime never divide by zero.
AnimationClip::AnimationClip(std::string name, float length, bool loop)
    : name_(std::move(name)), length_(length > 0.0f ? length : 1.0f), loop_(loop) {}

AnimationClip& AnimationClip::Key(HumanBone bone, float time, const glm::vec3& degrees) {
  tracks_[static_cast<size_t>(bone)].push_back({time, QuatFromEuler(degrees)});
  return *this;
}

AnimationClip& AnimationClip::HipsKey(float time, float fraction) {
  hips_.push_back({time, fraction});
  return *this;
}

float AnimationClip::WrapTime(float time) const {
  if (!loop_) return time;
  // fmod keeps the sign of the time, hence the correction: in a 3 s clip, 7 becomes 1 and -0.5
  // becomes 2.5.
  float t = std::fmod(time, length_);
  if (t < 0.0f) t += length_;
  return t;
}

void AnimationClip::Sample(float time, HumanPose& out) const {
  const float t = WrapTime(time);
  for (size_t b = 0; b < tracks_.size(); ++b) {
    const std::vector<Keyframe>& keys = tracks_[b];
    if (keys.empty()) {
      // Written out explicitly so that a pose object used before keeps no rotation from another
      // clip.
      out.rotations[b] = glm::quat(1, 0, 0, 0);
    } else if (t <= keys.front().time) {
      out.rotations[b] = keys.front().rotation;
    } else if (t >= keys.back().time) {
      out.rotations[b] = keys.back().rotation;
    } else {
      float u = 0.0f;
      const size_t i = Segment(keys, t, u);
      out.rotations[b] = glm::slerp(keys[i - 1].rotation, keys[i].rotation, u);
    }
  }
  if (hips_.empty()) {
    out.hipsHeight = 1.0f;
  } else if (t <= hips_.front().time) {
    out.hipsHeight = hips_.front().fraction;
  } else if (t >= hips_.back().time) {
    out.hipsHeight = hips_.back().fraction;
  } else {
    float u = 0.0f;
    const size_t i = Segment(hips_, t, u);
    out.hipsHeight = hips_[i - 1].fraction + (hips_[i].fraction - hips_[i - 1].fraction) * u;
  }
}

bool AnimationClip::MovesAnyBone() const {
  for (const auto& keys : tracks_) {
    for (const Keyframe& k : keys) {
      // w is the cosine of half the angle, and both 1 and -1 mean no turn. The tolerance ignores
      // turns below about 1.6 degrees; hips height keys are not considered.
      if (std::abs(std::abs(k.rotation.w) - 1.0f) > 1e-4f) return true;
    }
  }
  return false;
}

}  // namespace engine
