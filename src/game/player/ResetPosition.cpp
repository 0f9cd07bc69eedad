/*
 * Writes a fixed local position when the object is switched on or off, each case behind its own
 * switch. The values are relative to the parent, so the resulting world position follows the
 * parent.
 */
#include "game/player/ResetPosition.h"

#include "engine/core/Transform.h"
#include "engine/scene/Reflect.h"

namespace game {

void ResetPosition::OnEnable() {
  if (resetOnEnable) Reset();
}

void ResetPosition::OnDisable() {
  if (resetOnDisable) Reset();
}

void ResetPosition::Reset() {
  transform().SetLocalPosition({xValue, yValue, zValue});
}

void ResetPosition::Reflect(engine::Reflector& r) {
  r.Field("xValue", xValue);
  r.Field("yValue", yValue);
  r.Field("zValue", zValue);
  r.Field("resetOnEnable", resetOnEnable);
  r.Field("resetOnDisable", resetOnDisable);
}

}  // namespace game
