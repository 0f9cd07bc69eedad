#pragma once

namespace engine {

class GameObject;
class Transform;
class World;

/// A copy of `original` and its descendants with every described field copied, built into the
/// world's active scene (or under `parent`) and created at once when active (Engine::Instantiate).
GameObject* InstantiateObject(World& world, const GameObject& original, Transform* parent);

}  // namespace engine
