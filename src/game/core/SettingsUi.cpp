/*
 * Assembles interface pieces from engine objects and components, starting from a canvas and
 * nesting the rest under a given parent transform. Rect creates the fixed-size node that Panel,
 * Label and Slider start from; Panel adds an image to it, and Button builds on Panel and Fill. The
 * functions hold no state: the engine passed in creates the objects, and the returned pointers let
 * the caller go on adjusting or nesting. Press handling depends on which graphics are raycast
 * targets, so decorative parts switch that off and leave the press to one graphic per control.
 */
#include "game/core/SettingsUi.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace game {

// The object is created without a parent; other pieces go on it when its transform is passed to
// them as `parent`.
engine::GameObject* SettingsUi::Canvas(engine::Engine& e, const std::string& name,
                                       int sortingOrder) {
  engine::GameObject* go = e.CreateObject(name);
  go->AddComponent<engine::RectTransform>();
  go->AddComponent<engine::Canvas>()->sortingOrder = sortingOrder;
  auto* scaler = go->AddComponent<engine::CanvasScaler>();
  scaler->uiScaleMode = engine::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {1280.0f, 720.0f};
  scaler->matchWidthOrHeight = 0.5f;
  // Its panels stay clear of a notch, as on every screen canvas.
  go->AddComponent<engine::SafeArea>();
  return go;
}

engine::GameObject* SettingsUi::Rect(engine::Engine& e, const std::string& name,
                                     engine::Transform* parent, glm::vec2 anchor,
                                     glm::vec2 position, glm::vec2 size) {
  engine::GameObject* go = e.CreateObject(name, parent);
  auto* rt = go->AddComponent<engine::RectTransform>();
  // With both anchors on one point the parent's size adds nothing, so sizeDelta is the full width
  // and height.
  rt->anchorMin = rt->anchorMax = anchor;
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return go;
}

engine::GameObject* SettingsUi::Fill(engine::Engine& e, const std::string& name,
                                     engine::Transform* parent, float inset) {
  engine::GameObject* go = e.CreateObject(name, parent);
  auto* rt = go->AddComponent<engine::RectTransform>();
  rt->anchorMin = {0.0f, 0.0f};
  rt->anchorMax = {1.0f, 1.0f};
  rt->anchoredPosition = {0.0f, 0.0f};
  // sizeDelta is added to the stretched anchor span, so the inset counts twice: an inset of 8 in a
  // 200 by 100 parent gives 184 by 84.
  rt->sizeDelta = {-2.0f * inset, -2.0f * inset};
  return go;
}

engine::GameObject* SettingsUi::Panel(engine::Engine& e, const std::string& name,
                                      engine::Transform* parent, glm::vec2 anchor,
                                      glm::vec2 position, glm::vec2 size, glm::vec4 color,
                                      bool blocks) {
  engine::GameObject* go = Rect(e, name, parent, anchor, position, size);
  auto* image = go->AddComponent<engine::Image>();
  image->color = color;
  image->raycastTarget = blocks;
  return go;
}

engine::Text* SettingsUi::Label(engine::Engine& e, const std::string& name,
                                engine::Transform* parent, glm::vec2 anchor, glm::vec2 position,
                                glm::vec2 size, const std::string& text, int fontSize, bool centred,
                                glm::vec4 color) {
  engine::GameObject* go = Rect(e, name, parent, anchor, position, size);
  auto* t = go->AddComponent<engine::Text>();
  t->fontSize = fontSize;
  t->alignment = centred ? engine::TextAnchor::MiddleCenter : engine::TextAnchor::MiddleLeft;
  t->color = color;
  // Otherwise the text could take a press meant for a control behind it.
  t->raycastTarget = false;
  t->SetText(text);
  return t;
}

engine::Text* SettingsUi::Button(engine::Engine& e, const std::string& name,
                                 engine::Transform* parent, glm::vec2 anchor, glm::vec2 position,
                                 glm::vec2 size, const std::string& text, int fontSize,
                                 std::function<void()> onClick) {
  engine::GameObject* go = Panel(e, name, parent, anchor, position, size, kButton);
  auto* button = go->AddComponent<engine::Button>();
  // Panel has just added this image; it takes the presses and is also the graphic the button's
  // state colours apply to.
  button->targetGraphic = go->GetComponent<engine::Image>();
  button->highlightedColor = {0.902f, 0.902f, 0.902f, 1.0f};
  button->pressedColor = {0.659f, 0.659f, 0.659f, 1.0f};
  button->onClick.AddListener(std::move(onClick));
  engine::GameObject* label = Fill(e, "Label", &go->transform(), 0.0f);
  auto* t = label->AddComponent<engine::Text>();
  t->fontSize = fontSize;
  t->alignment = engine::TextAnchor::MiddleCenter;
  t->color = kCream;
  // The label covers the whole button, so presses must go through it to the button's image.
  t->raycastTarget = false;
  t->SetText(text);
  return t;
}

engine::Slider* SettingsUi::Slider(engine::Engine& e, const std::string& name,
                                   engine::Transform* parent, glm::vec2 anchor, glm::vec2 position,
                                   glm::vec2 size, float min, float max) {
  engine::GameObject* go = Rect(e, name, parent, anchor, position, size);
  // A clear image over the whole slider takes the presses.
  auto* hit = go->AddComponent<engine::Image>();
  hit->color = {0.0f, 0.0f, 0.0f, 0.0f};
  // Replaces the placeholder anchors and zero sizes given to Rect and Panel below, and returns the
  // rectangle for the slider to hold.
  const auto stretch = [&](engine::GameObject* g, glm::vec2 lo, glm::vec2 hi, glm::vec2 delta) {
    auto* rt = g->GetComponent<engine::RectTransform>();
    rt->anchorMin = lo;
    rt->anchorMax = hi;
    rt->anchoredPosition = {0.0f, 0.0f};
    rt->sizeDelta = delta;
    return rt;
  };
  engine::GameObject* track =
      Panel(e, "Background", &go->transform(), {0.5f, 0.5f}, {0, 0}, {0, 0}, kButton, false);
  // The track takes the middle 40% of the height: a slider 40 units high gets a band from 12 to
  // 28.
  stretch(track, {0.0f, 0.3f}, {1.0f, 0.7f}, {0.0f, 0.0f});
  engine::GameObject* fillArea =
      Rect(e, "FillArea", &go->transform(), {0.5f, 0.5f}, {0, 0}, {0, 0});
  stretch(fillArea, {0.0f, 0.3f}, {1.0f, 0.7f}, {-24.0f, 0.0f});
  engine::GameObject* fill =
      Panel(e, "Fill", &fillArea->transform(), {0.5f, 0.5f}, {0, 0}, {0, 0}, kGold, false);
  // Both x anchors start at 0, leaving only the 12 units of sizeDelta as width until the anchors
  // move.
  auto* fillRect = stretch(fill, {0.0f, 0.0f}, {0.0f, 1.0f}, {12.0f, 0.0f});
  engine::GameObject* handleArea =
      Rect(e, "HandleArea", &go->transform(), {0.5f, 0.5f}, {0, 0}, {0, 0});
  // Narrowing by 24, the handle's width, leaves room for the handle at both ends: in a 300-wide
  // slider the area is 276 wide.
  stretch(handleArea, {0.0f, 0.0f}, {1.0f, 1.0f}, {-24.0f, 0.0f});
  engine::GameObject* handle =
      Panel(e, "Handle", &handleArea->transform(), {0.5f, 0.5f}, {0, 0}, {0, 0}, kCream, false);
  auto* handleRect = stretch(handle, {0.0f, 0.0f}, {0.0f, 1.0f}, {24.0f, 8.0f});
  auto* slider = go->AddComponent<engine::Slider>();
  slider->minValue = min;
  slider->maxValue = max;
  slider->fillRect = fillRect;
  slider->handleRect = handleRect;
  return slider;
}

}  // namespace game
