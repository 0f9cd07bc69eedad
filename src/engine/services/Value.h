#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

/// A JSON value of our own: what a trace event carries (Trace::Write) and what an input-script
/// line holds (InputScript::Action), so that headers the game and the kits see name no JSON
/// library. Built the way the call sites write it:
///
///   trace.Write("sound", {{"path", p}, {"action", "play"}, {"volume", 0.5f}});
///   input.Give({{"do", "drag"}, {"from", {x0, y0}}, {"to", {x1, y1}}, {"for", 0.5}});
///
/// A braced list whose every element is a two-element list starting with a string is an object
/// (members in the order written); any other braced list is an array. Integers keep their
/// signedness and floating-point numbers stay floating point (a float is widened to a double), so
/// a value is written exactly as before: 1 as 1, 1.0 as 1.0. Only Value.cpp knows the JSON
/// library that reads and writes the text.
class Value {
 public:
  enum class Type : uint8_t { Null, Bool, Int, Unsigned, Float, String, Array, Object };
  using Member = std::pair<std::string, Value>;

  Value() = default;
  Value(std::nullptr_t) {}
  // Booleans, integers and floating-point numbers each by their exact type, so that nothing
  // slips in through a conversion (a pointer as a bool, an enumeration as a double).
  template <typename T, std::enable_if_t<std::is_same_v<T, bool>, int> = 0>
  Value(T b) : type_(Type::Bool), bool_(b) {}
  template <typename T,
            std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  Value(T n) {
    if constexpr (std::is_signed_v<T>) {
      type_ = Type::Int;
      int_ = static_cast<int64_t>(n);
    } else {
      type_ = Type::Unsigned;
      unsigned_ = static_cast<uint64_t>(n);
    }
  }
  template <typename T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
  Value(T d) : type_(Type::Float), float_(static_cast<double>(d)) {}
  Value(const char* s) : type_(Type::String), string_(s) {}
  Value(std::string s) : type_(Type::String), string_(std::move(s)) {}
  Value(std::string_view s) : type_(Type::String), string_(s) {}
  Value(std::initializer_list<Value> list);
  Value(const Value&) = default;
  Value(Value&&) noexcept = default;
  Value& operator=(const Value&) = default;
  Value& operator=(Value&&) noexcept = default;
  ~Value() = default;

  static Value Object() { return Value(Type::Object); }
  static Value Array(std::vector<Value> elements = {});

  Type type() const { return type_; }
  bool isNull() const { return type_ == Type::Null; }
  bool isBool() const { return type_ == Type::Bool; }
  /// A whole number (signed or not).
  bool isInt() const { return type_ == Type::Int || type_ == Type::Unsigned; }
  bool isNumber() const { return isInt() || type_ == Type::Float; }
  bool isString() const { return type_ == Type::String; }
  bool isArray() const { return type_ == Type::Array; }
  bool isObject() const { return type_ == Type::Object; }

  /// False for anything but a bool.
  bool asBool() const { return type_ == Type::Bool && bool_; }
  /// A number as a whole number (a floating-point one truncated); 0 for anything else.
  int64_t asInt() const;
  uint64_t asUnsigned() const;
  /// A number as a double; 0 for anything else.
  double asNumber() const;
  float asFloat() const { return static_cast<float>(asNumber()); }
  /// The text of a string; empty for anything else.
  const std::string& asString() const { return string_; }

  /// Elements of an array or members of an object; 0 for anything else.
  size_t size() const;
  /// Element i of an array (null past the end or for anything else).
  const Value& operator[](size_t i) const;
  const std::vector<Value>& elements() const { return elements_; }
  /// The members of an object, in order.
  const std::vector<Member>& members() const { return members_; }
  /// The member with this key; null when absent (Has tells the two apart).
  const Value& Get(std::string_view key) const;
  const Value* Find(std::string_view key) const;
  bool Has(std::string_view key) const { return Find(key) != nullptr; }

  /// Sets member `key`: in its place when present, else last. A null value becomes an object
  /// first; anything else that is not an object is left alone.
  void Set(std::string_view key, Value value);
  /// Appends to an array (a null value becomes one first).
  void Push(Value value);
  /// Orders the members of every object in it by key (byte order), recursively.
  void SortKeys();

  /// Compact JSON text, as the trace writes it (invalid UTF-8 replaced).
  std::string Dump() const;
  /// Reads JSON text (object members in the order written; of a repeated key the last value
  /// counts); nothing when the text is not valid JSON or a number does not fit a double.
  static std::optional<Value> Parse(std::string_view text);

  /// Numbers compare by value whatever their kind (1 == 1.0), objects by their members whatever
  /// their order, everything else by type and content.
  friend bool operator==(const Value& a, const Value& b);

 private:
  explicit Value(Type type) : type_(type) {}

  Type type_ = Type::Null;
  union {
    bool bool_;
    int64_t int_;
    uint64_t unsigned_;
    double float_ = 0.0;
  };
  std::string string_;
  std::vector<Value> elements_;
  std::vector<Member> members_;
};

}  // namespace engine
