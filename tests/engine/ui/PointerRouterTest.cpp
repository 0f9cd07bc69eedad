/*
 * Checks which object a press goes to and that it then gets the whole gesture. UI is tried first,
 * from the top element down, and a collider under the pointer is picked only where no UI takes the
 * press. Recorders attached to the objects keep the calls they receive, and the tests compare that
 * list after stepping frames. Overlay cases look at the effect through a button's clicks instead.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/render/Camera.h"
#include "engine/ui/PointerRouter.h"

namespace {

using uitest::PointerRecorder;

constexpr glm::vec2 kCentre{640, 360};

TEST(PointerRouterTest, TheTopmostElementTakesThePress) {
  uitest::UiWorld w;
  auto* menu = w.Canvas("Menu", 0);
  auto* under = w.ImageRect("Under", menu, {0, 0}, {200, 200});
  auto* over = w.ImageRect("Over", menu, {0, 0}, {100, 100});  // later sibling: drawn on top
  auto* a = under->AddComponent<PointerRecorder>();
  auto* b = over->AddComponent<PointerRecorder>();
  w.Tap(kCentre);
  EXPECT_EQ(a->Hooks(), "");
  EXPECT_EQ(b->Hooks(), "down drag up");

  // Outside the small one, the big one is the top element.
  w.Tap(kCentre + glm::vec2(80, 0));
  // 80 units right of the centre is beyond the small square's half width of 50 but within the big
  // one's 100.
  EXPECT_EQ(a->Hooks(), "down drag up");

  // A canvas with a higher sorting order covers it, whatever the creation order.
  b->calls.clear();
  auto* loading = w.Canvas("Loading", 5);
  auto* cover = w.ImageRect("Cover", loading, {0, 0}, {1280, 720});
  auto* c = cover->AddComponent<PointerRecorder>();
  // The menu was created first but now sorts at 6, above the cover at 5. Set back to 0 below, it
  // loses the next press, so the order has to be read afresh and not kept from the canvas's
  // creation.
  menu->GetComponent<engine::Canvas>()->sortingOrder = 6;
  w.Tap(kCentre);
  EXPECT_EQ(b->Hooks(), "down drag up");
  EXPECT_EQ(c->Hooks(), "");
  menu->GetComponent<engine::Canvas>()->sortingOrder = 0;
  w.Tap(kCentre);
  EXPECT_EQ(c->Hooks(), "down drag up");
}

TEST(PointerRouterTest, OverlaysBlockOrPassTouchesByTheirCanvasGroup) {
  struct Case {
    const char* name;
    bool overlayShown;
    bool overlayBlocks;
    bool overlayCanvasEnabled;
    int clicks;
  };
  const Case cases[] = {
      {"a shown, blocking overlay takes the touch", true, true, true, 0},
      {"an overlay whose group does not block lets the touch through", true, false, true, 1},
      {"an overlay on a disabled canvas takes nothing", true, true, false, 1},
      {"an inactive overlay takes nothing", false, true, true, 1},
  };
  for (const Case& c : cases) {
    uitest::UiWorld w;
    int clicks = 0;
    auto* menu = w.Canvas("Menu");
    // The button under the overlay shows the outcome: a click means that the touch came through.
    w.ButtonRect("BtnPlay", menu, {0, 0}, {200, 80}, &clicks);
    auto* fade = w.Canvas("Fade", 1);
    fade->GetComponent<engine::Canvas>()->SetEnabled(c.overlayCanvasEnabled);
    auto* black = w.ImageRect("Black", fade, {0, 0}, {0, 0});
    auto* rt = black->GetComponent<engine::RectTransform>();
    // Anchors at opposite corners with a size of zero make the image fill its whole canvas, so it
    // lies over the button.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    black->GetComponent<engine::Image>()->color = {0, 0, 0, 1};
    auto* group = black->AddComponent<engine::CanvasGroup>();
    group->blocksRaycasts = c.overlayBlocks;
    black->SetActive(c.overlayShown);
    w.Tap(kCentre);
    EXPECT_EQ(clicks, c.clicks) << c.name;
  }
}

TEST(PointerRouterTest, WithNoUiUnderItThePressGoesToTheColliderUnderIt) {
  uitest::UiWorld w;
  auto* menu = w.Canvas("Hud");
  // Far from the centre, so the canvas is there but has nothing under the first press.
  w.ImageRect("Corner", menu, {-600, 300}, {50, 50});
  auto* cam = w.e->CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<engine::Camera>();
  auto* door = w.e->CreateObject("Door");
  auto* rec = door->AddComponent<PointerRecorder>();
  std::vector<engine::Ray> rays;
  // Takes the place of a real collider query: it keeps each ray and answers with the door wherever
  // the ray points, so the number of rays is the number of picks.
  w.e->pickCollider = [&](const engine::Ray& ray, float maxDistance) -> engine::GameObject* {
    rays.push_back(ray);
    return door;
  };
  w.e->input().SetFinger(1, kCentre, true);
  test::StepFrames(*w.e, 1);
  w.e->input().SetFinger(1, {900, 100}, true);  // dragged off the door: still its press
  test::StepFrames(*w.e, 1);
  w.e->input().SetFinger(1, {950, 120}, false);
  test::StepFrames(*w.e, 1);
  EXPECT_EQ(rec->Hooks(), "down drag up");
  ASSERT_EQ(rays.size(), 1u);                     // picked once, at the press
  EXPECT_NEAR(rays[0].direction.z, 1.0f, 1e-4f);  // through the centre of the view
  EXPECT_EQ(rec->calls[1].position, glm::vec2(900, 100));
  EXPECT_EQ(rec->calls[2].position, glm::vec2(950, 120));
  // The press position stays where the finger went down, while position follows the finger.
  EXPECT_EQ(rec->calls[2].pressPosition, kCentre);
  EXPECT_EQ(rec->calls[0].fingerId, 1);

  // UI above the object takes the press instead.
  w.Tap({40, 680});
  // The corner image is centred at (640 - 600, 360 + 300) = (40, 660) and reaches 25 units each
  // way, so y = 680 is inside it. No new ray means that the collider query was not even made.
  EXPECT_EQ(rays.size(), 1u);

  // Without a main camera nothing is picked.
  cam->SetActive(false);
  rec->calls.clear();
  w.Tap(kCentre);
  EXPECT_EQ(rec->Hooks(), "");
  EXPECT_EQ(rays.size(), 1u);
}

TEST(PointerRouterTest, TheMouseIsRoutedLikeAFinger) {
  uitest::UiWorld w;
  auto* canvas = w.Canvas("Canvas");
  auto* look = w.ImageRect("LookArea", canvas, {0, 0}, {400, 400});
  auto* rec = look->AddComponent<PointerRecorder>();
  w.e->input().SetDeviceMousePosition(kCentre);
  w.e->input().SetDeviceMouseButton(0, true);
  test::StepFrames(*w.e, 1);
  w.e->input().SetDeviceMousePosition(kCentre + glm::vec2(30, 0));
  // The mouse moves before the first of these frames and rests in the second, yet both give a
  // drag: a held press is reported each frame, moved or not.
  test::StepFrames(*w.e, 2);
  w.e->input().SetDeviceMouseButton(0, false);
  test::StepFrames(*w.e, 1);
  EXPECT_EQ(rec->Hooks(), "down drag drag up");
  // The mouse carries the id -1, which keeps it apart from a finger such as the 1 used above.
  EXPECT_EQ(rec->calls[0].fingerId, -1);
}

}  // namespace
