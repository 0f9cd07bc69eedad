#include <cstdint>
#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/services/Value.h"

namespace engine {
// A failed expectation shows the value as its text.
void PrintTo(const Value& v, std::ostream* os) {
  *os << v.Dump();
}
}  // namespace engine

namespace {

using engine::Value;

// The call sites' braced lists: pairs led by a string make an object in the order written,
// anything else an array; the text is nlohmann-json's for the same list, byte for byte.
TEST(ValueTest, BracedListsMakeObjectsAndArraysWrittenAsNlohmannJsonWritesThem) {
  const float w = 1280.0f;
  const Value line = {{"do", "drag"},     {"from", {w * 0.5f, 360.0f}},
                      {"to", {940, 360}}, {"for", 0.5},
                      {"on", true},       {"none", nullptr}};
  ASSERT_TRUE(line.isObject());
  EXPECT_EQ(line.Dump(),
            R"({"do":"drag","from":[640.0,360.0],"to":[940,360],"for":0.5,"on":true,"none":null})");
  const nlohmann::ordered_json same = {{"do", "drag"},     {"from", {w * 0.5f, 360.0f}},
                                       {"to", {940, 360}}, {"for", 0.5},
                                       {"on", true},       {"none", nullptr}};
  EXPECT_EQ(line.Dump(), same.dump());
  EXPECT_TRUE(Value({1, "two", 3.0}).isArray());
  EXPECT_TRUE(Value({{"a", 1}, {2, 3}}).isArray()) << "a pair not led by a string: an array";
  EXPECT_TRUE(Value().isNull());
  EXPECT_EQ(Value::Object().Dump(), "{}");
  EXPECT_EQ(Value::Array().Dump(), "[]");
}

// Integers keep their sign, floating-point numbers stay floating point (a float widened to the
// double it is), and doubles print as the shortest text that reads back the same.
TEST(ValueTest, NumbersKeepTheirKindInTheText) {
  const Value v = {{"i", -3},
                   {"u", UINT64_MAX},
                   {"frame", uint64_t{61}},
                   {"f", 0.1f},
                   {"whole", 2.0},
                   {"t", 1.016666666666668},
                   {"big", 1e300},
                   {"s", std::string("caf\xc3\xa9\n\"")}};
  EXPECT_EQ(v.Dump(),
            R"({"i":-3,"u":18446744073709551615,"frame":61,"f":0.10000000149011612,"whole":2.0,)"
            R"("t":1.016666666666668,"big":1e+300,"s":"café\n\""})");
  EXPECT_EQ(v.Get("i").type(), Value::Type::Int);
  EXPECT_EQ(v.Get("u").type(), Value::Type::Unsigned);
  EXPECT_EQ(v.Get("f").type(), Value::Type::Float);
  EXPECT_EQ(v.Get("f").asFloat(), 0.1f);
  EXPECT_EQ(v.Get("frame").asInt(), 61);
  // Text that is not UTF-8 is replaced, not thrown over.
  const std::string bad =
      "a\xff"
      "b";
  EXPECT_EQ(Value(bad).Dump(),
            nlohmann::ordered_json(bad).dump(-1, ' ', false,
                                             nlohmann::ordered_json::error_handler_t::replace));
}

TEST(ValueTest, SetReplacesAMemberInItsPlaceOrAppendsIt) {
  Value v;
  v.Set("frame", 0);
  v.Set("ev", "x");
  v.Set("frame", 7);
  EXPECT_EQ(v.Dump(), R"({"frame":7,"ev":"x"})");
  EXPECT_TRUE(v.Has("ev"));
  EXPECT_FALSE(v.Has("t"));
  EXPECT_TRUE(v.Get("t").isNull());
  EXPECT_EQ(Value({{"a", 1}, {"a", 2}}).Dump(), R"({"a":1})") << "the first of a repeated key";
  Value list;
  list.Push(1);
  list.Push("b");
  EXPECT_EQ(list.Dump(), R"([1,"b"])");
  EXPECT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[5].isNull());
}

// What an input script's "when" relies on.
TEST(ValueTest, NumbersCompareByValueAndObjectsByTheirMembers) {
  EXPECT_EQ(Value(1), Value(1.0));
  EXPECT_EQ(Value(1u), Value(1));
  EXPECT_EQ(Value(0.5f), Value(0.5));
  EXPECT_FALSE(Value(-1) == Value(UINT64_MAX));
  EXPECT_FALSE(Value(1) == Value(true));
  EXPECT_FALSE(Value("1") == Value(1));
  EXPECT_EQ(Value("door"), "door");
  EXPECT_EQ(Value(nullptr), Value());
  EXPECT_EQ(Value({{"a", 1}, {"b", {1, 2}}}), Value({{"b", {1.0, 2}}, {"a", 1}}));
  EXPECT_FALSE(Value({{"a", 1}}) == Value({{"a", 1}, {"b", 2}}));
  EXPECT_FALSE(Value({1, 2}) == Value({2, 1}));
}

TEST(ValueTest, ParseKeepsTheOrderAndTheKindsAndRefusesWhatIsNotJson) {
  const std::string text =
      R"({"z":1,"a":[1.0,-2,18446744073709551615,1e+300],"m":{"y":null,"b":false},"s":"\u00e9"})";
  const auto v = Value::Parse(text);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->Dump(),
            R"({"z":1,"a":[1.0,-2,18446744073709551615,1e+300],"m":{"y":null,"b":false},"s":"é"})");
  EXPECT_EQ(Value::Parse(R"({"k": 1, "k": 2})")->Dump(), R"({"k":2})") << "the last value counts";
  EXPECT_FALSE(Value::Parse("{").has_value());
  EXPECT_FALSE(Value::Parse("[1e999]").has_value()) << "beyond a double";
  EXPECT_TRUE(Value::Parse("null")->isNull());

  Value sorted = *v;
  sorted.SortKeys();
  EXPECT_EQ(sorted.Dump(),
            R"({"a":[1.0,-2,18446744073709551615,1e+300],"m":{"b":false,"y":null},"s":"é","z":1})");
}

}  // namespace
