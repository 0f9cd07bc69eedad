/*
 * Collects button and axis writes from several sources and turns them into one state per frame.
 * SetButton and SetAxis only edit the per-source lists and the press and release latches. Fix runs
 * the feeders first, then derives from those lists the fields that the getters read, so a write
 * made after Fix shows up only at the next one. Writing an unknown name creates its entry; reading
 * one creates nothing.
 */
#include "kit/touch/VirtualInput.h"

#include <algorithm>

#include "engine/runtime/Engine.h"

namespace kit::touch {

VirtualInput& VirtualInput::Of(engine::Engine& engine) {
  VirtualInput& v = engine.Singleton<VirtualInput>();
  // A second hook would run Fix twice a frame, and the second run, finding the latches cleared and
  // wasHeld updated, would wipe down and up.
  if (!v.installed_) {
    v.installed_ = true;
    engine.AddSystem(engine::FramePhase::Input, [&v] { v.Fix(); });
  }
  return v;
}

VirtualInput::Button* VirtualInput::FindButton(std::string_view name, bool create) {
  for (Button& b : buttons_) {
    if (b.name == name) return &b;
  }
  if (!create) return nullptr;
  // Growing the vector can move its elements, so the returned pointer is good only until the next
  // new name.
  buttons_.push_back(Button{.name = std::string(name)});
  return &buttons_.back();
}

const VirtualInput::Button* VirtualInput::FindButton(std::string_view name) const {
  for (const Button& b : buttons_) {
    if (b.name == name) return &b;
  }
  return nullptr;
}

VirtualInput::Axis* VirtualInput::FindAxis(std::string_view name, bool create) {
  for (Axis& a : axes_) {
    if (a.name == name) return &a;
  }
  if (!create) return nullptr;
  axes_.push_back(Axis{.name = std::string(name)});
  return &axes_.back();
}

const VirtualInput::Axis* VirtualInput::FindAxis(std::string_view name) const {
  for (const Axis& a : axes_) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

bool VirtualInput::GetButton(std::string_view name) const {
  const Button* b = FindButton(name);
  return b && b->held;
}

bool VirtualInput::GetButtonDown(std::string_view name) const {
  const Button* b = FindButton(name);
  return b && b->down;
}

bool VirtualInput::GetButtonUp(std::string_view name) const {
  const Button* b = FindButton(name);
  return b && b->up;
}

float VirtualInput::GetAxis(std::string_view name) const {
  const Axis* a = FindAxis(name);
  return a ? a->fixed : 0.0f;
}

void VirtualInput::SetButton(std::string_view name, int source, bool held) {
  Button& b = *FindButton(name, true);
  // Only the first holder and the last release set a latch: with sources 1 and 2 holding,
  // releasing 1 changes nothing and releasing 2 sets released.
  const bool before = !b.holders.empty();
  auto it = std::find(b.holders.begin(), b.holders.end(), source);
  if (held && it == b.holders.end()) b.holders.push_back(source);
  if (!held && it != b.holders.end()) b.holders.erase(it);
  const bool after = !b.holders.empty();
  if (after && !before) b.pressed = true;
  if (!after && before) b.released = true;
}

void VirtualInput::SetAxis(std::string_view name, int source, float value) {
  Axis& a = *FindAxis(name, true);
  for (auto& [id, v] : a.values) {
    if (id == source) {
      v = value;
      return;
    }
  }
  a.values.emplace_back(source, value);
}

void VirtualInput::ReleaseSource(int source) {
  for (Button& b : buttons_) {
    if (std::find(b.holders.begin(), b.holders.end(), source) != b.holders.end()) {
      // Going through SetButton sets the release latch if this was the last holder. The name
      // already exists, so buttons_ does not grow during the loop.
      SetButton(b.name, source, false);
    }
  }
  for (Axis& a : axes_) {
    std::erase_if(a.values, [source](const auto& p) { return p.first == source; });
  }
}

void VirtualInput::Fix() {
  for (const auto& feed : feeders_) feed();
  for (Button& b : buttons_) {
    const bool now = !b.holders.empty();
    b.held = now;
    // A press and release between two fixes still counts as a press; it reads as down and up
    // in the same frame.
    b.down = b.pressed || (now && !b.wasHeld);
    // A release and new press between two fixes gives down and up together while held stays true.
    b.up = b.released || (!now && b.wasHeld);
    b.wasHeld = now;
    b.pressed = b.released = false;
  }
  for (Axis& a : axes_) {
    float sum = 0.0f;
    for (const auto& [id, v] : a.values) sum += v;
    // Clamping the finished sum lets opposing sources cancel: 1.0, 0.8 and -1.0 give 0.8, where
    // clamping at each step would give 0.
    if (a.name == kHorizontal || a.name == kVertical) sum = std::clamp(sum, -1.0f, 1.0f);
    a.fixed = sum;
  }
}

}  // namespace kit::touch
