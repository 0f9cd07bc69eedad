/*
 * Connects a room's lamp, slider, status text and hint, and swaps in its own first-person kit
 * hooks while it exists. Awake saves the current hooks before changing them and OnDestroy puts
 * them back. The lamp's state reaches the status text through ShowStatus, which runs at start and
 * after each change, while the hint fades in a coroutine of its own.
 */
#include "app/TestRoom.h"

#include <cmath>
#include <cstdio>

#include "engine/audio/AudioSource.h"
#include "engine/device/Haptics.h"
#include "engine/render/Light.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "kit/fps/CodePanel.h"
#include "kit/fps/KitHooks.h"
#include "kit/fps/SwingDoor.h"

namespace app {

void TestRoom::Reflect(engine::Reflector& r) {
  r.Field("lamp", lamp);
  r.Field("brightness", brightness);
  r.Field("status", status);
  r.Field("hint", hint);
  r.Field("click", click);
  r.Field("drop", drop);
  r.Operation("ToggleLamp", this, &TestRoom::ToggleLamp);
  r.Operation("OnBrightness", this, &TestRoom::OnBrightness);
}

void TestRoom::Awake() {
  kit::fps::KitHooks& hooks = kit::fps::KitHooks::Of(engine());
  // A full copy, taken before the first change below; any later and the room's own hooks would be
  // restored as the game's.
  gameHooks_ = hooks;
  hooks.useOnScreenInput = [] { return true; };
  // The hook captures this reference by value rather than the component, and looks the source up
  // at each drop. Drops while the sound plays do not restart it.
  engine::Ref<engine::AudioSource> dropSound = drop;
  hooks.heldObjectDropped = [dropSound](engine::GameObject&) {
    if (engine::AudioSource* s = dropSound.get(); s && !s->isPlaying()) s->Play();
  };
  hooks.lockedDoorWithoutKey = [](kit::fps::SwingDoor& door) {
    engine::Haptics::Of(door.engine()).Play(engine::HapticType::Failure);
  };
  hooks.codeAccepted = [](kit::fps::CodePanel& panel) {
    engine::Haptics::Of(panel.engine()).Play(engine::HapticType::Success);
  };
  hooks.codeRejected = [](kit::fps::CodePanel& panel) {
    engine::Haptics::Of(panel.engine()).Play(engine::HapticType::Failure);
  };
  hooks.doorActivated = [](kit::fps::SwingDoor& door) {
    door.engine().log().Info("door used: " + door.gameObject().name());
  };
}

void TestRoom::Update() {
  if (engine().input().GetBackKeyDown()) engine().scenes().LoadScene("0_MainMenu");
}

void TestRoom::OnDestroy() {
  // Replaces the whole set, so hook changes made by others since Awake are dropped too.
  kit::fps::KitHooks::Of(engine()) = gameHooks_;
}

void TestRoom::Start() {
  // The slider takes its first value from the lamp; from then on OnBrightness carries values the
  // other way.
  if (brightness && lamp) brightness->SetValue(lamp->intensity);
  ShowStatus();
  StartCoroutine(PulseHint());
}

void TestRoom::ToggleLamp() {
  // Flips a flag of its own that starts as on, without reading the light. Intensity is untouched,
  // so brightness can be set while the lamp is off.
  lampOn_ = !lampOn_;
  if (lamp) lamp->SetEnabled(lampOn_);
  if (click) click->Play();
  ShowStatus();
}

void TestRoom::OnBrightness() {
  if (lamp && brightness) lamp->intensity = brightness->value();
  ShowStatus();
}

void TestRoom::ShowStatus() {
  if (!status) return;
  char line[64];
  std::snprintf(line, sizeof line, "Lamp %s, brightness %.1f", lampOn_ ? "on" : "off",
                lamp ? lamp->intensity : 0.0f);
  status->SetText(line);
}

engine::Routine TestRoom::PulseHint() {
  for (;;) {
    const double start = engine().time().time();
    for (double t = 0; t < 4.0; t = engine().time().time() - start) {
      // One cosine period lasts 4 s: alpha is 0 at t = 0, 0.5 at 1, 1 at 2 and back to 0 at 4, so
      // the restart does not show as a jump.
      if (hint) hint->alpha = 0.5f - 0.5f * std::cos(static_cast<float>(t) * 3.14159265f / 2.0f);
      // Hands control back once per step; without it this endless loop would never let the frame
      // finish.
      co_await engine::WaitForEndOfFrame{};
    }
  }
}

void RegisterTestRoomComponents() {
  engine::ComponentRegistry::Global().Register<TestRoom>("TestRoom");
}

}  // namespace app
