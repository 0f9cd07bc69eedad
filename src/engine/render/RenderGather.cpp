// Gathering: this frame's scene from the render registry's flat lists, in tree order. Reads the
// registry (refreshed here: entries put in tree order, `shown` updated) and each listed
// component's enabled state, mesh, materials and its object's static flag; writes the
// FrameScene lists (cameras sorted by depth, stable) and hands each plain body part below a
// character to character merging (Characters::For, TakePart, KeepShown) instead of the list of
// meshes drawn one by one.

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderInternal.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine::render {

namespace {

using Entry = RenderRegistry::Entry;

/// What the walk of the tree met: enabled and shown (see RenderRegistry).
template <class T>
T* Drawn(const Entry& en) {
  if (!en.component || !en.shown) return nullptr;
  T& c = RenderRegistry::As<T>(en);
  return c.isActiveAndEnabled() ? &c : nullptr;
}

bool IsMergeable(const MeshRenderer& mr) {
  for (const auto& m : mr.materials) {
    if (!m || m->transparent) return false;
  }
  return true;
}

void GatherMeshes(const RenderRegistry& registry, Characters* characters, uint64_t frame,
                  FrameScene& out) {
  for (const Entry& en : registry.entries(RenderRegistry::kMeshes)) {
    MeshRenderer* mr = Drawn<MeshRenderer>(en);
    if (!mr || !mr->mesh || mr->materials.empty()) continue;
    const GameObject& go = mr->gameObject();
    if (go.isStatic() && IsMergeable(*mr)) {
      out.statics.push_back(mr);
      continue;
    }
    Character* character = nullptr;
    if (characters && en.animator) character = characters->For(*en.animator, frame);
    if (!character || !characters->TakePart(*character, go, *mr)) out.meshes.push_back(mr);
  }
}

}  // namespace

void GatherScene(Engine& e, RenderRegistry& registry, Characters* characters, uint64_t frame,
                 FrameScene& out) {
  out.cameras.clear();
  out.meshes.clear();
  out.statics.clear();
  out.skinned.clear();
  out.particles.clear();
  out.lights.clear();
  out.settings = nullptr;
  registry.Refresh(e);
  GatherMeshes(registry, characters, frame, out);
  if (characters) characters->KeepShown(e, frame);
  for (const Entry& en : registry.entries(RenderRegistry::kSkinned)) {
    SkinnedMeshRenderer* sk = Drawn<SkinnedMeshRenderer>(en);
    if (sk && sk->mesh && !sk->materials.empty()) out.skinned.push_back(sk);
  }
  for (const Entry& en : registry.entries(RenderRegistry::kParticles)) {
    if (ParticleSystem* ps = Drawn<ParticleSystem>(en)) out.particles.push_back(ps);
  }
  for (const Entry& en : registry.entries(RenderRegistry::kLights)) {
    if (Light* light = Drawn<Light>(en)) out.lights.push_back(light);
  }
  for (const Entry& en : registry.entries(RenderRegistry::kSettings)) {
    out.settings = Drawn<RenderSettings>(en);
    if (out.settings) break;
  }
  for (const Entry& en : registry.entries(RenderRegistry::kCameras)) {
    if (Camera* cam = Drawn<Camera>(en)) out.cameras.push_back(cam);
  }
  std::stable_sort(out.cameras.begin(), out.cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}

}  // namespace engine::render
