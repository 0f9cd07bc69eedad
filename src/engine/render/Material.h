#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/render/Texture.h"
#include "engine/scene/Asset.h"

namespace engine {

/// How a surface looks: lit by the scene's lights or flat (unlit), a base colour times an
/// optional main texture ("_MainTex") with tiling and offset, an emission colour that shows
/// only while the keyword "_EMISSION" is on, and straight-alpha blending when transparent.
/// Colours are written as seen on screen (sRGB); lighting happens in linear light.
class Material {
 public:
  static constexpr const char* kAssetKind = "Material";

  std::string name;
  bool lit = true;
  glm::vec4 color{1.0f};
  Asset<Texture> mainTexture;
  glm::vec2 mainTextureScale{1.0f};
  glm::vec2 mainTextureOffset{0.0f};
  glm::vec3 emissionColor{0.0f};
  bool transparent = false;
  /// Draws both faces (foliage cards, paper).
  bool doubleSided = false;

  Material() = default;
  Material(std::string materialName, const glm::vec4& baseColor, bool isLit = true)
      : name(std::move(materialName)), lit(isLit), color(baseColor) {}

  void EnableKeyword(std::string_view keyword) { keywords_.emplace(keyword); }
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;

  /// Texture placement by property name; only "_MainTex" exists (others log and do nothing).
  void SetTextureOffset(std::string_view property, const glm::vec2& offset);
  glm::vec2 GetTextureOffset(std::string_view property) const;
  void SetTextureScale(std::string_view property, const glm::vec2& scale);
  glm::vec2 GetTextureScale(std::string_view property) const;

  /// The emission the renderer adds: emissionColor while "_EMISSION" is on, else black.
  glm::vec3 activeEmission() const;

 private:
  std::set<std::string, std::less<>> keywords_;
};

}  // namespace engine
