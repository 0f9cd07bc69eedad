#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/runtime/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiModule.h"
#include "kit/touch/VirtualInput.h"
#include "support/TestSupport.h"

namespace touchtest {

/// An engine with the interface installed (before VirtualInput, as the app does), a 1280 × 720
/// screen and one screen-space canvas of scale 1, so canvas units are screen pixels.
struct TouchWorld {
  std::unique_ptr<engine::Engine> e;
  engine::UiModule* ui = nullptr;
  kit::touch::VirtualInput* vi = nullptr;
  engine::GameObject* canvas = nullptr;

  explicit TouchWorld(std::unique_ptr<engine::Engine> engine = test::MakeEngine())
      : e(std::move(engine)) {
    engine::InstallUi(*e);
    ui = &e->Singleton<engine::UiModule>();
    vi = &kit::touch::VirtualInput::Of(*e);
    e->screen().Resize(1280, 720);
  }

  engine::GameObject* Canvas() {
    canvas = e->CreateObject("Controls");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    return canvas;
  }

  /// An image with centred anchors whose centre is at `screen` (on the canvas), or at `pos`
  /// canvas units from a non-canvas parent's centre.
  engine::GameObject* Element(const std::string& name, engine::GameObject* parent, glm::vec2 at,
                              glm::vec2 size) {
    engine::GameObject* go = e->CreateObject(name, &parent->transform());
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->anchoredPosition = parent == canvas ? at - glm::vec2(640, 360) : at;
    rt->sizeDelta = size;
    go->AddComponent<engine::Image>();
    return go;
  }

  engine::GameObject* FullScreen(const std::string& name) {
    engine::GameObject* go = Element(name, canvas, {640, 360}, {0, 0});
    auto* rt = go->GetComponent<engine::RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    return go;
  }

  /// Where a UI element's centre is on the screen now.
  glm::vec2 CentreOf(engine::GameObject* go) {
    ui->Layout();
    glm::vec2 at{-1.0f};
    ui->CenterOnScreen(*go->GetComponent<engine::RectTransform>(), &at);
    return at;
  }

  /// Puts a finger down, moves it or lifts it, then runs one frame.
  void Finger(int id, glm::vec2 at, bool down = true) {
    e->input().SetFinger(id, at, down);
    test::StepFrames(*e, 1);
  }
  void Step(int frames = 1) { test::StepFrames(*e, frames); }
};

}  // namespace touchtest
