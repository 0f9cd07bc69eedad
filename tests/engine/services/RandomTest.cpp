/*
 * Checks the seeded random generator: equal seeds repeat a sequence, an engine's generator follows
 * the seed in its services, and both Range overloads respect their limits. The generators are
 * seeded with constants, so the statistical checks give the same result on each run. The integer
 * overload excludes its upper limit, while the float one may return it.
 */
#include <algorithm>
#include <climits>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/runtime/Engine.h"
#include "engine/services/Random.h"
#include "support/TestSupport.h"

namespace {

// Advances r by n draws, so a second call on the same generator continues the sequence rather than
// repeating it.
std::vector<int> Draws(engine::Random& r, int n) {
  std::vector<int> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(r.Range(0, 1000));
  return out;
}

TEST(Random, SameSeedGivesTheSameSequence) {
  engine::Random a(42);
  engine::Random b(42);
  engine::Random c(43);
  const std::vector<int> first = Draws(a, 50);
  EXPECT_EQ(first, Draws(b, 50));
  EXPECT_NE(first, Draws(c, 50));
  a.Seed(42);
  EXPECT_EQ(Draws(a, 50), first) << "reseeding starts the sequence again";
}

TEST(Random, TheEngineDrawsFromTheSeedItsServicesGive) {
  std::vector<int> runs[2];
  for (auto& run : runs) {
    auto services = engine::Services::ForTests();
    services.seed = 7;
    engine::Engine e(std::move(services), {});
    run = Draws(e.random(), 20);
  }
  EXPECT_EQ(runs[0], runs[1]);
  engine::Random seven(7);
  // Matching a fresh generator also requires that nothing draws from the engine's generator before
  // this point.
  EXPECT_EQ(runs[0], Draws(seven, 20));
}

TEST(Random, IntegerRangeIncludesMinAndExcludesMax) {
  engine::Random r(1);
  std::set<int> seen;
  for (int i = 0; i < 10000; ++i) {
    const int v = r.Range(3, 7);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 7);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
  EXPECT_EQ(r.Range(5, 5), 5) << "an empty range gives min";
  EXPECT_EQ(r.Range(5, 2), 5);
  for (int i = 0; i < 1000; ++i) {
    // The width of this range, 2^32 - 1, does not fit an int, so computing max - min in int would
    // overflow.
    const int v = r.Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
    ASSERT_EQ(r.Range(-3, -2), -3);
  }
}

TEST(Random, FloatRangeStaysWithinBothEndsAndCentresOnTheMiddle) {
  engine::Random r(2);
  constexpr int kDraws = 100000;
  double sum = 0.0;
  float lowest = 1e9f;
  float highest = -1e9f;
  for (int i = 0; i < kDraws; ++i) {
    const float v = r.Range(-2.0f, 6.0f);
    ASSERT_GE(v, -2.0f);
    ASSERT_LE(v, 6.0f);
    sum += v;
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  // The middle is (-2 + 6) / 2 = 2. Uniform draws over a width of 8 give a standard error near
  // 0.007 here, well inside 0.05.
  EXPECT_NEAR(sum / kDraws, 2.0, 0.05);
  EXPECT_LT(lowest, -1.99f);
  EXPECT_GT(highest, 5.99f);
  for (int i = 0; i < 1000; ++i) {
    const float v = r.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
  }
}

}  // namespace
