#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace kit::fps {

/// What the player carries (on the player): item ids of pickups ("Key", "MainDoorKey", "Map"),
/// in the order they were picked up. An id may be carried more than once. The HUD lists the
/// items by their display names.
class Inventory final : public engine::Behaviour {
 public:
  /// Carried item ids; scene data may start the player with some.
  std::vector<std::string> items;

  bool HasItem(const std::string& id) const;
  /// Adds one of `id`; `displayName` is what the HUD shows for it (the id when empty).
  void AddItem(const std::string& id, const std::string& displayName);
  void AddItem(const std::string& id) { AddItem(id, ""); }
  /// Removes one of `id`; false when none is carried.
  bool RemoveItem(const std::string& id);
  /// Removes one of `id`, for scene bindings.
  void Remove(const std::string& id) { RemoveItem(id); }
  /// The name the HUD shows for `id`.
  std::string DisplayName(const std::string& id) const;

  void Reflect(engine::Reflector& r) override;

 private:
  std::map<std::string, std::string> names_;
};

}  // namespace kit::fps
