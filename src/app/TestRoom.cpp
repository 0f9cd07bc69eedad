#include "app/TestRoom.h"

#include <cmath>
#include <cstdio>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/render/Light.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace app {

void TestRoom::Reflect(engine::Reflector& r) {
  r.Field("lamp", lamp);
  r.Field("brightness", brightness);
  r.Field("status", status);
  r.Field("hint", hint);
  r.Field("click", click);
  r.Field("view", view);
  r.Operation("ToggleLamp", this, &TestRoom::ToggleLamp);
  r.Operation("OnBrightness", this, &TestRoom::OnBrightness);
}

void TestRoom::Start() {
  if (view) baseYaw_ = view->localEulerAngles().y;
  if (brightness && lamp) brightness->SetValue(lamp->intensity);
  ShowStatus();
  StartCoroutine(PulseHint());
}

void TestRoom::Update() {
  if (!view) return;
  // A slow look left and right, on game time.
  const float t = static_cast<float>(engine().time().time());
  view->SetLocalEulerAngles({8.0f + 2.0f * std::sin(t * 0.3f), baseYaw_ + 12.0f * std::sin(t * 0.17f), 0.0f});
}

void TestRoom::ToggleLamp() {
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
      if (hint) hint->alpha = 0.5f - 0.5f * std::cos(static_cast<float>(t) * 3.14159265f / 2.0f);
      co_await engine::WaitForEndOfFrame{};
    }
  }
}

void RegisterTestRoomComponents() {
  engine::ComponentRegistry::Global().Register<TestRoom>("TestRoom");
}

}  // namespace app
