/*
 * Keeps carried ids in a plain list, so duplicates count separately, with display names in a map
 * beside it.
 */
#include "kit/fps/Inventory.h"

#include <algorithm>

#include "engine/scene/Reflect.h"

namespace kit::fps {

bool Inventory::HasItem(const std::string& id) const {
  return std::find(items.begin(), items.end(), id) != items.end();
}

void Inventory::AddItem(const std::string& id, const std::string& displayName) {
  items.push_back(id);
  if (!displayName.empty()) names_[id] = displayName;
}

bool Inventory::RemoveItem(const std::string& id) {
  auto it = std::find(items.begin(), items.end(), id);
  if (it == items.end()) return false;
  // Erases the earliest match only: Key, Map, Key becomes Map, Key. The display name stays in the
  // map.
  items.erase(it);
  return true;
}

std::string Inventory::DisplayName(const std::string& id) const {
  auto it = names_.find(id);
  return it == names_.end() ? id : it->second;
}

void Inventory::Reflect(engine::Reflector& r) {
  r.Field("items", items);
  // The cast picks the one-argument overload, since the bare name would be ambiguous.
  r.Operation("AddItem", this,
              static_cast<void (Inventory::*)(const std::string&)>(&Inventory::AddItem));
  r.Operation("RemoveItem", this, &Inventory::Remove);
}

}  // namespace kit::fps
