#include "game/clown/ClownComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/clown/ClownHandler.h"

namespace game {

void RegisterClownComponents() {
  engine::ComponentRegistry::Global().Register<ClownHandler>("ClownHandler");
}

}  // namespace game
