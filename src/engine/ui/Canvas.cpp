/*
 * Registers a canvas with the engine's UiModule while it is enabled, removes it when disabled, and
 * names its fields for reflection.
 */
#include "engine/ui/Canvas.h"

#include "engine/runtime/Engine.h"
#include "engine/ui/UiModule.h"

namespace engine {

void Canvas::OnEnable() {
  engine().Singleton<UiModule>().AddCanvas(this);
}
void Canvas::OnDisable() {
  engine().Singleton<UiModule>().RemoveCanvas(this);
}

void Canvas::Reflect(Reflector& r) {
  r.Field("renderMode", renderMode);
  r.Field("worldCamera", worldCamera);
  r.Field("sortingOrder", sortingOrder);
}

}  // namespace engine
