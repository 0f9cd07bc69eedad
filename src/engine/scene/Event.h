#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Component;

/// The fixed argument a scene binding passes to its operation.
struct EventArg {
  int i = 0;
  float f = 0.0f;
  std::string s;
};

/// A list of calls run when something happens (a button click, a slider change, a kit event):
/// operations bound by scene data, resolved at load, plus listeners added at run time. A bound
/// operation whose component was destroyed is skipped.
class Event {
 public:
  struct Binding {
    Ref<Component> target;
    std::string operation;
    EventArg arg;
    std::function<void()> call;
  };

  /// Runs every binding, then every listener, in the order they were added. Listeners added or
  /// removed during the call take effect on the next call.
  void Invoke() const;
  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  /// Removes the run-time listeners; scene bindings stay.
  void RemoveAllListeners() { listeners_.clear(); }
  void AddBinding(Binding binding) { bindings_.push_back(std::move(binding)); }
  const std::vector<Binding>& bindings() const { return bindings_; }
  size_t listenerCount() const { return listeners_.size(); }

 private:
  std::vector<Binding> bindings_;
  std::vector<std::function<void()>> listeners_;
};

}  // namespace engine
