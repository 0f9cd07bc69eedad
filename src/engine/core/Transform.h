#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace engine {

enum class Space { Self, World };

/// Position, rotation and scale of a game object in its parent's space, and the parent/child
/// tree. Every game object has exactly one, created with it. World values are cached and
/// recomputed lazily after a change anywhere up the tree.
class Transform final : public Component {
 public:
  // Local values, relative to the parent.
  const glm::vec3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const glm::vec3& p);
  const glm::quat& localRotation() const { return localRotation_; }
  void SetLocalRotation(const glm::quat& q);
  glm::vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);
  const glm::vec3& localScale() const { return localScale_; }
  void SetLocalScale(const glm::vec3& s);

  // World values.
  glm::vec3 position() const;
  void SetPosition(const glm::vec3& p);
  glm::quat rotation() const;
  void SetRotation(const glm::quat& q);
  /// World Euler angles in degrees, each normalised into [0, 360).
  glm::vec3 eulerAngles() const;
  void SetEulerAngles(const glm::vec3& degrees);
  glm::vec3 lossyScale() const;
  void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);

  glm::vec3 forward() const;  ///< world +z of this object
  glm::vec3 up() const;       ///< world +y
  glm::vec3 right() const;    ///< world +x

  /// Rotates by Euler angles about this object's own axes (Self) or about the world axes.
  void Rotate(const glm::vec3& degrees, Space space = Space::Self);
  void Rotate(const glm::vec3& axis, float degrees, Space space = Space::Self);
  /// Moves by `delta` given in this object's own axes (Self) or in world axes.
  void Translate(const glm::vec3& delta, Space space = Space::Self);
  /// Turns +z toward the point, +y toward `up`. Looking at its own position changes nothing.
  void LookAt(const glm::vec3& worldPoint, const glm::vec3& up = {0, 1, 0});
  void LookAt(const Transform& target, const glm::vec3& up = {0, 1, 0});

  glm::vec3 TransformPoint(const glm::vec3& p) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  /// Directions: rotation only (no scale), length kept.
  glm::vec3 TransformDirection(const glm::vec3& d) const;
  glm::vec3 InverseTransformDirection(const glm::vec3& d) const;
  /// Vectors: rotation and scale.
  glm::vec3 TransformVector(const glm::vec3& v) const;

  const glm::mat4& localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const;
  /// Raised whenever the world pose may have changed (this object or an ancestor moved, turned,
  /// was scaled or reparented); an unchanged value means an unchanged localToWorldMatrix(). For
  /// caches of world poses, such as the physics module's, which then skip what did not move.
  uint64_t worldVersion() const { return version_; }

  // Hierarchy. Children keep their scene order; the first child is stable.
  Transform* parent() const { return parent_; }
  /// Reparents (null = scene root). With worldPositionStays the world pose is kept.
  /// Refused (with a log line) when `parent` is this object or one of its descendants.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  /// A descendant by name path ("Arm/Hand"), inactive ones included; null when missing.
  Transform* Find(std::string_view path) const;
  Transform& root();
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  bool IsChildOf(const Transform& ancestor) const;

 private:
  friend class World;
  friend class GameObject;
  friend class Scene;
  void MarkDirty();
  void UpdateWorld() const;

  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1, 0, 0, 0};
  glm::vec3 localScale_{1.0f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable glm::mat4 world_{1.0f};
  mutable glm::quat worldRotation_{1, 0, 0, 0};
  mutable bool dirty_ = true;
  uint64_t version_ = 0;
};

}  // namespace engine
