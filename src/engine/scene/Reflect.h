#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/scene/Asset.h"
#include "engine/scene/Event.h"

namespace engine {

/// Kinds of describable fields. Colours are Vec4 (r, g, b, a in 0..1).
enum class FieldKind { Bool, Int, Float, String, Vec2, Vec3, Vec4, Enum, Ref, Asset, Event, Array };

struct EnumValue {
  const char* name;
  int value;
};

/// Specialise for every enum used as a field:
///   template <> struct EnumTraits<Mode> { static constexpr const char* name = "Mode";
///     static constexpr EnumValue values[] = {{"Once", 0}, {"Loop", 1}}; };
template <class E>
struct EnumTraits;

/// Type-erased description of a field's C++ type, one static instance per type.
struct FieldType {
  FieldKind kind;
  const char* typeName;
  /// Plain assignment of one field from another of the same type.
  void (*copy)(void* dst, const void* src) = nullptr;
  // Enum
  std::span<const EnumValue> enumValues;
  int (*getEnum)(const void* field) = nullptr;
  void (*setEnum)(void* field, int value) = nullptr;
  // Ref: to a GameObject, or to the first component of the type on the named object.
  bool refIsObject = false;
  Object* (*refFind)(GameObject& go) = nullptr;
  void (*refSet)(void* field, Object* target) = nullptr;
  Object* (*refGet)(const void* field) = nullptr;
  // Asset
  std::type_index assetType = typeid(void);
  void (*assetSet)(void* field, std::string name, std::shared_ptr<void> asset) = nullptr;
  const std::string* (*assetName)(const void* field) = nullptr;
  // Array
  const FieldType* element = nullptr;
  size_t (*size)(const void* field) = nullptr;
  void (*resize)(void* field, size_t n) = nullptr;
  void* (*at)(void* field, size_t i) = nullptr;
};

struct FieldInfo {
  const char* name;
  const FieldType* type;
  void* ptr;
};

enum class ArgKind { None, Int, Float, String };

/// An operation of a component that scene data can bind (buttons, kit events) or Invoke can
/// name. At most one argument, fixed by the binding.
struct OperationInfo {
  const char* name;
  ArgKind arg;
  std::function<void(const EventArg&)> call;
};

template <class T>
const FieldType& FieldTypeOf();

/// Visitor over a component's description. Components implement Reflect() by calling Field()
/// for each scene field and Operation() for each bindable operation.
class Reflector {
 public:
  virtual ~Reflector() = default;
  virtual void OnField(const FieldInfo& field) = 0;
  virtual void OnOperation(const OperationInfo& op) {}
  /// False when the visitor only wants fields (saves building operation closures).
  virtual bool wantsOperations() const { return false; }

  template <class T>
  void Field(const char* name, T& value) {
    OnField({name, &FieldTypeOf<T>(), &value});
  }

  template <class C>
  void Operation(const char* name, C* self, void (C::*fn)()) {
    if (wantsOperations())
      OnOperation({name, ArgKind::None, [self, fn](const EventArg&) { (self->*fn)(); }});
  }
  template <class C>
  void Operation(const char* name, C* self, void (C::*fn)(int)) {
    if (wantsOperations())
      OnOperation({name, ArgKind::Int, [self, fn](const EventArg& a) { (self->*fn)(a.i); }});
  }
  template <class C>
  void Operation(const char* name, C* self, void (C::*fn)(float)) {
    if (wantsOperations())
      OnOperation({name, ArgKind::Float, [self, fn](const EventArg& a) { (self->*fn)(a.f); }});
  }
  template <class C>
  void Operation(const char* name, C* self, void (C::*fn)(const std::string&)) {
    if (wantsOperations())
      OnOperation({name, ArgKind::String, [self, fn](const EventArg& a) { (self->*fn)(a.s); }});
  }
};

/// Looks up a component's operation by name; null `call` when there is none.
OperationInfo FindOperation(Component& c, std::string_view name);
/// Every field the component describes, in order.
std::vector<FieldInfo> CollectFields(Component& c);

// ---- field types -----------------------------------------------------------------------------

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
  using Element = T;
};
template <class T>
struct IsAsset : std::false_type {};
template <class T>
struct IsAsset<Asset<T>> : std::true_type {
  using Target = T;
};

template <class T>
FieldType MakeFieldType() {
  if constexpr (std::is_same_v<T, bool>) {
    return {FieldKind::Bool, "bool"};
  } else if constexpr (std::is_same_v<T, int>) {
    return {FieldKind::Int, "int"};
  } else if constexpr (std::is_same_v<T, float>) {
    return {FieldKind::Float, "float"};
  } else if constexpr (std::is_same_v<T, std::string>) {
    return {FieldKind::String, "string"};
  } else if constexpr (std::is_same_v<T, glm::vec2>) {
    return {FieldKind::Vec2, "vec2"};
  } else if constexpr (std::is_same_v<T, glm::vec3>) {
    return {FieldKind::Vec3, "vec3"};
  } else if constexpr (std::is_same_v<T, glm::vec4>) {
    return {FieldKind::Vec4, "vec4"};
  } else if constexpr (std::is_same_v<T, Event>) {
    return {FieldKind::Event, "event"};
  } else if constexpr (std::is_enum_v<T>) {
    FieldType t{FieldKind::Enum, EnumTraits<T>::name};
    t.enumValues = std::span<const EnumValue>(EnumTraits<T>::values);
    t.getEnum = [](const void* f) { return static_cast<int>(*static_cast<const T*>(f)); };
    t.setEnum = [](void* f, int v) { *static_cast<T*>(f) = static_cast<T>(v); };
    return t;
  } else if constexpr (IsRef<T>::value) {
    using Target = typename IsRef<T>::Target;
    FieldType t{FieldKind::Ref, nullptr};
    if constexpr (std::is_same_v<Target, GameObject>) {
      t.typeName = "GameObject";
      t.refIsObject = true;
      t.refFind = [](GameObject& go) -> Object* { return &go; };
    } else {
      static_assert(std::is_base_of_v<Component, Target>,
                    "Ref fields point at objects or components");
      t.typeName = ComponentTypeName(typeid(Target));
      t.refFind = [](GameObject& go) -> Object* { return go.GetComponent<Target>(); };
    }
    t.refSet = [](void* f, Object* o) {
      *static_cast<T*>(f) = Ref<Target>(static_cast<Target*>(o));
    };
    t.refGet = [](const void* f) -> Object* { return static_cast<const T*>(f)->get(); };
    return t;
  } else if constexpr (IsAsset<T>::value) {
    using Target = typename IsAsset<T>::Target;
    FieldType t{FieldKind::Asset, AssetKindName<Target>()};
    t.assetType = typeid(Target);
    // The field-type table holds plain function pointers of one signature for every asset kind.
    t.assetSet = [](void* f, std::string name,  // NOLINT(performance-unnecessary-value-param)
                    std::shared_ptr<void> a) {
      auto* field = static_cast<T*>(f);
      field->name = std::move(name);
      field->ptr = std::static_pointer_cast<Target>(a);
    };
    t.assetName = [](const void* f) { return &static_cast<const T*>(f)->name; };
    return t;
  } else if constexpr (IsVector<T>::value) {
    using E = typename IsVector<T>::Element;
    FieldType t{FieldKind::Array, "array"};
    t.element = &FieldTypeOf<E>();
    t.size = [](const void* f) { return static_cast<const T*>(f)->size(); };
    t.resize = [](void* f, size_t n) { static_cast<T*>(f)->resize(n); };
    t.at = [](void* f, size_t i) -> void* { return &(*static_cast<T*>(f))[i]; };
    return t;
  } else {
    static_assert(sizeof(T) == 0, "this type cannot be a scene field");
  }
}
}  // namespace detail

template <class T>
const FieldType& FieldTypeOf() {
  static const FieldType type = [] {
    FieldType t = detail::MakeFieldType<T>();
    t.copy = [](void* dst, const void* src) {
      *static_cast<T*>(dst) = *static_cast<const T*>(src);
    };
    return t;
  }();
  return type;
}

}  // namespace engine
