#pragma once

#include <cstdint>
#include <vector>

namespace engine {

/// GL object names of one resource, as plain numbers.
struct GpuHandles {
  uint64_t owner = 0;  ///< id of the renderer that made them; 0 = nothing uploaded
  uint32_t texture = 0;
  uint32_t vertexArray = 0;
  uint32_t vertexBuffer = 0;
  uint32_t indexBuffer = 0;
};

/// The renderer's GL objects for one CPU-side resource (a mesh, a texture, a skinned copy).
/// Copies start empty, so a copied resource uploads its own. When the slot dies its objects are
/// queued and the renderer that made them deletes them at its next frame; objects of a renderer
/// that is gone (its context destroyed with it) are dropped.
struct GpuSlot {
  GpuHandles gl;
  uint64_t version = 0;         ///< resource version the objects hold
  uint32_t vertexCapacity = 0;  ///< bytes allocated in the vertex buffer (dynamic buffers)
  uint32_t indexCapacity = 0;

  GpuSlot() = default;
  GpuSlot(const GpuSlot&) {}
  GpuSlot& operator=(const GpuSlot& other) {
    if (this != &other) Release();
    return *this;
  }
  ~GpuSlot() { Release(); }

  /// Queues the objects for deletion and forgets them.
  void Release();

  /// Handles released since the last call (drained by the renderer each frame).
  static std::vector<GpuHandles> TakeReleased();
};

}  // namespace engine
