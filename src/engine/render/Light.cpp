/*
 * Lists a light with the engine's render registry while it is enabled and hands its settings to a
 * reflector by name.
 */
#include "engine/render/Light.h"

#include "engine/render/RenderRegistry.h"
#include "engine/scene/Reflect.h"

namespace engine {

template <>
struct EnumTraits<LightType> {
  static constexpr const char* name = "LightType";
  // Numbers follow the order of LightType's enumerators, so Spot is 2.
  static constexpr EnumValue values[] = {{"Directional", 0}, {"Point", 1}, {"Spot", 2}};
};

void Light::OnEnable() {
  RenderRegistry::Of(engine()).Add(RenderRegistry::kLights, *this, listing_);
}

void Light::OnDisable() {
  listing_.Leave();
}

void Light::Reflect(Reflector& r) {
  r.Field("lightType", type);
  r.Field("color", color);
  r.Field("intensity", intensity);
  r.Field("range", range);
  r.Field("spotAngle", spotAngle);
}

}  // namespace engine
