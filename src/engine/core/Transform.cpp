/*
 * Holds each object's pose as local position, rotation and scale, and derives the world matrix and
 * world rotation from them on demand. Local setters store the value and mark the subtree dirty; a
 * world read goes through UpdateWorld, which refreshes the ancestors first and then this
 * transform. World setters convert their argument into the parent's space and end in the local
 * setters, so the marking happens in one place. SetParent also edits the sibling lists and scene
 * roots, and hands scene membership and activation to World.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/services/Log.h"

namespace engine {

// A dirty transform's descendants are all dirty (marking goes down the tree, and a world matrix
// is computed only after its parent's), so stopping at one that is already dirty misses nobody;
// and a transform is clean whenever a cache read its matrix, so its version is raised again on
// the next change after that read.
void Transform::MarkDirty() {
  if (dirty_) return;
  dirty_ = true;
  ++version_;
  for (Transform* c : children_) c->MarkDirty();
}

// Const because only the mutable caches change. The recursion stops at the first clean ancestor;
// descendants stay dirty until they are read themselves.
void Transform::UpdateWorld() const {
  if (!dirty_) return;
  // Applied to a point from right to left: scale, rotation, then translation. With position
  // (1,0,0), no rotation and scale 2, the local point (1,0,0) becomes (3,0,0).
  glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) *
                    glm::mat4_cast(localRotation_) * glm::scale(glm::mat4(1.0f), localScale_);
  if (parent_) {
    parent_->UpdateWorld();
    world_ = parent_->world_ * local;
    // Rotation is carried apart from the matrix, whose axes also contain scale. Normalising keeps
    // rounding errors from building up along deep chains.
    worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  dirty_ = false;
}

void Transform::SetLocalPosition(const glm::vec3& p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const glm::quat& q) {
  localRotation_ = glm::normalize(q);
  MarkDirty();
}
glm::vec3 Transform::localEulerAngles() const {
  return EulerFromQuat(localRotation_);
}
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
  SetLocalRotation(QuatFromEuler(degrees));
}
void Transform::SetLocalScale(const glm::vec3& s) {
  localScale_ = s;
  MarkDirty();
}

glm::vec3 Transform::position() const {
  UpdateWorld();
  return glm::vec3(world_[3]);
}
// The parent's inverse matrix turns the world point into a local one; this object's own rotation
// and scale play no part.
void Transform::SetPosition(const glm::vec3& p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}
glm::quat Transform::rotation() const {
  UpdateWorld();
  return worldRotation_;
}
// World rotation is parent times local, so local is the parent's inverse times the target: under a
// parent yawed 90 degrees, a world yaw of 120 is stored as 30.
void Transform::SetRotation(const glm::quat& q) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}
glm::vec3 Transform::eulerAngles() const {
  return EulerFromQuat(rotation());
}
void Transform::SetEulerAngles(const glm::vec3& degrees) {
  SetRotation(QuatFromEuler(degrees));
}
// Measures the matrix columns, so the result is never negative: a scale of -2 on a root reads as
// 2.
glm::vec3 Transform::lossyScale() const {
  UpdateWorld();
  return {glm::length(glm::vec3(world_[0])), glm::length(glm::vec3(world_[1])),
          glm::length(glm::vec3(world_[2]))};
}
void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
  SetPosition(p);
  SetRotation(q);
}

glm::vec3 Transform::forward() const {
  return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::up() const {
  return rotation() * glm::vec3(0, 1, 0);
}
glm::vec3 Transform::right() const {
  return rotation() * glm::vec3(1, 0, 0);
}

void Transform::Rotate(const glm::vec3& degrees, Space space) {
  const glm::quat r = QuatFromEuler(degrees);
  if (space == Space::Self) {
    // Multiplying on the right turns about the object's own axes; the world case multiplies on the
    // left.
    SetLocalRotation(localRotation_ * r);
  } else {
    SetRotation(r * rotation());
  }
}

void Transform::Rotate(const glm::vec3& axis, float degrees, Space space) {
  // An axis of almost no length has no direction to normalise, so the rotation is left as it is.
  if (glm::length(axis) < 1e-8f) return;
  const glm::quat r = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  if (space == Space::Self) {
    SetLocalRotation(localRotation_ * r);
  } else {
    SetRotation(r * rotation());
  }
}

void Transform::Translate(const glm::vec3& delta, Space space) {
  // TransformDirection ignores scale, so a delta of (0,0,1) moves an object scaled by 3 one world
  // unit, not three.
  SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::LookAt(const glm::vec3& worldPoint, const glm::vec3& up) {
  const glm::vec3 dir = worldPoint - position();
  if (glm::length(dir) < 1e-8f) return;
  SetRotation(LookRotation(dir, up));
}
void Transform::LookAt(const Transform& target, const glm::vec3& up) {
  LookAt(target.position(), up);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
  UpdateWorld();
  return glm::vec3(world_ * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  UpdateWorld();
  return glm::vec3(glm::inverse(world_) * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const {
  return rotation() * d;
}
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const {
  return glm::inverse(rotation()) * d;
}
glm::vec3 Transform::TransformVector(const glm::vec3& v) const {
  UpdateWorld();
  // A w of 0 drops the translation, where TransformPoint's 1 keeps it.
  return glm::vec3(world_ * glm::vec4(v, 0.0f));
}
const glm::mat4& Transform::localToWorldMatrix() const {
  UpdateWorld();
  return world_;
}
glm::mat4 Transform::worldToLocalMatrix() const {
  return glm::inverse(localToWorldMatrix());
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

// Takes one path part per level: "Arm/Hand" looks for a direct child "Arm", then for "Hand" below
// it. The first match in sibling order is final, with no return to a later child of the same name.
// An empty path yields this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty() && at) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : at->children_) {
      if (c->gameObject().name() == part && !c->gameObject().isDestroying()) {
        next = c;
        break;
      }
    }
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(at);
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) {
    const Scene* s = gameObject().scene();
    if (!s) return 0;
    const auto& roots = s->rootObjects();
    return static_cast<int>(std::find(roots.begin(), roots.end(), &gameObject()) - roots.begin());
  }
  return static_cast<int>(std::find(parent_->children_.begin(), parent_->children_.end(), this) -
                          parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& list = parent_->children_;
  list.erase(std::find(list.begin(), list.end(), this));
  // Clamped after the erase, so the upper bound means last place: with three children, two remain
  // and an index of 5 becomes 2.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &ancestor) return true;
  }
  return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  GameObject& go = gameObject();
  if (parent && parent->IsChildOf(*this)) {
    go.world_->log().Warning("SetParent: " + go.path() +
                             " cannot become a child of itself or of its own descendant");
    return;
  }
  // The world pose must be read before relinking, since afterwards the same calls would go through
  // the new parent.
  const glm::vec3 worldPos = position();
  const glm::quat worldRot = rotation();
  const glm::vec3 worldScale = lossyScale();

  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  } else if (go.scene()) {
    go.scene()->RemoveRoot(&go);
  }
  parent_ = parent;
  Scene* scene = parent ? parent->gameObject().scene() : go.scene();
  if (parent) {
    parent->children_.push_back(this);
  } else if (scene) {
    scene->AddRoot(&go);
  }
  go.world_->MoveToScene(go, scene);
  // The reads above left this transform clean, so MarkDirty does not return early: it raises the
  // version and reaches the descendants, whose world poses hang on the new parent.
  MarkDirty();
  dirty_ = true;
  for (Transform* c : children_) c->MarkDirty();

  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    if (parent) {
      // Divides out the parent's scale per axis: a world scale of 6 under a parent scale of 2 is
      // stored as 3. A zero parent axis cannot be divided by, so the world value is stored there.
      const glm::vec3 ps = parent->lossyScale();
      SetLocalScale({ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                     ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                     ps.z != 0 ? worldScale.z / ps.z : worldScale.z});
    } else {
      SetLocalScale(worldScale);
    }
  }
  // Comes last because it may run OnEnable or OnDisable, which then see the finished hierarchy and
  // pose.
  go.world_->ApplyParentActivation(go);
}

}  // namespace engine
