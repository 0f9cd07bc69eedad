#pragma once

#include <cstdint>

namespace engine {

class RenderRegistry;

/// A render component's place in its engine's render lists (RenderRegistry): taken in the
/// component's OnEnable, given up in its OnDisable, and given up when the component goes without
/// one. Held by cameras, lights, render settings and renderers.
class RenderListing {
 public:
  RenderListing() = default;
  RenderListing(const RenderListing&) = delete;
  RenderListing& operator=(const RenderListing&) = delete;
  ~RenderListing() { Leave(); }

  /// Takes the component out of the lists (OnDisable); nothing when it is not listed.
  void Leave();

 private:
  friend class RenderRegistry;
  RenderRegistry* registry_ = nullptr;
  uint32_t list_ = 0;
  uint32_t slot_ = 0;
};

}  // namespace engine
