/*
 * Gives light types their names and passes a light's fields to a Reflector.
 */
#include "engine/render/Light.h"

#include "engine/scene/Reflect.h"

namespace engine {

template <>
struct EnumTraits<LightType> {
  static constexpr const char* name = "LightType";
  // The numbers must follow the order of LightType's enumerators.
  static constexpr EnumValue values[] = {{"Directional", 0}, {"Point", 1}, {"Spot", 2}};
};

void Light::Reflect(Reflector& r) {
  r.Field("lightType", type);
  r.Field("color", color);
  r.Field("intensity", intensity);
  r.Field("range", range);
  r.Field("spotAngle", spotAngle);
}

}  // namespace engine
