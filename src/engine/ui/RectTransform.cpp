/*
 * Turns anchors, size and pivot into a rectangle around the pivot and a Transform position, and
 * answers world-space queries from that stored rectangle. The queries do no layout of their own,
 * so they are as fresh as the last Layout call. Layout also remembers what it placed, so that the
 * next pass can tell an outside move from its own.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Transform.h"
#include "engine/scene/Reflect.h"

namespace engine {

void RectTransform::Layout(const glm::vec4& parentRect) {
  const glm::vec2 pMin(parentRect.x, parentRect.y);
  const glm::vec2 pSize(parentRect.z, parentRect.w);
  const glm::vec2 aMin = pMin + anchorMin * pSize;
  const glm::vec2 aMax = pMin + anchorMax * pSize;
  const glm::vec2 size = (aMax - aMin) + sizeDelta;
  const glm::vec2 reference = aMin + (aMax - aMin) * pivot;
  // The pivot is the origin: size 100 by 40 with pivot 0.5, 0.5 gives {-50, -20, 100, 40}.
  rect_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};

  Transform& t = transform();
  const glm::vec3 local = t.localPosition();
  const glm::vec2 localXY(local.x, local.y);
  // When both the Transform and anchoredPosition changed, anchoredPosition wins, as it does on the
  // first pass.
  if (placed_ && localXY != placedLocal_ && anchoredPosition == placedAnchored_) {
    anchoredPosition = localXY - reference;  // moved by code or a tween: keep the move
  }
  const glm::vec2 target = reference + anchoredPosition;
  if (target != localXY) t.SetLocalPosition({target.x, target.y, local.z});
  placedLocal_ = target;
  placedAnchored_ = anchoredPosition;
  placed_ = true;
}

void RectTransform::GetWorldCorners(glm::vec3 corners[4]) const {
  const glm::mat4& m = transform().localToWorldMatrix();
  const float x0 = rect_.x, y0 = rect_.y, x1 = rect_.x + rect_.z, y1 = rect_.y + rect_.w;
  corners[0] = glm::vec3(m * glm::vec4(x0, y0, 0, 1));
  corners[1] = glm::vec3(m * glm::vec4(x0, y1, 0, 1));
  corners[2] = glm::vec3(m * glm::vec4(x1, y1, 0, 1));
  corners[3] = glm::vec3(m * glm::vec4(x1, y0, 0, 1));
}

glm::vec3 RectTransform::worldCenter() const {
  const glm::mat4& m = transform().localToWorldMatrix();
  return glm::vec3(m * glm::vec4(rect_.x + rect_.z * 0.5f, rect_.y + rect_.w * 0.5f, 0, 1));
}

void RectTransform::Reflect(Reflector& r) {
  r.Field("anchorMin", anchorMin);
  r.Field("anchorMax", anchorMax);
  r.Field("anchoredPosition", anchoredPosition);
  r.Field("sizeDelta", sizeDelta);
  r.Field("pivot", pivot);
}

}  // namespace engine
