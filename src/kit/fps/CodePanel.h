#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "kit/fps/Interactable.h"

namespace engine {
class AudioSource;
class GameObject;
class Text;
}  // namespace engine

namespace kit::fps {

class SwingDoor;

/// A wall keypad (prompt "Use keypad"). Using it shows a keypad on the screen: a display of the
/// entered digits, keys "Key0".."Key9", clear "KeyC" and close "KeyX" (a screen-space canvas
/// made in code the first time, above the HUD, with a dimmed backdrop that takes every touch
/// so on-screen movement and look controls below it get none). Each digit beeps; the fourth
/// decides: the right `code` clears `lockedExternally` on every door in `doors`, plays the
/// success sound, raises KitHooks::codeAccepted and closes the keypad after `closeDelay`; a
/// wrong one plays the fail sound, clears the entry and raises KitHooks::codeRejected.
class CodePanel final : public Interactable {
 public:
  static constexpr size_t kDigits = 4;

  /// Four digits.
  std::string code = "0000";
  std::vector<engine::Ref<SwingDoor>> doors;
  std::string beepSound = "KeypadBeep";
  std::string successSound = "KeypadSuccess";
  std::string failSound = "KeypadFail";
  /// Seconds the accepted code stays on the display before the keypad closes.
  float closeDelay = 0.8f;
  /// The keypad canvas's sorting order (above the HUD).
  int sortingOrder = 50;

  /// The digits entered so far.
  const std::string& entry() const { return entry_; }
  bool isShown() const;
  /// The keypad's canvas object; null until first shown.
  engine::GameObject* keypad() const { return keypad_.get(); }
  /// What the display shows now ("1 2 _ _").
  std::string displayText() const;

  /// Shows the keypad with an empty entry.
  void Show();
  void Hide();
  /// A digit key (0..9); ignored while the keypad shows an accepted code.
  void PressDigit(int digit);
  /// The clear key: empties the entry.
  void Clear();

  std::string Prompt() const override { return "Use keypad"; }
  void Interact(InteractionManager& by) override { Show(); }
  void Awake() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void BuildKeypad();
  void Refresh();
  engine::Ref<engine::GameObject> keypad_;
  engine::Ref<engine::Text> display_;
  engine::Ref<engine::AudioSource> beeps_;
  engine::Ref<engine::AudioSource> results_;
  std::string entry_;
  bool accepted_ = false;
};

}  // namespace kit::fps
