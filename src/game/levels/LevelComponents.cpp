#include "game/levels/LevelComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/levels/L1Collider.h"
#include "game/levels/L1Script.h"
#include "game/levels/L2Collider.h"
#include "game/levels/L2Script.h"
#include "game/levels/L4Collider.h"
#include "game/levels/L4Script.h"
#include "game/levels/L8Script.h"
#include "game/levels/PlaceholderCatch.h"
#include "game/levels/WindowHandler.h"

namespace game {

void RegisterLevelComponents() {
  auto& r = engine::ComponentRegistry::Global();
  r.Register<L1Collider>("L1Collider");
  r.Register<L1Script>("L1Script");
  r.Register<L2Collider>("L2Collider");
  r.Register<L2Script>("L2Script");
  r.Register<L4Collider>("L4Collider");
  r.Register<L4Script>("L4Script");
  r.Register<L8Script>("L8Script");
  r.Register<PlaceholderCatch>("PlaceholderCatch");
  r.Register<WindowHandler>("WindowHandler");
}

}  // namespace game
