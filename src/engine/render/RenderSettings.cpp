/*
 * Find walks the object tree directly, so its answer needs no registry Refresh, while enabling and
 * disabling keep the component's entry in the registry's settings list.
 */
#include "engine/render/RenderSettings.h"

#include "engine/render/RenderRegistry.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"

namespace engine {

RenderSettings* RenderSettings::Find(Engine& e) {
  for (Scene* scene : {&e.activeScene(), &e.survivingScene()}) {
    for (GameObject* root : scene->rootObjects()) {
      if (!root->activeInHierarchy()) continue;
      for (RenderSettings* s : root->GetComponentsInChildren<RenderSettings>()) {
        // Disabled settings are passed over and the search goes on, so a later one under the same
        // root can win.
        if (s->isActiveAndEnabled()) return s;
      }
    }
  }
  return nullptr;
}

// Add first removes an entry listing_ still holds, so enabling twice leaves one.
void RenderSettings::OnEnable() {
  RenderRegistry::Of(engine()).Add(RenderRegistry::kSettings, *this, listing_);
}

void RenderSettings::OnDisable() {
  listing_.Leave();
}

void RenderSettings::Reflect(Reflector& r) {
  r.Field("ambientLight", ambientLight);
  r.Field("fog", fog);
  r.Field("fogColor", fogColor);
  r.Field("fogStartDistance", fogStartDistance);
  r.Field("fogEndDistance", fogEndDistance);
}

}  // namespace engine
