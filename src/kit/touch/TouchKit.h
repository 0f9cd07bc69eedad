#pragma once

namespace engine {
class AssetRegistry;
}

namespace kit::touch {

/// Registers the on-screen input kit's component types with engine::ComponentRegistry, so scene
/// data can name them: TouchButton, TouchJoystick, TouchLookArea. Call once at start-up, after
/// the engine's own.
void RegisterTouchKitComponents();

/// Registers the kit's sprites, drawn in code, for the on-screen controls (white, to be tinted
/// by the Image colour): "TouchCircle", a disc with a soft edge, and "TouchRing", a ring over a
/// faint disc. Call it on each engine before loading the TouchControls prefab.
void RegisterTouchKitSprites(engine::AssetRegistry& assets);

}  // namespace kit::touch
