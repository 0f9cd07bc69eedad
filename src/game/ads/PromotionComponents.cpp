/*
 * Enters both promotion behaviours in the engine's global component registry.
 */
#include "game/ads/PromotionComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/ads/CrossPromotion.h"

namespace game {

void RegisterPromotionComponents() {
  auto& r = engine::ComponentRegistry::Global();
  // The name is a plain string, so renaming the class leaves it unchanged.
  r.Register<ServerIconAD>("ServerIconAD");
  r.Register<TSIconAds>("TSIconAds");
}

}  // namespace game
