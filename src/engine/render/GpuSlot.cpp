/*
 * Parks the handles of dead or reassigned slots in one process-wide list, since a slot itself
 * makes no GL calls, until TakeReleased empties it.
 */
#include "engine/render/GpuSlot.h"

namespace engine {

namespace {
std::vector<GpuHandles>& Released() {
  static std::vector<GpuHandles> released;
  return released;
}
}  // namespace

void GpuSlot::Release() {
  if (gl.owner != 0) Released().push_back(gl);
  gl = GpuHandles();
  version = 0;
  vertexCapacity = 0;
  indexCapacity = 0;
}

std::vector<GpuHandles> GpuSlot::TakeReleased() {
  std::vector<GpuHandles> out;
  out.swap(Released());
  return out;
}

}  // namespace engine
