#include "game/levels/LevelComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/levels/L1Collider.h"
#include "game/levels/L8Script.h"
#include "game/levels/PlaceholderCatch.h"

namespace game {

void RegisterLevelComponents() {
  auto& r = engine::ComponentRegistry::Global();
  r.Register<L1Collider>("L1Collider");
  r.Register<L8Script>("L8Script");
  r.Register<PlaceholderCatch>("PlaceholderCatch");
}

}  // namespace game
