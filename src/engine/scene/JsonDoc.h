#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class JsonDoc;

/// A read-only view of one value in a JsonDoc. A default or not-found value reports
/// `exists() == false` and reads as null.
class JsonValue {
 public:
  enum class Type : uint8_t { Null, Bool, Int, Float, String, Array, Object };

  JsonValue() = default;
  bool exists() const { return doc_ != nullptr; }
  Type type() const;
  bool isNull() const { return type() == Type::Null; }
  bool isBool() const { return type() == Type::Bool; }
  bool isInt() const { return type() == Type::Int; }
  bool isNumber() const { return type() == Type::Int || type() == Type::Float; }
  bool isString() const { return type() == Type::String; }
  bool isArray() const { return type() == Type::Array; }
  bool isObject() const { return type() == Type::Object; }

  bool asBool() const;
  int64_t asInt() const;
  double asNumber() const;
  float asFloat() const { return static_cast<float>(asNumber()); }
  std::string_view asString() const;
  std::string str() const { return std::string(asString()); }

  /// Elements of an array or members of an object; 0 for anything else.
  size_t size() const;
  /// Element i of an array, or the value of member i of an object.
  JsonValue operator[](size_t i) const;
  /// Key of member i of an object.
  std::string_view key(size_t i) const;
  /// The member with this key (the first, if repeated); not-found when absent.
  JsonValue Get(std::string_view key) const;
  bool Has(std::string_view key) const { return Get(key).exists(); }

  /// Walks the elements of an array or the members of an object (key() names the member).
  class Iterator {
   public:
    Iterator(const JsonValue* owner, size_t i) : owner_(owner), i_(i) {}
    JsonValue operator*() const { return (*owner_)[i_]; }
    JsonValue value() const { return (*owner_)[i_]; }
    std::string_view key() const { return owner_->key(i_); }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const Iterator& o) const { return i_ != o.i_; }

   private:
    const JsonValue* owner_;
    size_t i_;
  };
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

  /// Compact JSON text, cut to about `max` characters (for error messages).
  std::string Dump(size_t max = 60) const;

 private:
  friend class JsonDoc;
  JsonValue(const JsonDoc* doc, uint32_t index) : doc_(doc), index_(index) {}
  const JsonDoc* doc_ = nullptr;
  uint32_t index_ = 0;
};

/// A parsed JSON document in one flat, immutable block: the values of every array and object sit
/// side by side and all text lives in one buffer, so a large scene file parses and frees in a
/// few allocations. Parsing uses nlohmann-json's event parser.
class JsonDoc {
 public:
  /// Null with a one-line reason in `error` when the text is not valid JSON.
  static std::shared_ptr<const JsonDoc> Parse(std::string_view text, std::string* error);

  JsonValue root() const { return JsonValue(this, root_); }

 private:
  friend class JsonValue;
  friend class JsonDocBuilder;
  struct Node {
    JsonValue::Type type = JsonValue::Type::Null;
    uint32_t keyOffset = 0;
    uint32_t keyLength = 0;
    uint32_t count = 0;  // children of arrays and objects
    union {
      bool b;
      int64_t i;
      double f;
      struct {
        uint32_t offset;
        uint32_t length;
      } s;
      uint32_t first;  // index of the first child
    };
  };
  std::vector<Node> nodes_;
  std::string text_;
  uint32_t root_ = 0;
};

}  // namespace engine
