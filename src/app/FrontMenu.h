#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace app {

/// The front of the game until its full menus arrive: the title screen's buttons and the level
/// list. Levels above the highest unlocked one ("Level"; a store that never played counts as 1)
/// are shown locked; choosing a level stores it as the current level ("levelConditions") and
/// loads the gameplay scene behind the loading screen. The back key goes back one screen.
class FrontMenu final : public engine::Behaviour {
 public:
  /// The buttons of levels 1 to 8, in order (empty on the title screen).
  std::vector<engine::Ref<engine::Button>> levelButtons;
  /// The padlock shown over each locked level's button, in the same order.
  std::vector<engine::Ref<engine::GameObject>> levelLocks;
  /// Shown while the gameplay scene loads.
  engine::Ref<engine::GameObject> loading;
  /// Where the back key (and BtnBack) leads; empty: nowhere (the title screen).
  std::string backScene;
  /// The menus' music volume, restored on every menu screen while music is on.
  float musicVolume = 0.6f;

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

  /// Title screen: to the level list.
  void BtnPlay();
  /// Title screen: the room the kits are tried out in.
  void BtnTestRoom();
  void BtnQuit();
  /// Level list: plays `level` (1..8) if it is unlocked.
  void BtnLevel(int level);
  void BtnBack();

  /// The highest level that may be played, 1..8.
  static int HighestUnlocked();

 private:
  bool leaving_ = false;
};

/// Registers the front menu's component with the scene loader.
void RegisterFrontMenuComponents();

}  // namespace app
