/*
 * Turns JSON text into one flat array of nodes plus one text buffer, and reads values back out of
 * it. Parser events go to a builder that keeps unfinished values on a scratch stack and moves a
 * container's children into the node array together when the container closes, so a container
 * needs just a first index and a count. Finish then appends the root. A value is an unowning
 * document pointer with an index, so the document must outlive the values and string views taken
 * from it.
 */
#include "engine/scene/JsonDoc.h"

#include <nlohmann/json.hpp>

namespace engine {

// ---- parsing ---------------------------------------------------------------------------------

class JsonDocBuilder final : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit JsonDocBuilder(JsonDoc& doc) : doc_(doc) {}

  bool null() override { return Add(Make(JsonValue::Type::Null)); }
  bool boolean(bool v) override {
    JsonDoc::Node n = Make(JsonValue::Type::Bool);
    n.b = v;
    return Add(n);
  }
  bool number_integer(number_integer_t v) override {
    JsonDoc::Node n = Make(JsonValue::Type::Int);
    n.i = v;
    return Add(n);
  }
  // The parser reports non-negative integers here. Up to 9223372036854775807 they stay Int;
  // 9223372036854775808 and above do not fit int64_t and become Float, losing low digits.
  bool number_unsigned(number_unsigned_t v) override {
    JsonDoc::Node n =
        Make(v <= static_cast<uint64_t>(INT64_MAX) ? JsonValue::Type::Int : JsonValue::Type::Float);
    if (n.type == JsonValue::Type::Int) {
      n.i = static_cast<int64_t>(v);
    } else {
      n.f = static_cast<double>(v);
    }
    return Add(n);
  }
  bool number_float(number_float_t v, const string_t&) override {
    JsonDoc::Node n = Make(JsonValue::Type::Float);
    n.f = v;
    return Add(n);
  }
  bool string(string_t& v) override {
    JsonDoc::Node n = Make(JsonValue::Type::String);
    n.s.offset = Store(v);
    n.s.length = static_cast<uint32_t>(v.size());
    return Add(n);
  }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return Open(JsonValue::Type::Object); }
  // The key arrives before its value, so it is held here until Make attaches it to the next node.
  bool key(string_t& k) override {
    keyOffset_ = Store(k);
    keyLength_ = static_cast<uint32_t>(k.size());
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(JsonValue::Type::Array); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& e) override {
    error = e.what();
    (void)position;
    return false;
  }

  std::string error;

 private:
  struct Frame {
    JsonDoc::Node node;  // the container, key already attached
    size_t start;        // its children begin here in scratch_
  };

  // Attaches the pending key when the innermost open container is an object; array elements and
  // the root keep a zero-length key. Writing i gives the union a defined value before the caller
  // sets the real member.
  JsonDoc::Node Make(JsonValue::Type type) {
    JsonDoc::Node n;
    n.type = type;
    n.i = 0;
    if (!frames_.empty() && frames_.back().node.type == JsonValue::Type::Object) {
      n.keyOffset = keyOffset_;
      n.keyLength = keyLength_;
    }
    return n;
  }
  uint32_t Store(const std::string& s) {
    const auto offset = static_cast<uint32_t>(doc_.text_.size());
    doc_.text_ += s;
    return offset;
  }
  bool Add(const JsonDoc::Node& n) {
    scratch_.push_back(n);
    return true;
  }
  bool Open(JsonValue::Type type) {
    // Make runs before the push, so it still sees the parent frame. The key has to be taken now,
    // because keys inside this container overwrite keyOffset_ and keyLength_.
    frames_.push_back({Make(type), scratch_.size()});
    return true;
  }
  // Inner containers close first, so their children land earlier in nodes_. For [1, [2, 3]] the
  // inner array stores 2 and 3 at 0 and 1 (first 0, count 2); the outer one then stores 1 and the
  // inner node at 2 and 3 (first 2, count 2).
  bool Close() {
    Frame f = frames_.back();
    frames_.pop_back();
    // The children of this container are the tail of scratch_: move them into place together.
    f.node.first = static_cast<uint32_t>(doc_.nodes_.size());
    f.node.count = static_cast<uint32_t>(scratch_.size() - f.start);
    doc_.nodes_.insert(doc_.nodes_.end(), scratch_.begin() + static_cast<std::ptrdiff_t>(f.start),
                       scratch_.end());
    // The children are replaced by their container, which now counts as one child of the enclosing
    // frame.
    scratch_.resize(f.start);
    scratch_.push_back(f.node);
    return true;
  }

 public:
  void Finish() {
    // The root is the one value left.
    doc_.root_ = static_cast<uint32_t>(doc_.nodes_.size());
    // Must run after a successful parse, when scratch_ holds just the root. It goes last: in the
    // [1, [2, 3]] example root_ is 4.
    doc_.nodes_.push_back(scratch_.empty() ? JsonDoc::Node{} : scratch_.back());
  }

 private:
  JsonDoc& doc_;
  std::vector<Frame> frames_;
  std::vector<JsonDoc::Node> scratch_;
  uint32_t keyOffset_ = 0;
  uint32_t keyLength_ = 0;
};

std::shared_ptr<const JsonDoc> JsonDoc::Parse(std::string_view text, std::string* error) {
  auto doc = std::make_shared<JsonDoc>();
  // Both sizes are estimates that save regrowth: 1600 characters reserve 100 nodes and 533 bytes
  // of text. Larger documents still grow normally.
  doc->nodes_.reserve(text.size() / 16);
  doc->text_.reserve(text.size() / 3);
  JsonDocBuilder builder(*doc);
  // The final true makes the parser reject anything after the first complete value.
  const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                                            nlohmann::json::input_format_t::json, true);
  if (!ok) {
    if (error) *error = builder.error.empty() ? "not valid JSON" : builder.error;
    return nullptr;
  }
  builder.Finish();
  return doc;
}

// ---- reading ---------------------------------------------------------------------------------

JsonValue::Type JsonValue::type() const {
  return doc_ ? doc_->nodes_[index_].type : Type::Null;
}

bool JsonValue::asBool() const {
  return isBool() && doc_->nodes_[index_].b;
}

// A Float is cut toward zero, so 2.9 gives 2 and -2.9 gives -2. Other types give 0, so callers
// that must tell them apart check the type first.
int64_t JsonValue::asInt() const {
  if (!doc_) return 0;
  const auto& n = doc_->nodes_[index_];
  if (n.type == Type::Int) return n.i;
  if (n.type == Type::Float) return static_cast<int64_t>(n.f);
  return 0;
}

double JsonValue::asNumber() const {
  if (!doc_) return 0.0;
  const auto& n = doc_->nodes_[index_];
  if (n.type == Type::Int) return static_cast<double>(n.i);
  if (n.type == Type::Float) return n.f;
  return 0.0;
}

std::string_view JsonValue::asString() const {
  if (!isString()) return {};
  const auto& n = doc_->nodes_[index_];
  return std::string_view(doc_->text_).substr(n.s.offset, n.s.length);
}

size_t JsonValue::size() const {
  if (!isArray() && !isObject()) return 0;
  return doc_->nodes_[index_].count;
}

// size() is 0 for anything but arrays and objects, so the bounds check also keeps the union's
// first from being read on a scalar.
JsonValue JsonValue::operator[](size_t i) const {
  if (i >= size()) return {};
  return JsonValue(doc_, doc_->nodes_[index_].first + static_cast<uint32_t>(i));
}

std::string_view JsonValue::key(size_t i) const {
  if (!isObject() || i >= size()) return {};
  const auto& n = doc_->nodes_[doc_->nodes_[index_].first + i];
  return std::string_view(doc_->text_).substr(n.keyOffset, n.keyLength);
}

// Scans the members in order, so the cost grows with their number. A member holding null is found
// and exists(), unlike an absent one.
JsonValue JsonValue::Get(std::string_view k) const {
  if (!isObject()) return {};
  const auto& self = doc_->nodes_[index_];
  const std::string_view text(doc_->text_);
  for (uint32_t i = 0; i < self.count; ++i) {
    const auto& n = doc_->nodes_[self.first + i];
    if (text.substr(n.keyOffset, n.keyLength) == k) return JsonValue(doc_, self.first + i);
  }
  return {};
}

namespace {
// Stops adding children once out is longer than max. The overshoot is left in place, since that is
// how Dump knows to cut.
void DumpTo(const JsonValue& v, std::string& out, size_t max) {
  if (out.size() > max) return;
  switch (v.type()) {
    case JsonValue::Type::Null: out += "null"; return;
    case JsonValue::Type::Bool: out += v.asBool() ? "true" : "false"; return;
    case JsonValue::Type::Int: out += std::to_string(v.asInt()); return;
    case JsonValue::Type::Float: out += nlohmann::json(v.asNumber()).dump(); return;
    case JsonValue::Type::String: out += nlohmann::json(std::string(v.asString())).dump(); return;
    case JsonValue::Type::Array:
      out += '[';
      for (size_t i = 0; i < v.size() && out.size() <= max; ++i) {
        if (i) out += ", ";
        DumpTo(v[i], out, max);
      }
      out += ']';
      return;
    case JsonValue::Type::Object:
      out += '{';
      for (size_t i = 0; i < v.size() && out.size() <= max; ++i) {
        if (i) out += ", ";
        out += nlohmann::json(std::string(v.key(i))).dump();
        out += ": ";
        DumpTo(v[i], out, max);
      }
      out += '}';
      return;
  }
}
}  // namespace

std::string JsonValue::Dump(size_t max) const {
  std::string out;
  DumpTo(*this, out, max);
  // With max 60, longer text keeps 57 characters plus the dots, 60 in all. A max of 3 or less
  // leaves just the dots.
  if (out.size() > max) out = out.substr(0, max > 3 ? max - 3 : 0) + "...";
  return out;
}

}  // namespace engine
