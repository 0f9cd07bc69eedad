/*
 * Animates and lays out interface objects, by looping tweens set up once in Start, by per-frame
 * updates, or in response to pointer and safe-area events. The safe-area part links two behaviours
 * through one listener list for the whole process: SafeAreaDetection compares the area each frame
 * and raises a change, and enabled SafeAreaPanels refit their anchors. The slide-in and drag
 * behaviours each store a resting place early, in Awake or Start, and later return to it.
 */
#include "game/effects/InterfaceEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"

namespace game {

namespace {

// Cubic ease between a and b with t clamped to 0..1. For t = 0.1 the factor is 0.01 × 2.8 = 0.028,
// so the result lies 2.8% of the way to b.
float SmoothStep(float a, float b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return a + (b - a) * (t * t * (3.0f - 2.0f * t));
}

/// A screen point at depth 0 in the main camera's world.
glm::vec3 ScreenToWorld(const glm::vec2& screen) {
  // Without a main camera the pixel coordinates are passed through as world coordinates.
  engine::Camera* camera = engine::Camera::main();
  return camera ? camera->ScreenToWorldPoint({screen.x, screen.y, 0.0f}) : glm::vec3(screen, 0.0f);
}

}  // namespace

void ButtonEffect::Start() {
  // The tilt must precede the tween, which swings from the current angle. From +5° to −5° is 10°,
  // and at 45° per second that gives the 0.22 s; the zero duration is replaced by the speed.
  transform().Rotate({0.0f, 0.0f, 5.0f}, engine::Space::Self);
  engine::Tween::RotateAxis(gameObject(), engine::Axis::Z, -5.0f, 0.0f, engine::Space::World)
      .Speed(45.0f)
      .Ease(engine::Ease::Linear)
      .Loop(engine::LoopMode::PingPong);
}

void ScaleBtnEffect::Start() {
  engine::Tween::ScaleXY(gameObject(), {1.1f, 1.1f}, 0.5f)
      .Ease(engine::Ease::OutElastic)
      .Loop(engine::LoopMode::PingPong);
}

void DownArrowEffect::Start() {
  // The position is read once, so the bob stays around this place even if a layout moves the
  // object later.
  const glm::vec3 p = transform().position();
  engine::Tween::Move(gameObject(), {p.x, p.y - 0.2f, 0.0f}, 0.5f)
      .Ease(engine::Ease::OutSine)
      .Loop(engine::LoopMode::PingPong);
}

void LeftArrowEffect::Start() {
  const glm::vec3 p = transform().position();
  engine::Tween::Move(gameObject(), {p.x + 0.2f, p.y, 0.0f}, 0.5f)
      .Ease(engine::Ease::OutSine)
      .Loop(engine::LoopMode::PingPong);
}

void ScrollScript::Reflect(engine::Reflector& r) {
  r.Field("speed", speed);
  r.Field("direction", direction);
}

void ScrollScript::Update() {
  const float dt = engine().time().deltaTime();
  transform().Translate(glm::vec3(speed.x * direction.x, speed.y * direction.y, 0.0f) * dt,
                        engine::Space::Self);
}

void bgScrollling::Reflect(engine::Reflector& r) {
  r.Field("speed", speed);
}

void bgScrollling::Start() {
  if (auto* renderer = gameObject().GetComponent<engine::Renderer>();
      renderer && renderer->sharedMaterial()) {
    // Saved before the first Update overwrites it. The material is shared, so a changed offset
    // would otherwise remain visible on its other users after this object is disabled.
    savedOffset = renderer->sharedMaterial()->GetTextureOffset("_MainTex");
    saved_ = true;
  }
  for (const char* name : {"collision", "partical1"}) {
    if (engine::GameObject* go = engine().Find(name)) {
      if (auto* particles = go->GetComponent<engine::ParticleSystem>()) {
        particles->sortingOrder = 50;
        particles->Play();
      }
    }
  }
}

void bgScrollling::Update() {
  // fmod keeps the sign of its first argument, so a negative speed needs the extra step: speed
  // −0.25 at time 5 gives −1.25, then −0.25, then 0.75.
  float x = std::fmod(static_cast<float>(engine().time().time()) * speed, 1.0f);
  if (x < 0.0f) x += 1.0f;
  // The per-frame diagnostic line of the original is left out: at 60 lines a second it would
  // grow the log file without bound.
  if (auto* renderer = gameObject().GetComponent<engine::Renderer>();
      renderer && renderer->sharedMaterial()) {
    renderer->sharedMaterial()->SetTextureOffset("_MainTex", {x, 0.0f});
  }
}

void bgScrollling::OnDisable() {
  // Without a material in Start no offset was saved, and writing the default zero could disturb a
  // material assigned since.
  if (!saved_) return;
  if (auto* renderer = gameObject().GetComponent<engine::Renderer>();
      renderer && renderer->sharedMaterial()) {
    renderer->sharedMaterial()->SetTextureOffset("_MainTex", savedOffset);
  }
}

void UISlideIn::Reflect(engine::Reflector& r) {
  r.Field("slideType", slideType);
  r.Field("smooth", smooth);
}

void UISlideIn::Awake() {
  rectObject = gameObject().GetComponent<engine::RectTransform>();
  // anchoredPosition stays the resting place from here on, while startingPosition is the moving
  // current position.
  if (rectObject) anchoredPosition = startingPosition = rectObject->anchoredPosition;
}

// Shifts the current position by a full screen width or height. On a 1920-high screen, a panel
// resting at y 0 with FromBottom starts at −1920; with smooth 0.1 the next Update brings it to
// −1866.24.
void UISlideIn::OpenWindow() {
  const engine::Screen& screen = engine().screen();
  const auto w = static_cast<float>(screen.width);
  const auto h = static_cast<float>(screen.height);
  switch (slideType) {
    case SlideType::FromBottom: startingPosition.y -= h; break;
    case SlideType::FromTop: startingPosition.y += h; break;
    case SlideType::FromLeft: startingPosition.x -= w; break;
    case SlideType::FromRight: startingPosition.x += w; break;
  }
  if (rectObject) rectObject->anchoredPosition = startingPosition;
}

void UISlideIn::Update() {
  if (slideType == SlideType::FromLeft || slideType == SlideType::FromRight) {
    // Feeding the last result back in as the start makes the steps shrink as the panel nears its
    // place. A smooth of 1 or more arrives in a single frame, and 0 never moves it.
    startingPosition.x = SmoothStep(startingPosition.x, anchoredPosition.x, smooth);
  } else {
    startingPosition.y = SmoothStep(startingPosition.y, anchoredPosition.y, smooth);
  }
  if (rectObject) rectObject->anchoredPosition = startingPosition;
}

void ScaleIcons::OnEnable() {
  engine::Camera* camera = engine::Camera::main();
  const float size = camera ? camera->orthographicSize : 0.0f;
  // An orthographic size of 5 gives a scale of 900; with no main camera the x and y scales become
  // 0.
  transform().SetLocalScale({180.0f * size, 180.0f * size, 1.0f});
  const glm::vec3 corner = ScreenToWorld({0.0f, 0.0f});
  glm::vec3 p = transform().position();
  // Only x is taken from the screen corner; height and depth stay as placed.
  p.x = corner.x;
  transform().SetPosition(p);
}

namespace {

struct SafeAreaListeners {
  int next = 0;
  std::vector<std::pair<int, SafeAreaDetection::SafeAreaChanged>> list;
};

// A function-local static is built on first use, so subscribing does not depend on the
// initialization order of other globals.
SafeAreaListeners& Listeners() {
  static SafeAreaListeners listeners;
  return listeners;
}

}  // namespace

int SafeAreaDetection::Subscribe(SafeAreaChanged listener) {
  SafeAreaListeners& l = Listeners();
  // Ids start at 1 and are not reused after removal, which leaves −1 free to mean "not
  // subscribed".
  l.list.emplace_back(++l.next, std::move(listener));
  return l.next;
}

void SafeAreaDetection::Unsubscribe(int id) {
  auto& list = Listeners().list;
  list.erase(
      std::remove_if(list.begin(), list.end(), [id](const auto& p) { return p.first == id; }),
      list.end());
}

void SafeAreaDetection::Raise(const glm::vec4& safeArea) {
  const auto copy = Listeners().list;  // a listener may unsubscribe while it runs
  // A listener removed during this round is still called from the copy, so it must tolerate one
  // late call.
  for (const auto& [id, fn] : copy) fn(safeArea);
}

void SafeAreaDetection::Awake() {
  // Taking the current area as the baseline keeps the first Update from reporting a change; panels
  // fit themselves in their own Awake.
  _safeArea = engine().screen().safeArea;
}

void SafeAreaDetection::Update() {
  const glm::vec4& now = engine().screen().safeArea;
  if (now == _safeArea) return;
  _safeArea = now;
  Raise(now);
}

void SafeAreaPanel::Awake() {
  _rectTransform = gameObject().GetComponent<engine::RectTransform>();
  RefreshPanel(engine().screen().safeArea);
}

void SafeAreaPanel::OnEnable() {
  // The listener holds an engine reference instead of a raw this, so a late call after the panel
  // is destroyed finds null and does nothing.
  engine::Ref<SafeAreaPanel> self(this);
  subscription_ = SafeAreaDetection::Subscribe([self](const glm::vec4& area) {
    if (SafeAreaPanel* panel = self.get()) panel->RefreshPanel(area);
  });
}

void SafeAreaPanel::OnDisable() {
  SafeAreaDetection::Unsubscribe(subscription_);
  subscription_ = -1;
}

void SafeAreaPanel::RefreshPanel(const glm::vec4& safeArea) {
  engine::RectTransform* rect = _rectTransform.get();
  if (!rect) return;
  const auto w = static_cast<float>(engine().screen().width);
  const auto h = static_cast<float>(engine().screen().height);
  // The area is x, y, width and height in pixels, and anchors are fractions of the screen. For (0,
  // 60, 1080, 1800) on 1080 × 1920, the anchors run from (0, 0.03125) to (1, 0.96875).
  rect->anchorMin = {safeArea.x / w, safeArea.y / h};
  rect->anchorMax = {(safeArea.x + safeArea.z) / w, (safeArea.y + safeArea.w) / h};
}

void Drag::Reflect(engine::Reflector& r) {
  r.Field("ActionDownEvent", ActionDownEvent);
  r.Field("ActionMoveEvent", ActionMoveEvent);
  r.Field("ActionUpEvent", ActionUpEvent);
}

void Drag::Start() {
  startingPosition = {transform().localPosition().x, transform().localPosition().y};
}

void Drag::OnPointerDown(const engine::PointerEvent& e) {
  // Keeping the distance between grip and pivot stops the handle from jumping its centre to the
  // finger on the first drag.
  offset = transform().position() - ScreenToWorld(e.position);
  ActionDownEvent.Invoke();
}

void Drag::OnPointerDrag(const engine::PointerEvent& e) {
  const glm::vec3 p = ScreenToWorld(e.position);
  transform().SetPosition({p.x + offset.x, p.y + offset.y, 0.889f});
  ActionMoveEvent.Invoke();
}

void Drag::OnPointerUp(const engine::PointerEvent&) {
  engine().input().SetCursorVisible(true);
  // The handle returns before the event is raised, so a listener that reads its position finds the
  // start, not the drop point. Local z becomes 0.
  transform().SetLocalPosition({startingPosition.x, startingPosition.y, 0.0f});
  ActionUpEvent.Invoke();
}

bool SlideEffect::isSlideEffectDone = true;

void BlinkEffect::Start() {
  StartCoroutine(Wait());
}

engine::Routine BlinkEffect::Wait() {
  co_await engine::WaitForSeconds{time};
}

}  // namespace game
