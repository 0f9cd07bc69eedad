/*
 * Swaps a place's light and fog into the shared render settings on enable and puts the previous
 * values back on disable. The two targets are handled separately, so a missing camera doesn't stop
 * the fog from changing. The fields are read only in OnEnable, so a later change to them shows at
 * the next enable.
 */
#include "game/effects/PlaceMood.h"

#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"

namespace game {

void PlaceMood::Reflect(engine::Reflector& r) {
  r.Field("ambientLight", ambientLight);
  r.Field("fogColor", fogColor);
  r.Field("fogStartDistance", fogStartDistance);
  r.Field("fogEndDistance", fogEndDistance);
}

void PlaceMood::OnEnable() {
  settings_ = engine::RenderSettings::Find(engine());
  camera_ = engine::Camera::main();
  if (engine::RenderSettings* rs = settings_.get()) {
    // Saved before the writes below; in the other order the copy would hold this mood's own values
    // and OnDisable would restore nothing.
    saved_.ambient = rs->ambientLight;
    saved_.fog = rs->fogColor;
    saved_.start = rs->fogStartDistance;
    saved_.end = rs->fogEndDistance;
    rs->ambientLight = ambientLight;
    rs->fogColor = fogColor;
    rs->fogStartDistance = fogStartDistance;
    rs->fogEndDistance = fogEndDistance;
  }
  if (engine::Camera* cam = camera_.get()) {
    saved_.background = cam->backgroundColor;
    cam->backgroundColor = fogColor;
  }
}

void PlaceMood::OnDisable() {
  if (engine::RenderSettings* rs = settings_.get()) {
    rs->ambientLight = saved_.ambient;
    rs->fogColor = saved_.fog;
    rs->fogStartDistance = saved_.start;
    rs->fogEndDistance = saved_.end;
  }
  if (engine::Camera* cam = camera_.get()) cam->backgroundColor = saved_.background;
  settings_ = nullptr;
  camera_ = nullptr;
}

}  // namespace game
