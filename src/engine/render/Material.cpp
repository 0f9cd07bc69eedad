/*
 * Switches a material's keywords and places its main texture by property name, each property
 * passing through one check first.
 */
#include "engine/render/Material.h"

#include "engine/runtime/Engine.h"

namespace engine {

namespace {
// Without a current engine a wrong name is refused silently, since there is no log to write to.
bool IsMainTex(std::string_view property) {
  if (property == "_MainTex") return true;
  if (Engine* e = Engine::TryCurrent()) {
    e->log().Warning("material property '" + std::string(property) +
                     "' does not exist; use \"_MainTex\"");
  }
  return false;
}
}  // namespace

void Material::DisableKeyword(std::string_view keyword) {
  // Erasing through the iterator leaves the set untouched when the keyword is not on.
  auto it = keywords_.find(keyword);
  if (it != keywords_.end()) keywords_.erase(it);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return keywords_.find(keyword) != keywords_.end();
}

void Material::SetTextureOffset(std::string_view property, const glm::vec2& offset) {
  if (IsMainTex(property)) mainTextureOffset = offset;
}

glm::vec2 Material::GetTextureOffset(std::string_view property) const {
  return IsMainTex(property) ? mainTextureOffset : glm::vec2(0.0f);
}

void Material::SetTextureScale(std::string_view property, const glm::vec2& scale) {
  if (IsMainTex(property)) mainTextureScale = scale;
}

// A wrong name reads as 1, the scale that changes nothing.
glm::vec2 Material::GetTextureScale(std::string_view property) const {
  return IsMainTex(property) ? mainTextureScale : glm::vec2(1.0f);
}

glm::vec3 Material::activeEmission() const {
  return IsKeywordEnabled("_EMISSION") ? emissionColor : glm::vec3(0.0f);
}

}  // namespace engine
