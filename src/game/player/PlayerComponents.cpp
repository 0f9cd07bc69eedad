/*
 * Binds scene names to the player-side component types in the global registry. It has to run
 * before a scene that uses these components is loaded.
 */
#include "game/player/PlayerComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/player/CollisionScript.h"
#include "game/player/HandleTriggerCollision.h"
#include "game/player/IKControl.h"
#include "game/player/PlayerTriggerCollision.h"
#include "game/player/RayCaster.h"
#include "game/player/ResetPosition.h"
#include "game/player/ResetVariables.h"
#include "game/player/TouchBehaviours.h"
#include "game/player/WindowRayCaster.h"

namespace game {

void RegisterPlayerComponents() {
  auto& r = engine::ComponentRegistry::Global();
  // The string is the name scene data refers to, independent of the C++ type beside it: a class
  // can be renamed without touching scenes as long as its string stays the same.
  r.Register<RayCaster>("RayCaster");
  r.Register<WindowRayCaster>("WindowRayCaster");
  r.Register<IKControl>("IKControl");
  r.Register<ResetVariables>("ResetVariables");
  r.Register<ResetPosition>("ResetPosition");
  r.Register<PlayerTriggerCollision>("PlayerTriggerCollision");
  r.Register<CollisionScript>("CollisionScript");
  r.Register<HandleTriggerCollision>("HandleTriggerCollision");
  r.Register<TouchControl>("TouchControl");
  r.Register<MouseLookAt>("MouseLookAt");
}

}  // namespace game
