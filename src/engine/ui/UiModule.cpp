/*
 * Ties the interface to the engine's frame: scripted fingers are fed in InputFeed, pointers are
 * routed in Input, and PreRender lays out the root canvases and builds the draw list. Hit tests
 * and name searches read the canvas frames kept by the last layout, from the last drawn to the
 * first, so they find nothing before a layout has run. Screen points are pixels; for world-space
 * canvases they go through a camera ray onto the canvas plane first.
 */
#include "engine/ui/UiModule.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/UiDrawList.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

namespace engine {

namespace {

/// Where a ray meets the z = 0 plane of `model`, in the model's own space.
bool PlanePoint(const glm::mat4& model, const Ray& ray, glm::vec2* out) {
  // Column 3 of the matrix is a point on the plane and column 2 its z axis, which gives the
  // normal.
  const glm::vec3 origin(model[3]);
  const glm::vec3 normal = glm::normalize(glm::vec3(model[2]));
  const float denom = glm::dot(normal, ray.direction);
  // The ray runs almost parallel to the plane, and dividing by denom would blow up.
  if (std::abs(denom) < 1e-6f) return false;
  const float t = glm::dot(origin - ray.origin, normal) / denom;
  if (t < 0.0f) return false;
  const glm::vec3 local = glm::vec3(glm::inverse(model) * glm::vec4(ray.GetPoint(t), 1.0f));
  *out = {local.x, local.y};
  return true;
}

Camera* CameraFor(const Canvas& canvas) {
  // The result can be null, so callers check it before casting a ray.
  if (Camera* c = canvas.worldCamera.get()) return c;
  return Camera::main();
}

bool Matches(const GameObject& go, std::string_view nameOrPath) {
  if (go.name() == nameOrPath) return true;
  return nameOrPath.find('/') != std::string_view::npos && go.path() == nameOrPath;
}

}  // namespace

void UiModule::Install(Engine& engine, const UiSettings& settings) {
  // A second run would add the frame systems again and route each pointer twice.
  if (engine_) return;
  engine_ = &engine;
  settings_ = settings;
  defaultFont_ = std::make_shared<Font>(settings.fontPath);
  engine.assets().Add<Font>("Default", defaultFont_);
  engine.AddSystem(FramePhase::InputFeed, [this] { FeedDrags(); });
  engine.AddSystem(FramePhase::Input, [this] { router_.Route(*engine_, *this); });
  // A font size only the scene that has gone drew with is let go once the new scene has been
  // laid out (its first frame), so the sizes baked stay those on the screen.
  engine.scenes().AddLoadedHook([this] { fontSweepIn_ = 2; });
  engine.AddSystem(FramePhase::PreRender, [this] {
    // The load hook sets 2. The first PreRender lowers it to 1 and lays out the new scene; the
    // second reaches 0 and sweeps, by which time the new texts hold their sizes. Another load in
    // between starts the count again.
    if (fontSweepIn_ > 0 && --fontSweepIn_ == 0) ReleaseUnusedFontSizes();
    LayoutAndBuild(engine_->Singleton<UiDrawList>());
  });
}

size_t UiModule::ReleaseUnusedFontSizes() {
  size_t released = defaultFont_ ? defaultFont_->ReleaseUnusedAtlases() : 0;
  if (engine_) {
    engine_->assets().ForEach<Font>([&released, this](Font& font) {
      // Install also registers the default font as an asset, and it was already swept above.
      if (&font != defaultFont_.get()) released += font.ReleaseUnusedAtlases();
    });
  }
  return released;
}

void InstallUi(Engine& engine, const UiSettings& settings) {
  engine.Singleton<UiModule>().Install(engine, settings);
}

void UiModule::AddCanvas(Canvas* canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) {
    canvases_.push_back(canvas);
  }
}

void UiModule::RemoveCanvas(Canvas* canvas) {
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), canvas), canvases_.end());
  roots_.erase(std::remove(roots_.begin(), roots_.end(), canvas), roots_.end());
}

Font* UiModule::defaultFont() {
  if (!defaultFont_) defaultFont_ = std::make_shared<Font>(settings_.fontPath);
  return defaultFont_.get();
}

void UiModule::Layout() {
  // Without Install, layout still works on the current engine, if there is one.
  Engine* e = engine_ ? engine_ : Engine::TryCurrent();
  if (!e) return;
  roots_.clear();
  for (Canvas* c : canvases_) {
    if (!c->isActiveAndEnabled()) continue;
    bool nested = false;
    for (const Transform* t = c->transform().parent(); t && !nested; t = t->parent()) {
      // Any ancestor with a Canvas makes this one nested, whether or not that ancestor is enabled.
      nested = t->gameObject().GetComponent<Canvas>() != nullptr;
    }
    if (!nested) roots_.push_back(c);
  }
  layout_.Run(*e, roots_);
}

void UiModule::LayoutAndBuild(UiDrawList& out) {
  Layout();
  layout_.Build(out);
}

Graphic* UiModule::RaycastAt(const glm::vec2& screen) const {
  const auto& frames = layout_.canvases();
  for (auto f = frames.rbegin(); f != frames.rend(); ++f) {
    // The canvas may have been switched off since the last layout.
    if (!f->canvas->isActiveAndEnabled()) continue;
    glm::vec2 p = screen;
    if (f->worldSpace) {
      Camera* cam = CameraFor(*f->canvas);
      if (!cam || !PlanePoint(f->model, cam->ScreenPointToRay(screen), &p)) continue;
    }
    for (auto e = f->elements.rbegin(); e != f->elements.rend(); ++e) {
      if (!e->blocksRaycasts || !e->graphic->raycastTarget || !e->graphic->isActiveAndEnabled())
        continue;
      // Inverts the element's 2 x 2 matrix by Cramer's rule. With axes (2, 0) and (0, 2), origin
      // (100, 50) and p (110, 70), d is (10, 20), det is 4 and q is (5, 10).
      const float det = e->axisX.x * e->axisY.y - e->axisY.x * e->axisX.y;
      // An element scaled to nothing has no inverse and cannot be hit.
      if (std::abs(det) < 1e-12f) continue;
      const glm::vec2 d = p - e->origin;
      const glm::vec2 q((d.x * e->axisY.y - e->axisY.x * d.y) / det,
                        (e->axisX.x * d.y - d.x * e->axisX.y) / det);
      const glm::vec4& r = e->rect;
      // This rect holds x, y, width and height, unlike the two corners AddRect takes.
      if (q.x >= r.x && q.x <= r.x + r.z && q.y >= r.y && q.y <= r.y + r.w) return e->graphic;
    }
  }
  return nullptr;
}

GameObject* UiModule::PressTargetAt(const glm::vec2& screen) const {
  Graphic* g = RaycastAt(screen);
  if (!g) return nullptr;
  for (const Transform* t = &g->transform(); t; t = t->parent()) {
    const GameObject& go = t->gameObject();
    for (const auto& c : go.components()) {
      Component* comp = c.get();
      auto* b = dynamic_cast<Behaviour*>(comp);
      // A disabled control is passed over, so the press can go to an enabled one further up.
      if (!b || !b->enabled() || b->isDestroying()) continue;
      if (dynamic_cast<Button*>(b) || dynamic_cast<Slider*>(b)) return &b->gameObject();
    }
    // Checked after the components, so a control on the canvas object itself still counts, but the
    // walk does not go beyond it.
    if (go.GetComponent<Canvas>()) break;
  }
  return &g->gameObject();
}

Canvas* UiModule::RootCanvasOf(const GameObject& go) const {
  Canvas* root = nullptr;
  for (const Transform* t = &go.transform(); t; t = t->parent()) {
    // No break here: each canvas higher up replaces the last, which leaves the outermost.
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) root = c;
  }
  return root;
}

bool UiModule::ScreenToLocal(const RectTransform& rect, const glm::vec2& screen,
                             glm::vec2* local) const {
  Canvas* canvas = RootCanvasOf(rect.gameObject());
  if (!canvas) return false;
  // This is the element's own matrix, not the canvas's, so the result is relative to the element's
  // origin.
  const glm::mat4& m = rect.transform().localToWorldMatrix();
  if (canvas->renderMode == RenderMode::WorldSpace) {
    Camera* cam = CameraFor(*canvas);
    return cam && PlanePoint(m, cam->ScreenPointToRay(screen), local);
  }
  // Outside world space, world units are screen pixels, so undoing the matrix is enough.
  const glm::vec4 p = glm::inverse(m) * glm::vec4(screen, 0.0f, 1.0f);
  *local = {p.x, p.y};
  return true;
}

bool UiModule::CenterOnScreen(const RectTransform& rect, glm::vec2* screen) const {
  Canvas* canvas = RootCanvasOf(rect.gameObject());
  if (!canvas) return false;
  const glm::vec3 world = rect.worldCenter();
  if (canvas->renderMode == RenderMode::WorldSpace) {
    Camera* cam = CameraFor(*canvas);
    if (!cam) return false;
    const glm::vec3 s = cam->WorldToScreenPoint(world);
    // The centre is not in front of the camera, so its x and y would mean nothing.
    if (s.z <= 0.0f) return false;
    *screen = {s.x, s.y};
    return true;
  }
  *screen = {world.x, world.y};
  return true;
}

Button* UiModule::FindButton(std::string_view nameOrPath) {
  const auto& frames = layout_.canvases();
  for (auto f = frames.rbegin(); f != frames.rend(); ++f) {
    for (Button* b : f->canvas->gameObject().GetComponentsInChildren<Button>()) {
      // A match that cannot be pressed is skipped, and the search goes on to others of the same
      // name.
      if (Matches(b->gameObject(), nameOrPath) && b->IsInteractable()) return b;
    }
  }
  return nullptr;
}

Slider* UiModule::FindSlider(std::string_view nameOrPath) {
  const auto& frames = layout_.canvases();
  for (auto f = frames.rbegin(); f != frames.rend(); ++f) {
    for (Slider* s : f->canvas->gameObject().GetComponentsInChildren<Slider>()) {
      if (Matches(s->gameObject(), nameOrPath) && s->isActiveAndEnabled()) return s;
    }
  }
  return nullptr;
}

void UiModule::BeginDrag(const void* key, const glm::vec2& from, const glm::vec2& to,
                         double seconds) {
  if (!engine_) return;
  // One drag per key: an earlier one is lifted at its end point before the new finger lands.
  EndDrag(key);
  const int finger = NewScriptedFinger();
  drags_.push_back({key, finger, from, to, engine_->time().realtimeSinceStartup(), seconds});
  engine_->input().SetFinger(finger, from, true);
}

void UiModule::EndDrag(const void* key) {
  auto it = std::find_if(drags_.begin(), drags_.end(), [&](const Drag& d) { return d.key == key; });
  if (it == drags_.end()) return;
  // The finger lifts at `to` even when the drag is ended early, so it may jump there.
  engine_->input().SetFinger(it->finger, it->to, false);
  drags_.erase(it);
}

void UiModule::FeedDrags() {
  const double now = engine_->time().realtimeSinceStartup();
  for (const Drag& d : drags_) {
    // A 2 s drag started at 10.0 has t = 0.25 at 10.5, so x from 100 to 300 gives 150. Zero
    // seconds goes straight to the end. Past the end t stays 1 and the finger stays down until
    // EndDrag.
    const double t = d.seconds > 0.0 ? std::clamp((now - d.start) / d.seconds, 0.0, 1.0) : 1.0;
    engine_->input().SetFinger(d.finger, d.from + (d.to - d.from) * static_cast<float>(t), true);
  }
}

}  // namespace engine
