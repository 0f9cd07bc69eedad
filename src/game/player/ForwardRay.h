#pragma once

namespace engine {
class Component;
struct RaycastHit;
}  // namespace engine

namespace game {

/// The ray both sight and aim components cast each frame: from `from`'s object position along
/// its forward axis (world +z of the object), `range` long, against the engine's default ray
/// layers (everything but "Ignore Raycast"; trigger volumes are met, a collider the ray starts
/// inside is not). Returns whether something was met, filling `hit` with the first hit.
/// Draws the whole `range` as a debug line: red on a hit, white otherwise.
bool CastForwardRay(engine::Component& from, float range, engine::RaycastHit* hit);

}  // namespace game
