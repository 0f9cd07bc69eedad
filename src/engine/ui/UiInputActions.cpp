/*
 * Teaches the QA input script three actions: click, drag and slider. Each has a validate step that
 * returns a problem text, or an empty string when the line is acceptable, and a begin step that
 * relies on that check. Click and drag also have an end step, matched to its begin by the address
 * of the script line's Value, so both must receive the same object. Click and drag work through
 * fingers, while slider sets the value directly.
 */
#include "engine/ui/UiInputActions.h"

#include <map>
#include <string>

#include "engine/qa/InputScript.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiModule.h"

namespace engine {

namespace {

std::string NeedsTarget(const Value& j) {
  if (!j.Get("target").isString() || j.Get("target").asString().empty()) {
    return "needs \"target\": the object name (or path) of the UI element";
  }
  return {};
}

// Accepts an array of exactly two numbers. Point indexes its argument unchecked and depends on
// this having passed.
bool IsPoint(const Value& j, const char* key) {
  const Value& p = j.Get(key);
  return p.isArray() && p.size() == 2 && p[0].isNumber() && p[1].isNumber();
}

glm::vec2 Point(const Value& p) {
  return {p[0].asFloat(), p[1].asFloat()};
}

/// Scripted fingers of running clicks, by script line.
struct ClickFingers {
  // Holds the finger id and the press position, so the lift happens where the press did even if
  // the button has moved meanwhile.
  std::map<const Value*, std::pair<int, glm::vec2>> byLine;
};

}  // namespace

void RegisterUiInputActions(InputScript& script) {
  InputScript::Action click;
  click.validate = NeedsTarget;
  click.begin = [](Engine& e, const Value& j) {
    UiModule& ui = e.Singleton<UiModule>();
    const std::string target = j.Get("target").asString();
    // Brings the rectangles up to date first, so the centre computed below reflects changes made
    // since the last pass.
    ui.Layout();
    Button* b = ui.FindButton(target);
    RectTransform* rt = b ? b->GetComponent<RectTransform>() : nullptr;
    glm::vec2 at;
    // Returning here stores no finger, and the matching end step then finds no entry and does
    // nothing.
    if (!rt || !ui.CenterOnScreen(*rt, &at)) {
      e.log().Warning("click: no active, interactable button named '" + target +
                      "' on a shown canvas");
      return;
    }
    const int finger = ui.NewScriptedFinger();
    e.Singleton<ClickFingers>().byLine[&j] = {finger, at};
    e.input().SetFinger(finger, at, true);
  };
  click.end = [](Engine& e, const Value& j) {
    auto& fingers = e.Singleton<ClickFingers>().byLine;
    auto it = fingers.find(&j);
    if (it == fingers.end()) return;
    e.input().SetFinger(it->second.first, it->second.second, false);
    // Removing the entry lets the same script line run again with a new finger.
    fingers.erase(it);
  };
  script.RegisterAction("click", std::move(click));

  InputScript::Action drag;
  drag.validate = [](const Value& j) -> std::string {
    if (!IsPoint(j, "from")) return "needs \"from\": [x, y] in screen pixels";
    if (!IsPoint(j, "to")) return "needs \"to\": [x, y] in screen pixels";
    return {};
  };
  drag.begin = [](Engine& e, const Value& j) {
    // Without "for" the drag lasts 0.1 seconds.
    const double seconds = j.Has("for") ? j.Get("for").asNumber() : 0.1;
    e.Singleton<UiModule>().BeginDrag(&j, Point(j.Get("from")), Point(j.Get("to")), seconds);
  };
  drag.end = [](Engine& e, const Value& j) { e.Singleton<UiModule>().EndDrag(&j); };
  script.RegisterAction("drag", std::move(drag));

  InputScript::Action slider;
  slider.validate = [](const Value& j) -> std::string {
    std::string problem = NeedsTarget(j);
    if (!problem.empty()) return problem;
    if (!j.Get("value").isNumber()) return "needs \"value\": a number";
    return {};
  };
  slider.begin = [](Engine& e, const Value& j) {
    UiModule& ui = e.Singleton<UiModule>();
    const std::string target = j.Get("target").asString();
    ui.Layout();
    if (Slider* s = ui.FindSlider(target)) {
      // SetValue clamps the number into the slider's range and does not consult IsInteractable,
      // unlike a pointer press.
      s->SetValue(j.Get("value").asFloat());
    } else {
      e.log().Warning("slider: no active slider named '" + target + "' on a shown canvas");
    }
  };
  script.RegisterAction("slider", std::move(slider));
}

}  // namespace engine
