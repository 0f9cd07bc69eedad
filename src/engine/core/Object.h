#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

namespace detail {
/// Shared between an object and every weak reference to it; `alive` drops to false when the
/// object is destroyed, so references read as null instead of dangling.
struct LifeCell {
  bool alive = true;
};
}  // namespace detail

/// Base of everything a scene owns (game objects and components). Not copyable: scenes own
/// objects through unique pointers and everything else holds a Ref.
class Object {
 public:
  Object() : cell_(std::make_shared<detail::LifeCell>()) {}
  virtual ~Object() { cell_->alive = false; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::shared_ptr<detail::LifeCell>& lifeCell() const { return cell_; }

 private:
  std::shared_ptr<detail::LifeCell> cell_;
};

/// Weak reference to a scene object or component. Reads as null once the target is destroyed
/// (after the end-of-frame removal), and never dangles. Copying is cheap.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  Ref(T* target)          // NOLINT(google-explicit-constructor)
      : ptr_(target), cell_(target ? target->lifeCell() : nullptr) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(
      const Ref<U>& other)  // NOLINT(google-explicit-constructor)
      : Ref(static_cast<T*>(other.get())) {}

  T* get() const { return (cell_ && cell_->alive) ? ptr_ : nullptr; }
  T* operator->() const {
    T* target = get();
    assert(target && "dereferenced a missing or destroyed object");
    return target;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }  // NOLINT(google-explicit-constructor)

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<detail::LifeCell> cell_;
};

}  // namespace engine
