#include "engine/scene/ComponentRegistry.h"

#include <cstdlib>
#include <mutex>

#include <cxxabi.h>

#include "engine/core/GameObject.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Global() {
  static ComponentRegistry registry;
  return registry;
}

void ComponentRegistry::Add(Entry e) {
  auto it = byName_.find(e.name);
  if (it == byName_.end()) {
    names_[e.type] = e.name;
    byName_.emplace(e.name, std::move(e));
    return;
  }
  // Registered again (each engine start registers its types): components hold the entry's
  // name as their typeName(), so the stored string stays and only the rest is replaced.
  Entry& existing = it->second;
  if (existing.type != e.type) {
    auto old = names_.find(existing.type);
    if (old != names_.end() && old->second == existing.name) names_.erase(old);
  }
  names_[e.type] = existing.name;
  existing.type = e.type;
  existing.create = std::move(e.create);
  existing.hooks = e.hooks;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &it->second;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::type_index type) const {
  auto it = names_.find(type);
  if (it == names_.end()) return nullptr;
  return Find(it->second);
}

const char* ComponentTypeName(const std::type_info& type) {
  if (const auto* e = ComponentRegistry::Global().Find(std::type_index(type)))
    return e->name.c_str();
  // Unregistered types (test helpers) get their demangled C++ name, kept for the process.
  static std::mutex mutex;
  static std::unordered_map<std::type_index, std::string> demangled;
  std::lock_guard lock(mutex);
  auto it = demangled.find(type);
  if (it == demangled.end()) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : type.name();
    std::free(name);
    const size_t colon = text.rfind("::");
    if (colon != std::string::npos) text = text.substr(colon + 2);
    it = demangled.emplace(type, std::move(text)).first;
  }
  return it->second.c_str();
}

}  // namespace engine
