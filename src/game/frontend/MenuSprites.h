#pragma once

namespace engine {
class AssetRegistry;
}

namespace game {

/// The menus' switch sprites, drawn in code: "SwitchOn" (a red pill with its knob on the right)
/// and "SwitchOff" (a dark pill with its knob on the left).
void RegisterMenuSprites(engine::AssetRegistry& assets);

}  // namespace game
