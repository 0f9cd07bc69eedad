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

std::string NeedsTarget(const nlohmann::json& j) {
  if (!j.contains("target") || !j["target"].is_string() || j["target"].get<std::string>().empty()) {
    return "needs \"target\": the object name (or path) of the UI element";
  }
  return {};
}

bool IsPoint(const nlohmann::json& j, const char* key) {
  if (!j.contains(key) || !j[key].is_array() || j[key].size() != 2) return false;
  return j[key][0].is_number() && j[key][1].is_number();
}

glm::vec2 Point(const nlohmann::json& p) {
  return {p[0].get<float>(), p[1].get<float>()};
}

/// Scripted fingers of running clicks, by script line.
struct ClickFingers {
  std::map<const nlohmann::json*, std::pair<int, glm::vec2>> byLine;
};

}  // namespace

void RegisterUiInputActions(InputScript& script) {
  InputScript::Action click;
  click.validate = NeedsTarget;
  click.begin = [](Engine& e, const nlohmann::json& j) {
    UiModule& ui = e.Singleton<UiModule>();
    const std::string target = j["target"].get<std::string>();
    ui.Layout();
    Button* b = ui.FindButton(target);
    RectTransform* rt = b ? b->GetComponent<RectTransform>() : nullptr;
    glm::vec2 at;
    if (!rt || !ui.CenterOnScreen(*rt, &at)) {
      e.log().Warning("click: no active, interactable button named '" + target +
                      "' on a shown canvas");
      return;
    }
    const int finger = ui.NewScriptedFinger();
    e.Singleton<ClickFingers>().byLine[&j] = {finger, at};
    e.input().SetFinger(finger, at, true);
  };
  click.end = [](Engine& e, const nlohmann::json& j) {
    auto& fingers = e.Singleton<ClickFingers>().byLine;
    auto it = fingers.find(&j);
    if (it == fingers.end()) return;
    e.input().SetFinger(it->second.first, it->second.second, false);
    fingers.erase(it);
  };
  script.RegisterAction("click", std::move(click));

  InputScript::Action drag;
  drag.validate = [](const nlohmann::json& j) -> std::string {
    if (!IsPoint(j, "from")) return "needs \"from\": [x, y] in screen pixels";
    if (!IsPoint(j, "to")) return "needs \"to\": [x, y] in screen pixels";
    return {};
  };
  drag.begin = [](Engine& e, const nlohmann::json& j) {
    const double seconds = j.contains("for") ? j["for"].get<double>() : 0.1;
    e.Singleton<UiModule>().BeginDrag(&j, Point(j["from"]), Point(j["to"]), seconds);
  };
  drag.end = [](Engine& e, const nlohmann::json& j) { e.Singleton<UiModule>().EndDrag(&j); };
  script.RegisterAction("drag", std::move(drag));

  InputScript::Action slider;
  slider.validate = [](const nlohmann::json& j) -> std::string {
    std::string problem = NeedsTarget(j);
    if (!problem.empty()) return problem;
    if (!j.contains("value") || !j["value"].is_number()) return "needs \"value\": a number";
    return {};
  };
  slider.begin = [](Engine& e, const nlohmann::json& j) {
    UiModule& ui = e.Singleton<UiModule>();
    const std::string target = j["target"].get<std::string>();
    ui.Layout();
    if (Slider* s = ui.FindSlider(target)) {
      s->SetValue(j["value"].get<float>());
    } else {
      e.log().Warning("slider: no active slider named '" + target + "' on a shown canvas");
    }
  };
  script.RegisterAction("slider", std::move(slider));
}

}  // namespace engine
