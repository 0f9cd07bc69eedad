/*
 * Runs a component's Reflect with small visitors to list its fields or find an operation by name,
 * and builds events and delayed calls on top. A delayed call is a coroutine on the world's
 * scheduler that looks its operation up after the wait.
 */
#include "engine/scene/Reflect.h"

#include "engine/core/Scheduler.h"
#include "engine/core/World.h"
#include "engine/services/Log.h"

namespace engine {

namespace {
class FieldCollector final : public Reflector {
 public:
  explicit FieldCollector(std::vector<FieldInfo>& out) : out_(out) {}
  void OnField(const FieldInfo& f) override { out_.push_back(f); }

 private:
  std::vector<FieldInfo>& out_;
};

// Keeps the first operation with the name; an empty found.call means there was none.
// wantsOperations must return true, or Reflector::Operation reports nothing.
class OperationFinder final : public Reflector {
 public:
  explicit OperationFinder(std::string_view name) : name_(name) {}
  void OnField(const FieldInfo&) override {}
  void OnOperation(const OperationInfo& op) override {
    if (!found.call && name_ == op.name) found = op;
  }
  bool wantsOperations() const override { return true; }
  OperationInfo found{"", ArgKind::None, nullptr};

 private:
  std::string_view name_;
};
}  // namespace

std::vector<FieldInfo> CollectFields(Component& c) {
  std::vector<FieldInfo> out;
  FieldCollector collector(out);
  c.Reflect(collector);
  return out;
}

OperationInfo FindOperation(Component& c, std::string_view name) {
  OperationFinder finder(name);
  c.Reflect(finder);
  return finder.found;
}

void Event::Invoke() const {
  // Copies: a call may add listeners or destroy the owner of this event.
  const std::vector<Binding> bindings = bindings_;
  const std::vector<std::function<void()>> listeners = listeners_;
  for (const Binding& b : bindings) {
    // Tested right before each call, so a target destroyed by an earlier binding is skipped.
    if (b.target && !b.target->isDestroying() && b.call) b.call();
  }
  for (const auto& l : listeners) {
    if (l) l();
  }
}

// ---- named delayed calls ---------------------------------------------------------------------

namespace {
// op is a string of its own because the caller's view may be gone when the wait ends.
Routine InvokeAfter(Behaviour* self, std::string op, float seconds) {
  co_await WaitForSeconds{seconds};
  const OperationInfo info = FindOperation(*self, op);
  if (!info.call || info.arg != ArgKind::None) {
    self->gameObject().world().log().Warning("Invoke: " + std::string(self->typeName()) + " on " +
                                             self->gameObject().path() + " has no operation '" +
                                             op + "' without arguments; declare it in Reflect");
    co_return;
  }
  info.call({});
}
}  // namespace

// The name is not checked here; an unknown operation, or one that takes an argument, is logged
// after the wait.
void Behaviour::Invoke(std::string_view op, float seconds) {
  if (!gameObject().activeInHierarchy() || isDestroying()) {
    gameObject().world().log().Warning("Invoke '" + std::string(op) + "' on " +
                                       gameObject().path() + " dropped: the object is inactive");
    return;
  }
  gameObject().world().scheduler().Start(*this, InvokeAfter(this, std::string(op), seconds), true);
}

void Behaviour::CancelInvoke() {
  gameObject().world().scheduler().StopAll(*this, true);
}

// Finished routines may still be listed, so done is checked too.
bool Behaviour::IsInvoking() const {
  for (const detail::RoutineState* s : routines_) {
    if (s->isInvoke && !s->done) return true;
  }
  return false;
}

}  // namespace engine
