/*
 * Slides an object between its closed position and an open one. Open and Close only turn motion_
 * toward an end and play the sound; Update advances it, and Place computes the position afresh
 * from closedPosition_, so errors do not build up.
 */
#include "kit/fps/Drawer.h"

#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "kit/fps/KitSound.h"

namespace kit::fps {

void Drawer::Awake() {
  // The placed position counts as closed even with startsOpen, so it must be read before Place
  // moves the object.
  closedPosition_ = transform().localPosition();
  motion_.Set(startsOpen);
  Place();
}

void Drawer::Toggle() {
  if (motion_.opensNext()) {
    Open();
  } else {
    Close();
  }
}

void Drawer::Open() {
  // Already heading open: no second sound.
  if (!motion_.opensNext()) return;
  motion_.Head(true);
  PlaySoundOn(gameObject(), true, slideSound);
}

void Drawer::Close() {
  if (motion_.opensNext()) return;
  motion_.Head(false);
  PlaySoundOn(gameObject(), true, slideSound);
}

std::string Drawer::Prompt() const {
  return motion_.opensNext() ? "Open" : "Close";
}

void Drawer::Update() {
  if (motion_.Advance(engine().time().deltaTime(), slideSeconds)) Place();
}

void Drawer::Place() {
  // Rotated into the parent's space, which SetLocalPosition expects.
  const glm::vec3 out = transform().localRotation() * glm::vec3(0.0f, 0.0f, distance);
  transform().SetLocalPosition(closedPosition_ + out * motion_.eased());
}

void Drawer::Reflect(engine::Reflector& r) {
  r.Field("distance", distance);
  r.Field("slideSeconds", slideSeconds);
  r.Field("startsOpen", startsOpen);
  r.Field("slideSound", slideSound);
  r.Operation("Open", this, &Drawer::Open);
  r.Operation("Close", this, &Drawer::Close);
  r.Operation("Toggle", this, &Drawer::Toggle);
}

}  // namespace kit::fps
