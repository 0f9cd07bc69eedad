#include "kit/touch/TouchLookArea.h"

#include <algorithm>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/UiModule.h"
#include "kit/touch/VirtualInput.h"

namespace kit::touch {

namespace {

/// The engine's shown look areas, flushed by one VirtualInput feeder just before each fix.
struct LookAreaFeed {
  std::vector<TouchLookArea*> areas;
  bool installed = false;
};

LookAreaFeed& FeedOf(engine::Engine& e) {
  LookAreaFeed& feed = e.Singleton<LookAreaFeed>();
  if (!feed.installed) {
    feed.installed = true;
    VirtualInput::Of(e).AddFeeder([&feed] {
      for (TouchLookArea* a : feed.areas) a->Flush();
    });
    // After the interface's own layout of the frame (installed before any area shows), so the
    // cover test reads this frame's rectangles, never those of a scene that has gone.
    e.AddSystem(engine::FramePhase::PreRender, [&feed] {
      for (TouchLookArea* a : feed.areas) a->FollowPlay();
    });
  }
  return feed;
}

}  // namespace

void TouchLookArea::OnEnable() {
  VirtualInput& in = VirtualInput::Of(engine());
  if (source_ == 0) source_ = in.NewSource();
  FeedOf(engine()).areas.push_back(this);
}

void TouchLookArea::OnDisable() {
  std::erase(FeedOf(engine()).areas, this);
  EndMouseLook();
  dragging_ = false;
  pending_ = glm::vec2(0.0f);
  VirtualInput::Of(engine()).ReleaseSource(source_);
}

void TouchLookArea::OnPointerDown(const engine::PointerEvent& e) {
  engine::Input& in = engine().input();
  if (e.fingerId < 0 && (in.pointerLockLook() || in.pointerLockAuto())) {
    BeginMouseLook();
    return;
  }
  if (dragging_) return;  // another finger already looks
  dragging_ = true;
  finger_ = e.fingerId;
}

void TouchLookArea::OnPointerDrag(const engine::PointerEvent& e) {
  if (dragging_ && e.fingerId == finger_) Drag(e.delta);
}

void TouchLookArea::OnPointerUp(const engine::PointerEvent& e) {
  if (!dragging_ || e.fingerId != finger_) return;
  Drag(e.delta);  // the last move before the lift still turns
  dragging_ = false;
}

void TouchLookArea::Drag(const glm::vec2& delta) {
  // A lift without movement must not raise onDrag.
  if (delta == glm::vec2(0.0f)) return;
  pending_ += delta;
  onDrag.Invoke();
}

void TouchLookArea::BeginMouseLook() {
  if (mouseLook_) return;
  mouseLook_ = true;
  engine::Input& in = engine().input();
  in.SetCursorLockState(engine::CursorLockMode::Locked);
  in.SetCursorVisible(false);
  if (engine().trace().enabled()) engine().trace().Write("pointer_lock", {{"value", true}});
}

bool TouchLookArea::Uncovered() const {
  if (engine().time().timeScale() <= 0.0f) return false;
  const engine::Screen& screen = engine().screen();
  const glm::vec2 middle(static_cast<float>(screen.width) * 0.5f,
                         static_cast<float>(screen.height) * 0.5f);
  const engine::Graphic* top = engine().Singleton<engine::UiModule>().RaycastAt(middle);
  return top && &top->gameObject() == &gameObject();
}

void TouchLookArea::FollowPlay() {
  const engine::Input& in = engine().input();
  if (!in.pointerLockLook() && !in.pointerLockAuto()) return;
  const bool open = Uncovered();
  if (mouseLook_ && !open) {
    EndMouseLook();
  } else if (!mouseLook_ && open && in.pointerLockAuto() && engine().applicationHasFocus()) {
    BeginMouseLook();
  }
}

void TouchLookArea::EndMouseLook() {
  if (!mouseLook_) return;
  mouseLook_ = false;
  engine::Input& in = engine().input();
  in.SetCursorLockState(engine::CursorLockMode::None);
  in.SetCursorVisible(true);
  if (engine().trace().enabled()) engine().trace().Write("pointer_lock", {{"value", false}});
}

void TouchLookArea::Flush() {
  if (mouseLook_) {
    const engine::Input& in = engine().input();
    if (in.cursorLockState() == engine::CursorLockMode::Locked) {
      // "Mouse X" / "Mouse Y" are pixels × 0.1; with the pointer locked, its raw motion.
      Drag(glm::vec2(in.GetAxis("Mouse X"), in.GetAxis("Mouse Y")) * 10.0f);
    } else if (in.pointerLockAuto()) {
      // Unlocked by other code in the frame the area took it (a look starting up): the area
      // holds the pointer while it is uncovered, so it takes it again.
      engine::Input& lock = engine().input();
      lock.SetCursorLockState(engine::CursorLockMode::Locked);
      lock.SetCursorVisible(false);
    } else {
      mouseLook_ = false;  // the platform ended the lock (Escape)
      if (engine().trace().enabled()) engine().trace().Write("pointer_lock", {{"value", false}});
    }
  }
  const int height = engine().screen().height;
  const float scale =
      referenceHeight > 0.0f && height > 0 ? referenceHeight / static_cast<float>(height) : 1.0f;
  const glm::vec2 units = pending_ * 0.1f * scale;
  pending_ = glm::vec2(0.0f);
  VirtualInput& in = VirtualInput::Of(engine());
  in.SetAxis(VirtualInput::kCameraX, source_, units.x);
  in.SetAxis(VirtualInput::kCameraY, source_, units.y);
}

void TouchLookArea::Reflect(engine::Reflector& r) {
  r.Field("referenceHeight", referenceHeight);
  r.Field("onDrag", onDrag);
}

}  // namespace kit::touch
