// Locks the lifecycle order with a behaviour that records every hook it receives.

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/runtime/Engine.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Reflect.h"
#include "support/TestSupport.h"

namespace {

using engine::Engine;
using engine::FramePhase;
using engine::GameObject;
using engine::Ref;

/// Every hook and marker, in the order it happened ("A.Awake", "frame 2", "render", ...).
std::vector<std::string>& Log() {
  // A function-local static, reached by the recorders, the routines and the engine systems alike.
  // It outlives each test, so SetUp empties it.
  static std::vector<std::string> log;
  return log;
}

class LifecycleRecorder;
/// Code to run when an entry is recorded, keyed by the entry ("A.Update").
using Action = std::function<void(LifecycleRecorder&)>;
// An action for a creation hook must be entered before Load, because Awake and OnEnable already
// run inside that call.
std::map<std::string, Action>& Actions() {
  static std::map<std::string, Action> actions;
  return actions;
}

// Turns every hook into a log entry and, through Actions, lets a test run code from inside that
// hook. The label is reflected, so scene text sets it before Awake; added in code, a recorder logs
// as "?" until its label is assigned.
class LifecycleRecorder final : public engine::Behaviour {
 public:
  std::string label = "?";

  void Reflect(engine::Reflector& r) override { r.Field("label", label); }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationQuit() override { Note("OnApplicationQuit"); }

 private:
  // Label "A" and hook "Update" give "A.Update". The entry is logged before its action runs, so
  // whatever the action logs comes after it.
  void Note(const char* hook) {
    const std::string entry = label + "." + hook;
    Log().push_back(entry);
    auto it = Actions().find(entry);
    if (it == Actions().end()) return;
    const Action action = it->second;  // the action may change the table
    action(*this);
  }
};

// Waits before it logs, so nothing appears at the moment it is started. It never finishes by
// itself. The entry is taken by value, which gives the coroutine its own copy to use after the
// starting call has returned.
engine::Routine NoteAfterEveryFrame(std::string entry) {
  for (;;) {
    co_await engine::NextFrame{};
    Log().push_back(entry);
  }
}

// Logs a single time, once the wait is over, unlike the two looping routines.
engine::Routine NoteAfterSeconds(float seconds, std::string entry) {
  co_await engine::WaitForSeconds{seconds};
  Log().push_back(entry);
}

// The same loop as NoteAfterEveryFrame but with the end-of-frame wait, so the log shows where in a
// frame the two kinds of routine resume.
engine::Routine NoteAtEveryEndOfFrame(std::string entry) {
  for (;;) {
    co_await engine::WaitForEndOfFrame{};
    Log().push_back(entry);
  }
}

/// The entries of the given labels ("A" keeps "A.Awake", not "AB.Awake"), in order.
std::vector<std::string> EntriesOf(std::initializer_list<std::string> labels) {
  std::vector<std::string> out;
  for (const std::string& entry : Log()) {
    for (const std::string& label : labels) {
      // A reverse search limited to position 0 can match only at the front, so this is a test for
      // the prefix.
      if (entry.rfind(label + ".", 0) == 0) out.push_back(entry);
    }
  }
  return out;
}

/// Everything logged from the marker "frame N" up to the next frame's marker.
std::vector<std::string> Frame(int n) {
  // Relies on the marker that the Input system logs in each frame. Without a marker for n the
  // result is empty; for the last frame run, it reaches to the end of the log. Whole entries are
  // compared, so "frame 1" does not match "frame 10".
  const auto& log = Log();
  auto from = std::find(log.begin(), log.end(), "frame " + std::to_string(n));
  auto to = std::find(from, log.end(), "frame " + std::to_string(n + 1));
  return {from, to};
}

// Position of the first such entry, or -1 if there is none. Later repeats do not count, so in a
// log of several frames this gives the first Update, for instance.
int IndexOf(const std::string& entry) {
  const auto& log = Log();
  auto it = std::find(log.begin(), log.end(), entry);
  return it == log.end() ? -1 : static_cast<int>(it - log.begin());
}

size_t CountOf(const std::string& entry) {
  return static_cast<size_t>(std::count(Log().begin(), Log().end(), entry));
}

// Builds the JSON of one component; "A" gives {"type": "LifecycleRecorder", "label": "A"}. The
// extra text goes in as it is before the closing brace, so it must begin with its own comma.
std::string Recorder(const std::string& label, const std::string& extra = "") {
  return R"({"type": "LifecycleRecorder", "label": ")" + label + "\"" + extra + "}";
}

// Makes an engine whose phases leave landmarks in the log, so a test can tell where in the frame a
// hook ran.
class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ComponentRegistry::Global().Register<LifecycleRecorder>("LifecycleRecorder");
    Log().clear();
    Actions().clear();
    e_ = test::MakeEngine();
    e_->scenes().ReadBuildList();
    Engine& e = *e_;
    // The frame marker goes into the Input phase because that runs ahead of the other logged
    // phases, which makes it the first entry of its frame.
    e.AddSystem(FramePhase::Input,
                [&e] { Log().push_back("frame " + std::to_string(e.time().frameCount())); });
    e.AddSystem(FramePhase::FixedStep, [] { Log().push_back("fixed"); });
    e.AddSystem(FramePhase::Tweens, [] { Log().push_back("tweens"); });
    e.AddSystem(FramePhase::Animation, [] { Log().push_back("animation"); });
    e.AddSystem(FramePhase::Render, [] { Log().push_back("render"); });
  }
  // Destroying the engine still runs OnDisable and OnDestroy, and these look into Actions, so the
  // table is emptied afterwards. The test's local variables are gone by now: an action for a hook
  // that fires here must not use them.
  void TearDown() override {
    e_.reset();
    Actions().clear();
  }

  // Takes the comma-separated objects and adds the enclosing array. The creation pass runs before
  // this returns, so Awake and OnEnable are in the log right after it.
  void Load(const std::string& objects) {
    e_->scenes().LoadFromText("Lifecycle", R"({"objects": [)" + objects + "]}");
  }
  // Looks only at the roots of the active scene, active or not, and returns null if none has the
  // name.
  GameObject* Root(const std::string& name) {
    for (GameObject* go : e_->activeScene().rootObjects()) {
      if (go->name() == name) return go;
    }
    return nullptr;
  }

  std::unique_ptr<Engine> e_;
};

TEST_F(Lifecycle, CreationPassRunsForTheWholeSceneBeforeAnyStartAndStartPrecedesUpdate) {
  Load(R"({"name": "A", "components": [)" + Recorder("A") +
       R"(], "children": [{"name": "B", "components": [)" + Recorder("B") + R"(]}]},
          {"name": "C", "components": [)" +
       Recorder("C") + "]}");
  // Three recorders with an Awake and an OnEnable each make 6 entries.
  EXPECT_EQ(Log().size(), 6u) << "only the creation pass ran at load";

  test::StepFrames(*e_, 1);
  for (const char* x : {"A", "B", "C"}) {
    const std::string id = x;
    EXPECT_LT(IndexOf(id + ".Awake"), IndexOf(id + ".OnEnable")) << id;
    // Compares every object with every other, itself included: no Start may come before the last
    // OnEnable of the scene, which a check per object would not show.
    for (const char* y : {"A", "B", "C"}) {
      EXPECT_LT(IndexOf(id + ".OnEnable"), IndexOf(std::string(y) + ".Start")) << id << " " << y;
    }
    EXPECT_LT(IndexOf("frame 1"), IndexOf(id + ".Start")) << id;
    EXPECT_LT(IndexOf(id + ".Start"), IndexOf(id + ".Update")) << id;
  }
}

TEST_F(Lifecycle, AFrameRunsUpdateRoutinesLateUpdateEndOfFrameRoutinesDestroysThenTheSceneLoad) {
  // The routines start in frame 1, so all three are already waiting when frame 2, the one under
  // test, begins.
  Actions()["A.Start"] = [](LifecycleRecorder& a) {
    a.StartCoroutine(NoteAfterEveryFrame("A.NextFrame"));
    // The wait is short enough to run out by frame 2, where its entry is expected right after the
    // next-frame routine.
    a.StartCoroutine(NoteAfterSeconds(0.01f, "A.Seconds"));
    a.StartCoroutine(NoteAtEveryEndOfFrame("A.EndOfFrame"));
  };
  Actions()["A.Update"] = [](LifecycleRecorder& a) {
    Engine& e = a.engine();
    // Both requests are made in the middle of frame 2, yet the expected list shows the rest of
    // that frame running first. D is removed next, and only then does the old scene give way to
    // the new one.
    if (e.time().frameCount() != 2) return;
    e.Destroy(GameObject::Find("D"));
    e.scenes().LoadScene("LifecycleNext");
  };
  Load(R"({"name": "A", "components": [)" + Recorder("A") + R"(]},
          {"name": "D", "components": [)" +
       Recorder("D") + "]}");
  test::StepFrames(*e_, 3);

  std::vector<std::string> frame2 = Frame(2);
  // D's Update may come before A's (update order between behaviours is free).
  frame2.erase(std::remove(frame2.begin(), frame2.end(), "D.Update"), frame2.end());
  // D leaves before A because its removal belongs to the frame's own destroys, while A goes with
  // the unloading scene. N gets its creation hooks still within frame 2, but no Start yet.
  const std::vector<std::string> expected = {
      "frame 2",      "fixed",       "A.Update", "A.NextFrame",  "A.Seconds",   "tweens",
      "A.LateUpdate", "animation",   "render",   "A.EndOfFrame", "D.OnDisable", "D.OnDestroy",
      "A.OnDisable",  "A.OnDestroy", "N.Awake",  "N.OnEnable"};
  EXPECT_EQ(frame2, expected);

  const std::vector<std::string> frame3 = Frame(3);
  // Guards the indexing below. The entries are "frame 3", "fixed", "N.Start", "N.Update", so Start
  // is at index 2.
  ASSERT_GE(frame3.size(), 4u);
  EXPECT_EQ(frame3[2], "N.Start") << "the loaded scene starts at the beginning of the next frame";
  EXPECT_EQ(frame3[3], "N.Update");
}

TEST_F(Lifecycle, ObjectThatStartsInactiveIsCreatedInsideTheCallThatFirstActivatesIt) {
  Load(R"({"name": "I", "active": false, "components": [)" + Recorder("I") +
       R"(], "children": [{"name": "J", "components": [)" + Recorder("J") + "]}]}");
  test::StepFrames(*e_, 2);
  // Not even Awake has run after two frames, neither for the inactive object nor for its child.
  ASSERT_TRUE(EntriesOf({"I", "J"}).empty());

  Root("I")->SetActive(true);
  std::vector<std::string> created = EntriesOf({"I", "J"});
  std::sort(created.begin(), created.end());
  EXPECT_EQ(created, (std::vector<std::string>{"I.Awake", "I.OnEnable", "J.Awake", "J.OnEnable"}));
  EXPECT_LT(IndexOf("I.Awake"), IndexOf("I.OnEnable"));
  EXPECT_LT(IndexOf("J.Awake"), IndexOf("J.OnEnable"));

  test::StepFrames(*e_, 1);
  // Two frames have passed, so the next is frame 3. Start waits for it even though the creation
  // hooks ran inside SetActive.
  EXPECT_LT(IndexOf("frame 3"), IndexOf("I.Start"));
  EXPECT_LT(IndexOf("I.Start"), IndexOf("I.Update"));
  EXPECT_LT(IndexOf("J.Start"), IndexOf("J.Update"));
}

TEST_F(Lifecycle, DisabledBehaviourIsCreatedButGetsNoOnEnableOrStartUntilEnabled) {
  Load(R"({"name": "X", "components": [)" + Recorder("X", R"(, "enabled": false)") + "]}");
  test::StepFrames(*e_, 2);
  // Awake depends on the object being active, not on the component being enabled, so it runs here
  // without OnEnable.
  EXPECT_EQ(EntriesOf({"X"}), (std::vector<std::string>{"X.Awake"}));

  auto* x = Root("X")->GetComponent<LifecycleRecorder>();
  // OnEnable runs inside this call, while Start is left to the next frame.
  x->SetEnabled(true);
  EXPECT_EQ(EntriesOf({"X"}), (std::vector<std::string>{"X.Awake", "X.OnEnable"}));

  test::StepFrames(*e_, 1);
  EXPECT_EQ(EntriesOf({"X"}), (std::vector<std::string>{"X.Awake", "X.OnEnable", "X.Start",
                                                        "X.Update", "X.LateUpdate"}));
}

TEST_F(Lifecycle, StartRunsOncePerLifetimeAcrossDisablingAndReactivation) {
  Load(R"({"name": "X", "components": [)" + Recorder("X") + "]}");
  test::StepFrames(*e_, 1);
  ASSERT_EQ(CountOf("X.Start"), 1u);
  GameObject* go = Root("X");
  auto* x = go->GetComponent<LifecycleRecorder>();
  Log().clear();

  // Switching the component and switching its object each give one OnDisable and OnEnable pair,
  // hence four entries. The frame after that goes straight to Update, with no second Start.
  x->SetEnabled(false);
  x->SetEnabled(true);
  go->SetActive(false);
  go->SetActive(true);
  test::StepFrames(*e_, 1);

  EXPECT_EQ(EntriesOf({"X"}), (std::vector<std::string>{"X.OnDisable", "X.OnEnable", "X.OnDisable",
                                                        "X.OnEnable", "X.Update", "X.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyedObjectGetsNoFurtherUpdatesAndIsRemovedAtTheEndOfTheFrame) {
  // Gives B a waiting routine as well, so the test also shows that a destroyed object's routine
  // does not resume at the end of that frame.
  Actions()["B.Start"] = [](LifecycleRecorder& b) {
    b.StartCoroutine(NoteAtEveryEndOfFrame("B.EndOfFrame"));
  };
  Ref<GameObject> b;
  // Captures b by reference because b is filled only after Load. The action does not read it
  // before frame 2, when it is set.
  Actions()["A.Update"] = [&b](LifecycleRecorder& a) {
    if (a.engine().time().frameCount() != 2) return;
    a.engine().Destroy(b.get());
    // The Ref still reads as set straight after Destroy, so the first text is the expected one.
    Log().push_back(b ? "B still referenced" : "B already gone");
  };
  Load(R"({"name": "A", "components": [)" + Recorder("A") + R"(]},
          {"name": "B", "components": [)" +
       Recorder("B") + "]}");
  b = Root("B");
  test::StepFrames(*e_, 1);
  // B updates after A, so a destroy in A's Update meets B's Update still to come.
  ASSERT_LT(IndexOf("A.Update"), IndexOf("B.Update"));

  test::StepFrames(*e_, 1);
  const std::vector<std::string> frame2 = Frame(2);
  std::vector<std::string> ofB;
  for (const std::string& entry : frame2) {
    // "B." selects the hooks and routine entries, "B " the note made by A's action. "render" is
    // kept as a landmark to show that the removal comes after it.
    if (entry.rfind("B.", 0) == 0 || entry.rfind("B ", 0) == 0 || entry == "render") {
      ofB.push_back(entry);
    }
  }
  EXPECT_EQ(ofB, (std::vector<std::string>{"B still referenced", "render", "B.OnDisable",
                                           "B.OnDestroy"}));
  EXPECT_FALSE(b) << "the reference reads null once the object is removed";
}

TEST_F(Lifecycle, ObjectDestroyedDuringItsCreationGetsNoFurtherCalls) {
  const auto destroyOwnObject = [](LifecycleRecorder& r) { r.engine().Destroy(&r.gameObject()); };
  // Set before Load, since these hooks run during it.
  Actions()["X.Awake"] = destroyOwnObject;   // first component of its object
  Actions()["W2.Awake"] = destroyOwnObject;  // after a sibling was created
  Load(R"({"name": "X", "components": [)" + Recorder("X") + "," + Recorder("X2") +
       R"(], "children": [{"name": "Y", "components": [)" + Recorder("Y") + R"(]}]},
          {"name": "W", "components": [)" +
       Recorder("W1") + "," + Recorder("W2") + R"(]},
          {"name": "Z", "components": [)" +
       Recorder("Z") + "]}");
  // Already hidden from the search, although no frame has been stepped to remove it.
  EXPECT_EQ(GameObject::Find("X"), nullptr);
  test::StepFrames(*e_, 2);

  // X was never enabled, so it gets OnDestroy without OnDisable. X2 and Y had not been created
  // when X destroyed the object, so they get no hook at all.
  EXPECT_EQ(EntriesOf({"X", "X2", "Y"}), (std::vector<std::string>{"X.Awake", "X.OnDestroy"}));
  // W1 was already enabled when W2 destroyed their object, so it gets OnDisable too. W2 got no
  // further than Awake and receives only OnDestroy.
  EXPECT_EQ(EntriesOf({"W1", "W2"}),
            (std::vector<std::string>{"W1.Awake", "W1.OnEnable", "W2.Awake", "W1.OnDisable",
                                      "W1.OnDestroy", "W2.OnDestroy"}));
  EXPECT_EQ(CountOf("Z.Update"), 2u) << "the rest of the scene runs on";
  EXPECT_EQ(Root("X"), nullptr);
  EXPECT_EQ(Root("W"), nullptr);
}

TEST_F(Lifecycle, ObjectsCreatedWhileASceneUnloadsAreDestroyedWithItBeforeTheNewSceneIsBuilt) {
  // Runs while the old scene is being taken down, so Debris is created in the middle of the
  // unloading.
  Actions()["Crate.OnDestroy"] = [](LifecycleRecorder& crate) {
    GameObject* debris = crate.engine().CreateObject("Debris");
    debris->AddComponent<LifecycleRecorder>()->label = "Debris";
  };
  Load(R"({"name": "Crate", "components": [)" + Recorder("Crate") + "]}");
  // Only a request at this point: Crate still gets its full first frame before the load at that
  // frame's end.
  e_->scenes().LoadScene("LifecycleNext");
  test::StepFrames(*e_, 1);

  // Added in code, the recorder gets its label after its Awake.
  EXPECT_EQ(EntriesOf({"Crate", "?", "Debris", "N"}),
            (std::vector<std::string>{
                "Crate.Awake", "Crate.OnEnable", "Crate.Start", "Crate.Update", "Crate.LateUpdate",
                "Crate.OnDisable", "Crate.OnDestroy", "?.Awake", "?.OnEnable", "Debris.OnDisable",
                "Debris.OnDestroy", "N.Awake", "N.OnEnable"}));
  EXPECT_EQ(GameObject::Find("Debris"), nullptr);
  EXPECT_EQ(e_->activeScene().name(), "LifecycleNext");
}

TEST_F(Lifecycle, ShutdownCallsOnApplicationQuitOnLiveBehavioursBeforeTheTeardown) {
  Load(R"({"name": "A", "components": [)" + Recorder("A") + R"(]},
          {"name": "Never", "active": false, "components": [)" +
       Recorder("Never") + R"(]},
          {"name": "Doomed", "components": [)" +
       Recorder("Doomed") + "]}");
  test::StepFrames(*e_, 1);
  // No frame follows, so Doomed is still present but marked, and must not be told of the quit.
  e_->Destroy(Root("Doomed"));
  Log().clear();

  e_->Shutdown();
  // The second call must add nothing, so the log holds just one quit entry. Never is left out
  // because it was never created.
  e_->Shutdown();
  EXPECT_EQ(Log(), (std::vector<std::string>{"A.OnApplicationQuit"}));

  // The teardown happens here and not in Shutdown, which is why OnDisable and OnDestroy appear
  // only now. The fixture's own reset afterwards finds an empty pointer and does nothing.
  e_.reset();
  EXPECT_EQ(EntriesOf({"A"}),
            (std::vector<std::string>{"A.OnApplicationQuit", "A.OnDisable", "A.OnDestroy"}));
  EXPECT_TRUE(EntriesOf({"Never"}).empty());
}

}  // namespace
