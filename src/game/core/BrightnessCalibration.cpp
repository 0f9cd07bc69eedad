/*
 * Shows a one-time brightness card and stores the player's choice. Update polls until calibration
 * is still due and the policy dialog is closed, then Show remembers the stored brightness and
 * builds the card. Slider moves are stored at once and repaint the mark; Done and Skip settle the
 * final value and both end in Finish, which marks calibration as done and hides the card.
 */
#include "game/core/BrightnessCalibration.h"

#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/core/ComfortSettings.h"
#include "game/core/SettingsUi.h"

namespace game {

namespace {

constexpr glm::vec2 kCentre{0.5f, 0.5f};

}  // namespace

void BrightnessCalibration::Reflect(engine::Reflector& r) {
  r.Field("policy", policy);
  r.Field("sortingOrder", sortingOrder);
}

void BrightnessCalibration::Update() {
  // `shown_` keeps later frames from building a second card while the first still waits for an
  // answer.
  if (shown_ || ComfortSettings::Calibrated()) return;
  const engine::GameObject* dialog = policy.get();
  // A missing dialog counts as closed, so a scene without `policy` shows the card straight away.
  if (dialog && dialog->activeInHierarchy()) return;
  Show();
}

void BrightnessCalibration::OnDestroy() {
  // The card's callbacks capture `this`, so the card must not outlive this behaviour.
  if (engine::GameObject* c = card_.get()) engine().Destroy(c);
}

bool BrightnessCalibration::isShown() const {
  const engine::GameObject* c = card_.get();
  return c && c->activeSelf();
}

void BrightnessCalibration::Show() {
  shown_ = true;
  // Read before the slider can store anything, since Skip has to bring this value back.
  found_ = ComfortSettings::Brightness();
  engine::Engine& e = engine();
  engine::GameObject* canvas = SettingsUi::Canvas(e, kCardName, sortingOrder);
  card_ = canvas;
  engine::GameObject* frame = SettingsUi::Panel(e, "Card", &canvas->transform(), {0.0f, 0.5f},
                                                {262, -45}, {404, 360}, SettingsUi::kGold);
  engine::Transform* f = &frame->transform();
  SettingsUi::Panel(e, "Inside", f, kCentre, {0, 0}, {396, 352}, SettingsUi::kInside);
  SettingsUi::Label(e, "Title", f, kCentre, {0, 146}, {384, 44}, "BRIGHTNESS", 34, true,
                    SettingsUi::kGold);
  SettingsUi::Label(e, "Hint", f, kCentre, {0, 100}, {384, 40},
                    "Adjust until the mark is barely visible.", 20, true);
  engine::GameObject* patch =
      SettingsUi::Panel(e, "Patch", f, kCentre, {0, 26}, {220, 96}, {0, 0, 0, 1}, false);
  engine::GameObject* mark = SettingsUi::Panel(e, "Mark", &patch->transform(), kCentre, {0, 0},
                                               {56, 56}, {0, 0, 0, 1}, false);
  mark_ = mark->GetComponent<engine::Image>();
  engine::Slider* slider =
      SettingsUi::Slider(e, "CalibrationSlider", f, kCentre, {0, -54}, {340, 40},
                         ComfortSettings::kMinBrightness, ComfortSettings::kMaxBrightness);
  // Set before the listener is added, so placing the handle does not itself go through the
  // listener and store a value.
  slider->SetValue(found_);
  slider->onValueChanged.AddListener([this] {
    if (engine::Slider* s = slider_.get()) ComfortSettings::SetBrightness(s->value());
    ShowMark();
  });
  slider_ = slider;
  SettingsUi::Button(e, "BtnCalibrationSkip", f, kCentre, {-100, -128}, {170, 56}, "SKIP", 26,
                     [this] { Skip(); });
  SettingsUi::Button(e, "BtnCalibrationDone", f, kCentre, {100, -128}, {170, 56}, "DONE", 26,
                     [this] { Done(); });
  // The mark was created black and the listener has not run yet, so without this call it would
  // stay invisible until the slider first moved.
  ShowMark();
}

void BrightnessCalibration::ShowMark() {
  engine::Image* mark = mark_.get();
  const engine::Slider* s = slider_.get();
  if (!mark || !s) return;
  // Takes the slider's own value, so the mark shows what the handle stands for; equal red, green
  // and blue keep it grey.
  const float v = engine::RenderSystem::BrightnessCurve(kMarkLevel, s->value());
  mark->color = {v, v, v, 1.0f};
}

void BrightnessCalibration::Done() {
  // Stores the value even when the slider was never touched and its listener never ran.
  if (const engine::Slider* s = slider_.get()) ComfortSettings::SetBrightness(s->value());
  Finish();
}

void BrightnessCalibration::Skip() {
  // Moves of the slider have already been stored, so leaving the card alone would keep them; the
  // old value has to be written back.
  ComfortSettings::SetBrightness(found_);
  Finish();
}

void BrightnessCalibration::Finish() {
  ComfortSettings::SetCalibrated(true);
  // Only hidden here, which is enough for isShown to turn false; the object itself goes in
  // OnDestroy.
  if (engine::GameObject* c = card_.get()) c->SetActive(false);
}

}  // namespace game
