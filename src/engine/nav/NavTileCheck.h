#pragma once

#include <cstddef>
#include <string>

#include <DetourNavMesh.h>

#include "engine/nav/NavMesh.h"

// Checks of navigation data read from disk, before any of it reaches Detour. A checksum finds
// accidents; these find data that is wrong (another build's, or crafted): Detour trusts every
// count and index in a tile, and a wrong one is a crash far from here. Internal to the module.

namespace engine::detail {

/// Settings this game could have built with: finite, positive where they must be, in ranges a
/// walking agent has.
bool CheckSettings(const NavMeshSettings& s, std::string* why);

/// Mesh parameters Detour can set up without an absurd allocation, with room in a 32-bit
/// polygon reference for the tile, polygon and salt bits.
bool CheckMeshParams(const dtNavMeshParams& p, std::string* why);

/// A tile whose header matches this Detour's format, whose counts add up to exactly `size`
/// bytes, whose every index points inside its own arrays and whose every coordinate is finite
/// and inside the tile's own bounds. `data` is aligned as dtAlloc aligns.
bool CheckTile(const unsigned char* data, size_t size, const dtNavMeshParams& p, std::string* why);

}  // namespace engine::detail
