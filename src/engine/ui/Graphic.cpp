/*
 * Reflects the fields shared by graphics, for subclasses' own Reflect to call.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/Reflect.h"

namespace engine {

void Graphic::ReflectGraphic(Reflector& r) {
  r.Field("color", color);
  r.Field("raycastTarget", raycastTarget);
}

}  // namespace engine
