/*
 * Walks the object tree under each root canvas, places the rectangles and records the visible
 * graphics, then turns those records into draw layers. Run must come before Build: it fills one
 * frame per root canvas, and Build reads those frames and the raw graphic pointers in them. Within
 * a canvas, VisitNode and VisitChildren call each other, handing down a Ctx with the parent
 * rectangle, group alpha and safe-area insets. A parent is thus laid out and recorded before its
 * children.
 */
#include "engine/ui/UiLayout.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Slider.h"

namespace engine {

// The interface components found on one object, gathered in a single scan; a null pointer means
// the object has none of that kind.
struct UiLayout::Parts {
  RectTransform* rect = nullptr;
  CanvasGroup* group = nullptr;
  Graphic* graphic = nullptr;
  Button* button = nullptr;
  Slider* slider = nullptr;
  SafeArea* safeArea = nullptr;
  Canvas* canvas = nullptr;
  CanvasScaler* scaler = nullptr;
};

UiLayout::Role UiLayout::RoleOf(const Component& c) {
  // Object types repeat, so the role of each type is found once and kept by type identity.
  const std::type_info* type = &typeid(c);
  // Entries are per concrete type, so Image and Text each get one with the role Graphic. Types
  // with no role are kept too, which spares them the chain of casts next time.
  for (const RoleEntry& e : roles_) {
    if (e.type == type) return e.role;
  }
  Role role = Role::None;
  if (dynamic_cast<const RectTransform*>(&c))
    role = Role::Rect;
  else if (dynamic_cast<const CanvasGroup*>(&c))
    role = Role::Group;
  else if (dynamic_cast<const Graphic*>(&c))
    role = Role::Graphic;
  else if (dynamic_cast<const Button*>(&c))
    role = Role::Button;
  else if (dynamic_cast<const Slider*>(&c))
    role = Role::Slider;
  else if (dynamic_cast<const SafeArea*>(&c))
    role = Role::SafeArea;
  else if (dynamic_cast<const Canvas*>(&c))
    role = Role::Canvas;
  else if (dynamic_cast<const CanvasScaler*>(&c))
    role = Role::Scaler;
  roles_.push_back({type, role});
  return role;
}

void UiLayout::Scan(const GameObject& go, Parts& p) {
  const auto& comps = go.components();
  for (size_t i = 1; i < comps.size(); ++i) {  // [0] is the Transform
    Component* c = comps[i].get();
    if (c->isDestroying()) continue;
    switch (RoleOf(*c)) {
      case Role::None: break;
      case Role::Rect:
        if (!p.rect) p.rect = static_cast<RectTransform*>(c);
        break;
      case Role::Group:
        if (!p.group) p.group = static_cast<CanvasGroup*>(c);
        break;
      case Role::Graphic:  // the first enabled one draws
        // A disabled graphic gives way to a later one: with a disabled Image followed by an
        // enabled Text, the Text is kept. If all are disabled the last remains, and VisitNode
        // skips it.
        if (!p.graphic || !p.graphic->enabled()) p.graphic = static_cast<Graphic*>(c);
        break;
      case Role::Button:
        if (!p.button) p.button = static_cast<Button*>(c);
        break;
      case Role::Slider:
        if (!p.slider) p.slider = static_cast<Slider*>(c);
        break;
      case Role::SafeArea:
        if (!p.safeArea) p.safeArea = static_cast<SafeArea*>(c);
        break;
      case Role::Canvas:
        if (!p.canvas) p.canvas = static_cast<Canvas*>(c);
        break;
      case Role::Scaler:
        if (!p.scaler) p.scaler = static_cast<CanvasScaler*>(c);
        break;
    }
  }
}

void UiLayout::Run(Engine& engine, const std::vector<Canvas*>& roots) {
  const Screen& screen = engine.screen();
  screen_ = {static_cast<float>(screen.width), static_cast<float>(screen.height)};
  safeArea_ = screen.safeArea;
  // Frames are reused between passes so their element vectors keep their memory; clear() below
  // drops the old records but not the capacity.
  if (frames_.size() < roots.size()) frames_.resize(roots.size());
  used_ = 0;
  for (Canvas* c : roots) {
    UiCanvasFrame& f = frames_[used_++];
    f.elements.clear();
    LayOutCanvas(engine, *c, f);
  }
  for (size_t i = used_; i < frames_.size(); ++i) frames_[i].elements.clear();
  frames_.resize(used_);
  // Stability keeps registration order among equals. A world canvas of order 5 and screen canvases
  // of order 0 and -1 come out as world, -1, 0.
  std::stable_sort(frames_.begin(), frames_.end(),
                   [](const UiCanvasFrame& a, const UiCanvasFrame& b) {
                     if (a.worldSpace != b.worldSpace) return a.worldSpace;
                     return a.canvas->sortingOrder < b.canvas->sortingOrder;
                   });
}

void UiLayout::LayOutCanvas(Engine& engine, Canvas& canvas, UiCanvasFrame& f) {
  f.canvas = &canvas;
  f.worldSpace = canvas.renderMode == RenderMode::WorldSpace;
  Transform& t = canvas.transform();
  Parts parts;
  Scan(canvas.gameObject(), parts);
  if (!f.worldSpace) {
    const float scale =
        parts.scaler && parts.scaler->enabled() ? parts.scaler->ComputeScale(screen_) : 1.0f;
    // On a 1920 x 1080 screen at scale 1.5 the canvas is 1280 x 720 units, its transform sits at
    // (960, 540) and canvasRect is (-640, -360, 1280, 720).
    const glm::vec2 size = screen_ / scale;
    const glm::vec3 pos(screen_ * 0.5f, 0.0f), scl(scale, scale, 1.0f);
    // Screen-space canvases are driven: world space under them is screen pixels.
    if (t.parent()) {
      // The transform is written only when it differs, here and below, so an unchanged canvas is
      // not touched on each pass.
      if (t.position() != pos) t.SetPosition(pos);
    } else if (t.localPosition() != pos) {
      t.SetLocalPosition(pos);
    }
    if (t.localRotation() != glm::quat(1, 0, 0, 0)) t.SetLocalRotation(glm::quat(1, 0, 0, 0));
    if (t.localScale() != scl) t.SetLocalScale(scl);
    f.scale = scale;
    // Elements of a screen canvas are recorded in screen pixels already, so the layer needs no
    // further transform.
    f.model = glm::mat4(1.0f);
    f.canvasRect = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    if (parts.rect) {
      // Whatever was set on the canvas's own RectTransform is overwritten on each pass; the screen
      // and the scale decide it.
      parts.rect->anchorMin = parts.rect->anchorMax = parts.rect->pivot = glm::vec2(0.5f);
      parts.rect->sizeDelta = size;
      parts.rect->anchoredPosition = glm::vec2(0.0f);
      parts.rect->rect_ = f.canvasRect;
    }
  } else {
    f.scale = 1.0f;
    f.model = t.localToWorldMatrix();
    if (parts.rect) {
      const glm::vec2 size = parts.rect->sizeDelta, pv = parts.rect->pivot;
      // A world canvas takes its size from its own RectTransform: 200 x 100 with pivot (0.5, 0)
      // gives (-100, 0, 200, 100).
      f.canvasRect = {-pv.x * size.x, -pv.y * size.y, size.x, size.y};
      parts.rect->rect_ = f.canvasRect;
    } else {
      f.canvasRect = {-50.0f, -50.0f, 100.0f, 100.0f};
    }
  }
  canvas.scaleFactor_ = f.scale;
  Ctx ctx{f.canvasRect, 1.0f, true, true};
  if (!f.worldSpace && parts.safeArea && parts.safeArea->enabled() && screen_.x > 0 &&
      screen_.y > 0) {
    // Converts x, y, width, height into left, bottom, right, top margins. On a 1000 x 2000 screen,
    // a safe area of (0, 100, 1000, 1800) gives (0, 100, 0, 100). Negative margins become zero,
    // and dividing by the scale yields canvas units.
    const glm::vec4 insets(safeArea_.x, safeArea_.y, screen_.x - safeArea_.x - safeArea_.z,
                           screen_.y - safeArea_.y - safeArea_.w);
    ctx.safeInsets = glm::max(insets, glm::vec4(0.0f)) / f.scale;
  }
  ctx.parentFull = true;
  ctx.fullRect = f.canvasRect;
  VisitNode(t, parts, ctx, f, true);
}

namespace {

/// Whether a rectangle laid out in a whole-canvas parent spans all of it as well.
/// (Within a hundredth of a unit: a panel a tween has moved and put back keeps the rounding.)
bool SpansParent(const RectTransform& r) {
  // The pivot is not tested: with full anchors and no size or position offset, the rectangle
  // covers its parent wherever the pivot lies.
  const auto zero = [](const glm::vec2& v) {
    return glm::all(glm::lessThan(glm::abs(v), glm::vec2(0.01f)));
  };
  return zero(r.anchorMin) && zero(r.anchorMax - glm::vec2(1.0f)) && zero(r.sizeDelta) &&
         zero(r.anchoredPosition);
}

// Moves the corner by the left and bottom margins and shrinks the size by both sides: (-640, -360,
// 1280, 720) with insets (0, 20, 0, 30) becomes (-640, -340, 1280, 670).
glm::vec4 Inset(const glm::vec4& rect, const glm::vec4& insets) {
  return {rect.x + insets.x, rect.y + insets.y, rect.z - insets.x - insets.z,
          rect.w - insets.y - insets.w};
}

}  // namespace

void UiLayout::VisitNode(Transform& t, const Parts& p, const Ctx& ctx, UiCanvasFrame& f,
                         bool full) {
  // Works on a copy, so what this node changes reaches its descendants but not its siblings.
  Ctx inner = ctx;
  inner.parentRect = p.rect ? p.rect->rect() : f.canvasRect;
  inner.parentFull = full;
  inner.fullRect = inner.parentRect;
  // Narrows the rectangle for the children alone; fullRect keeps the uncut one for this node's own
  // graphic and for backdrops below it.
  if (full && ctx.safeInsets != glm::vec4(0.0f)) {
    inner.parentRect = Inset(inner.parentRect, ctx.safeInsets);
  }
  if (p.group && p.group->enabled()) {
    // Alphas multiply down the tree, so 0.5 inside 0.5 gives 0.25. The two flags can be turned off
    // by a group but not back on by one deeper down. The group on this node also affects its own
    // button and graphic.
    inner.alpha *= p.group->appliedAlpha();
    inner.blocks = inner.blocks && p.group->blocksRaycasts;
    inner.interactable = inner.interactable && p.group->interactable;
  }
  if (p.button && p.button->enabled()) p.button->UpdateVisual(inner.interactable, p.graphic);
  if (p.graphic && p.graphic->enabled()) {
    UiElement e;
    e.graphic = p.graphic;
    e.rect = inner.fullRect;  // its own rectangle, not the one its children are laid out in
    e.alpha = inner.alpha;
    e.blocksRaycasts = inner.blocks;
    glm::mat4 m = t.localToWorldMatrix();
    // World-space elements are stored relative to the canvas, because the layer's model matrix
    // adds the canvas's placement later.
    if (f.worldSpace) m = glm::inverse(f.model) * m;
    // Keeps the x and y parts of the two axes and the origin; depth within the canvas is dropped.
    e.axisX = glm::vec2(m[0]);
    e.axisY = glm::vec2(m[1]);
    e.origin = glm::vec2(m[3]);
    // Recorded before the children are visited, which puts them on top of their parent.
    f.elements.push_back(e);
  }
  VisitChildren(t, inner, f);
}

void UiLayout::VisitChildren(Transform& t, const Ctx& ctx, UiCanvasFrame& f) {
  for (Transform* child : t.children()) {
    GameObject& go = child->gameObject();
    if (!go.activeInHierarchy() || go.isDestroying()) continue;
    Parts p;
    Scan(go, p);
    if (p.canvas && !p.canvas->enabled()) continue;  // a switched-off nested canvas hides its tree
    if (p.rect) {
      if (p.safeArea && p.safeArea->enabled() && !f.worldSpace && screen_.x > 0 && screen_.y > 0) {
        // The anchors must be set before Layout reads them. On a 1000 x 2000 screen, a safe area
        // of (0, 100, 1000, 1800) gives (0, 0.05) and (1, 0.95).
        p.rect->anchorMin = glm::vec2(safeArea_.x, safeArea_.y) / screen_;
        p.rect->anchorMax =
            glm::vec2(safeArea_.x + safeArea_.z, safeArea_.y + safeArea_.w) / screen_;
        p.rect->sizeDelta = glm::vec2(0.0f);
        p.rect->anchoredPosition = glm::vec2(0.0f);
      }
      // Runs before this node's children are visited, so a fill or handle below it uses the new
      // anchors in the same pass. It can raise onValueChanged in the middle of the walk.
      if (p.slider && p.slider->enabled()) p.slider->UpdateVisuals();
      // A SafeArea child's anchors are fractions of the whole screen: it is laid out in the
      // whole parent, not in one already narrowed to the safe area.
      // A rectangle spanning a whole-canvas parent covers the whole canvas too (a backdrop).
      const bool ownSafeArea = p.safeArea && p.safeArea->enabled() && !f.worldSpace;
      const bool whole = ctx.parentFull && (ownSafeArea || SpansParent(*p.rect));
      p.rect->Layout(whole ? ctx.fullRect : ctx.parentRect);
    }
    // An object without a RectTransform passes its parent's state on. A SafeArea child narrower
    // than the screen fails SpansParent, so the insets are not applied a second time to its
    // children.
    const bool full = ctx.parentFull && (!p.rect || SpansParent(*p.rect));
    VisitNode(*child, p, ctx, f, full);
  }
}

void UiLayout::Build(UiDrawList& out) {
  out.Clear();
  for (const UiCanvasFrame& f : frames_) {
    out.layers.emplace_back();
    // The reference is taken anew for each frame, since growing the vector may move the layers.
    UiLayer& layer = out.layers.back();
    layer.worldSpace = f.worldSpace;
    layer.model = f.model;
    layer.sortingOrder = f.canvas->sortingOrder;
    builder_.Begin(out, layer, f.worldSpace ? glm::vec2(0.0f) : screen_);
    GraphicContext ctx;
    // World canvases have scale 1, so their text is baked at fontSize pixels whatever their size
    // in the world.
    ctx.pixelsPerUnit = f.scale;
    for (const UiElement& e : f.elements) {
      // Fully transparent graphics produce no geometry, but their records stay available through
      // canvases().
      if (e.alpha * e.graphic->drawColor().a <= 0.0f) continue;
      // Populate emits coordinates in the graphic's own space, so the builder needs this element's
      // axes, origin and alpha first.
      builder_.SetElement(e.axisX, e.axisY, e.origin, e.alpha);
      e.graphic->Populate(builder_, e.rect, ctx);
    }
    // A canvas that drew nothing leaves no empty layer in the list.
    if (layer.batches.empty()) out.layers.pop_back();
  }
}

}  // namespace engine
