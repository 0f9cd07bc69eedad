/*
 * Paints textures pixel by pixel from hashed noise and turns a JSON document into materials,
 * putting both into an asset registry. Materials find their textures by name while they load, so
 * the textures have to be registered first. Noise seeds are constants, which keeps a texture the
 * same from run to run as long as the hash does.
 */
#include "engine/render/MaterialLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/CharacterTextures.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureHash.h"
#include "engine/scene/Asset.h"
#include "engine/scene/JsonDoc.h"
#include "engine/scene/SceneLoader.h"

namespace engine {

namespace {

// Blends the hashes of the four surrounding lattice points. The weight f * f * (3 - 2f) has zero
// slope at 0 and 1, so neighbouring cells meet without a crease; f = 0.25 gives 0.15625. floor,
// unlike a plain cast, keeps f in range below zero: x = -0.25 gives cell -1 and f = 0.75.
float SmoothNoise(float x, float y, uint32_t seed) {
  const int xi = static_cast<int>(std::floor(x));
  const int yi = static_cast<int>(std::floor(y));
  const float fx = x - xi;
  const float fy = y - yi;
  const float sx = fx * fx * (3 - 2 * fx);
  const float sy = fy * fy * (3 - 2 * fy);
  const float a = TextureHash(xi, yi, seed), b = TextureHash(xi + 1, yi, seed);
  const float c = TextureHash(xi, yi + 1, seed), d = TextureHash(xi + 1, yi + 1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Sums four octaves, each at twice the frequency and half the weight of the last. The weights 0.5,
// 0.25, 0.125 and 0.0625 add up to 0.9375, so the result never quite reaches the hash's own
// maximum.
float Fbm(float x, float y, uint32_t seed) {
  float sum = 0, amp = 0.5f, freq = 1;
  for (int i = 0; i < 4; ++i) {
    sum += amp * SmoothNoise(x * freq, y * freq, seed + static_cast<uint32_t>(i));
    amp *= 0.5f;
    freq *= 2;
  }
  return sum;
}

// Calls shade with u and v in 0 to 1, 1 excluded, plus the pixel's integer position. At size 128
// the last u is 127 / 128, so a cell index such as int(u * 8) stops at 7.
template <class F>
std::shared_ptr<Texture> Make(int size, F shade) {
  auto t = std::make_shared<Texture>(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      t->SetPixel(x, y, shade(static_cast<float>(x) / size, static_cast<float>(y) / size, x, y));
    }
  }
  t->Apply();
  return t;
}

// t is not clamped, so a value outside 0 to 1 runs past the two colours. Alpha is 1 in every case.
glm::vec4 Mix(const glm::vec3& a, const glm::vec3& b, float t) {
  return {a + (b - a) * t, 1.0f};
}

[[noreturn]] void Bad(const std::string& label, const std::string& what) {
  throw SceneError(label + ": " + what);
}

// Hex digits are checked before std::stoul, which would otherwise stop quietly at the first bad
// one. Array components are taken as they stand, neither divided by 255 nor clamped, and a missing
// alpha stays 1.
glm::vec4 ParseColor(const JsonValue& v, const std::string& where) {
  if (v.isString()) {
    const std::string s = v.str();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
        s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
      unsigned long bits = std::stoul(s.substr(1), nullptr, 16);
      // Six digits get an opaque alpha byte, so both lengths unpack alike: "#6b5a4a" becomes
      // 0x6b5a4aff, which is 107, 90, 74 and 255 before the division.
      if (s.size() == 7) bits = (bits << 8) | 0xFF;
      return {((bits >> 24) & 0xFF) / 255.0f, ((bits >> 16) & 0xFF) / 255.0f,
              ((bits >> 8) & 0xFF) / 255.0f, (bits & 0xFF) / 255.0f};
    }
  } else if (v.isArray() && (v.size() == 3 || v.size() == 4)) {
    glm::vec4 c{1.0f};
    for (size_t i = 0; i < v.size(); ++i) {
      if (!v[i].isNumber()) Bad(where, "colour components are numbers");
      c[static_cast<int>(i)] = v[i].asFloat();
    }
    return c;
  }
  Bad(where, "expected a colour \"#rrggbb\" or [r, g, b(, a)], got " + v.Dump());
}

/// Textures for vehicles, signs and thresholds; grey ones are tinted by their material.
void RegisterDressingTextures(AssetRegistry& registry, int size) {
  // Painted sheet metal in vertical ribbed panels, grimier toward the bottom, with rust spots.
  registry.Add("RibbedPanel", Make(size, [](float u, float v, int, int) {
                 const float rib = std::fmod(u * 8, 1.0f);
                 // With 128 pixels a rib is 16 wide: two dark pixels for the groove, one bright
                 // for its lip, then 13 of flat panel.
                 float shade = rib < 0.08f ? 0.62f : (rib < 0.14f ? 1.12f : 0.92f);
                 const float grime = Fbm(u * 5, v * 3, 41);
                 // The last term darkens only below v = 0.35 and takes off at most 0.063, at v =
                 // 0.
                 shade *= 0.8f + 0.25f * grime - 0.18f * std::max(0.0f, 0.35f - v);
                 const float rust = Fbm(u * 14, v * 14, 43);
                 // Rust replaces the panel colour outright. The mix factor is above 0.74 here, so
                 // the result lies near the second colour.
                 if (rust > 0.74f) return Mix({0.42f, 0.22f, 0.12f}, {0.3f, 0.15f, 0.08f}, rust);
                 return glm::vec4(glm::vec3(shade), 1.0f);
               }));
  // Circus stripes, red and cream, worn.
  registry.Add("CircusStripes", Make(size, [](float u, float v, int, int) {
                 const bool red = std::fmod(u * 6, 1.0f) < 0.5f;
                 const float wear = 0.8f + 0.3f * Fbm(u * 9, v * 9, 47);
                 const glm::vec3 c =
                     red ? glm::vec3(0.62f, 0.07f, 0.09f) : glm::vec3(0.86f, 0.8f, 0.66f);
                 return glm::vec4(c * wear, 1.0f);
               }));
  // A coir mat: bristle grain inside a dark woven border.
  registry.Add("Coir", Make(size, [](float u, float v, int x, int y) {
                 const float edge = std::min(std::min(u, 1.0f - u), std::min(v, 1.0f - v));
                 // Noise runs at 20 cells across but 4 along v, which stretches it into bristles;
                 // the per-pixel hash adds the fine speckle.
                 const float grain = TextureHash(x, y, 53) * 0.35f + Fbm(u * 20, v * 4, 59) * 0.65f;
                 if (edge < 0.08f) return Mix({0.12f, 0.08f, 0.05f}, {0.2f, 0.13f, 0.08f}, grain);
                 return Mix({0.36f, 0.24f, 0.12f}, {0.55f, 0.4f, 0.22f}, grain);
               }));
  // Soft light falling through an opening, for a blended decal: white, its alpha strongest in
  // the middle and gone at the edges.
  registry.Add("LightSpill", Make(size, [](float u, float v, int, int) {
                 const float dx = (u - 0.5f) * 2.0f, dy = (v - 0.5f) * 2.0f;
                 // The clamp holds the corners at zero, where the squared distance exceeds 1.
                 // Squaring fall below softens the rim: halfway out it is 0.75, giving an alpha of
                 // about 0.42.
                 const float fall = std::clamp(1.0f - (dx * dx + dy * dy), 0.0f, 1.0f);
                 return glm::vec4(1.0f, 1.0f, 1.0f, 0.75f * fall * fall);
               }));
}

}  // namespace

void RegisterProceduralTextures(AssetRegistry& registry) {
  constexpr int kSize = 128;
  registry.Add("Checker", Make(kSize, [](float u, float v, int, int) {
                 // Cells whose column and row add up to an odd number are the light ones.
                 const bool odd = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2;
                 return odd ? glm::vec4(0.8f, 0.8f, 0.8f, 1) : glm::vec4(0.35f, 0.35f, 0.35f, 1);
               }));
  registry.Add(
      "WoodPlanks", Make(kSize, [](float u, float v, int x, int) {
        const int plank = static_cast<int>(u * 4);
        // The plank number shifts both the noise and the sine's phase, so the grain breaks from
        // one plank to the next.
        const float grain = Fbm(u * 4 + plank * 7.3f, v * 24, 11) * 0.5f +
                            0.5f * std::sin((v * 40 + Fbm(u * 8, v * 8, 3) * 6) + plank);
        // Planks are 32 pixels wide, so seams fall on columns 0, 1, 32, 33 and so on, just where
        // the plank number changes.
        const bool seam = (x % (kSize / 4)) < 2;
        glm::vec4 c = Mix({0.36f, 0.22f, 0.12f}, {0.55f, 0.36f, 0.2f}, 0.5f + grain * 0.3f);
        if (seam) c = {0.12f, 0.07f, 0.04f, 1};
        return c;
      }));
  registry.Add("Wallpaper", Make(kSize, [](float u, float v, int, int) {
                 const float stripe = std::fmod(u * 8, 1.0f) < 0.5f ? 1.0f : 0.0f;
                 const float stain = Fbm(u * 3, v * 3, 21);
                 glm::vec4 c = Mix({0.42f, 0.36f, 0.3f}, {0.5f, 0.44f, 0.34f}, stripe);
                 return glm::vec4(glm::vec3(c) * (0.75f + 0.35f * stain), 1.0f);
               }));
  registry.Add("Brick", Make(kSize, [](float u, float v, int, int) {
                 const float row = std::floor(v * 8);
                 // Odd rows move by half a brick, which staggers the upright joints.
                 const float shifted = u * 4 + (static_cast<int>(row) % 2) * 0.5f;
                 // A brick is 32 by 16 pixels, so the two limits differ to give equal joints: 0.1
                 // of 16 and 0.05 of 32 both cover two pixels.
                 const bool mortar =
                     std::fmod(v * 8, 1.0f) < 0.1f || std::fmod(shifted, 1.0f) < 0.05f;
                 if (mortar) return glm::vec4(0.55f, 0.53f, 0.5f, 1);
                 const float n = Fbm(u * 16, v * 16, 5);
                 return Mix({0.42f, 0.16f, 0.1f}, {0.6f, 0.26f, 0.16f}, n);
               }));
  registry.Add("Concrete", Make(kSize, [](float u, float v, int, int) {
                 const float n = Fbm(u * 8, v * 8, 9);
                 return Mix({0.38f, 0.38f, 0.37f}, {0.58f, 0.57f, 0.55f}, n);
               }));
  registry.Add("Grass", Make(kSize, [](float u, float v, int, int) {
                 const float n = Fbm(u * 12, v * 12, 17);
                 return Mix({0.1f, 0.2f, 0.07f}, {0.22f, 0.36f, 0.12f}, n);
               }));
  registry.Add("Noise", Make(kSize, [](float u, float v, int, int) {
                 const float n = Fbm(u * 6, v * 6, 29);
                 return glm::vec4(n, n, n, 1);
               }));
  RegisterCharacterTextures(registry);
  RegisterDressingTextures(registry, kSize);
}

// Keys may come in any order, and those left out keep Material's defaults. An error stops the load
// at once, but materials already added stay in the registry.
void LoadMaterialLibrary(const JsonValue& doc, const std::string& label, AssetRegistry& registry) {
  const JsonValue mats = doc.Get("materials");
  if (!mats.isObject()) Bad(label, "a material library is {\"materials\": {\"Name\": {...}}}");
  for (auto it = mats.begin(); it != mats.end(); ++it) {
    const std::string name(it.key());
    const std::string where = label + ": material '" + name + "'";
    const JsonValue m = it.value();
    if (!m.isObject()) Bad(where, "expected an object");
    auto mat = std::make_shared<Material>();
    mat->name = name;
    for (auto f = m.begin(); f != m.end(); ++f) {
      const std::string key(f.key());
      const JsonValue v = f.value();
      const std::string at = where + ", key '" + key + "'";
      if (key == "lit" || key == "transparent" || key == "doubleSided" || key == "emissive") {
        if (!v.isBool()) Bad(at, "expected true or false");
        if (key == "lit") mat->lit = v.asBool();
        if (key == "transparent") mat->transparent = v.asBool();
        if (key == "doubleSided") mat->doubleSided = v.asBool();
        // A false value needs no action because a new material has no keywords. Without this key
        // an emission colour is stored but does not show.
        if (key == "emissive" && v.asBool()) mat->EnableKeyword("_EMISSION");
      } else if (key == "color") {
        mat->color = ParseColor(v, at);
      } else if (key == "emission") {
        // Any alpha given for the emission is dropped.
        mat->emissionColor = glm::vec3(ParseColor(v, at));
      } else if (key == "texture") {
        if (!v.isString()) Bad(at, "expected a texture name");
        auto tex = registry.Find<Texture>(v.str());
        if (!tex) Bad(at, "unknown Texture '" + v.str() + "'");
        mat->mainTexture.name = v.str();
        mat->mainTexture.ptr = std::move(tex);
      } else if (key == "tiling" || key == "offset") {
        if (!v.isArray() || v.size() != 2 || !v[0].isNumber() || !v[1].isNumber()) {
          Bad(at, "expected [x, y]");
        }
        const glm::vec2 xy{v[0].asFloat(), v[1].asFloat()};
        (key == "tiling" ? mat->mainTextureScale : mat->mainTextureOffset) = xy;
      } else {
        // Refusing unknown keys makes a misspelt one fail the load instead of leaving a default in
        // place unnoticed.
        Bad(at,
            "unknown key (a material has lit, color, texture, tiling, offset, emission, "
            "emissive, transparent, doubleSided)");
      }
    }
    // Added only after all its keys were read, so a material with a bad key is never registered
    // half filled.
    registry.Add(name, std::move(mat));
  }
}

}  // namespace engine
