/*
 * Turns the view direction into at most one usable target per frame, and carries one object
 * between the hand and the world. Update refreshes target_ through Aim, then passes a button press
 * to Interact, which calls the target or falls back to Drop. Hold and Drop mirror each other: Hold
 * records in heldColliders_, heldBody_ and heldBodyWasKinematic_ what it switches off, and Drop
 * restores from that record, so it must stay untouched while an object is held.
 */
#include "kit/fps/InteractionManager.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "kit/fps/Interactable.h"
#include "kit/fps/Inventory.h"
#include "kit/fps/KitHooks.h"
#include "kit/fps/KitSound.h"
#include "kit/fps/Pickup.h"
#include "kit/touch/VirtualInput.h"

namespace kit::fps {

namespace {
/// Enabled managers of one engine, in the order they were enabled.
struct ActiveManagers {
  std::vector<InteractionManager*> list;
};
/// Room kept between a dropped object and a wall in front of the player.
constexpr float kDropClearance = 0.2f;
}  // namespace

// The list is in enabling order: with A enabled before B the answer is B, and A again once B is
// disabled.
InteractionManager* InteractionManager::Active(engine::Engine& engine) {
  auto& list = engine.Singleton<ActiveManagers>().list;
  return list.empty() ? nullptr : list.back();
}

Interactable* InteractionManager::target() const {
  return target_.get();
}

// Checks the target before the held object, the same order as Interact, so the words match what a
// press would do.
std::string InteractionManager::prompt() const {
  if (Interactable* t = target_.get()) return t->Prompt();
  engine::GameObject* held = held_.get();
  if (!held) return "";
  const Pickup* item = held->GetComponent<Pickup>();
  return item ? item->heldPrompt : "Drop";
}

engine::GameObject* InteractionManager::heldObject() const {
  return held_.get();
}

engine::Transform* InteractionManager::ViewTransform() const {
  if (engine::Transform* view = viewCamera.get()) return view;
  engine::Camera* main = engine::Camera::main();
  return main ? &main->transform() : nullptr;
}

Inventory* InteractionManager::FindInventory() const {
  if (Inventory* inv = inventory.get()) return inv;
  return gameObject().GetComponentInParent<Inventory>();
}

void InteractionManager::Awake() {
  // Installs the virtual input's frame hook now, so the first frame already reads it.
  touch::VirtualInput::Of(engine());
}

void InteractionManager::OnEnable() {
  engine().Singleton<ActiveManagers>().list.push_back(this);
}

void InteractionManager::OnDisable() {
  auto& list = engine().Singleton<ActiveManagers>().list;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // Aim no longer runs from Update while disabled, so a target left here would go stale. The held
  // object is kept.
  target_ = nullptr;
}

void InteractionManager::Update() {
  // Aim comes first so that a press acts on what is in view this frame, not on last frame's
  // target.
  Aim();
  if (touch::VirtualInput::Of(engine()).GetButtonDown(touch::VirtualInput::kInteract)) Interact();
}

void InteractionManager::Aim() {
  // Cleared up front, so each early return below leaves no target.
  target_ = nullptr;
  engine::Transform* view = ViewTransform();
  if (!view) return;
  const engine::Ray ray{view->position(), glm::normalize(view->forward())};
  engine::RaycastHit hit;
  if (!engine::Physics::Of(engine()).Raycast(ray, range, &hit) || !hit.collider) return;
  // Only the hit object itself counts (its rigid body's object, else the collider's own): a
  // door whose door box is switched off cannot be used although its leaf still blocks.
  if (!hit.gameObject) return;
  // The first component that qualifies wins; one that is disabled or refuses CanInteract does not
  // block the others on the same object.
  for (Interactable* candidate : hit.gameObject->GetComponents<Interactable>()) {
    if (candidate->isActiveAndEnabled() && candidate->CanInteract()) {
      target_ = candidate;
      return;
    }
  }
}

void InteractionManager::Interact() {
  if (Interactable* t = target_.get()) {
    t->Interact(*this);
  } else if (held_) {
    Drop();
  }
}

engine::Transform* InteractionManager::HandAnchor() {
  if (engine::Transform* anchor = hand.get()) return anchor;
  engine::Transform* view = ViewTransform();
  if (!view) return nullptr;
  engine::GameObject* made = engine().CreateObject("Hand", view);
  made->transform().SetLocalPosition(handOffset);
  // Kept in `hand`, so later holds reuse this anchor; changing handOffset afterwards does not move
  // it.
  hand = &made->transform();
  return hand.get();
}

void InteractionManager::Hold(engine::GameObject& go) {
  if (held_.get() == &go) return;
  // Must run before heldColliders_ is refilled, since Drop restores the old object from it. It
  // also precedes the anchor check, so a failed hold still lets go of the old object.
  if (held_) Drop();
  engine::Transform* anchor = HandAnchor();
  if (!anchor) {
    engine().log().Warning(gameObject().path() + ": cannot hold " + go.path() +
                           ": no view camera (set viewCamera or "
                           "tag a camera \"MainCamera\")");
    return;
  }
  heldColliders_.clear();
  for (engine::Collider* c : go.GetComponentsInChildren<engine::Collider>(true)) {
    // Colliders that were already off are not recorded, so Drop does not switch them on.
    if (!c->enabled()) continue;
    c->SetEnabled(false);
    heldColliders_.emplace_back(c);
  }
  heldBody_ = go.GetComponent<engine::Rigidbody>();
  if (engine::Rigidbody* body = heldBody_.get()) {
    heldBodyWasKinematic_ = body->isKinematic;
    body->isKinematic = true;
  }
  go.SetActive(true);
  go.transform().SetParent(anchor, false);
  go.transform().SetLocalPosition(glm::vec3(0.0f));
  go.transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
  held_ = &go;
}

void InteractionManager::Drop() {
  engine::GameObject* go = held_.get();
  if (!go) return;
  go->transform().SetParent(nullptr, true);
  if (engine::Transform* view = ViewTransform()) {
    const glm::vec3 eye = view->position();
    const glm::vec3 dir = glm::normalize(view->forward());
    // With the default 0.8 the ray reaches 1.0: a wall at 0.9 gives 0.7, one at 0.25 is raised to
    // the 0.1 minimum, and no hit keeps 0.8.
    float distance = dropDistance;
    engine::RaycastHit hit;
    // The held colliders are still off, so the ray cannot meet the object itself.
    if (engine::Physics::Of(engine()).Raycast({eye, dir}, dropDistance + kDropClearance, &hit))
      distance = std::max(0.1f, hit.distance - kDropClearance);
    go->transform().SetPosition(eye + dir * distance);
    // Uses only the horizontal part of the view, so the object is not tilted by the camera's
    // pitch; looking almost straight up or down leaves no heading, and the rotation is kept.
    const glm::vec3 heading{dir.x, 0.0f, dir.z};
    if (glm::length(heading) > 1e-4f) go->transform().LookAt(go->transform().position() + heading);
  }
  // Done after the move, so the colliders come back at the drop point and not at the hand.
  for (const auto& c : heldColliders_) {
    if (engine::Collider* collider = c.get()) collider->SetEnabled(true);
  }
  if (engine::Rigidbody* body = heldBody_.get()) {
    body->isKinematic = heldBodyWasKinematic_;
    body->SetVelocity(glm::vec3(0.0f));
  }
  if (Pickup* pickup = go->GetComponent<Pickup>()) {
    if (Inventory* inv = FindInventory()) inv->RemoveItem(pickup->itemId);
  }
  // Cleared before the hook runs, so a hook that asks heldObject() gets null and can call Hold
  // without dropping this object again.
  ClearHeldObject();
  if (auto& hook = KitHooks::Of(engine()).heldObjectDropped) hook(*go);
}

void InteractionManager::ClearHeldObject() {
  held_ = nullptr;
  heldColliders_.clear();
  heldBody_ = nullptr;
}

void InteractionManager::PlaySound(const std::string& clipName) {
  if (clipName.empty()) return;
  if (!sound_) sound_ = engine().CreateObject("InteractionSound", &transform());
  PlaySoundOn(*sound_, false, clipName);
}

void InteractionManager::Reflect(engine::Reflector& r) {
  r.Field("viewCamera", viewCamera);
  r.Field("range", range);
  r.Field("hand", hand);
  r.Field("handOffset", handOffset);
  r.Field("dropDistance", dropDistance);
  r.Field("inventory", inventory);
  r.Operation("Interact", this, &InteractionManager::Interact);
  r.Operation("Drop", this, &InteractionManager::Drop);
  r.Operation("ClearHeldObject", this, &InteractionManager::ClearHeldObject);
}

}  // namespace kit::fps
