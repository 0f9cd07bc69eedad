#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

namespace game {

/// Turns the one gameplay scene into the level being played (the stored current level, read
/// each time it is needed): when created it switches on the level's content root and puts the
/// player and the clown at the level's start markers; before the first frame it opens the
/// level's doors and, in levels 5 to 8, lets the clown hunt. It keeps the references to the
/// player, the main camera and the clown that the clowns and the level scripts use (Static).
///
/// Per-level arrays are indexed with level − 1. A stored level outside 1..8 (a damaged store)
/// is replaced by 1 in the store when the component is created, with one warning, and level 1
/// is played; a slot the scene left out is skipped with a warning.
// The game's own name for it.
class Game_Controller final : public engine::Behaviour {  // NOLINT(readability-identifier-naming)
 public:
  static engine::Ref<Game_Controller> Static;

  std::vector<engine::Ref<engine::GameObject>> lPlay;           ///< content root per level
  std::vector<engine::Ref<engine::GameObject>> levelPositions;  ///< player start per level
  std::vector<engine::Ref<engine::GameObject>> clownPositions;  ///< clown start per level
  std::vector<engine::Ref<engine::GameObject>> cameras;         ///< kept for the scene
  engine::Ref<engine::GameObject> player;                       ///< the first-person player
  engine::Ref<engine::GameObject> mainCamera;                   ///< the main camera
  engine::Ref<engine::GameObject> clown;                        ///< the clown character
  engine::Ref<engine::GameObject> mainDoor1;                    ///< kept for the scene
  engine::Ref<engine::GameObject> mainDoor2;                    ///< kept for the scene
  std::vector<engine::Ref<engine::GameObject>> doors;           ///< doors switched on by level

  /// When created: publishes Static, then SetInitial.
  void Awake() override;
  /// Before the first frame: LevelsSetting.
  void Start() override;
  void Reflect(engine::Reflector& r) override;

  /// Switches on the current level's content root and places player and clown at its markers
  /// (each marker's local position and local Euler angles).
  void SetInitial();
  /// The current level's clown state and doors (levels 1–2: doors 0, 2, 4; 3–4: clown off,
  /// doors 0, 2, 4; 5: doors 1, 2, 4 and the clown hunts; 6: doors 1, 3, 4, hunting; 7–8:
  /// doors 1, 3, 5, hunting).
  void LevelsSetting();
  /// Sets `obj`'s local position to `pos` and its world rotation to the Euler angles `rot`
  /// (degrees). A first-person look on the object is turned to match (yaw rot.y, pitch rot.x),
  /// so the look keeps the pose instead of turning back.
  void PositonPlayer(engine::GameObject* obj, const glm::vec3& pos, const glm::vec3& rot);
  /// Bound to the look area's drag: in level 1 the first drag fades the look-around objective
  /// out and starts level 1's window task (L1Script::ActiveWindow, on this component); any later
  /// drag, and every drag in another level, does nothing.
  void Drag();

  /// What the controller asks of the folders above it, filled in when they register their
  /// components: the clown's patrol, switched on when the clown hunts (false: `clown` has none;
  /// RegisterClownComponents), and level 1's window task (RegisterLevelComponents).
  static bool (*startPatrol)(engine::GameObject& clown);
  static engine::Routine (*windowTask)();

 private:
  /// The entry of a per-level array for `level`, or null with a warning naming `field`.
  engine::GameObject* Slot(const std::vector<engine::Ref<engine::GameObject>>& list,
                           const char* field, int index);
  void SwitchOnDoor(int index);

  bool once = false;  ///< level 1's first drag has been handled; cleared before the first frame
};

}  // namespace game
