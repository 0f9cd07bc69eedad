/*
 * Puts an opener button into a settings window and builds a hidden panel whose controls read and
 * write the stored comfort settings. Start makes the opener and the panel and then fills in the
 * values; Open fills them in again before it shows the canvas. A press on a value button writes
 * through ComfortSettings and calls Refresh, so the texts come back from the store and no second
 * copy of a setting is held here. The slider stores its value as it moves, except while Refresh is
 * the one moving it.
 */
#include "game/core/ComfortPanel.h"

#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/ComfortSettings.h"
#include "game/core/SettingsUi.h"

namespace game {

namespace {

constexpr glm::vec2 kCentre{0.5f, 0.5f};
// Row n sits at 130 - 56 * n, so the six rows run from 130 down to -150, between the title at 198
// and BACK at -205. A seventh row would land at -206, on top of BACK.
constexpr float kRowTop = 130.0f;
constexpr float kRowStep = 56.0f;

const char* OnOff(bool on) {
  return on ? "ON" : "OFF";
}

}  // namespace

void ComfortPanel::Reflect(engine::Reflector& r) {
  r.Field("openerAnchor", openerAnchor);
  r.Field("openerPosition", openerPosition);
  r.Field("openerSize", openerSize);
  r.Field("sortingOrder", sortingOrder);
}

const char* ComfortPanel::FrameCapText(int fps) {
  // A value other than 30 and 0 reads as 60, the same fallback ComfortSettings::FrameCap uses.
  return fps == 30 ? "30" : fps == 0 ? "MAX" : "60";
}

void ComfortPanel::Start() {
  engine::Engine& e = engine();
  SettingsUi::Button(e, kOpenerName, &transform(), openerAnchor, openerPosition, openerSize,
                     "MORE SETTINGS", 22, [this] { Open(); });
  // Build has to come first: Refresh skips controls that do not exist yet, so in the other order
  // it would fill in nothing.
  Build();
  Refresh();
}

void ComfortPanel::OnDisable() {
  // The window this sits on went away (the pause panel closed by a key): so does the panel.
  Close();
}

void ComfortPanel::OnDestroy() {
  // The canvas is created without this object as its parent, so it is destroyed here explicitly.
  if (engine::GameObject* c = canvas_.get()) engine().Destroy(c);
}

bool ComfortPanel::isOpen() const {
  const engine::GameObject* c = canvas_.get();
  return c && c->activeSelf();
}

void ComfortPanel::Open() {
  if (engine::GameObject* c = canvas_.get()) {
    // The settings may have been changed elsewhere since the last time the panel was shown.
    Refresh();
    c->SetActive(true);
  }
}

void ComfortPanel::Close() {
  if (engine::GameObject* c = canvas_.get()) c->SetActive(false);
}

void ComfortPanel::Build() {
  engine::Engine& e = engine();
  engine::GameObject* canvas = SettingsUi::Canvas(e, kCanvasName, sortingOrder);
  canvas_ = canvas;
  engine::GameObject* backdrop = SettingsUi::Fill(e, "Backdrop", &canvas->transform(), 0.0f);
  SettingsUi::Panel(e, "Dim", &backdrop->transform(), kCentre, {0, 0}, {4000, 4000},
                    {0.0f, 0.0f, 0.0f, 0.72f});
  engine::GameObject* window = SettingsUi::Panel(e, "Window", &backdrop->transform(), kCentre,
                                                 {0, 0}, {600, 480}, SettingsUi::kGold);
  engine::Transform* w = &window->transform();
  // Smaller than the gold window by 8 in both directions, which leaves a gold border 4 wide on all
  // sides.
  SettingsUi::Panel(e, "Inside", w, kCentre, {0, 0}, {592, 472}, SettingsUi::kInside);
  SettingsUi::Label(e, "Title", w, kCentre, {0, 198}, {560, 52}, "MORE SETTINGS", 40, true,
                    SettingsUi::kGold);

  int row = 0;
  // The counter goes up with each call, so the order of the calls below is the order on screen:
  // Brightness at 130, InvertLook at 74, and so on.
  const auto rowAt = [&](const char* name, const char* text) {
    engine::GameObject* r = SettingsUi::Rect(
        e, name, w, kCentre, {0.0f, kRowTop - kRowStep * static_cast<float>(row++)}, {520, 50});
    SettingsUi::Label(e, "Label", &r->transform(), {0.0f, 0.5f}, {140, 0}, {280, 46}, text, 26,
                      false);
    return &r->transform();
  };
  // The button starts with an empty text, and the result is kept in a member so that Refresh can
  // write the current value into it.
  const auto toggle = [&](const char* name, const char* text, auto onClick) {
    engine::Transform* r = rowAt(name, text);
    return SettingsUi::Button(e, "Btn" + std::string(name), r, {1.0f, 0.5f}, {-75, 0}, {150, 44},
                              "", 24, onClick);
  };

  engine::Transform* bright = rowAt("Brightness", "BRIGHTNESS");
  engine::Slider* slider =
      SettingsUi::Slider(e, "BrightnessSlider", bright, {1.0f, 0.5f}, {-120, 0}, {240, 40},
                         ComfortSettings::kMinBrightness, ComfortSettings::kMaxBrightness);
  slider->onValueChanged.AddListener([this] {
    // Without the refreshing_ test, a value put into the slider by Refresh could be stored again
    // as if the player had chosen it.
    if (engine::Slider* s = brightness_.get(); s && !refreshing_) {
      ComfortSettings::SetBrightness(s->value());
    }
  });
  brightness_ = slider;
  invertLook_ = toggle("InvertLook", "INVERT LOOK", [this] {
    ComfortSettings::SetInvertLook(!ComfortSettings::InvertLook());
    Refresh();
  });
  frameCap_ = toggle("FrameCap", "FRAME CAP", [this] {
    const int fps = ComfortSettings::FrameCap();
    // Steps 30 to 60, 60 to 0 (shown as MAX) and 0 back to 30.
    ComfortSettings::SetFrameCap(fps == 30 ? 60 : fps == 60 ? 0 : 30);
    Refresh();
  });
  quality_ = toggle("Quality", "QUALITY", [this] {
    const bool high = ComfortSettings::GetQuality() == ComfortSettings::Quality::High;
    ComfortSettings::SetQuality(high ? ComfortSettings::Quality::Low
                                     : ComfortSettings::Quality::High);
    Refresh();
  });
  captions_ = toggle("Captions", "CAPTIONS", [this] {
    ComfortSettings::SetCaptions(!ComfortSettings::Captions());
    Refresh();
  });
  reducedMotion_ = toggle("ReducedMotion", "REDUCED MOTION", [this] {
    ComfortSettings::SetReducedMotion(!ComfortSettings::ReducedMotion());
    Refresh();
  });
  SettingsUi::Button(e, "BtnMoreBack", w, kCentre, {0, -205}, {200, 52}, "BACK", 28,
                     [this] { Close(); });
  canvas->SetActive(false);
}

void ComfortPanel::Refresh() {
  // Raised just around SetValue, so that the slider's listener can tell this change from the
  // player's.
  refreshing_ = true;
  if (engine::Slider* s = brightness_.get()) s->SetValue(ComfortSettings::Brightness());
  refreshing_ = false;
  if (engine::Text* t = invertLook_.get()) t->SetText(OnOff(ComfortSettings::InvertLook()));
  if (engine::Text* t = frameCap_.get()) t->SetText(FrameCapText(ComfortSettings::FrameCap()));
  if (engine::Text* t = quality_.get()) {
    t->SetText(ComfortSettings::GetQuality() == ComfortSettings::Quality::High ? "HIGH" : "LOW");
  }
  if (engine::Text* t = captions_.get()) t->SetText(OnOff(ComfortSettings::Captions()));
  if (engine::Text* t = reducedMotion_.get()) t->SetText(OnOff(ComfortSettings::ReducedMotion()));
}

}  // namespace game
