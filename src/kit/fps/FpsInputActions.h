#pragma once

#include <string>

namespace engine {
class Engine;
class GameObject;
class InputScript;
}  // namespace engine

namespace kit::fps {

/// The QA input-script actions of the first-person kit. All act on the player: the first
/// active object tagged "Player" with a FirstPersonController or FirstPersonLook.
///   aim {target}: turns the player's view onto the named object (a name, or a path such as
///     "Hall/Door") at once: body yaw and camera pitch so the camera looks at a point of its
///     mesh bounds that the eye sees on the object itself (the centre first, then the middles
///     of the faces and the corners; the centre when none shows; its position without a mesh),
///     written through FirstPersonLook so the look goes on from there. Nothing turns while the
///     look is switched off (lookEnabled false); a warning says so.
///   view {}: writes the trace event `view` with the look's `yaw` and `pitch` in degrees (body
///     yaw about world up, positive turns right; pitch positive looks down), so a script can
///     tell how far its input turned the player.
///   walk {target, timeout}: a bot walks the player to the named object along the navigation
///     mesh, steering each frame through the virtual "Horizontal" / "Vertical" axes (relative to
///     the body's yaw, so the player moves only as fast as its controller walks) and turning the
///     body toward where it goes. It ends within 0.6 m of the target horizontally, or at the
///     path's end when the target itself is off the mesh (on a wall, on a shelf), or after
///     `timeout` seconds of game time (default 5 s plus three times the path's walking time).
///     Not reaching the target (fenced off, time-out, player frozen) is logged as a warning. A
///     new walk replaces one still under way.
/// A target missing at its time, no player, or no path is logged as a warning.
void RegisterFpsInputActions(engine::InputScript& script);

/// The active object an input action names: a name, or a path from a root object ("Hall/Door",
/// "/Hall/Door"); null when there is none or it is inactive.
engine::GameObject* FindInputTarget(engine::Engine& engine, const std::string& nameOrPath);

/// The player the actions act on: the first active object tagged "Player" with a
/// FirstPersonController or FirstPersonLook; null when there is none.
engine::GameObject* FindInputPlayer(engine::Engine& engine);

/// True while a "walk" begun in this engine is still steering the player (it has neither
/// arrived nor given up); read by the built-in player bot to know when a leg is over.
bool WalkUnderWay(engine::Engine& engine);

}  // namespace kit::fps
