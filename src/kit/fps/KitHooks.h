#pragma once

#include <functional>

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace kit::fps {

class CodePanel;
class SwingDoor;

/// What the game adds to the first-person kit: one set per engine (engine.Singleton), filled by
/// the game when it starts and read by the kit at the moment each thing happens. An empty hook
/// does nothing (the input-source question then answers "standard input").
struct KitHooks {
  static KitHooks& Of(engine::Engine& engine);

  /// True: the player reads the on-screen input kit's camera axes and the cursor stays visible
  /// and unlocked; false: standard input (looks with "Mouse X" / "Mouse Y", cursor locked).
  /// Asked by the player in its first frame (after every object's creation step).
  std::function<bool()> useOnScreenInput;
  /// True: looking up turns the view down. Asked in every frame the view turns, so a change of
  /// the setting applies at once.
  std::function<bool()> invertLook;
  /// The player let go of the object held in the hand.
  std::function<void(engine::GameObject& dropped)> heldObjectDropped;
  /// A door was activated while neither locked by its key nor from outside; it has just begun
  /// to open or close.
  std::function<void(SwingDoor& door)> doorActivated;
  /// An outward-swinging door was activated while closed or closing, and so started to open.
  std::function<void(SwingDoor& door)> outwardDoorStartedOpening;
  /// A door locked by its key was activated without the key being carried.
  std::function<void(SwingDoor& door)> lockedDoorWithoutKey;
  /// The code panel's entry matched its code (the doors are already unlocked) or did not (the
  /// entry is already cleared).
  std::function<void(CodePanel& panel)> codeAccepted;
  std::function<void(CodePanel& panel)> codeRejected;
};

}  // namespace kit::fps
