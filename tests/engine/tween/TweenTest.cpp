/*
 * Checks tweens by requesting them on objects of a real engine, stepping quarter-second frames and
 * comparing the transforms with hand-computed values. A request returns a handle that can still
 * change the tween, for example its delay, speed, looping or callbacks, before the first frame
 * runs. Tables of cases cover positions, callback counts and the direction of turns, while fixture
 * tests cover how tweens on the same object affect each other. The last tests call the easing
 * curves directly, without an engine.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "engine/core/MathUtil.h"
#include "engine/runtime/Engine.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"
#include "support/TestSupport.h"

namespace {

using engine::Axis;
using engine::Ease;
using engine::GameObject;
using engine::LoopMode;
using engine::Space;
using engine::Tween;
using engine::TweenHandle;

// Quarter-second frames add up exactly, so durations end on the frame they should.
constexpr double kFrame = 0.25;

// Advances n frames of kFrame each. Scaled time is capped per frame at Time's maximumDeltaTime, so
// kFrame must not exceed that cap or the tweens would fall behind the expected values.
void Frames(engine::Engine& e, int n) {
  test::StepFrames(e, n, kFrame);
}

/// True when the two rotations are the same (either sign of the quaternion).
bool SameRotation(const glm::quat& a, const glm::quat& b) {
  // The dot product is the cosine of half the angle between the rotations, so this limit accepts a
  // difference of about half a degree. The absolute value is needed because q and -q are the same
  // rotation.
  return std::abs(glm::dot(a, b)) > 0.99999f;
}

// Gives each test a fresh engine with one object in it. go is a plain pointer to an object made by
// e, so it must not be used after the object is destroyed or e is reset.
class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    e = test::MakeEngine();
    go = e->CreateObject("Mover");
  }
  std::unique_ptr<engine::Engine> e;
  GameObject* go = nullptr;
};

// ---- Where a tween has brought its object after some frames -----------------------------------

struct PositionCase {
  // Also becomes part of the test's name, so it must be unique within the table and hold only
  // letters, digits and underscores.
  std::string name;
  glm::vec3 startAt;
  // Called once, after startAt is applied and before the first frame.
  std::function<void(GameObject&)> request;
  int frames;  // of a quarter second
  glm::vec3 expected;
  bool stillActive;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const PositionCase& c, std::ostream* os) {
  *os << c.name;
}

class TweenPosition : public ::testing::TestWithParam<PositionCase> {};

TEST_P(TweenPosition, ObjectIsWhereTheTweenPutIt) {
  const PositionCase& c = GetParam();
  auto e = test::MakeEngine();
  GameObject* go = e->CreateObject("Mover");
  go->transform().SetPosition(c.startAt);
  c.request(*go);
  Frames(*e, c.frames);
  const glm::vec3 p = go->transform().position();
  EXPECT_NEAR(p.x, c.expected.x, 1e-4f);
  EXPECT_NEAR(p.y, c.expected.y, 1e-4f);
  EXPECT_NEAR(p.z, c.expected.z, 1e-4f);
  EXPECT_EQ(engine::Tweens::Of(*e).activeCount() == 1, c.stillActive);
}

// With a one-second duration and no easing set, a move from the origin to here covers one unit per
// quarter-second frame, so x can be read as the number of frames played.
const glm::vec3 kFour{4, 0, 0};

// Worked examples: a 0.5 s delay uses two frames, so after four frames the move is two frames in,
// at x = 2. A ping-pong is at 4 - 3 = 1 after seven frames, on its way back, and at 1 again after
// nine, on its way out. A plain loop is at 1 after five frames because it restarted from 0 after
// the fourth.
INSTANTIATE_TEST_SUITE_P(
    Cases, TweenPosition,
    ::testing::Values(
        PositionCase{"a_one_second_move_is_halfway_after_half_a_second",
                     {},
                     [](GameObject& g) { Tween::Move(g, kFour, 1.0f); },
                     2,
                     {2, 0, 0},
                     true},
        PositionCase{"a_one_second_move_ends_on_its_target_after_one_second",
                     {},
                     [](GameObject& g) { Tween::Move(g, kFour, 1.0f); },
                     4,
                     kFour,
                     false},
        PositionCase{"a_finished_move_stays_on_its_target",
                     {},
                     [](GameObject& g) { Tween::Move(g, kFour, 1.0f); },
                     10,
                     kFour,
                     false},
        PositionCase{"a_delay_holds_the_object_until_it_ends",
                     {},
                     [](GameObject& g) { Tween::Move(g, kFour, 1.0f).Delay(0.5f); },
                     2,
                     {},
                     true},
        PositionCase{"a_delayed_move_runs_its_full_duration_after_the_delay",
                     {},
                     [](GameObject& g) { Tween::Move(g, kFour, 1.0f).Delay(0.5f); },
                     4,
                     {2, 0, 0},
                     true},
        PositionCase{"a_speed_sets_the_duration_from_the_distance",
                     {1, 0, 0},
                     [](GameObject& g) {
                       // The distance is 9 - 1 = 8, so 4 units per second gives 2 s in place of
                       // the 1 s passed in. Four frames are half of that: 1 + 4 = 5.
                       Tween::Move(g, {9, 0, 0}, 1.0f).Speed(4.0f);
                     },
                     4,
                     {5, 0, 0},
                     true},
        PositionCase{"a_speed_move_ends_when_the_distance_is_covered",
                     {1, 0, 0},
                     [](GameObject& g) {
                       // The same 2 s take eight frames, which lands on x = 9 and ends the tween.
                       Tween::Move(g, {9, 0, 0}, 1.0f).Speed(4.0f);
                     },
                     8,
                     {9, 0, 0},
                     false},
        PositionCase{"a_loop_restarts_from_the_start_values",
                     {},
                     [](GameObject& g) { Tween::Move(g, kFour, 1.0f).Loop(LoopMode::Loop); },
                     5,
                     {1, 0, 0},
                     true},
        PositionCase{"a_ping_pong_plays_its_second_leg_back_to_the_start",
                     {},
                     [](GameObject& g) { Tween::Move(g, kFour, 1.0f).Loop(LoopMode::PingPong); },
                     7,
                     {1, 0, 0},
                     true},
        PositionCase{"an_endless_ping_pong_goes_out_again_on_its_third_leg",
                     {},
                     [](GameObject& g) { Tween::Move(g, kFour, 1.0f).Loop(LoopMode::PingPong); },
                     9,
                     {1, 0, 0},
                     true},
        PositionCase{"a_ping_pong_of_two_legs_ends_back_at_the_start",
                     {},
                     [](GameObject& g) { Tween::Move(g, kFour, 1.0f).Loop(LoopMode::PingPong, 2); },
                     12,
                     {},
                     false},
        PositionCase{"three_loops_end_on_the_target",
                     {},
                     [](GameObject& g) { Tween::Move(g, kFour, 1.0f).Loop(LoopMode::Loop, 3); },
                     12,
                     kFour,
                     false},
        PositionCase{"a_local_axis_move_keeps_the_other_axes",
                     {1, 0, 3},
                     [](GameObject& g) { Tween::MoveLocalAxis(g, Axis::Y, 2.0f, 1.0f); },
                     2,
                     {1, 1, 3},
                     true},
        PositionCase{"out_back_passes_the_target_before_it_lands",
                     {},
                     [](GameObject& g) { Tween::Move(g, kFour, 1.0f).Ease(Ease::OutBack); },
                     4,
                     kFour,
                     false},
        PositionCase{"a_zero_duration_move_lands_in_the_first_frame",
                     {},
                     [](GameObject& g) { Tween::Move(g, kFour, 0.0f); },
                     1,
                     kFour,
                     false}),
    [](const auto& info) { return info.param.name; });

TEST_F(TweenTest, LocalMoveIsInTheParentsSpace) {
  GameObject* parent = e->CreateObject("Parent");
  parent->transform().SetPosition({10, 0, 0});
  go->transform().SetParent(&parent->transform(), false);
  Tween::MoveLocal(*go, {0, 2, 0}, 1.0f);
  Frames(*e, 4);
  // The parent supplies x = 10 and the local target y = 2; a tween that took the target as a world
  // position would end at x = 0.
  EXPECT_NEAR(go->transform().position().x, 10.0f, 1e-4f);
  EXPECT_NEAR(go->transform().position().y, 2.0f, 1e-4f);
}

TEST_F(TweenTest, OutBackOvershootsTheTargetOnTheWay) {
  Tween::Move(*go, kFour, 1.0f).Ease(Ease::OutBack);
  // Three quarters of the way through, the curve is already above 1; the table case for the same
  // move shows it back on the target at the end.
  Frames(*e, 3);
  EXPECT_GT(go->transform().position().x, 4.0f);
}

TEST_F(TweenTest, StartValuesAreTakenWhenTheDelayEnds) {
  Tween::Move(*go, kFour, 1.0f).Delay(0.5f);
  Frames(*e, 1);
  go->transform().SetPosition({2, 0, 0});  // moved by something else during the delay
  Frames(*e, 3);                           // 0.5 s into the move
  // The delay ends with the second frame, when x is 2, so halfway to 4 is 3. Start values taken at
  // the request would give 2 instead.
  EXPECT_NEAR(go->transform().position().x, 3.0f, 1e-4f);
}

TEST_F(TweenTest, ScaleXYKeepsZ) {
  // Z starts at a value other than 1, so a tween that reset it to the default scale would be
  // noticed.
  go->transform().SetLocalScale({1, 1, 5});
  Tween::ScaleXY(*go, {3, 2}, 1.0f);
  Frames(*e, 2);
  const glm::vec3 s = go->transform().localScale();
  EXPECT_NEAR(s.x, 2.0f, 1e-4f);
  EXPECT_NEAR(s.y, 1.5f, 1e-4f);
  EXPECT_FLOAT_EQ(s.z, 5.0f);
}

TEST_F(TweenTest, ValueHandsEveryStepToItsCallbackAndEndsOnTheTarget) {
  std::vector<float> seen;
  Tween::Value(10.0f, 20.0f, 1.0f, [&](float v) { seen.push_back(v); });
  Frames(*e, 6);
  // The calls carry 12.5, 15, 17.5 and 20. There is none for the start value at the request, and
  // none in the two frames after the end.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_NEAR(seen[1], 15.0f, 1e-4f);
  EXPECT_FLOAT_EQ(seen.back(), 20.0f);
}

// ---- Callbacks ---------------------------------------------------------------------------------

struct CallbackCase {
  std::string name;
  // Receives the handle after both callbacks are attached and before the first frame, so a cancel
  // or pause here acts before anything has moved.
  std::function<void(TweenHandle&)> setUp;
  int frames;
  int completions;
  // Expected OnLoop calls. The end of the last play counts as a completion, not as a loop.
  int loops;
};
void PrintTo(const CallbackCase& c, std::ostream* os) {
  *os << c.name;
}

class TweenCallbacks : public ::testing::TestWithParam<CallbackCase> {};

TEST_P(TweenCallbacks, RunAsOftenAsThePlaysEnd) {
  const CallbackCase& c = GetParam();
  auto e = test::MakeEngine();
  GameObject* go = e->CreateObject("Mover");
  int completions = 0;
  int loops = 0;
  TweenHandle h =
      Tween::Move(*go, kFour, 1.0f).OnComplete([&] { ++completions; }).OnLoop([&] { ++loops; });
  c.setUp(h);
  Frames(*e, c.frames);
  EXPECT_EQ(completions, c.completions);
  EXPECT_EQ(loops, c.loops);
}

// A play lasts four frames. Three loops end after 4, 8 and 12 frames, which gives two loop calls
// and then one completion; an endless ping-pong stepped for 10 frames ends its legs after 4 and 8,
// which gives two loop calls.
INSTANTIATE_TEST_SUITE_P(
    Cases, TweenCallbacks,
    ::testing::Values(CallbackCase{"a_single_play_completes_exactly_once", [](TweenHandle&) {}, 20,
                                   1, 0},
                      CallbackCase{"a_single_play_has_not_completed_before_its_end",
                                   [](TweenHandle&) {}, 3, 0, 0},
                      CallbackCase{"three_loops_report_two_loops_then_complete_once",
                                   [](TweenHandle& h) { h.Loop(LoopMode::Loop, 3); }, 20, 1, 2},
                      CallbackCase{"an_endless_ping_pong_reports_each_leg_and_never_completes",
                                   [](TweenHandle& h) { h.Loop(LoopMode::PingPong); }, 10, 0, 2},
                      CallbackCase{"a_cancelled_tween_never_completes",
                                   [](TweenHandle& h) { h.Cancel(); }, 20, 0, 0},
                      CallbackCase{"a_paused_tween_does_not_complete",
                                   [](TweenHandle& h) { h.Pause(); }, 20, 0, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(TweenTest, CompletionCallbackMayStartANewTweenOnTheSameTarget) {
  int firsts = 0;
  int seconds = 0;
  Tween::Move(*go, kFour, 1.0f).OnComplete([&] {
    ++firsts;
    // Requested from inside the frame that ends the first move, so the tween update has to cope
    // with a new tween arriving while it runs callbacks.
    Tween::Move(*go, {4, 4, 0}, 1.0f).OnComplete([&] { ++seconds; });
  });
  Frames(*e, 4);
  EXPECT_EQ(firsts, 1);
  EXPECT_NEAR(go->transform().position().y, 0.0f, 1e-4f);  // the new one starts next frame
  Frames(*e, 2);
  EXPECT_NEAR(go->transform().position().y, 2.0f, 1e-4f);
  Frames(*e, 10);
  // Still one: replacing the finished move on the same property must not run its callback again.
  EXPECT_EQ(firsts, 1);
  EXPECT_EQ(seconds, 1);
  EXPECT_NEAR(go->transform().position().y, 4.0f, 1e-4f);
}

TEST_F(TweenTest, CompletionCallbackMayCancelItsObjectAndStartAgain) {
  int later = 0;
  Tween::Scale(*go, {2, 2, 2}, 10.0f);
  Tween::Move(*go, kFour, 1.0f).OnComplete([&] {
    // Cancels the scale tween and is called while the move is still delivering its own completion.
    // The move requested next must survive this cancel.
    Tween::Cancel(*go);
    Tween::Move(*go, {}, 0.5f).OnComplete([&] { ++later; });
  });
  Frames(*e, 10);
  EXPECT_EQ(later, 1);
  EXPECT_NEAR(go->transform().position().x, 0.0f, 1e-4f);
  EXPECT_LT(go->transform().localScale().x, 1.5f);  // the scale tween was cancelled early
  // An uncancelled scale tween would need 40 frames and would still be counted here after 10.
  EXPECT_EQ(engine::Tweens::Of(*e).activeCount(), 0u);
}

// ---- The rotate-to rule ------------------------------------------------------------------------

struct RotateCase {
  std::string name;
  float start;
  float target;
  float halfway;      // the angle after half the duration
  // Measured after the rule has chosen the turn, so 350 to 10 counts as 20 degrees and takes 2 s.
  float secondsAt10;  // the duration at 10 degrees per second
};
void PrintTo(const RotateCase& c, std::ostream* os) {
  *os << c.name;
}

class TweenRotateTo : public ::testing::TestWithParam<RotateCase> {};

// Checks direction and length of a turn separately. The timed object shows where the turn passes
// at half its duration, and the paced one turns the distance into a duration, which also tells
// apart turns that look alike halfway.
TEST_P(TweenRotateTo, TurnsTheWayTheRuleSays) {
  const RotateCase& c = GetParam();
  auto e = test::MakeEngine();
  GameObject* timed = e->CreateObject("Timed");
  GameObject* paced = e->CreateObject("Paced");
  timed->transform().SetLocalEulerAngles({0, c.start, 0});
  paced->transform().SetLocalEulerAngles({0, c.start, 0});
  Tween::RotateAxis(*timed, Axis::Y, c.target, 1.0f);
  TweenHandle h = Tween::RotateAxis(*paced, Axis::Y, c.target, 1.0f).Speed(10.0f);
  Frames(*e, 2);
  EXPECT_TRUE(
      SameRotation(timed->transform().localRotation(), engine::QuatFromEuler({0, c.halfway, 0})))
      << "at " << timed->transform().localEulerAngles().y;
  // Even the shortest case lasts 2 s, so the paced tween is still running after these 0.5 s. The
  // tolerance is relative because the durations range from 2 to 14964 s.
  EXPECT_NEAR(h.duration(), c.secondsAt10, 1e-3f * c.secondsAt10);
  Frames(*e, 3);
  EXPECT_TRUE(
      SameRotation(timed->transform().localRotation(), engine::QuatFromEuler({0, c.target, 0})));
}

// A difference of more than 180 degrees moves the target by one full turn towards the start, once
// only. So 350 to 10 becomes 350 to 370, and 0 to 720 becomes 0 to 360, halfway at 180. For
// -150000 the target becomes -149640; half of that is -74820, the same angle as 60, and at 10
// degrees per second it takes 14964 s.
INSTANTIATE_TEST_SUITE_P(
    Cases, TweenRotateTo,
    ::testing::Values(RotateCase{"a_near_target_is_tweened_directly", 30, 90, 60, 6.0f},
                      RotateCase{"exactly_half_a_turn_is_not_moved", 0, 180, 90, 18.0f},
                      RotateCase{"from_350_to_10_turns_up_through_360", 350, 10, 0, 2.0f},
                      RotateCase{"from_10_to_350_turns_down_through_0", 10, 350, 0, 2.0f},
                      RotateCase{"a_target_of_720_is_moved_one_turn_only", 0, 720, 180, 36.0f},
                      RotateCase{"a_huge_negative_target_gives_about_416_turns", 0, -150000, 60,
                                 14964.0f}),
    [](const auto& info) { return info.param.name; });

TEST_F(TweenTest, RotateToRuleAppliesToEachAxisOnItsOwn) {
  go->transform().SetLocalEulerAngles({10, 350, 0});
  Tween::RotateLocal(*go, {30, 10, 0}, 1.0f);
  Frames(*e, 2);
  // X goes straight from 10 to 30 and is at 20. Y goes from 350 to 370 and is at 360, which is 0;
  // without the rule it would be at 180.
  EXPECT_TRUE(SameRotation(go->transform().localRotation(), engine::QuatFromEuler({20, 0, 0})));
}

TEST_F(TweenTest, WorldAxisTurnKeepsTheOtherWorldAxes) {
  GameObject* parent = e->CreateObject("Parent");
  parent->transform().SetEulerAngles({0, 90, 0});
  go->transform().SetParent(&parent->transform(), false);
  go->transform().SetEulerAngles({20, 90, 0});
  Tween::RotateAxis(*go, Axis::Y, 130, 1.0f, Space::World);
  Frames(*e, 2);
  // World y goes from 90 to 130 and is at 110 halfway, while the world tilt of 20 stays. Taking
  // 130 as a local angle would add the parent's 90 on top.
  EXPECT_TRUE(SameRotation(go->transform().rotation(), engine::QuatFromEuler({20, 110, 0})));
}

TEST_F(TweenTest, WorldRotateReachesTheWorldAngles) {
  GameObject* parent = e->CreateObject("Parent");
  parent->transform().SetEulerAngles({0, 45, 0});
  go->transform().SetParent(&parent->transform(), false);
  Tween::Rotate(*go, {0, 135, 0}, 1.0f);
  Frames(*e, 4);
  // The local angle ends at 135 - 45 = 90; writing 135 as the local angle would leave the object
  // at 180 in the world.
  EXPECT_TRUE(SameRotation(go->transform().rotation(), engine::QuatFromEuler({0, 135, 0})));
}

// ---- Time, pausing, cancelling, destroying, replacing -----------------------------------------

TEST_F(TweenTest, TimeScaleZeroFreezesTweensAndDelays) {
  GameObject* late = e->CreateObject("Late");
  Tween::Move(*go, kFour, 1.0f);
  // The delay is exactly one frame long, so it has just run out when time freezes and the move
  // itself has not begun.
  Tween::Move(*late, kFour, 1.0f).Delay(0.25f);
  Frames(*e, 1);
  e->time().SetTimeScale(0.0f);
  // Eight frames are 2 s of real time, enough to finish both moves if tweens followed the unscaled
  // clock.
  Frames(*e, 8);
  EXPECT_NEAR(go->transform().position().x, 1.0f, 1e-4f);
  EXPECT_NEAR(late->transform().position().x, 0.0f, 1e-4f);
  e->time().SetTimeScale(1.0f);
  Frames(*e, 1);
  EXPECT_NEAR(go->transform().position().x, 2.0f, 1e-4f);
  EXPECT_NEAR(late->transform().position().x, 1.0f, 1e-4f);
}

TEST_F(TweenTest, PauseStopsEveryTweenOnTheObjectAndResumeGoesOn) {
  GameObject* other = e->CreateObject("Other");
  Tween::Move(*go, kFour, 1.0f);
  Tween::Scale(*go, {3, 3, 3}, 1.0f);
  Tween::Move(*other, kFour, 1.0f);
  Frames(*e, 1);
  Tween::Pause(*go);
  Frames(*e, 2);
  EXPECT_NEAR(go->transform().position().x, 1.0f, 1e-4f);
  EXPECT_NEAR(go->transform().localScale().x, 1.5f, 1e-4f);
  EXPECT_NEAR(other->transform().position().x, 3.0f, 1e-4f);
  Tween::Resume(*go);
  Frames(*e, 1);
  // The move continues from its own elapsed time: one frame before the pause and one after give 2,
  // with the two paused frames not caught up.
  EXPECT_NEAR(go->transform().position().x, 2.0f, 1e-4f);
  EXPECT_NEAR(go->transform().localScale().x, 2.0f, 1e-4f);
}

TEST_F(TweenTest, CancelEndsEveryTweenOnTheObjectSilentlyAndSparesOthers) {
  GameObject* other = e->CreateObject("Other");
  int completions = 0;
  Tween::Move(*go, kFour, 1.0f).OnComplete([&] { ++completions; });
  // This overload ties the value to an object, so Cancel(*go) reaches it although it writes
  // nothing to the transform.
  Tween::Value(*go, 0, 1, 1.0f, [](float) {}).OnComplete([&] { ++completions; });
  TweenHandle spared = Tween::Move(*other, kFour, 1.0f);
  Frames(*e, 1);
  Tween::Cancel(*go);
  Frames(*e, 8);
  EXPECT_EQ(completions, 0);
  // A cancel leaves the object where the last frame put it, neither back at the start nor on the
  // target.
  EXPECT_NEAR(go->transform().position().x, 1.0f, 1e-4f);
  EXPECT_NEAR(other->transform().position().x, 4.0f, 1e-4f);
  EXPECT_FALSE(spared.isActive());
}

TEST_F(TweenTest, ATweenEndsSilentlyWhenItsTargetIsDestroyed) {
  int calls = 0;
  Tween::Move(*go, kFour, 1.0f).OnComplete([&] { ++calls; });
  Tween::Value(*go, 0, 1, 1.0f, [&](float) { ++calls; });
  // go must not be used after this. The tweens are still registered, and they have to notice the
  // loss of their target before writing to it or calling back.
  e->Destroy(go);
  Frames(*e, 8);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(engine::Tweens::Of(*e).activeCount(), 0u);
}

TEST_F(TweenTest, ATweenKeepsRunningOnAnInactiveTarget) {
  Tween::Move(*go, kFour, 1.0f);
  go->SetActive(false);
  Frames(*e, 4);
  EXPECT_NEAR(go->transform().position().x, 4.0f, 1e-4f);
}

TEST_F(TweenTest, ANewRequestOnTheSamePropertyReplacesTheRunningOne) {
  int oldCompletions = 0;
  TweenHandle old = Tween::Move(*go, kFour, 1.0f).OnComplete([&] { ++oldCompletions; });
  Frames(*e, 2);
  // Replacement goes by the values written, not by the function called: a move of all three axes
  // and a move of x alone overlap.
  Tween::MoveLocalAxis(*go, Axis::X, -2.0f, 1.0f);  // writes x too: the latest wins
  Frames(*e, 8);
  EXPECT_FALSE(old.isActive());
  EXPECT_EQ(oldCompletions, 0);
  EXPECT_NEAR(go->transform().position().x, -2.0f, 1e-4f);
}

TEST_F(TweenTest, ADelayedTweenQueuedOnTheSamePropertyTakesOverWhereTheFirstEnded) {
  int firstCompletions = 0;
  Tween::Move(*go, kFour, 1.0f).OnComplete([&] { ++firstCompletions; });
  // The delay equals the first move's duration, so this one starts as the first ends. It may
  // replace others only when its delay is over, and by then the first has completed normally.
  Tween::Move(*go, {4, 4, 0}, 1.0f).Delay(1.0f);
  Frames(*e, 2);
  EXPECT_NEAR(go->transform().position().x, 2.0f, 1e-4f);  // the waiting one replaced nothing
  Frames(*e, 4);
  EXPECT_EQ(firstCompletions, 1);
  EXPECT_NEAR(go->transform().position().x, 4.0f, 1e-4f);
  // The second move started from (4, 0, 0) after the fourth frame, so two frames later y is
  // halfway to 4.
  EXPECT_NEAR(go->transform().position().y, 2.0f, 1e-4f);
}

TEST_F(TweenTest, TweensOnDifferentPropertiesRunAlongside) {
  // X and y of the same position count as separate properties, so neither of these two moves
  // replaces the other.
  Tween::MoveLocalAxis(*go, Axis::X, 4.0f, 1.0f);
  Tween::MoveLocalAxis(*go, Axis::Y, 2.0f, 1.0f);
  Tween::Scale(*go, {2, 2, 2}, 1.0f);
  Frames(*e, 4);
  EXPECT_NEAR(go->transform().position().x, 4.0f, 1e-4f);
  EXPECT_NEAR(go->transform().position().y, 2.0f, 1e-4f);
  EXPECT_NEAR(go->transform().localScale().x, 2.0f, 1e-4f);
}

TEST_F(TweenTest, HandlesOutliveTheirEngine) {
  TweenHandle h = Tween::Move(*go, kFour, 1.0f);
  e.reset();
  // The handle must detect that its engine is gone, and the Cancel after it must do nothing
  // instead of reaching into freed memory.
  EXPECT_FALSE(h.isActive());
  h.Cancel();
}

// ---- Easing curves ----------------------------------------------------------------------------

class EaseEnds : public ::testing::TestWithParam<Ease> {};

// Inputs outside 0 to 1 must give the end values, so a frame that runs past the duration still
// lands exactly on the target.
TEST_P(EaseEnds, StartAtZeroAndLandOnOne) {
  EXPECT_NEAR(engine::EaseValue(GetParam(), 0.0f), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(engine::EaseValue(GetParam(), 1.0f), 1.0f);
  EXPECT_NEAR(engine::EaseValue(GetParam(), -1.0f), 0.0f, 1e-6f);  // clamped
  EXPECT_FLOAT_EQ(engine::EaseValue(GetParam(), 2.0f), 1.0f);
}

// A curve is checked only if it is listed here, so one added to Ease needs an entry too.
INSTANTIATE_TEST_SUITE_P(All, EaseEnds,
                         ::testing::Values(Ease::Linear, Ease::InSine, Ease::OutSine,
                                           Ease::InOutSine, Ease::InQuad, Ease::OutQuad,
                                           Ease::InOutQuad, Ease::OutBack, Ease::OutElastic));

TEST(EaseShapes, OvershootingCurvesPassOneAndTheOthersStayWithin) {
  // Samples 101 evenly spaced points, both ends included, and returns the highest value found.
  const auto peak = [](Ease ease) {
    float most = 0.0f;
    for (int i = 0; i <= 100; ++i) most = std::max(most, engine::EaseValue(ease, i / 100.0f));
    return most;
  };
  EXPECT_GT(peak(Ease::OutBack), 1.05f);
  EXPECT_GT(peak(Ease::OutElastic), 1.05f);
  EXPECT_LE(peak(Ease::OutSine), 1.0f);
  EXPECT_LE(peak(Ease::InOutQuad), 1.0f);
  EXPECT_NEAR(engine::EaseValue(Ease::InOutSine, 0.5f), 0.5f, 1e-6f);
  // The curve is 1 - (1 - t)^2, which at t = 0.5 gives 1 - 0.25 = 0.75.
  EXPECT_NEAR(engine::EaseValue(Ease::OutQuad, 0.5f), 0.75f, 1e-6f);
}

}  // namespace
