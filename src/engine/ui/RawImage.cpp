/*
 * Draws one quad over the rectangle, turning both it and uvRect from x, y, width, height into the
 * two corners AddRect takes; an empty rectangle adds nothing.
 */
#include "engine/ui/RawImage.h"

#include "engine/scene/Reflect.h"
#include "engine/ui/UiMeshBuilder.h"

namespace engine {

void RawImage::Populate(UiMeshBuilder& out, const glm::vec4& rect, const GraphicContext& ctx) {
  if (rect.z <= 0.0f || rect.w <= 0.0f) return;
  out.SetTexture(texture.get());
  out.AddRect({rect.x, rect.y, rect.x + rect.z, rect.y + rect.w},
              {uvRect.x, uvRect.y, uvRect.x + uvRect.z, uvRect.y + uvRect.w}, drawColor());
}

void RawImage::Reflect(Reflector& r) {
  ReflectGraphic(r);
  r.Field("texture", texture);
  r.Field("uvRect", uvRect);
}

}  // namespace engine
