/*
 * Builds one record per requested tween and hands it to the Tweens module of the engine concerned,
 * which steps it in the tween phase. Nothing here touches a transform: the start values of
 * transform tweens stay unset until the module reads them when the delay ends. Pausing, resuming
 * and cancelling by object are passed on to the same module.
 */
#include "engine/tween/Tween.h"

#include <utility>

#include "engine/runtime/Engine.h"
#include "engine/tween/TweenRecord.h"
#include "engine/tween/Tweens.h"

namespace engine {

namespace {

using Kind = detail::TweenRecord::Kind;
using Record = detail::TweenRecord;

// Picks one axis out of a three-bit group: kRotation 0x038 has lowest bit 0x008, and shifting it
// by 1 for Y gives 0x010. This relies on Axis values being 0 to 2.
uint32_t AxisBit(uint32_t group, Axis axis) {
  // The lowest bit of the group is its x.
  const uint32_t x = group & (~group + 1u);
  return x << static_cast<int>(axis);
}

TweenHandle Request(GameObject& go, Kind kind, uint32_t mask, const glm::vec3& to, float seconds,
                    Axis axis = Axis::X) {
  Record r;
  r.kind = kind;
  r.axis = static_cast<int>(axis);
  // The raw pointer is what gets compared and used; the Ref tells whether the object still lives,
  // so both must be set together.
  r.target = &go;
  r.targetRef = &go;
  r.hasTarget = true;
  r.mask = mask;
  r.to = to;
  // With duration 0 the first step after any delay writes the end value at once.
  if (seconds < 0.0f) {
    go.engine().log().Warning("tween on " + go.path() +
                              ": a duration cannot be negative; it runs in no time");
    seconds = 0.0f;
  }
  r.duration = seconds;
  return Tweens::Of(go.engine()).Add(std::move(r));
}

// The mask stays 0, so starting this tween never ends another one, even with an owner.
TweenHandle RequestValue(Engine& e, GameObject* owner, float from, float to, float seconds,
                         std::function<void(float)> onUpdate) {
  Record r;
  r.kind = Kind::Value;
  if (owner) {
    r.target = owner;
    r.targetRef = owner;
    r.hasTarget = true;
  }
  // Tweens::Begin keeps this start for the Value kind instead of reading one.
  r.start = {from, 0.0f, 0.0f};
  r.to = {to, 0.0f, 0.0f};
  r.duration = seconds > 0.0f ? seconds : 0.0f;
  r.onUpdate = std::move(onUpdate);
  return Tweens::Of(e).Add(std::move(r));
}

}  // namespace

TweenHandle Tween::Move(GameObject& go, const glm::vec3& worldPosition, float seconds) {
  return Request(go, Kind::Move, Record::kPosition, worldPosition, seconds);
}

TweenHandle Tween::MoveLocal(GameObject& go, const glm::vec3& localPosition, float seconds) {
  return Request(go, Kind::MoveLocal, Record::kPosition, localPosition, seconds);
}

TweenHandle Tween::MoveLocalAxis(GameObject& go, Axis axis, float value, float seconds) {
  // The target number sits in x whatever the axis; r.axis selects the component it is written to.
  return Request(go, Kind::MoveLocalAxis, AxisBit(Record::kPosition, axis), {value, 0, 0}, seconds,
                 axis);
}

TweenHandle Tween::Rotate(GameObject& go, const glm::vec3& worldEulerDegrees, float seconds) {
  return Request(go, Kind::Rotate, Record::kRotation, worldEulerDegrees, seconds);
}

TweenHandle Tween::RotateLocal(GameObject& go, const glm::vec3& localEulerDegrees, float seconds) {
  return Request(go, Kind::RotateLocal, Record::kRotation, localEulerDegrees, seconds);
}

TweenHandle Tween::RotateAxis(GameObject& go, Axis axis, float degrees, float seconds,
                              Space space) {
  const Kind kind = space == Space::World ? Kind::RotateAxis : Kind::RotateLocalAxis;
  return Request(go, kind, AxisBit(Record::kRotation, axis), {degrees, 0, 0}, seconds, axis);
}

TweenHandle Tween::Scale(GameObject& go, const glm::vec3& localScale, float seconds) {
  return Request(go, Kind::Scale, Record::kScale, localScale, seconds);
}

TweenHandle Tween::ScaleXY(GameObject& go, const glm::vec2& localScale, float seconds) {
  // Gives 0x0c0, which overlaps the full scale mask 0x1c0, so ScaleXY and Scale replace each other
  // on one object.
  const uint32_t xy = AxisBit(Record::kScale, Axis::X) | AxisBit(Record::kScale, Axis::Y);
  return Request(go, Kind::ScaleXY, xy, {localScale, 0.0f}, seconds);
}

TweenHandle Tween::Value(float from, float to, float seconds, std::function<void(float)> onUpdate) {
  return RequestValue(Engine::Current(), nullptr, from, to, seconds, std::move(onUpdate));
}

TweenHandle Tween::Value(GameObject& owner, float from, float to, float seconds,
                         std::function<void(float)> onUpdate) {
  return RequestValue(owner.engine(), &owner, from, to, seconds, std::move(onUpdate));
}

void Tween::Pause(const GameObject& go) {
  Tweens::Of(go.engine()).Pause(go);
}

void Tween::Resume(const GameObject& go) {
  Tweens::Of(go.engine()).Resume(go);
}

void Tween::Cancel(const GameObject& go) {
  Tweens::Of(go.engine()).Cancel(go);
}

}  // namespace engine
