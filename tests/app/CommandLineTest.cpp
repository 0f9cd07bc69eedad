/*
 * Checks how command line words become an app::Options, or a refusal with an error text. Each test
 * goes through the Parse helper, which supplies the program name, except the last, which calls the
 * preference value parser directly. Accepted input is judged by the fields it fills, refused input
 * by the option named in the error.
 */
#include <vector>

#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

// Takes the words by value because it puts the program name in front as argv[0]; callers list only
// what follows it, and the count passed on includes the name.
bool Parse(std::vector<const char*> args, app::Options& o, std::string& error) {
  args.insert(args.begin(), "greasepaint");
  return app::ParseCommandLine(static_cast<int>(args.size()), args.data(), o, error);
}

TEST(CommandLine, WindowTakesASizeInRange) {
  struct Case {
    const char* value;
    bool ok;
  };
  // The sizes sit on the edges of the rule: 320x240 passes while 319x240, one narrower, fails, and
  // the separator must be a small x.
  for (const Case& c : {Case{"1600x900", true}, Case{"320x240", true}, Case{"319x240", false},
                        Case{"1600", false}, Case{"1600x900x2", false}, Case{"axb", false},
                        Case{"1600X900", false}, Case{"20000x900", false}}) {
    SCOPED_TRACE(c.value);
    // Fresh options for each case, so a size stored by an accepted case can't make a refused one
    // look as if it had set windowSize.
    app::Options o;
    std::string error;
    EXPECT_EQ(Parse({"--window", c.value}, o, error), c.ok) << error;
    EXPECT_EQ(o.windowSize.has_value(), c.ok);
    if (!c.ok) {
      EXPECT_NE(error.find("--window"), std::string::npos);
    }
  }
  // The table only checks that a size is present; this checks its value, width first.
  app::Options o;
  std::string error;
  ASSERT_TRUE(Parse({"--window", "1600x900"}, o, error));
  EXPECT_EQ(*o.windowSize, (std::pair{1600, 900}));
}

TEST(CommandLine, ReadsEveryOptionOfTheQaInterface) {
  app::Options o;
  std::string error;
  ASSERT_TRUE(Parse({"--headless",
                     "--dt",
                     "0.02",
                     "--frames",
                     "10",
                     "--seconds",
                     "2.5",
                     "--seed",
                     "42",
                     "--data-dir",
                     "/tmp/x",
                     "--scene",
                     "2_Gameplay",
                     "--pref",
                     "Level=3",
                     "--pref",
                     "Senstivity=0.5",
                     "--pref",
                     "Name=kid",
                     "--network",
                     "carrier",
                     "--ads",
                     "nofill",
                     "--trace",
                     "t.jsonl",
                     "--input",
                     "in.jsonl",
                     "--screenshot",
                     "a.png",
                     "--at",
                     "1.5"},
                    o, error))
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_DOUBLE_EQ(*o.dt, 0.02);
  EXPECT_EQ(*o.frames, 10);
  EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
  EXPECT_EQ(*o.seed, 42u);
  EXPECT_EQ(o.scene, "2_Gameplay");
  // A repeated --pref adds an entry instead of replacing the last, and the entries keep their
  // order on the command line.
  ASSERT_EQ(o.prefs.size(), 3u);
  // std::get throws when the variant holds another type, so these lines check the type chosen as
  // well as the value.
  EXPECT_EQ(std::get<int>(o.prefs[0].second), 3);
  EXPECT_FLOAT_EQ(std::get<float>(o.prefs[1].second), 0.5f);
  EXPECT_EQ(std::get<std::string>(o.prefs[2].second), "kid");
  EXPECT_EQ(*o.network, engine::NetworkReachability::ReachableViaCarrierDataNetwork);
  EXPECT_EQ(o.ads, "nofill");
  ASSERT_EQ(o.screenshots.size(), 1u);
  // The time given by --at ends up in the entry of the screenshot named before it.
  EXPECT_DOUBLE_EQ(o.screenshots[0].at, 1.5);
}

TEST(CommandLine, RejectsBadOptionsWithAReasonNamingTheOption) {
  // Each row pairs the words with the option the error must name. That needn't be the option
  // typed: --screenshot without a time is refused with an error naming --at.
  const std::vector<std::pair<std::vector<const char*>, std::string>> cases = {
      {{"--bogus"}, "--bogus"},
      {{"--dt"}, "--dt"},
      {{"--dt", "0"}, "--dt"},
      {{"--dt", "fast"}, "--dt"},
      {{"--dt", "1e-9"}, "--dt"},  // a run that would never end
      {{"--seconds", "1e9"}, "--seconds"},
      {{"--frames", "1000000000000"}, "--frames"},
      {{"--screenshot", "a.png", "--at", "1e300"}, "--at"},
      {{"--frames", "-1"}, "--frames"},
      {{"--frames", "2.5"}, "--frames"},
      {{"--seconds", "x"}, "--seconds"},
      {{"--seed", "-3"}, "--seed"},
      {{"--pref", "novalue"}, "--pref"},
      {{"--pref", "=3"}, "--pref"},
      {{"--network", "wifi"}, "--network"},
      {{"--ads", "always"}, "--ads"},
      {{"--screenshot", "a.png"}, "--at"},
      {{"--at", "3"}, "--at"},
  };
  for (const auto& [args, needle] : cases) {
    app::Options o;
    std::string error;
    EXPECT_FALSE(Parse(args, o, error)) << args[0];
    EXPECT_NE(error.find(needle), std::string::npos) << error;
  }
}

TEST(CommandLine, PrefValuesAreIntegersFloatsOrStrings) {
  EXPECT_EQ(std::get<int>(app::ParsePrefValue("-7")), -7);
  EXPECT_FLOAT_EQ(std::get<float>(app::ParsePrefValue("0.1")), 0.1f);
  // A leading digit isn't enough: the letter after the 3 makes the whole text a string, rather
  // than the number 3 with the rest dropped.
  EXPECT_EQ(std::get<std::string>(app::ParsePrefValue("3x")), "3x");
  EXPECT_EQ(std::get<std::string>(app::ParsePrefValue("")), "");
}

}  // namespace
