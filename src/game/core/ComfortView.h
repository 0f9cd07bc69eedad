#pragma once

namespace engine {
class Engine;
class RenderSystem;
}  // namespace engine

namespace game {

/// Puts the player's picture settings (ComfortSettings: brightness and quality) into the engine
/// every frame, so a change in a settings panel shows in the very next frame:
/// - the renderer's brightness curve takes ComfortSettings::Brightness();
/// - High quality takes the cone of the nearest spot (the torch) per pixel on walls and floors
///   and draws the scene at full resolution; Low does the same cone but draws the scene at
///   kLowRenderScale and halves particle emission.
class ComfortView {
 public:
  ComfortView() = delete;

  static constexpr int kHighPixelLights = 1;
  static constexpr int kLowPixelLights = 1;
  static constexpr float kLowRenderScale = 0.75f;
  static constexpr float kLowParticles = 0.5f;

  /// Hooks Apply into the engine's frame, before the interface and the renderer draw.
  static void Install(engine::Engine& e);
  /// Applies the settings now: the particle budget always, the renderer's switches when `rs`
  /// is given (a headless run without pictures has none).
  static void Apply(engine::Engine& e, engine::RenderSystem* rs);
};

}  // namespace game
