/*
 * Tests how coroutines and named delayed calls run on an engine that is stepped by hand: in which
 * frame a wait ends, in what order routines go on, and what stops them. Small routines write a
 * frame number, a count or a log entry through a pointer, and the Routines fixture makes an engine
 * per test, hands out RoutineHost behaviours to start them on and steps whole frames. The expected
 * counts rest on frames of 1/60 s, so half a second is 30 frames. Whatever a routine writes to has
 * to outlive its last resumption.
 */
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

namespace {

using engine::Behaviour;
using engine::Coroutine;
using engine::Engine;
using engine::GameObject;
using engine::Routine;

// Asks the current engine, so the same call works in a test body, in a resumed routine and in a
// WaitUntil condition. The first stepped frame is number 1, which lets a stored 0 mean "not
// resumed yet".
uint64_t FrameNow() {
  return Engine::Current().time().frameCount();
}

/// A behaviour to start routines on; `onUpdate` runs in its Update.
class RoutineHost final : public Behaviour {
 public:
  // Changed by Ping and Add alike, so one check for 0 shows that neither call got through.
  int pings = 0;
  std::function<void(RoutineHost&)> onUpdate;

  // Gives Invoke the names it can look up. Add is registered too, so that a test can tell an
  // operation with the wrong signature from one that does not exist.
  void Reflect(engine::Reflector& r) override {
    r.Operation("Ping", this, &RoutineHost::Ping);
    r.Operation("Add", this, &RoutineHost::Add);
  }
  void Update() override {
    // Calling an empty std::function throws, and hosts whose test sets no onUpdate keep it empty.
    if (onUpdate) onUpdate(*this);
  }
  void Ping() { ++pings; }
  void Add(int n) { pings += n; }

  /// Defined here, started on whichever behaviour is asked to.
  Routine CountFrames(int* count) {
    // The loop touches only the pointer it was given and nothing of this host, so the result
    // depends solely on which behaviour the routine was started on.
    for (;;) {
      co_await engine::NextFrame{};
      ++*count;
    }
  }
};

// Counts after the wait, so the step inside StartCoroutine adds nothing and the count equals the
// frames stepped since. The loop has no exit: the routine lasts until something stops it.
Routine CountEveryFrame(int* count) {
  for (;;) {
    co_await engine::NextFrame{};
    ++*count;
  }
}

Routine CountEveryEndOfFrame(int* count) {
  for (;;) {
    co_await engine::WaitForEndOfFrame{};
    ++*count;
  }
}

// The wait is a by-value parameter and so is kept in the coroutine's own frame; a reference to the
// caller's temporary would dangle after the first suspension. *frame stays untouched until the
// wait is over.
template <class Wait>
Routine NoteFrameAfter(Wait wait, uint64_t* frame) {
  co_await wait;
  *frame = FrameNow();
}

Routine Note(std::vector<std::string>* log, std::string entry) {
  log->push_back(entry);
  // Makes this function a coroutine although it never suspends, so it is finished by the end of
  // its first step.
  co_return;
}

template <class Wait>
Routine NoteAfter(Wait wait, std::vector<std::string>* log, std::string entry) {
  co_await wait;
  log->push_back(entry);
}

class Routines : public ::testing::Test {
 protected:
  void SetUp() override { e_ = test::MakeEngine(); }
  // The host is a component of a new object, so the returned reference is good only while that
  // object lives. Without a parent the object is created with a null parent transform.
  RoutineHost& MakeHost(const std::string& name = "Host", GameObject* parent = nullptr) {
    GameObject* go = e_->CreateObject(name, parent ? &parent->transform() : nullptr);
    return *go->AddComponent<RoutineHost>();
  }
  void Step(int frames = 1) { test::StepFrames(*e_, frames); }
  // Declared before e_ and therefore destroyed after it, so routines still held by the engine
  // never outlive the log they point to.
  std::vector<std::string> log_;
  std::unique_ptr<Engine> e_;
};

TEST_F(Routines, FirstStepRunsInsideStartCoroutineUpToItsFirstWait) {
  RoutineHost& host = MakeHost();
  host.StartCoroutine(NoteAfter(engine::NextFrame{}, &log_, "second"));
  // State goes in as parameters, not captures: parameters are copied into the coroutine frame,
  // while captures live in the lambda object, which is gone at the end of this statement.
  host.StartCoroutine([](std::vector<std::string>* log) -> Routine {
    log->push_back("first step");
    co_await engine::NextFrame{};
    log->push_back("second step");
  }(&log_));
  EXPECT_EQ(log_, (std::vector<std::string>{"first step"}));
  Step();
  // Both routines resume in the one frame, in start order, which puts "second" ahead of "second
  // step".
  EXPECT_EQ(log_, (std::vector<std::string>{"first step", "second", "second step"}));
}

struct WaitCase {
  const char* what;
  // A factory and not a finished routine, so that both tests below can run the table with routines
  // of their own.
  std::function<Routine(uint64_t*)> start;
  uint64_t frames;  ///< frames from the one the wait began in to the one it ends in
};

// Waits with nothing left to wait for, such as zero seconds or a condition that is already true,
// still take one frame. At 1/60 s a frame, 0.5 s takes 30 and 5 s takes 300.
const WaitCase kWaits[] = {
    {"next frame", [](uint64_t* f) { return NoteFrameAfter(engine::NextFrame{}, f); }, 1},
    {"zero scaled seconds",
     [](uint64_t* f) { return NoteFrameAfter(engine::WaitForSeconds{0}, f); }, 1},
    {"zero real seconds",
     [](uint64_t* f) { return NoteFrameAfter(engine::WaitForSecondsRealtime{0}, f); }, 1},
    {"a condition that already holds",
     [](uint64_t* f) { return NoteFrameAfter(engine::WaitUntil{[] { return true; }}, f); }, 1},
    {"half a scaled second",
     [](uint64_t* f) { return NoteFrameAfter(engine::WaitForSeconds{0.5f}, f); }, 30},
    {"five scaled seconds",
     [](uint64_t* f) { return NoteFrameAfter(engine::WaitForSeconds{5}, f); }, 300},
    {"five real seconds",
     [](uint64_t* f) { return NoteFrameAfter(engine::WaitForSecondsRealtime{5}, f); }, 300},
};

TEST_F(Routines, WaitsStartedBetweenFramesEndAfterExactlyTheirLengthInFrames) {
  for (const WaitCase& c : kWaits) {
    RoutineHost& host = MakeHost(c.what);
    uint64_t resumed = 0;
    const uint64_t began = FrameNow();
    host.StartCoroutine(c.start(&resumed));
    // For a one-frame wait this steps 0 frames, and the check below then shows that StartCoroutine
    // did not run past the wait by itself.
    Step(static_cast<int>(c.frames) - 1);
    EXPECT_EQ(resumed, 0u) << c.what << ": too early";
    Step();
    EXPECT_EQ(resumed, began + c.frames) << c.what;
    e_->Destroy(&host.gameObject());
  }
}

TEST_F(Routines, WaitsStartedInUpdateNeverEndInTheFrameTheyBegan) {
  for (const WaitCase& c : kWaits) {
    RoutineHost& host = MakeHost(c.what);
    uint64_t began = 0;
    uint64_t resumed = 0;
    host.onUpdate = [&](RoutineHost& h) {
      // Update comes round again in later frames; without this guard each would start another
      // routine and move began on.
      if (began) return;
      began = FrameNow();
      h.StartCoroutine(c.start(&resumed));
    };
    // The first of these steps is the frame in which the wait begins. A one-frame wait begun in
    // frame 1 must still read 0 after it and end in frame 2, so the check needs c.frames + 1 steps
    // in all.
    Step(static_cast<int>(c.frames));
    EXPECT_EQ(resumed, 0u) << c.what << ": too early";
    Step();
    EXPECT_EQ(resumed, began + c.frames) << c.what;
    // onUpdate holds references to this iteration's began and resumed, so the host must not be
    // carried into the next case.
    e_->Destroy(&host.gameObject());
  }
}

TEST_F(Routines, ScaledWaitStandsStillAtTimeScaleZeroWhileRealTimeWaitGoesOn) {
  RoutineHost& host = MakeHost();
  uint64_t scaled = 0;
  uint64_t real = 0;
  e_->time().SetTimeScale(0.0f);
  host.StartCoroutine(NoteFrameAfter(engine::WaitForSeconds{1}, &scaled));
  host.StartCoroutine(NoteFrameAfter(engine::WaitForSecondsRealtime{1}, &real));
  Step(120);
  EXPECT_EQ(real, 60u);
  EXPECT_EQ(scaled, 0u);

  // Nothing has been taken off the scaled second by frame 120. At half speed a frame is worth
  // 1/120 s, so 120 more are needed: still waiting at frame 239, over at 240.
  e_->time().SetTimeScale(0.5f);
  Step(119);
  EXPECT_EQ(scaled, 0u);
  Step();
  EXPECT_EQ(scaled, 240u) << "one scaled second at half speed takes 120 frames";
}

TEST_F(Routines, EndOfFrameWaitsResumeOncePerFrameAlsoAtTimeScaleZero) {
  RoutineHost& host = MakeHost();
  int ends = 0;
  int frames = 0;
  host.StartCoroutine(CountEveryEndOfFrame(&ends));
  host.StartCoroutine(CountEveryFrame(&frames));
  Step(3);
  EXPECT_EQ(ends, 3);
  e_->time().SetTimeScale(0.0f);
  Step(5);
  EXPECT_EQ(ends, 8);
  EXPECT_EQ(frames, 8);

  // Started late in the frame, the first end-of-frame is this frame's.
  int lateEnds = 0;
  host.onUpdate = [&](RoutineHost& h) {
    // Eight frames have gone by, so the Step below is frame 9. The wait begins in that frame's
    // Update, before its end, and is counted in the same step.
    if (!lateEnds && h.engine().time().frameCount() == 9) {
      h.StartCoroutine(CountEveryEndOfFrame(&lateEnds));
    }
  };
  Step();
  EXPECT_EQ(lateEnds, 1);
}

TEST_F(Routines, RoutineWaitingOnAnotherResumesInTheFrameTheOtherEnds) {
  RoutineHost& host = MakeHost();
  uint64_t innerDone = 0;
  // 0.05 s is three frames of 1/60 s. The outer routine has to go on in frame 3 as well, not one
  // frame after the handle it waits on is done.
  Coroutine inner = host.StartCoroutine(NoteFrameAfter(engine::WaitForSeconds{0.05f}, &innerDone));
  uint64_t outerDone = 0;
  host.StartCoroutine([](Coroutine c, uint64_t* done) -> Routine {
    co_await c;
    *done = FrameNow();
  }(inner, &outerDone));
  Step(2);
  EXPECT_FALSE(inner.done());
  EXPECT_EQ(outerDone, 0u);
  Step();
  EXPECT_TRUE(inner.done());
  EXPECT_EQ(innerDone, 3u);
  EXPECT_EQ(outerDone, 3u);

  // co_await on a routine runs it on the same host: its first step at once.
  log_.clear();
  host.StartCoroutine([](std::vector<std::string>* log) -> Routine {
    log->push_back("outer begins");
    co_await NoteAfter(engine::NextFrame{}, log, "inner ends");
    log->push_back("outer ends");
  }(&log_));
  EXPECT_EQ(log_, (std::vector<std::string>{"outer begins"}));
  Step();
  EXPECT_EQ(log_, (std::vector<std::string>{"outer begins", "inner ends", "outer ends"}));

  // Awaiting a routine that never waits goes straight on.
  log_.clear();
  host.StartCoroutine([](std::vector<std::string>* log) -> Routine {
    co_await Note(log, "inner");
    log->push_back("outer");
  }(&log_));
  EXPECT_EQ(log_, (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(Routines, DeactivatingTheHostStopsItsRoutinesAndDisablingTheBehaviourDoesNot) {
  RoutineHost& host = MakeHost();
  int count = 0;
  host.StartCoroutine(CountEveryFrame(&count));
  Step(2);
  ASSERT_EQ(count, 2);
  host.SetEnabled(false);
  Step(2);
  EXPECT_EQ(count, 4) << "routines keep running on a disabled behaviour";

  // Enabled again first, so that only the inactive object can account for the count standing still
  // at 4.
  host.SetEnabled(true);
  host.gameObject().SetActive(false);
  Step(2);
  host.gameObject().SetActive(true);
  Step(2);
  EXPECT_EQ(count, 4) << "stopped for good, not paused";
}

TEST_F(Routines, DestroyingTheHostStopsItsRoutinesInTheSameFrame) {
  RoutineHost& host = MakeHost();
  int frames = 0;
  int ends = 0;
  host.StartCoroutine(CountEveryFrame(&frames));
  host.StartCoroutine(CountEveryEndOfFrame(&ends));
  Step();
  ASSERT_EQ(frames, 1);
  ASSERT_EQ(ends, 1);
  e_->Destroy(&host.gameObject());
  Step(2);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(ends, 1);
  // The scheduler must have dropped both routines, not merely skipped them.
  EXPECT_EQ(e_->scheduler().liveCount(), 0u);
}

TEST_F(Routines, StopCoroutineStopsOneAndStopAllCoroutinesStopsEveryRoutineAndNamedCall) {
  RoutineHost& host = MakeHost();
  int a = 0;
  int b = 0;
  int c = 0;
  Coroutine first = host.StartCoroutine(CountEveryFrame(&a));
  host.StartCoroutine(CountEveryFrame(&b));
  host.StartCoroutine(CountEveryEndOfFrame(&c));
  // 0.1 s is six frames: still pending after the two steps below, and long overdue after the ten
  // that follow StopAllCoroutines.
  host.Invoke("Ping", 0.1f);
  Step();
  host.StopCoroutine(first);
  EXPECT_TRUE(first.done());
  Step();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);

  ASSERT_TRUE(host.IsInvoking());
  host.StopAllCoroutines();
  EXPECT_FALSE(host.IsInvoking());
  Step(10);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(host.pings, 0);
}

TEST_F(Routines, RoutineBelongsToTheBehaviourItWasStartedOnNotTheOneThatDefinedIt) {
  const struct {
    const char* deactivated;
    bool keepsRunning;
  } cases[] = {{"Definer", true}, {"Runner", false}};
  for (const auto& c : cases) {
    RoutineHost& definer = MakeHost("Definer");
    RoutineHost& runner = MakeHost("Runner");
    int count = 0;
    // The coroutine is made by definer, but the call on runner makes runner its owner. One frame
    // before the deactivation and two after it give 3 if the routine runs on and 1 if it stops.
    runner.StartCoroutine(definer.CountFrames(&count));
    Step();
    ASSERT_EQ(count, 1);
    (std::string(c.deactivated) == "Definer" ? definer : runner).gameObject().SetActive(false);
    Step(2);
    EXPECT_EQ(count, c.keepsRunning ? 3 : 1) << c.deactivated << " deactivated";
    // The routine writes to this iteration's count, so both hosts go before the next case starts.
    e_->Destroy(&definer.gameObject());
    e_->Destroy(&runner.gameObject());
    Step();
  }
}

TEST_F(Routines, RoutinesDueInTheSamePhaseResumeInTheOrderTheyWereStarted) {
  RoutineHost& first = MakeHost("First");
  RoutineHost& second = MakeHost("Second");
  // All become due in frame 3; the later-started ones have the earlier deadlines.
  second.StartCoroutine(NoteAfter(engine::WaitForSeconds{0.045f}, &log_, "a"));
  // Two frames make about 0.033 s and three make 0.05 s, so deadlines of 0.035, 0.04 and 0.045 s
  // all fall in frame 3. Ordering by deadline would give c, b, a; start order holds across hosts
  // and kinds of wait.
  first.StartCoroutine(NoteAfter(engine::WaitForSecondsRealtime{0.04f}, &log_, "b"));
  second.StartCoroutine(NoteAfter(engine::WaitForSeconds{0.035f}, &log_, "c"));
  first.StartCoroutine(NoteAfter(engine::WaitUntil{[] { return FrameNow() >= 3; }}, &log_, "d"));
  first.StartCoroutine([](std::vector<std::string>* log) -> Routine {
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    log->push_back("e");
  }(&log_));
  Step(2);
  ASSERT_TRUE(log_.empty());
  Step();
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST_F(Routines, StartCoroutineOnAnInactiveHostIsRefusedWithALogLine) {
  RoutineHost& host = MakeHost();
  host.gameObject().SetActive(false);
  const int problems = e_->log().problemCount();
  Coroutine c = host.StartCoroutine(Note(&log_, "ran"));
  // A refused start returns a handle that tests false, so callers can notice it without reading
  // the log.
  EXPECT_FALSE(c);
  EXPECT_TRUE(log_.empty()) << "not even the first step runs";
  EXPECT_EQ(e_->log().problemCount(), problems + 1);
  const auto lines = test::CapturedEvents(e_->trace(), "log");
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back()["msg"].get<std::string>().find("inactive"), std::string::npos);
}

TEST_F(Routines, RoutineThatEndsItsOwnHostMidStepFinishesTheStepAndNeverResumes) {
  using Act = std::function<void(RoutineHost&)>;
  const struct {
    const char* what;
    // When true, the act runs inside StartCoroutine itself, before the new routine has waited even
    // once.
    bool inFirstStep;
    Act act;
  } cases[] = {
      {"deactivates its object in its first step", true,
       [](RoutineHost& h) { h.gameObject().SetActive(false); }},
      {"deactivates its object in a later step", false,
       [](RoutineHost& h) { h.gameObject().SetActive(false); }},
      {"deactivates its parent", false,
       [](RoutineHost& h) { h.transform().parent()->gameObject().SetActive(false); }},
      {"stops every routine of its host", false, [](RoutineHost& h) { h.StopAllCoroutines(); }},
      {"destroys its object", false, [](RoutineHost& h) { h.engine().Destroy(&h.gameObject()); }},
  };
  for (const auto& c : cases) {
    GameObject* parent = e_->CreateObject("Parent");
    RoutineHost& host = MakeHost("Host", parent);
    std::vector<std::string> log;
    int other = 0;
    // Started first, so it may count once in frame 1 before the acting routine resumes. If the act
    // already runs in the first step, this one is stopped before any frame and stays at 0, hence
    // the EXPECT_LE below.
    host.StartCoroutine(CountEveryFrame(&other));
    host.StartCoroutine(
        [](RoutineHost* h, bool first, Act act, std::vector<std::string>* log) -> Routine {
          if (!first) co_await engine::NextFrame{};
          log->push_back("before");
          act(*h);
          log->push_back("after");
          co_await engine::NextFrame{};
          log->push_back("resumed");
        }(&host, c.inFirstStep, c.act, &log));
    // One case destroys the host; the Ref then tests false, where a plain pointer could not be
    // checked.
    engine::Ref<RoutineHost> alive = &host;
    Step(3);
    if (alive) {
      // Reactivating parent and host would let a routine that was only paused go on, and "resumed"
      // would appear in the log.
      parent->SetActive(true);
      alive->gameObject().SetActive(true);
    }
    Step(2);
    EXPECT_EQ(log, (std::vector<std::string>{"before", "after"})) << c.what;
    EXPECT_LE(other, 1) << c.what << ": the host's other routines stop too";
    e_->Destroy(parent);
    Step();
  }
  EXPECT_EQ(e_->scheduler().liveCount(), 0u);
}

TEST_F(Routines, SceneLoadStopsRoutinesOfUnloadedObjectsAndSurvivorsKeepTheirs) {
  e_->scenes().ReadBuildList();
  RoutineHost& staying = MakeHost("Staying");
  RoutineHost& leaving = MakeHost("Leaving");
  e_->DontDestroyOnLoad(&staying.gameObject());
  int kept = 0;
  int lost = 0;
  staying.StartCoroutine(CountEveryFrame(&kept));
  leaving.StartCoroutine(CountEveryFrame(&lost));
  // The change of scene comes at the end of the next frame, so the leaving host still counts that
  // frame once.
  e_->scenes().LoadScene("Empty");
  Step(3);
  EXPECT_EQ(kept, 3);
  EXPECT_EQ(lost, 1);
}

struct InvokeCase {
  const char* what;
  std::function<void(Engine&, RoutineHost&)> meanwhile;
  bool fires;
};

TEST_F(Routines, InvokeCallsTheNamedOperationAfterScaledSecondsUnlessCancelledOrDeactivated) {
  const InvokeCase cases[] = {
      {"left alone", [](Engine&, RoutineHost&) {}, true},
      {"behaviour disabled", [](Engine&, RoutineHost& h) { h.SetEnabled(false); }, true},
      {"cancelled", [](Engine&, RoutineHost& h) { h.CancelInvoke(); }, false},
      {"object deactivated and reactivated",
       [](Engine&, RoutineHost& h) {
         h.gameObject().SetActive(false);
         h.gameObject().SetActive(true);
       },
       false},
      {"time stopped", [](Engine& e, RoutineHost&) { e.time().SetTimeScale(0.0f); }, false},
  };
  for (const InvokeCase& c : cases) {
    RoutineHost& host = MakeHost(c.what);
    host.Invoke("Ping", 0.5f);
    EXPECT_TRUE(host.IsInvoking()) << c.what;
    c.meanwhile(*e_, host);
    // 0.5 s is 30 frames, so 29 must not be enough and the next one fires the call.
    Step(29);
    EXPECT_EQ(host.pings, 0) << c.what << ": too early";
    Step();
    EXPECT_EQ(host.pings, c.fires ? 1 : 0) << c.what;
    // Not checked for the other cases, since a call held up by stopped time has not been
    // cancelled.
    if (c.fires) {
      EXPECT_FALSE(host.IsInvoking()) << c.what;
    }
    // The cases share one engine, so the stopped clock must not leak out of its case.
    e_->time().SetTimeScale(1.0f);
    e_->Destroy(&host.gameObject());
  }
}

TEST_F(Routines, InvokeOfAnOperationThatDoesNotExistIsAHarmlessLogLine) {
  RoutineHost& host = MakeHost();
  const int problems = e_->log().problemCount();
  host.Invoke("EnableLights", 0.1f);
  host.Invoke("Add", 0.1f);  // takes an argument: cannot be named by Invoke
  Step(10);
  EXPECT_EQ(host.pings, 0);
  EXPECT_EQ(e_->log().problemCount(), problems + 2);
  bool named = false;
  // Two refusals were logged, so the lines are searched for the name instead of trusting the last
  // one.
  for (const auto& line : test::CapturedEvents(e_->trace(), "log")) {
    named = named || line["msg"].get<std::string>().find("EnableLights") != std::string::npos;
  }
  EXPECT_TRUE(named);
}

}  // namespace
