/*
 * Copies quality and brightness from the stored settings into the particle budget and the renderer
 * before each frame is drawn.
 */
#include "game/core/ComfortView.h"

#include "engine/render/ParticleBudget.h"
#include "engine/render/RenderSystem.h"
#include "engine/runtime/Engine.h"
#include "game/core/ComfortSettings.h"

namespace game {

void ComfortView::Install(engine::Engine& e) {
  engine::Engine* self = &e;
  e.AddSystem(engine::FramePhase::PreRender,
              [self] { Apply(*self, engine::RenderSystem::Find(*self)); });
}

void ComfortView::Apply(engine::Engine& e, engine::RenderSystem* rs) {
  const bool high = ComfortSettings::GetQuality() == ComfortSettings::Quality::High;
  e.Singleton<engine::ParticleBudget>().emission = high ? 1.0f : kLowParticles;
  if (!rs) return;
  rs->brightness = ComfortSettings::Brightness();
  rs->pixelLights = high ? kHighPixelLights : kLowPixelLights;
  rs->renderScale = high ? 1.0f : kLowRenderScale;
}

}  // namespace game
