/*
 * Hands out a renderer's first material either shared or as a private copy; ownMaterial_ remembers
 * which, so material() copies once and then reuses that copy until SetSharedMaterial() fills the
 * slot again.
 */
#include "engine/render/Renderer.h"

#include "engine/scene/Reflect.h"

namespace engine {

Material* Renderer::sharedMaterial() const {
  return materials.empty() ? nullptr : materials[0].get();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  if (materials.empty()) materials.emplace_back();
  materials[0].name = m ? m->name : std::string();
  materials[0].ptr = std::move(m);
  // The new material may have other users, so the next material() call must copy it.
  ownMaterial_ = false;
}

Material* Renderer::material() {
  if (materials.empty() || !materials[0]) return nullptr;
  if (!ownMaterial_) {
    auto copy = std::make_shared<Material>(*materials[0].ptr);
    copy->name = materials[0].ptr->name + " (Instance)";
    materials[0].name = copy->name;
    materials[0].ptr = std::move(copy);
    ownMaterial_ = true;
  }
  return materials[0].get();
}

void Renderer::Reflect(Reflector& r) {
  r.Field("materials", materials);
  r.Field("sortingOrder", sortingOrder);
}

}  // namespace engine
