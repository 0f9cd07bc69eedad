/*
 * Collects digits from an on-screen keypad, compares them with the code and unlocks doors on a
 * match. Show builds the canvas on first use and later only resets and reactivates it. The key
 * listeners call PressDigit, Clear and Hide; the first two change entry_, then Refresh redraws the
 * display. accepted_ blocks further input from the matching fourth digit until the next Show.
 * PressDigit also works with no keypad built, so a code can be entered through the operations
 * alone.
 */
#include "kit/fps/CodePanel.h"

#include <algorithm>
#include <cctype>

#include "engine/audio/AudioSource.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Text.h"
#include "kit/fps/KitHooks.h"
#include "kit/fps/KitSound.h"
#include "kit/fps/SwingDoor.h"

namespace kit::fps {

namespace {

// With anchors {0,0} and {1,1} and zero size the rect fills its parent; with equal anchors `size`
// is its full size and `position` counts from that anchor.
engine::RectTransform* AddRect(engine::GameObject& go, glm::vec2 anchorMin, glm::vec2 anchorMax,
                               glm::vec2 position, glm::vec2 size) {
  auto* rt = go.AddComponent<engine::RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return rt;
}

engine::Text* AddLabel(engine::Engine& e, engine::GameObject& parent, const std::string& text,
                       int fontSize, glm::vec4 colour) {
  engine::GameObject* go = e.CreateObject("Label", &parent.transform());
  AddRect(*go, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* label = go->AddComponent<engine::Text>();
  label->fontSize = fontSize;
  label->alignment = engine::TextAnchor::MiddleCenter;
  label->color = colour;
  // The label covers its whole parent, so it must not catch the touch meant for the key beneath.
  label->raycastTarget = false;
  label->SetText(text);
  return label;
}

constexpr glm::vec2 kKeySize{96.0f, 78.0f};
constexpr float kKeyGap = 12.0f;
/// How far below the screen's centre the keypad sits (canvas units).
constexpr float kPanelDrop = -72.0f;

}  // namespace

void CodePanel::Awake() {
  // all_of is true for an empty code, so the length is tested as well. The cast keeps isdigit
  // defined for characters with negative values.
  const bool digitsOnly = std::all_of(
      code.begin(), code.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  if (code.size() != kDigits || !digitsOnly) {
    engine().log().Error(gameObject().path() + ": CodePanel code '" + code +
                         "' is not four digits; no entry will match it");
  }
  // Two sources let the fourth digit's beep and the result sound overlap. Sources already on the
  // object are taken first and keep their settings; only those added here get the values below.
  std::vector<engine::AudioSource*> sources = gameObject().GetComponents<engine::AudioSource>();
  while (sources.size() < 2) {
    auto* source = gameObject().AddComponent<engine::AudioSource>();
    source->spatialBlend = 1.0f;
    source->minDistance = 2.0f;
    sources.push_back(source);
  }
  beeps_ = sources[0];
  results_ = sources[1];
}

bool CodePanel::isShown() const {
  const engine::GameObject* k = keypad_.get();
  return k && k->activeSelf();
}

void CodePanel::Show() {
  if (!keypad_) BuildKeypad();
  // Cancels a Hide still pending from an accepted code, which would otherwise close the keypad
  // just reopened.
  CancelInvoke();
  entry_.clear();
  accepted_ = false;
  Refresh();
  keypad_->SetActive(true);
}

// The entry is left as it is; the next Show empties it.
void CodePanel::Hide() {
  CancelInvoke();
  if (engine::GameObject* k = keypad_.get()) k->SetActive(false);
}

void CodePanel::Clear() {
  // Keeps the accepted code on the display until the keypad closes.
  if (accepted_) return;
  entry_.clear();
  if (beeps_) PlaySound(*beeps_, beepSound);
  Refresh();
}

void CodePanel::PressDigit(int digit) {
  // The keys send only 0 to 9, but the registered operation can pass other numbers, which would
  // not map to a digit character below.
  if (digit < 0 || digit > 9) {
    engine().log().Warning(gameObject().path() + ": PressDigit takes 0..9, got " +
                           std::to_string(digit));
    return;
  }
  // The fourth digit either sets accepted_ or empties the entry, so a full entry does not wait
  // here for more input.
  if (accepted_ || entry_.size() >= kDigits) return;
  entry_.push_back(static_cast<char>('0' + digit));
  if (beeps_) PlaySound(*beeps_, beepSound);
  KitHooks& hooks = KitHooks::Of(engine());
  if (entry_.size() == kDigits) {
    // Compared as text, so leading zeros count: 0042 needs all four keys.
    if (entry_ == code) {
      accepted_ = true;
      for (const auto& door : doors) {
        // Only the external lock is lifted; nothing here opens the door. Empty references are
        // skipped.
        if (SwingDoor* d = door.get()) d->lockedExternally = false;
      }
      if (results_) PlaySound(*results_, successSound);
      Refresh();
      // A code entered while the keypad is hidden needs no timed close.
      if (isShown()) Invoke("Hide", closeDelay);
      // Raised last, so a handler sees the unlocked doors and can call Show or Hide without later
      // steps here undoing it.
      if (hooks.codeAccepted) hooks.codeAccepted(*this);
      return;
    }
    // The next digit starts a new try at once; attempts are not counted.
    entry_.clear();
    if (results_) PlaySound(*results_, failSound);
    Refresh();
    if (hooks.codeRejected) hooks.codeRejected(*this);
    return;
  }
  Refresh();
}

std::string CodePanel::displayText() const {
  std::string out;
  for (size_t i = 0; i < kDigits; ++i) {
    if (i) out.push_back(' ');
    out.push_back(i < entry_.size() ? entry_[i] : '_');
  }
  return out;
}

void CodePanel::Refresh() {
  if (engine::Text* d = display_.get()) {
    d->color = accepted_ ? glm::vec4(0.45f, 1.0f, 0.5f, 1.0f) : glm::vec4(0.9f, 0.95f, 0.9f, 1.0f);
    d->SetText(displayText());
  }
}

void CodePanel::BuildKeypad() {
  engine::Engine& e = engine();
  engine::GameObject* root = e.CreateObject(gameObject().name() + " Keypad");
  // Stays inactive while it is assembled; Show switches it on after refreshing the display.
  root->SetActive(false);
  AddRect(*root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  root->AddComponent<engine::Canvas>()->sortingOrder = sortingOrder;
  auto* scaler = root->AddComponent<engine::CanvasScaler>();
  scaler->referenceResolution = {1280.0f, 720.0f};
  // Scales by height alone, so the layout can count on 720 units from top to bottom whatever the
  // screen's shape.
  scaler->matchWidthOrHeight = 1.0f;
  root->AddComponent<engine::SafeArea>();  // the keys clear of a notch; the shade still whole

  // Takes every touch around the panel, so the controls under the keypad get none.
  engine::GameObject* shade = e.CreateObject("Shade", &root->transform());
  AddRect(*shade, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  shade->AddComponent<engine::Image>()->color = {0.0f, 0.0f, 0.0f, 0.6f};

  // This gives 3 * 96 + 4 * 12 = 336 wide and 100 + 4 * 78 + 6 * 12 = 484 high. Centred 72 below
  // the middle, the panel ends at -314, inside the canvas edge at -360.
  const float width = 3 * kKeySize.x + 4 * kKeyGap;
  const float height = 100.0f + 4 * kKeySize.y + 6 * kKeyGap;
  engine::GameObject* panel = e.CreateObject("Panel", &root->transform());
  // A little below the centre, so the objective panel at the top (which tells what the code
  // is about) stays readable above the keypad.
  AddRect(*panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, kPanelDrop}, {width, height});
  panel->AddComponent<engine::Image>()->color = {0.12f, 0.12f, 0.13f, 0.96f};

  engine::GameObject* display = e.CreateObject("Display", &panel->transform());
  // Anchored to the panel's top edge: the centre at -52 and height of 80 span -12 to -92, above
  // the first key row, which starts at -112.
  AddRect(*display, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -kKeyGap - 40.0f}, {width - 2 * kKeyGap, 80});
  display->AddComponent<engine::Image>()->color = {0.02f, 0.05f, 0.03f, 1.0f};
  display_ = AddLabel(e, *display, displayText(), 44, {0.9f, 0.95f, 0.9f, 1.0f});

  static constexpr const char* kLayout[4][3] = {
      {"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"C", "0", "X"}};
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 3; ++col) {
      const std::string key = kLayout[row][col];
      engine::GameObject* go = e.CreateObject("Key" + key, &panel->transform());
      // Columns fall at x = -108, 0 and 108, and rows at y = -151, -241, -331 and -421 from the
      // panel's top.
      const glm::vec2 pos{(col - 1) * (kKeySize.x + kKeyGap),
                          -100.0f - kKeyGap - kKeySize.y * 0.5f - row * (kKeySize.y + kKeyGap)};
      AddRect(*go, {0.5f, 1.0f}, {0.5f, 1.0f}, pos, kKeySize);
      auto* face = go->AddComponent<engine::Image>();
      face->color = key == "X"   ? glm::vec4(0.55f, 0.16f, 0.14f, 1.0f)
                    : key == "C" ? glm::vec4(0.45f, 0.38f, 0.12f, 1.0f)
                                 : glm::vec4(0.3f, 0.3f, 0.32f, 1.0f);
      auto* button = go->AddComponent<engine::Button>();
      AddLabel(e, *go, key, 34, {1, 1, 1, 1});
      // The keys sit on their own canvas, so each listener holds a reference and tests it in case
      // the panel is gone when a key is pressed.
      engine::Ref<CodePanel> self(this);
      if (key == "C") {
        button->onClick.AddListener([self] {
          if (self) self->Clear();
        });
      } else if (key == "X") {
        button->onClick.AddListener([self] {
          if (self) self->Hide();
        });
      } else {
        const int digit = key[0] - '0';
        button->onClick.AddListener([self, digit] {
          if (self) self->PressDigit(digit);
        });
      }
    }
  }
  keypad_ = root;
}

void CodePanel::Reflect(engine::Reflector& r) {
  r.Field("code", code);
  r.Field("doors", doors);
  r.Field("beepSound", beepSound);
  r.Field("successSound", successSound);
  r.Field("failSound", failSound);
  r.Field("closeDelay", closeDelay);
  r.Field("sortingOrder", sortingOrder);
  r.Operation("Show", this, &CodePanel::Show);
  // PressDigit schedules the close by this name, so the two strings must stay equal.
  r.Operation("Hide", this, &CodePanel::Hide);
  r.Operation("PressDigit", this, &CodePanel::PressDigit);
  r.Operation("Clear", this, &CodePanel::Clear);
}

}  // namespace kit::fps
