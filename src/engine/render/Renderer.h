#pragma once

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderListing.h"
#include "engine/scene/Asset.h"

namespace engine {

/// What every drawn thing shares: its materials and its place in the drawing order. Disabled or
/// inactive renderers draw nothing (an enabled one is in its engine's render lists from OnEnable
/// to OnDisable). Each material draws the whole mesh, in order.
class Renderer : public Behaviour {
 public:
  std::vector<Asset<Material>> materials;
  /// Transparent things draw in increasing sortingOrder, then back to front.
  int sortingOrder = 0;

  /// The first material as shared with every other user: changes reach all of them (for the
  /// run; nothing is written back to stored assets). After material() it is this renderer's copy.
  Material* sharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> m);
  /// This renderer's own copy of the first material, made on the first call (named
  /// "<name> (Instance)"); later calls return the same copy. Null without a material.
  Material* material();
  bool hasOwnMaterial() const { return ownMaterial_; }

  void Reflect(Reflector& r) override;

 protected:
  RenderListing listing_;  ///< in the renderer's lists while enabled

 private:
  bool ownMaterial_ = false;
};

}  // namespace engine
