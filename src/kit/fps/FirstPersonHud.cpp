/*
 * Creates whatever HUD elements are still unset in Awake, then rewrites their content every
 * LateUpdate from an InteractionManager and its inventory. Both steps go through the public
 * references, so elements assigned beforehand are kept and a null one is skipped. The text getters
 * read the labels back, so they show the state of the last refresh.
 */
#include "kit/fps/FirstPersonHud.h"

#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "kit/fps/InteractionManager.h"
#include "kit/fps/Inventory.h"

namespace kit::fps {

namespace {

engine::GameObject* MakeElement(engine::GameObject& parent, const char* name, glm::vec2 anchor,
                                glm::vec2 position, glm::vec2 size) {
  engine::GameObject* go = parent.engine().CreateObject(name, &parent.transform());
  auto* rt = go->AddComponent<engine::RectTransform>();
  // Equal anchors pin the element to one point of its parent, which makes sizeDelta its full size.
  rt->anchorMin = rt->anchorMax = anchor;
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return go;
}

engine::Text* MakeText(engine::GameObject& go, int fontSize, engine::TextAnchor alignment) {
  auto* text = go.AddComponent<engine::Text>();
  text->fontSize = fontSize;
  text->alignment = alignment;
  text->raycastTarget = false;  // the HUD never takes a touch from the controls
  return text;
}

}  // namespace

void FirstPersonHud::Awake() {
  if (!GetComponent<engine::RectTransform>()) gameObject().AddComponent<engine::RectTransform>();
  // The scaler is considered only when the canvas is added here; an object that brings its own
  // Canvas keeps its own scaling.
  if (!GetComponent<engine::Canvas>()) {
    gameObject().AddComponent<engine::Canvas>();
    if (!GetComponent<engine::CanvasScaler>()) {
      auto* scaler = gameObject().AddComponent<engine::CanvasScaler>();
      scaler->referenceResolution = {1280.0f, 720.0f};
      scaler->matchWidthOrHeight = 1.0f;
    }
  }
  BuildMissing();
}

// Each reference is tested separately, so a scene may supply some elements and leave the rest to
// be made.
void FirstPersonHud::BuildMissing() {
  if (!crosshair) {
    engine::GameObject* go =
        MakeElement(gameObject(), "Crosshair", {0.5f, 0.5f}, {0, 0}, glm::vec2(crosshairSize));
    crosshair = go->AddComponent<engine::Image>();
    crosshair->raycastTarget = false;
    crosshair->color = crosshairColor;
  }
  if (!prompt) {
    engine::GameObject* go = MakeElement(gameObject(), "Prompt", {0.5f, 0.5f}, {0, 56}, {640, 48});
    prompt = MakeText(*go, 30, engine::TextAnchor::MiddleCenter);
  }
  if (!items) {
    engine::GameObject* go = MakeElement(gameObject(), "Items", {0.5f, 1.0f}, {0, -34}, {1000, 40});
    items = MakeText(*go, 24, engine::TextAnchor::MiddleCenter);
  }
}

std::string FirstPersonHud::promptText() const {
  engine::Text* t = prompt.get();
  return t ? t->text() : "";
}

std::string FirstPersonHud::itemsText() const {
  engine::Text* t = items.get();
  return t ? t->text() : "";
}

void FirstPersonHud::LateUpdate() {
  // Looked up again each frame when unset, so a change of active manager is followed. With no
  // manager the crosshair goes idle and both texts are emptied.
  InteractionManager* m = interaction ? interaction.get() : InteractionManager::Active(engine());
  aiming_ = m && m->target();
  if (engine::Text* t = prompt.get()) t->SetText(m ? m->prompt() : "");
  if (engine::Image* c = crosshair.get()) {
    c->color = aiming_ ? crosshairActiveColor : crosshairColor;
    if (auto* rt = c->GetComponent<engine::RectTransform>())
      rt->sizeDelta = glm::vec2(aiming_ ? crosshairActiveSize : crosshairSize);
  }
  if (engine::Text* t = items.get()) {
    std::string line;
    if (Inventory* inv = m ? m->FindInventory() : nullptr) {
      for (const std::string& id : inv->items) {
        // The gap goes in only once the line has text: names A and B give "A   B", with nothing
        // leading or trailing.
        if (!line.empty()) line += "   ";
        line += inv->DisplayName(id);
      }
    }
    t->SetText(line);
  }
}

// aiming_ is left out because each LateUpdate works it out afresh.
void FirstPersonHud::Reflect(engine::Reflector& r) {
  r.Field("interaction", interaction);
  r.Field("crosshair", crosshair);
  r.Field("prompt", prompt);
  r.Field("items", items);
  r.Field("crosshairColor", crosshairColor);
  r.Field("crosshairActiveColor", crosshairActiveColor);
  r.Field("crosshairSize", crosshairSize);
  r.Field("crosshairActiveSize", crosshairActiveSize);
}

}  // namespace kit::fps
