#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"

namespace engine {

/// Component types that scene data can name. Registration is code metadata (like type info),
/// so one process-wide table serves every engine instance. Each layer registers its types from
/// one function (RegisterEngineComponents, the game's RegisterGameComponents) at start-up.
class ComponentRegistry {
 public:
  struct Entry {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    HookMask hooks;
  };

  static ComponentRegistry& Global();

  template <class T>
  void Register(const char* name) {
    static_assert(std::is_default_constructible_v<T>, "components are default-constructible");
    Entry e;
    e.name = name;
    e.type = typeid(T);
    if constexpr (!std::is_same_v<T, Transform>) e.create = [] { return std::make_unique<T>(); };
    e.hooks = HookMaskOf<T>();
    Add(std::move(e));
  }

  const Entry* Find(std::string_view name) const;
  const Entry* Find(std::type_index type) const;

 private:
  void Add(Entry e);
  std::map<std::string, Entry, std::less<>> byName_;
  std::unordered_map<std::type_index, std::string> names_;
};

}  // namespace engine
