/*
 * Turns the frame's mouse or touch state into samples and matches them by pointer id to the
 * presses still held. Begin picks a target and stores a press, Continue sends that same target its
 * drags and release, and Deliver calls the hooks. A press whose pointer is absent from the samples
 * is released at its last position. Hover is updated last, from the mouse alone.
 */
#include "engine/ui/PointerRouter.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiModule.h"

namespace engine {

void PointerRouter::Route(Engine& engine, UiModule& ui) {
  Input& in = engine.input();
  samples_.clear();
  const auto& touches = in.touches();
  const glm::vec2 mouse = in.mousePosition();
  const bool useMouse = touches.empty();
  if (!useMouse) {
    for (const Touch& t : touches) {
      Phase ph = Phase::Held;
      if (t.phase == TouchPhase::Began) ph = Phase::Down;
      if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) ph = Phase::Up;
      samples_.push_back({t.fingerId, t.position, t.deltaPosition, ph});
    }
  } else {
    const bool down = in.GetMouseButtonDown(0), held = in.GetMouseButton(0),
               up = in.GetMouseButtonUp(0);
    const glm::vec2 delta = mouse - lastMouse_;
    if (down) samples_.push_back({-1, mouse, {0, 0}, Phase::Down});
    if (held && !down) samples_.push_back({-1, mouse, delta, Phase::Held});
    // A press and release within one frame has `down` without `held`, and yields Down then Up so
    // the click is complete.
    if (up || (down && !held)) samples_.push_back({-1, mouse, delta, Phase::Up});
  }
  const bool mouseMoved = useMouse && mouse != lastMouse_;
  lastMouse_ = mouse;
  // An idle frame stops here, which spares it the layout pass and the hit tests.
  if (samples_.empty() && presses_.empty() && !mouseMoved) return;

  ui.Layout();  // routing sees this frame's objects and rectangles
  for (const Sample& s : samples_) {
    auto it = std::find_if(presses_.begin(), presses_.end(),
                           [&](const Press& p) { return p.id == s.id; });
    if (s.phase == Phase::Down) {
      // A new press under an id still held first ends the old one where it was last seen, so its
      // target gets its OnPointerUp.
      if (it != presses_.end()) {
        Press old = *it;
        presses_.erase(it);
        Continue(ui, old, {old.id, old.last, {0, 0}, Phase::Up}, Phase::Up);
      }
      Begin(engine, ui, s);
    } else if (it != presses_.end()) {
      if (s.phase == Phase::Up) {
        // Copied and erased before the hooks run, so the press no longer counts as held during
        // OnPointerUp.
        Press p = *it;
        presses_.erase(it);
        Continue(ui, p, s, Phase::Up);
      } else {
        Continue(ui, *it, s, Phase::Held);
      }
    }
  }
  // Pointers that vanished without a release (the mouse while fingers took over).
  for (size_t i = 0; i < presses_.size();) {
    const int id = presses_[i].id;
    const bool seen =
        std::any_of(samples_.begin(), samples_.end(), [&](const Sample& s) { return s.id == id; });
    if (seen) {
      ++i;
      continue;
    }
    Press p = presses_[i];
    presses_.erase(presses_.begin() + static_cast<std::ptrdiff_t>(i));
    Continue(ui, p, {p.id, p.last, {0, 0}, Phase::Up}, Phase::Up);
  }
  UpdateHover(ui, useMouse, mouse);
}

void PointerRouter::Begin(Engine& engine, UiModule& ui, const Sample& s) {
  GameObject* target = ui.PressTargetAt(s.position);
  const bool onUi = target != nullptr;
  if (!target && engine.pickCollider) {
    if (Camera* cam = Camera::main()) {
      target = engine.pickCollider(cam->ScreenPointToRay(s.position), cam->farClipPlane);
    }
  }
  // A press on nothing is not stored, so the pointer's later samples are ignored until its next
  // Down.
  if (!target) return;
  presses_.push_back({s.id, Ref<GameObject>(target), s.position, s.position, onUi});
  PointerEvent e;
  e.position = s.position;
  e.pressPosition = s.position;
  e.fingerId = s.id;
  e.pressed = target;
  e.hovered = onUi ? target : nullptr;
  Deliver(target, Phase::Down, e);
}

void PointerRouter::Continue(UiModule& ui, Press& p, const Sample& s, Phase phase) {
  GameObject* target = p.target.get();
  // Kept current even when the target is gone, because a release made up by Route uses this
  // position.
  p.last = s.position;
  if (!target) return;
  PointerEvent e;
  e.position = s.position;
  e.delta = s.delta;
  e.pressPosition = p.pressPosition;
  e.fingerId = p.id;
  e.pressed = target;
  // Tested again at the current position, so it can differ from `pressed` once the pointer has
  // been dragged away.
  e.hovered = p.ui ? ui.PressTargetAt(s.position) : nullptr;
  Deliver(target, phase, e);
}

void PointerRouter::Deliver(GameObject* target, Phase phase, const PointerEvent& e) {
  // Collected first because a hook may add or remove components, which would upset a loop over the
  // live list.
  std::vector<Behaviour*> receivers;
  for (const auto& c : target->components()) {
    auto* b = dynamic_cast<Behaviour*>(c.get());
    if (b && b->isActiveAndEnabled()) receivers.push_back(b);
  }
  for (Behaviour* b : receivers) {
    // Checked again because an earlier receiver's hook may have disabled this one.
    if (!b->isActiveAndEnabled()) continue;
    switch (phase) {
      case Phase::Down: b->OnPointerDown(e); break;
      case Phase::Held: b->OnPointerDrag(e); break;
      case Phase::Up: b->OnPointerUp(e); break;
    }
  }
}

void PointerRouter::UpdateHover(UiModule& ui, bool mouse, const glm::vec2& position) {
  // Stays null while fingers are in use, which clears the highlight left by the mouse. A target
  // without a Button, such as a slider, clears it too.
  Button* now = nullptr;
  if (mouse) {
    if (GameObject* go = ui.PressTargetAt(position)) now = go->GetComponent<Button>();
  }
  Button* before = hovered_.get();
  if (now == before) return;
  if (before) before->hovered_ = false;
  if (now) now->hovered_ = true;
  hovered_ = now;
}

}  // namespace engine
