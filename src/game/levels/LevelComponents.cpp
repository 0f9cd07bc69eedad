#include "game/levels/LevelComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/levels/L8Script.h"
#include "game/levels/PlaceholderCatch.h"
#include "game/levels/PlaceholderExit.h"

namespace game {

void RegisterLevelComponents() {
  auto& r = engine::ComponentRegistry::Global();
  r.Register<L8Script>("L8Script");
  r.Register<PlaceholderExit>("PlaceholderExit");
  r.Register<PlaceholderCatch>("PlaceholderCatch");
}

}  // namespace game
