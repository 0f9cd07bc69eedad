/*
 * Gives input scripts two timed holds, one for buttons and one for axes, on top of VirtualInput.
 * For each, validate checks the line's fields, begin takes a source and sets the value, and end
 * releases that source. Begin and end are matched by the address of the script line, so its Value
 * must stay in place while the hold runs.
 */
#include "kit/touch/TouchInputActions.h"

#include <map>
#include <string>

#include "engine/qa/InputScript.h"
#include "engine/runtime/Engine.h"
#include "kit/touch/VirtualInput.h"

namespace kit::touch {

namespace {

// These arrays both decide which names pass and fill the error text, so a new name needs adding
// only here.
constexpr const char* kButtons[] = {VirtualInput::kInteract, VirtualInput::kJump,
                                    VirtualInput::kCrouch};
constexpr const char* kAxes[] = {VirtualInput::kHorizontal, VirtualInput::kVertical,
                                 VirtualInput::kCameraX, VirtualInput::kCameraY};

/// Checks that "name" is one of `names`; an empty string when it is.
template <size_t N>
std::string NeedsName(const engine::Value& j, const char* const (&names)[N], const char* what) {
  std::string list;
  for (const char* n : names) list += std::string(list.empty() ? "" : ", ") + "\"" + n + "\"";
  if (j.Get("name").isString()) {
    const std::string& name = j.Get("name").asString();
    for (const char* n : names) {
      if (name == n) return {};
    }
  }
  // A missing name, one that is not a string and an unknown one all end in this message.
  return std::string("needs \"name\": the virtual ") + what + " to hold (" + list + ")";
}

/// VirtualInput sources of running holds, by script line.
struct HoldSources {
  // Keyed by address rather than content, so two identical lines can overlap with separate
  // sources.
  std::map<const engine::Value*, int> byLine;
};

int BeginHold(engine::Engine& e, const engine::Value& j) {
  // A fresh source per hold means that ending one does not let go of another on the same button.
  const int source = VirtualInput::Of(e).NewSource();
  e.Singleton<HoldSources>().byLine[&j] = source;
  return source;
}

void EndHold(engine::Engine& e, const engine::Value& j) {
  auto& holds = e.Singleton<HoldSources>().byLine;
  auto it = holds.find(&j);
  // With no hold recorded for the line there is nothing to release, so a repeated end does
  // nothing.
  if (it == holds.end()) return;
  // Releasing the whole source works for a button or an axis, which lets both actions share this
  // function.
  VirtualInput::Of(e).ReleaseSource(it->second);
  holds.erase(it);
}

}  // namespace

void RegisterTouchInputActions(engine::InputScript& script) {
  engine::InputScript::Action button;
  button.validate = [](const engine::Value& j) { return NeedsName(j, kButtons, "button"); };
  button.begin = [](engine::Engine& e, const engine::Value& j) {
    VirtualInput::Of(e).SetButton(j.Get("name").asString(), BeginHold(e, j), true);
  };
  button.end = EndHold;
  script.RegisterAction("button", std::move(button));

  engine::InputScript::Action axis;
  axis.validate = [](const engine::Value& j) -> std::string {
    // The name is checked first, so a line wrong in both fields reports only the name.
    std::string problem = NeedsName(j, kAxes, "axis");
    if (!problem.empty()) return problem;
    if (!j.Get("value").isNumber()) return "needs \"value\": a number";
    return {};
  };
  axis.begin = [](engine::Engine& e, const engine::Value& j) {
    // The value is passed on as written, with no clamp here.
    VirtualInput::Of(e).SetAxis(j.Get("name").asString(), BeginHold(e, j),
                                j.Get("value").asFloat());
  };
  axis.end = EndHold;
  script.RegisterAction("axis", std::move(axis));
}

}  // namespace kit::touch
