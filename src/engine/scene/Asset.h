#pragma once

#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace engine {

/// Name of an asset kind in scene data and errors; asset types declare
/// `static constexpr const char* kAssetKind = "AudioClip";`.
template <class T>
constexpr const char* AssetKindName() {
  return T::kAssetKind;
}

/// A field that names a shared asset (a clip, a material, a texture). Filled by name from the
/// engine's asset registry at load; an unknown name is a load error.
template <class T>
struct Asset {
  std::string name;
  std::shared_ptr<T> ptr;

  T* get() const { return ptr.get(); }
  T* operator->() const { return ptr.get(); }
  explicit operator bool() const { return ptr != nullptr; }
};

/// Assets by kind and name. Assets made in code (meshes, sounds, textures) are registered here
/// when the engine starts; scene data refers to them by name.
class AssetRegistry {
 public:
  template <class T>
  void Add(const std::string& name, std::shared_ptr<T> asset) {
    byType_[typeid(T)][name] = std::move(asset);
  }
  template <class T>
  std::shared_ptr<T> Find(const std::string& name) const {
    return std::static_pointer_cast<T>(Find(typeid(T), name));
  }
  std::shared_ptr<void> Find(std::type_index type, const std::string& name) const {
    auto t = byType_.find(type);
    if (t == byType_.end()) return nullptr;
    auto a = t->second.find(name);
    return a == t->second.end() ? nullptr : a->second;
  }
  /// Calls `fn(asset)` for every asset of kind T.
  template <class T, class Fn>
  void ForEach(Fn&& fn) const {
    auto t = byType_.find(typeid(T));
    if (t == byType_.end()) return;
    for (const auto& entry : t->second) fn(*static_cast<T*>(entry.second.get()));
  }
  /// Calls `fn(asset)` for every asset of kind T that nothing but the registry holds (no scene
  /// object, no player of it): what a module may let go of once the scene using it has gone.
  template <class T, class Fn>
  void ForEachUnused(Fn&& fn) const {
    auto t = byType_.find(typeid(T));
    if (t == byType_.end()) return;
    for (const auto& entry : t->second) {
      if (entry.second.use_count() == 1) fn(*static_cast<T*>(entry.second.get()));
    }
  }
  void Clear() { byType_.clear(); }

 private:
  std::unordered_map<std::type_index, std::map<std::string, std::shared_ptr<void>>> byType_;
};

}  // namespace engine
