/*
 * Gives animation tests a skeleton to pose and the means to measure it. MakeRig builds the named
 * bones as a tree of objects and puts an Animator on the root; Bone asks that Animator for a
 * bone's transform, and AngleBetween tells how far one rotation is from another.
 */
#pragma once

#include <cmath>
#include <string>

#include <glm/glm.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/HumanBone.h"
#include "engine/runtime/Engine.h"

namespace test {

/// A bare humanoid rig about 1.8 m tall (bones only, no meshes), facing +z, soles at the
/// object's origin, with an Animator on its root.
inline engine::GameObject* MakeRig(engine::Engine& e, const std::string& name = "Rig") {
  using engine::HumanBone;
  engine::GameObject* root = e.CreateObject(name);
  // The position is relative to the parent bone, so world heights add up along the chain.
  auto add = [&e](const char* bone, engine::GameObject* parent, glm::vec3 pos) {
    engine::GameObject* go = e.CreateObject(bone, &parent->transform());
    go->transform().SetLocalPosition(pos);
    return go;
  };
  // Heights up the body: hips 1.0, spine 1.1, chest 1.3, neck 1.55, head 1.63.
  auto* hips = add("Hips", root, {0, 1.0f, 0});
  auto* spine = add("Spine", hips, {0, 0.1f, 0});
  auto* chest = add("Chest", spine, {0, 0.2f, 0});
  auto* neck = add("Neck", chest, {0, 0.25f, 0});
  add("Head", neck, {0, 0.08f, 0});
  // Left is at negative x. The arms hang straight down, shoulder 1.52, elbow 1.22, hand 0.95; the
  // legs go hip 0.96, knee 0.51, foot 0.08.
  for (float side : {-1.0f, 1.0f}) {
    const std::string s = side < 0 ? "Left" : "Right";
    auto* upperArm = add((s + "UpperArm").c_str(), chest, {side * 0.2f, 0.22f, 0});
    auto* lowerArm = add((s + "LowerArm").c_str(), upperArm, {0, -0.3f, 0});
    add((s + "Hand").c_str(), lowerArm, {0, -0.27f, 0});
    auto* upperLeg = add((s + "UpperLeg").c_str(), hips, {side * 0.1f, -0.04f, 0});
    auto* lowerLeg = add((s + "LowerLeg").c_str(), upperLeg, {0, -0.45f, 0});
    add((s + "Foot").c_str(), lowerLeg, {0, -0.43f, 0});
  }
  // Added once the whole skeleton stands, so the Animator can find the bones however early it
  // looks for them.
  root->AddComponent<engine::Animator>();
  return root;
}

// Neither pointer is checked: the rig must have an Animator on its root and the bone must be in
// it, as MakeRig provides.
inline engine::Transform& Bone(engine::GameObject* rig, engine::HumanBone bone) {
  return *rig->GetComponent<engine::Animator>()->GetBoneTransform(bone);
}

/// Largest angle (degrees) between two rotations.
inline float AngleBetween(const glm::quat& a, const glm::quat& b) {
  // The vector part of the difference has length sin(half angle) and w is its cosine. For a
  // quarter turn both are 0.7071, atan2 gives 45 degrees, and doubled that is 90. Taking w without
  // its sign makes q and -q the same rotation, so the result lies between 0 and 180.
  const glm::quat d = glm::inverse(a) * b;
  const float s = glm::length(glm::vec3(d.x, d.y, d.z));
  return glm::degrees(2.0f * std::atan2(s, std::abs(d.w)));
}

}  // namespace test
