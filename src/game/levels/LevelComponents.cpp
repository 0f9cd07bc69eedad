#include "game/levels/LevelComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/levels/L1Collider.h"
#include "game/levels/L1Script.h"
#include "game/levels/L8Script.h"
#include "game/levels/PlaceholderCatch.h"
#include "game/levels/WindowHandler.h"

namespace game {

void RegisterLevelComponents() {
  auto& r = engine::ComponentRegistry::Global();
  r.Register<L1Collider>("L1Collider");
  r.Register<L1Script>("L1Script");
  r.Register<L8Script>("L8Script");
  r.Register<PlaceholderCatch>("PlaceholderCatch");
  r.Register<WindowHandler>("WindowHandler");
}

}  // namespace game
