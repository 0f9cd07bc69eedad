/*
 * Drives a hinged door from one motion value: each frame the motion advances, and the hinge
 * rotation is rebuilt from the closed pose taken in Awake. Player use arrives through Interact and
 * Activate, which test both locks before Swing starts the move. Open and Close reach Swing
 * directly. Prompt repeats the lock tests of Activate without changing state, so a change to one
 * needs the same change in the other.
 */
#include "kit/fps/SwingDoor.h"

#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "kit/fps/InteractionManager.h"
#include "kit/fps/Inventory.h"
#include "kit/fps/KitHooks.h"
#include "kit/fps/KitSound.h"

namespace kit::fps {

void SwingDoor::Awake() {
  // The scene's rotation counts as closed even with startsOpen, so it must be read before Place
  // overwrites it.
  closedRotation_ = transform().localRotation();
  motion_.Set(startsOpen);
  Place();
}

float SwingDoor::currentAngle() const {
  // With openAngle 90, outward set and the motion half eased, this gives -45.
  return (outward ? -openAngle : openAngle) * motion_.eased();
}

void SwingDoor::Place() {
  const glm::quat swing = glm::angleAxis(glm::radians(currentAngle()), glm::vec3(0.0f, 1.0f, 0.0f));
  // Starting from the closed pose each time keeps rounding errors from adding up; multiplying on
  // the right turns about the hinge's own y.
  transform().SetLocalRotation(closedRotation_ * swing);
}

void SwingDoor::Update() {
  if (motion_.Advance(engine().time().deltaTime(), swingSeconds)) Place();
}

void SwingDoor::Swing(bool open) {
  motion_.Head(open);
  PlaySoundOn(gameObject(), true, creakSound);
}

void SwingDoor::Open() {
  // A door already open or opening is left alone, so repeated calls do not replay the creak.
  if (motion_.opensNext()) Swing(true);
}

void SwingDoor::Close() {
  if (!motion_.opensNext()) Swing(false);
}

void SwingDoor::ShowLocked() {
  lockedUntil_ = engine().time().time() + lockedPromptSeconds;
}

void SwingDoor::Activate(Inventory* carried) {
  if (lockedExternally) {
    ShowLocked();
    PlaySoundOn(gameObject(), true, lockedSound);
    return;
  }
  // Read before Swing turns the motion round, because the hook test at the end needs the earlier
  // answer.
  const bool opening = motion_.opensNext();
  KitHooks& hooks = KitHooks::Of(engine());
  // Only opening asks for the key, and a null inventory counts as not carrying it.
  if (opening && !keyId.empty() && !(carried && carried->HasItem(keyId))) {
    ShowLocked();
    PlaySoundOn(gameObject(), true, lockedSound);
    if (hooks.lockedDoorWithoutKey) hooks.lockedDoorWithoutKey(*this);
    return;
  }
  // A successful use ends at once the "Locked" prompt left by an earlier try.
  lockedUntil_ = -1.0;
  Swing(opening);
  if (hooks.doorActivated) hooks.doorActivated(*this);
  if (opening && outward && hooks.outwardDoorStartedOpening) hooks.outwardDoorStartedOpening(*this);
}

void SwingDoor::Interact(InteractionManager& by) {
  Activate(by.FindInventory());
}

std::string SwingDoor::Prompt() const {
  // Tested first, so an open door locked from outside reads "Locked" rather than "Close".
  if (lockedExternally || engine().time().time() < lockedUntil_) return "Locked";
  if (!motion_.opensNext()) return "Close";
  if (keyId.empty()) return "Open";
  const InteractionManager* hand = InteractionManager::Active(engine());
  const Inventory* carried = hand ? hand->FindInventory() : nullptr;
  return carried && carried->HasItem(keyId) ? "Unlock" : "Locked";
}

void SwingDoor::Reflect(engine::Reflector& r) {
  r.Field("openAngle", openAngle);
  r.Field("outward", outward);
  r.Field("swingSeconds", swingSeconds);
  r.Field("startsOpen", startsOpen);
  r.Field("keyId", keyId);
  r.Field("lockedExternally", lockedExternally);
  r.Field("lockedPromptSeconds", lockedPromptSeconds);
  r.Field("creakSound", creakSound);
  r.Field("lockedSound", lockedSound);
  r.Operation("Open", this, &SwingDoor::Open);
  r.Operation("Close", this, &SwingDoor::Close);
  r.Operation("Unlock", this, &SwingDoor::Unlock);
  r.Operation("Lock", this, &SwingDoor::Lock);
}

}  // namespace kit::fps
