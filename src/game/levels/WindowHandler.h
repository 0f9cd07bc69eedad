#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

namespace game {

/// The window prompt of level 1, on the window or one of its children (the object the aim ray
/// has to meet, "WindowOpener", with a box collider that the scene leaves disabled).
///
/// EnableWindow arms it: the on-screen interact button (GamePlayScript::controls slot 2) is
/// shown, the aim ray `windowRaycaster` is switched on and the box collider enabled. While armed,
/// the first frame in which "Interact" goes down with the aim on the window
/// (GameManager::isWindowRaycaster) disarms it for good — button hidden, aim ray off — and, in
/// level 1, opens the window through L1Script::OpenWindow. A press without the aim, or the aim
/// without a press, does nothing.
class WindowHandler final : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> windowRaycaster;  ///< carries the window aim ray

  /// Before the first frame: not armed.
  void Start() override;
  /// Every frame: the press at the armed window.
  void Update() override;
  void Reflect(engine::Reflector& r) override;

  /// Arms the window (called by the level-1 director's window prompt).
  void EnableWindow();
  /// Switches the box collider on this object off; changes nothing else (kept for the scene,
  /// nothing calls it).
  void DisableWindow();

  /// The window is armed and waiting for the press.
  bool armed() const { return windowOpen; }

 private:
  void SetCollider(bool on);

  bool once = false;        ///< cleared before the first frame; nothing reads it
  bool windowOpen = false;  ///< armed and waiting for the player
};

}  // namespace game
