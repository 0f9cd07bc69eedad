#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/services/Trace.h"

namespace {

// A page collects the trace through a sink: the sink alone switches the trace on, gets each line
// as it is written, the same text a trace file gets, and nothing once it is taken away.
TEST(TraceTest, ASinkGetsEveryLineAsItIsWrittenAndAloneSwitchesTheTraceOn) {
  engine::Trace trace;
  EXPECT_FALSE(trace.enabled());
  std::vector<std::string> lines;
  trace.SetSink([&](std::string_view line) { lines.emplace_back(line); });
  EXPECT_TRUE(trace.enabled());
  trace.Write("scene_load", {{"name", "0_MainMenu"}, {"mode", "sync"}});
  trace.Write("quit");
  ASSERT_EQ(lines.size(), 2u);
  const auto first = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(first["ev"], "scene_load");
  EXPECT_EQ(first["name"], "0_MainMenu");
  EXPECT_EQ(lines[1].find('\n'), std::string::npos);

  trace.SetSink(nullptr);
  EXPECT_FALSE(trace.enabled());
  trace.Write("ignored");
  EXPECT_EQ(lines.size(), 2u);
}

// The text of a line: the frame, the times and the event first, then the fields in the order
// given, each number as its kind (an integer, or a floating-point number that stays one).
TEST(TraceTest, ALineHasItsFieldsInOrderAndEachNumberAsItsKind) {
  engine::Trace trace;
  trace.SetCapture(true);
  trace.Write("sound", {{"path", "Door"}, {"volume", 1.0f}, {"loops", 2}, {"at", {0.5, 1}}});
  trace.Write("log", {{"ev", "renamed"}, {"msg", "ok"}});
  ASSERT_EQ(trace.captured().size(), 2u);
  EXPECT_EQ(trace.captured()[0],
            R"({"frame":0,"t":0.0,"rt":0.0,"ev":"sound","path":"Door","volume":1.0,"loops":2,)"
            R"("at":[0.5,1]})");
  EXPECT_EQ(trace.captured()[1], R"({"frame":0,"t":0.0,"rt":0.0,"ev":"renamed","msg":"ok"})");
}

}  // namespace
