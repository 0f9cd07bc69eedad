/*
 * Holds a JSON-like value of one kind at a time and converts it to and from text through
 * nlohmann-json. Objects are lists of key and value pairs searched from the front, which keeps
 * insertion order and makes a lookup linear in the number of members. Reads of the wrong kind or
 * of a missing entry yield zero or a shared null instead of failing, so lookups can be chained.
 * Set and Push turn a null into the container they need.
 */
#include "engine/services/Value.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

// One static null, so that operator[] and Get can return a reference even when there is no entry
// to refer to.
const Value& Null() {
  static const Value null{};
  return null;
}

// The text is nlohmann-json's, as the trace has always been written: an ordered object keeps
// the members in their order, and each number keeps its kind.
nlohmann::ordered_json ToJson(const Value& v) {
  switch (v.type()) {
    case Value::Type::Null: return nullptr;
    case Value::Type::Bool: return v.asBool();
    case Value::Type::Int: return v.asInt();
    case Value::Type::Unsigned: return v.asUnsigned();
    case Value::Type::Float: return v.asNumber();
    case Value::Type::String: return v.asString();
    case Value::Type::Array: {
      nlohmann::ordered_json out = nlohmann::ordered_json::array();
      for (const Value& e : v.elements()) out.push_back(ToJson(e));
      return out;
    }
    case Value::Type::Object: {
      nlohmann::ordered_json out = nlohmann::ordered_json::object();
      for (const auto& [key, member] : v.members()) out[key] = ToJson(member);
      return out;
    }
  }
  return nullptr;
}

// The parser reports 5 as unsigned and -5 as signed, and each is read out as its own type, so
// large unsigned numbers keep their full range. Kinds without a case here become null.
Value FromJson(const nlohmann::ordered_json& j) {
  switch (j.type()) {
    case nlohmann::ordered_json::value_t::boolean: return j.get<bool>();
    case nlohmann::ordered_json::value_t::number_integer: return j.get<int64_t>();
    case nlohmann::ordered_json::value_t::number_unsigned: return j.get<uint64_t>();
    case nlohmann::ordered_json::value_t::number_float: return j.get<double>();
    case nlohmann::ordered_json::value_t::string: return j.get<std::string>();
    case nlohmann::ordered_json::value_t::array: {
      Value out = Value::Array();
      for (const auto& e : j) out.Push(FromJson(e));
      return out;
    }
    case nlohmann::ordered_json::value_t::object: {
      Value out = Value::Object();
      for (auto it = j.begin(); it != j.end(); ++it) out.Set(it.key(), FromJson(it.value()));
      return out;
    }
    default: return {};
  }
}

}  // namespace

// The inner braces are built first, as arrays: {{"a", 1}, {"b", 2}} arrives as two pairs that
// start with a string and becomes an object, while {1, 2} becomes an array. A list of string pairs
// such as {{"x", "y"}, {"z", "w"}} therefore also becomes an object; Array() is the way to keep it
// an array.
Value::Value(std::initializer_list<Value> list) {
  const bool object = std::all_of(list.begin(), list.end(), [](const Value& v) {
    return v.isArray() && v.elements_.size() == 2 && v.elements_[0].isString();
  });
  if (object) {
    type_ = Type::Object;
    members_.reserve(list.size());
    for (const Value& pair : list) {
      // A repeated key keeps its first value, as nlohmann-json's braced lists do.
      if (!Has(pair.elements_[0].string_)) {
        members_.emplace_back(pair.elements_[0].string_, pair.elements_[1]);
      }
    }
  } else {
    type_ = Type::Array;
    elements_.assign(list.begin(), list.end());
  }
}

Value Value::Array(std::vector<Value> elements) {
  Value v(Type::Array);
  v.elements_ = std::move(elements);
  return v;
}

// A float loses its fraction towards zero, so -2.9 gives -2. Kinds that are not numbers give 0.
int64_t Value::asInt() const {
  switch (type_) {
    case Type::Int: return int_;
    case Type::Unsigned: return static_cast<int64_t>(unsigned_);
    case Type::Float: return static_cast<int64_t>(float_);
    default: return 0;
  }
}

// A negative integer wraps round: -1 gives 18446744073709551615.
uint64_t Value::asUnsigned() const {
  switch (type_) {
    case Type::Int: return static_cast<uint64_t>(int_);
    case Type::Unsigned: return unsigned_;
    case Type::Float: return static_cast<uint64_t>(float_);
    default: return 0;
  }
}

// Integers beyond 2^53 may be rounded: 9007199254740993 comes back as 9007199254740992.
double Value::asNumber() const {
  switch (type_) {
    case Type::Int: return static_cast<double>(int_);
    case Type::Unsigned: return static_cast<double>(unsigned_);
    case Type::Float: return float_;
    default: return 0.0;
  }
}

size_t Value::size() const {
  if (type_ == Type::Array) return elements_.size();
  if (type_ == Type::Object) return members_.size();
  return 0;
}

const Value& Value::operator[](size_t i) const {
  return type_ == Type::Array && i < elements_.size() ? elements_[i] : Null();
}

// Tells a missing key (nullptr) from a key that holds null, which Get cannot do.
const Value* Value::Find(std::string_view key) const {
  for (const Member& m : members_) {
    if (m.first == key) return &m.second;
  }
  return nullptr;
}

const Value& Value::Get(std::string_view key) const {
  const Value* v = Find(key);
  return v ? *v : Null();
}

// An existing key keeps its position and only its value changes: setting "a" to 9 in {"a": 1, "b":
// 2} gives {"a": 9, "b": 2}. On a value that is neither null nor an object the call does nothing.
void Value::Set(std::string_view key, Value value) {
  if (type_ == Type::Null) type_ = Type::Object;
  if (type_ != Type::Object) return;
  for (Member& m : members_) {
    if (m.first == key) {
      m.second = std::move(value);
      return;
    }
  }
  members_.emplace_back(std::string(key), std::move(value));
}

// On a value that is neither null nor an array, the new element is dropped.
void Value::Push(Value value) {
  if (type_ == Type::Null) type_ = Type::Array;
  if (type_ == Type::Array) elements_.push_back(std::move(value));
}

// Reaches objects nested at any depth. Array elements stay in their order, and keys compare by
// byte, so "B" comes before "a".
void Value::SortKeys() {
  for (Value& e : elements_) e.SortKeys();
  for (Member& m : members_) m.second.SortKeys();
  std::stable_sort(members_.begin(), members_.end(),
                   [](const Member& a, const Member& b) { return a.first < b.first; });
}

// The -1 puts everything on one line, which the trace's line-per-event format relies on. Non-ASCII
// text is written as it is, and invalid UTF-8 is replaced, where the library's default would
// throw.
std::string Value::Dump() const {
  return ToJson(*this).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<Value> Value::Parse(std::string_view text) {
  try {
    return FromJson(nlohmann::ordered_json::parse(text));
  } catch (const nlohmann::ordered_json::exception&) {  // malformed, or a number beyond a double
    return std::nullopt;
  }
}

// Numbers compare by value across kinds, so 1 equals 1.0. Other kinds must match exactly.
bool operator==(const Value& a, const Value& b) {
  if (a.isNumber() && b.isNumber()) {
    if (a.type_ == Value::Type::Float || b.type_ == Value::Type::Float) {
      return a.asNumber() == b.asNumber();
    }
    if (a.type_ == b.type_)
      return a.type_ == Value::Type::Int ? a.int_ == b.int_ : a.unsigned_ == b.unsigned_;
    const Value& s = a.type_ == Value::Type::Int ? a : b;  // signed and unsigned
    const Value& u = a.type_ == Value::Type::Int ? b : a;
    // Without the sign test, -1 would be cast to 18446744073709551615 and equal that unsigned
    // number.
    return s.int_ >= 0 && static_cast<uint64_t>(s.int_) == u.unsigned_;
  }
  if (a.type_ != b.type_) return false;
  switch (a.type_) {
    case Value::Type::Null: return true;
    case Value::Type::Bool: return a.bool_ == b.bool_;
    case Value::Type::String: return a.string_ == b.string_;
    case Value::Type::Array: return a.elements_ == b.elements_;
    case Value::Type::Object:
      // Member order does not matter. Keys are unique within an object, so equal sizes and a match
      // for each key of one side cover the other side too.
      if (a.members_.size() != b.members_.size()) return false;
      for (const auto& [key, value] : a.members_) {
        const Value* other = b.Find(key);
        if (!other || !(*other == value)) return false;
      }
      return true;
    default: return false;
  }
}

}  // namespace engine
