/*
 * Sets up an engine with the interface installed and offers helpers that build canvases,
 * rectangles, images and buttons and play finger taps through whole frames. The builders stack: an
 * image starts as a rectangle and a button as an image, each returning a pointer the caller can
 * parent to or adjust before layout. PointerRecorder is a behaviour that logs the pointer hooks
 * reaching its object, in order, for tests to compare.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiModule.h"
#include "support/TestSupport.h"

namespace uitest {

/// An engine with the interface installed and a 1280 × 720 screen.
struct UiWorld {
  std::unique_ptr<engine::Engine> e = test::MakeEngine();
  // Points at the engine's own singleton, so it is usable only while `e` lives.
  engine::UiModule* ui = nullptr;

  // The module is fetched after InstallUi has run. Tests with hand-worked pixel positions depend
  // on this screen size.
  UiWorld() {
    engine::InstallUi(*e);
    ui = &e->Singleton<engine::UiModule>();
    e->screen().Resize(1280, 720);
  }

  engine::GameObject* Canvas(const std::string& name, int sortingOrder = 0) {
    engine::GameObject* go = e->CreateObject(name);
    go->AddComponent<engine::RectTransform>();
    // Qualified because plain `Canvas` names this method inside the struct.
    go->AddComponent<engine::Canvas>()->sortingOrder = sortingOrder;
    return go;
  }

  /// A rectangle with centred anchors at `pos` (canvas units from the parent's centre).
  engine::GameObject* Rect(const std::string& name, engine::GameObject* parent, glm::vec2 pos,
                           glm::vec2 size) {
    // The parent is dereferenced, so it must not be null; root objects come from Canvas.
    engine::GameObject* go = e->CreateObject(name, &parent->transform());
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return go;
  }

  /// A rectangle stretched over its whole parent.
  engine::GameObject* FullRect(const std::string& name, engine::GameObject* parent) {
    // With stretched anchors the size is a difference from the parent's, so zero means no margin.
    engine::GameObject* go = Rect(name, parent, {0, 0}, {0, 0});
    auto* rt = go->GetComponent<engine::RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    return go;
  }

  engine::GameObject* ImageRect(const std::string& name, engine::GameObject* parent, glm::vec2 pos,
                                glm::vec2 size) {
    engine::GameObject* go = Rect(name, parent, pos, size);
    go->AddComponent<engine::Image>();
    return go;
  }

  engine::Button* ButtonRect(const std::string& name, engine::GameObject* parent, glm::vec2 pos,
                             glm::vec2 size, int* clicks) {
    engine::GameObject* go = ImageRect(name, parent, pos, size);
    auto* b = go->AddComponent<engine::Button>();
    // The listener keeps the raw pointer, so the counter must outlive any click on the button. It
    // only adds; the caller sets the starting value.
    b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }

  /// A finger (id 1) pressed at `at`, then lifted at `release` `heldFrames` frames later.
  void Tap(glm::vec2 at, glm::vec2 release, int heldFrames = 1) {
    // Each finger change is followed by a frame so that it is processed before the next one. By
    // default a tap takes three frames: press, one held, lift. The finger stays at `at` until the
    // lift, which is when `release` first appears.
    e->input().SetFinger(1, at, true);
    test::StepFrames(*e, 1);
    for (int i = 0; i < heldFrames; ++i) test::StepFrames(*e, 1);
    e->input().SetFinger(1, release, false);
    test::StepFrames(*e, 1);
  }
  void Tap(glm::vec2 at) { Tap(at, at); }
};

/// Records the pointer hooks it receives.
class PointerRecorder final : public engine::Behaviour {
 public:
  // Values are copied out of the event, so they can be checked after the hook has returned.
  struct Call {
    std::string hook;
    glm::vec2 position;
    glm::vec2 pressPosition;
    int fingerId;
  };
  std::vector<Call> calls;
  void OnPointerDown(const engine::PointerEvent& e) override {
    calls.push_back({"down", e.position, e.pressPosition, e.fingerId});
  }
  void OnPointerDrag(const engine::PointerEvent& e) override {
    calls.push_back({"drag", e.position, e.pressPosition, e.fingerId});
  }
  void OnPointerUp(const engine::PointerEvent& e) override {
    calls.push_back({"up", e.position, e.pressPosition, e.fingerId});
  }
  // Joins the hook names with single spaces, such as "down drag up", and gives an empty string
  // when nothing was received.
  std::string Hooks() const {
    std::string s;
    for (const Call& c : calls) s += (s.empty() ? "" : " ") + c.hook;
    return s;
  }
};

}  // namespace uitest
