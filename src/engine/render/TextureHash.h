#pragma once

#include <cstdint>

namespace engine {

/// A small integer hash of a texel's cell and a seed, 0 to 1: the repeatable grain under the
/// procedural textures (the same cell and seed give the same value on every machine).
inline float TextureHash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

}  // namespace engine
