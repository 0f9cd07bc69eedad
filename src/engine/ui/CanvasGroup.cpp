/*
 * Decides whether an object may be interacted with by walking from it up to the root until a group
 * forbids it.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"

namespace engine {

bool CanvasGroup::AllowsInteraction(const GameObject& go) {
  for (const Transform* t = &go.transform(); t; t = t->parent()) {
    for (const auto& c : t->gameObject().components()) {
      const auto* g = dynamic_cast<const CanvasGroup*>(c.get());
      // A group that is being destroyed stops counting at once, though it is still listed.
      if (g && g->enabled() && !g->isDestroying() && !g->interactable) return false;
    }
  }
  return true;
}

void CanvasGroup::Reflect(Reflector& r) {
  r.Field("alpha", alpha);
  r.Field("blocksRaycasts", blocksRaycasts);
  r.Field("interactable", interactable);
}

}  // namespace engine
