/*
 * Loads scenes from inline JSON and from files, and checks the objects, references and error
 * messages that result and the frame in which a scene change happens. The probe components list
 * their fields in Reflect under the names used as JSON keys; two of them count lifecycle calls in
 * HookCalls(), and SceneTicker writes to Ticks(). Both stores are static and outlive a test, so
 * the Scenes fixture clears them before it makes an engine. LoadFromText and LoadNow act at once,
 * while LoadScene and LoadSceneAsync take effect only as frames are stepped.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/runtime/Engine.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneLoader.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

namespace {
enum class Mood { Calm, Scared, Panicked };
}  // namespace

// A specialization has to stand in a namespace that encloses engine, so the unnamed namespace is
// closed around it. It must also come before LoaderEverything::Reflect, which uses it for the mood
// field.
template <>
struct engine::EnumTraits<Mood> {
  static constexpr const char* name = "Mood";
  // The numbers must match the enumerators of Mood, since scene data gives the name and the field
  // receives the value. The error for an unknown name lists these names in this order.
  static constexpr EnumValue values[] = {{"Calm", 0}, {"Scared", 1}, {"Panicked", 2}};
};

namespace {

using engine::Engine;
using engine::GameObject;
using engine::Ref;
using engine::SceneError;

/// Counts every lifecycle hook of every instance, to prove that a failed load called none.
int& HookCalls() {
  // One counter for both probe types, handed out by reference so that SetUp can put it back to 0.
  static int calls = 0;
  return calls;
}

class LoaderReceiver final : public engine::Behaviour {
 public:
  int pings = 0;
  int total = 0;
  void Reflect(engine::Reflector& r) override {
    // total can be set by scene data and is also raised by Add, so what a test reads is the loaded
    // value plus the arguments of the calls made.
    r.Field("total", total);
    r.Operation("Ping", this, &LoaderReceiver::Ping);
    r.Operation("Add", this, &LoaderReceiver::Add);
  }
  void Ping() { ++pings; }
  void Add(int n) { total += n; }
  void Awake() override { ++HookCalls(); }
  void OnEnable() override { ++HookCalls(); }
  void OnDisable() override { ++HookCalls(); }
  void OnDestroy() override { ++HookCalls(); }
};

// Holds one member for each kind of value the tests load, so a single component can cover them and
// the bad documents can aim at one field at a time.
class LoaderEverything final : public engine::Behaviour {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0.0f;
  std::string title;
  glm::vec2 size{0.0f};
  glm::vec3 offset{0.0f};
  glm::vec4 tint{0.0f};
  Mood mood = Mood::Calm;
  Ref<GameObject> target;
  // Scene data names an object here, not a component. The loader takes the LoaderReceiver found on
  // that object, and a target without one is an error.
  Ref<LoaderReceiver> receiver;
  std::vector<Ref<GameObject>> waypoints;
  std::vector<int> steps;
  // Filled from a list of bindings, each with a target, an op and, where the operation takes one,
  // an arg. Invoke on the event then calls them.
  engine::Event onUse;

  void Reflect(engine::Reflector& r) override {
    r.Field("flag", flag);
    r.Field("count", count);
    r.Field("speed", speed);
    r.Field("title", title);
    r.Field("size", size);
    r.Field("offset", offset);
    r.Field("tint", tint);
    r.Field("mood", mood);
    r.Field("target", target);
    r.Field("receiver", receiver);
    r.Field("waypoints", waypoints);
    r.Field("steps", steps);
    r.Field("onUse", onUse);
  }
  void Awake() override { ++HookCalls(); }
  void OnEnable() override { ++HookCalls(); }
  void OnDisable() override { ++HookCalls(); }
  void OnDestroy() override { ++HookCalls(); }
};

/// Writes "<label>.Update@<frame>" every frame, to see which scene is running.
std::vector<std::string>& Ticks() {
  static std::vector<std::string> ticks;
  return ticks;
}

class SceneTicker final : public engine::Behaviour {
 public:
  // Tells the scenes apart in Ticks(), where "A.Update@3" means that the ticker labelled A was
  // updated in frame 3.
  std::string label;
  void Reflect(engine::Reflector& r) override { r.Field("label", label); }
  void Update() override {
    Ticks().push_back(label + ".Update@" + std::to_string(engine().time().frameCount()));
  }
};

class Scenes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry is global, so every test after the first registers these types again; that has
    // to be harmless. The types must be known before any scene that names them is loaded.
    auto& registry = engine::ComponentRegistry::Global();
    registry.Register<LoaderReceiver>("LoaderReceiver");
    registry.Register<LoaderEverything>("LoaderEverything");
    registry.Register<SceneTicker>("SceneTicker");
    // Both stores may hold entries from an earlier test in the same process.
    HookCalls() = 0;
    Ticks().clear();
    e_ = test::MakeEngine();
    // Loading by name or index goes through the build list, so it is read before any test asks for
    // a scene.
    e_->scenes().ReadBuildList();
  }
  // Builds the scene at once, without a frame step. A bad document makes it throw SceneError,
  // which only the test for bad documents catches.
  void Load(const std::string& name, const std::string& text) {
    e_->scenes().LoadFromText(name, text);
  }
  /// Runs `fn` in the Input phase of frame `frame` (inside the frame, as game code would).
  void At(uint64_t frame, std::function<void()> fn) {
    // The system is run in the Input phase of other frames too; the comparison lets fn through
    // only in the wanted one. fn is moved into the system, but what it captured by reference must
    // live until that frame.
    e_->AddSystem(engine::FramePhase::Input, [this, frame, fn = std::move(fn)] {
      if (e_->time().frameCount() == frame) fn();
    });
  }
  std::string SceneName() { return e_->activeScene().name(); }
  std::unique_ptr<Engine> e_;
};

TEST_F(Scenes, EveryFieldKindIsFilledFromSceneData) {
  // The values differ from the members' initial ones, so a field that the loader skipped cannot
  // pass by chance.
  Load("Fields", R"({"objects": [
      {"name": "Gate", "tag": "Finish", "layer": "Ignore Raycast", "position": [1, 2, 3],
       "rotation": [0, 90, 0], "scale": 2,
       "children": [{"name": "Bell", "components": [{"type": "LoaderReceiver"}]}]},
      {"name": "Keeper", "components": [{"type": "LoaderEverything", "enabled": false,
        "flag": true, "count": -4, "speed": 2.5, "title": "Hello", "size": [3, 4],
        "offset": [1, 2, 3], "tint": "#ff8000", "mood": "Scared",
        "target": "Gate", "receiver": "Gate/Bell", "waypoints": ["Gate", "Gate/Bell", "Keeper"],
        "steps": [5, 6],
        "onUse": [{"target": "Gate/Bell", "op": "Ping"},
                  {"target": "Gate/Bell", "op": "Add", "arg": 5},
                  {"target": "Gate/Bell", "op": "Add", "arg": 2, "component": "LoaderReceiver"}]}]}
    ]})");
  GameObject* gate = GameObject::Find("Gate");
  GameObject* bell = GameObject::Find("Bell");
  GameObject* keeper = GameObject::Find("Keeper");
  ASSERT_TRUE(gate && bell && keeper);
  EXPECT_EQ(gate->tag(), "Finish");
  // Given by name in the document but held as a number: "Ignore Raycast" is layer 2.
  EXPECT_EQ(gate->layer(), 2);
  EXPECT_NEAR(glm::length(gate->transform().position() - glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
  EXPECT_NEAR(gate->transform().eulerAngles().y, 90.0f, 1e-3f);
  // The document gives one number for the scale, and it has to reach the z axis as well.
  EXPECT_NEAR(gate->transform().localScale().z, 2.0f, 1e-6f);

  auto* k = keeper->GetComponent<LoaderEverything>();
  ASSERT_NE(k, nullptr);
  // "enabled" stands among the component's own fields in the document, yet it sets the behaviour's
  // switch and is not listed in Reflect.
  EXPECT_FALSE(k->enabled());
  EXPECT_TRUE(k->flag);
  EXPECT_EQ(k->count, -4);
  EXPECT_FLOAT_EQ(k->speed, 2.5f);
  EXPECT_EQ(k->title, "Hello");
  EXPECT_EQ(k->size, glm::vec2(3, 4));
  EXPECT_EQ(k->offset, glm::vec3(1, 2, 3));
  EXPECT_NEAR(k->tint.x, 1.0f, 1e-6f);
  // In "#ff8000" the middle pair is 0x80, which is 128 of 255. There is no alpha pair, so w must
  // come out as 1.
  EXPECT_NEAR(k->tint.y, 128 / 255.0f, 1e-6f);
  EXPECT_NEAR(k->tint.z, 0.0f, 1e-6f);
  EXPECT_NEAR(k->tint.w, 1.0f, 1e-6f);
  EXPECT_EQ(k->mood, Mood::Scared);
  EXPECT_EQ(k->target.get(), gate);
  EXPECT_EQ(k->receiver.get(), bell->GetComponent<LoaderReceiver>());
  ASSERT_EQ(k->waypoints.size(), 3u);
  EXPECT_EQ(k->waypoints[0].get(), gate);
  EXPECT_EQ(k->waypoints[1].get(), bell);
  EXPECT_EQ(k->waypoints[2].get(), keeper);
  EXPECT_EQ(k->steps, (std::vector<int>{5, 6}));

  k->onUse.Invoke();
  EXPECT_EQ(k->receiver->pings, 1);
  // Add is bound twice, with 5 and with 2. The second binding also names its component, and both
  // must reach the same receiver: 0 + 5 + 2 = 7.
  EXPECT_EQ(k->receiver->total, 7);
}

TEST_F(Scenes, ColoursAreReadFromHexWithOrWithoutAlphaAndFromNumberLists) {
  // Alpha falls back to 1 for six hex digits and for three numbers. With eight digits the last
  // pair is the alpha, so "80" gives 128/255.
  const struct {
    const char* json;
    glm::vec4 colour;
  } cases[] = {{R"("#000000")", {0, 0, 0, 1}},
               {R"("#FF000080")", {1, 0, 0, 128 / 255.0f}},
               {"[0.5, 0.25, 1]", {0.5f, 0.25f, 1, 1}},
               {"[0.1, 0.2, 0.3, 0.4]", {0.1f, 0.2f, 0.3f, 0.4f}}};
  for (const auto& c : cases) {
    Load("Colours", R"({"objects": [{"name": "K", "components": [{"type": "LoaderEverything",
         "tint": )" + std::string(c.json) +
                        "}]}]}");
    // Each case calls its object "K", so this relies on Load replacing the scene before it.
    const glm::vec4 tint = GameObject::Find("K")->GetComponent<LoaderEverything>()->tint;
    EXPECT_NEAR(glm::length(tint - c.colour), 0.0f, 1e-5f) << c.json;
  }
}

TEST_F(Scenes, PrefabInstanceTakesOverridesAndKeepsItsReferencesInsideItself) {
  Load("Circus", R"({"objects": [
      {"name": "Gate"},
      {"prefab": "Clown", "name": "Pennywhistle", "position": [5, 0, 0],
       "components": [{"type": "LoaderEverything", "count": 2}],
       "overrides": {"Head": [{"type": "LoaderReceiver", "total": 3}],
                     "Head/Nose": {"components": [{"type": "LoaderReceiver", "total": 4}],
                                   "children": [{"name": "Honk", "position": [0, 1, 0]}]}},
       "children": [{"name": "Balloon"}]},
      {"prefab": "Clown"}
    ]})");
  GameObject* first = GameObject::Find("Pennywhistle");
  // The last entry sets no name, so its object is called after the prefab. It is the untouched
  // instance to compare the first one with.
  GameObject* second = GameObject::Find("Clown");
  GameObject* gate = GameObject::Find("Gate");
  ASSERT_TRUE(first && second && gate);
  EXPECT_EQ(first->tag(), "Enemy") << "the prefab's own keys stay";
  EXPECT_NEAR(first->transform().position().x, 5.0f, 1e-6f);
  ASSERT_NE(first->transform().Find("Balloon"), nullptr) << "children are appended";
  // Index 1, because the prefab's own child Head keeps index 0 and the instance's children come
  // after it.
  EXPECT_EQ(first->transform().GetChild(1)->gameObject().name(), "Balloon");

  const auto* a = first->GetComponent<LoaderEverything>();
  const auto* b = second->GetComponent<LoaderEverything>();
  ASSERT_TRUE(a && b);
  // The instance's LoaderEverything entry is laid over the prefab's component of that type: count
  // becomes 2, while fields it leaves out, such as title, keep what the prefab gave them.
  EXPECT_EQ(a->count, 2);
  EXPECT_EQ(b->count, 1);
  EXPECT_EQ(a->title, "prefab") << "fields the instance does not set keep the prefab's values";
  // The list form of an override changes components only. 3 replaces the prefab's 10 here, and the
  // second instance must still show 10.
  EXPECT_EQ(first->transform().Find("Head")->gameObject().GetComponent<LoaderReceiver>()->total, 3);
  EXPECT_EQ(second->transform().Find("Head")->gameObject().GetComponent<LoaderReceiver>()->total,
            10);
  // The object form of an override sets components and appends children under the descendant.
  engine::Transform* honk = first->transform().Find("Head/Nose/Honk");
  ASSERT_NE(honk, nullptr);
  EXPECT_EQ(
      first->transform().Find("Head/Nose")->gameObject().GetComponent<LoaderReceiver>()->total, 4);
  EXPECT_NEAR(honk->localPosition().y, 1.0f, 1e-6f);
  EXPECT_EQ(second->transform().Find("Head/Nose/Honk"), nullptr);

  // Paths inside the prefab start at its root; each instance points into itself.
  EXPECT_EQ(a->target.get(), &first->transform().Find("Head/Nose")->gameObject());
  // Both instances were built from the same path text. Comparing each with its own Head/Nose would
  // expose a lookup that stops at the first match in the scene.
  EXPECT_EQ(b->target.get(), &second->transform().Find("Head/Nose")->gameObject());
  EXPECT_EQ(a->receiver.get(),
            first->transform().Find("Head")->gameObject().GetComponent<LoaderReceiver>());
  ASSERT_EQ(a->waypoints.size(), 3u);
  EXPECT_EQ(a->waypoints[0].get(), first) << "\".\" is the prefab's root";
  EXPECT_EQ(a->waypoints[1].get(), &first->transform().Find("Head")->gameObject());
  EXPECT_EQ(a->waypoints[2].get(), gate) << "a leading '/' starts at the scene root";
}

TEST_F(Scenes, IncludedFileBuildsItsObjectsInPlaceWithSceneRootPaths) {
  Load("Yard",
       R"({"objects": [{"name": "Gate"}, {"include": "parts/Porch.json"}, {"name": "Shed"}]})");
  std::vector<std::string> names;
  for (GameObject* go : e_->activeScene().rootObjects()) names.push_back(go->name());
  // The included file brings two root objects, Step and Bell, and they stand where the include
  // entry stood, ahead of Shed. Bell can still reach Gate, which is outside its own file.
  EXPECT_EQ(names, (std::vector<std::string>{"Gate", "Step", "Bell", "Shed"}));
  EXPECT_EQ(GameObject::Find("Bell")->GetComponent<LoaderEverything>()->target.get(),
            GameObject::Find("Gate"));
}

struct BadDocument {
  const char* what;
  const char* objects;               ///< goes after a valid object that would run hooks if created
  std::vector<std::string> message;  ///< parts the error must name
};

TEST_F(Scenes, BadDocumentsFailWithAMessageNamingWhereAndLeaveNothingBehind) {
  // The messages are matched by parts, so their wording may change as long as the place and the
  // offending value stay in. An element of a list is named with its index: the second of [1, true]
  // is 'steps[1]'.
  const BadDocument cases[] = {
      {"unknown component type",
       R"({"name": "Door", "components": [{"type": "Lamp"}]})",
       {"scenes/Bad.json", "object 'Door'", "component 'Lamp'", "unknown component type"}},
      {"unknown field",
       R"({"name": "Door", "components": [{"type": "LoaderEverything", "sped": 1}]})",
       {"scenes/Bad.json", "object 'Door'", "component 'LoaderEverything'", "field 'sped'",
        "unknown field", "speed"}},
      {"wrong type",
       R"({"name": "Door", "components": [{"type": "LoaderEverything", "count": "three"}]})",
       {"object 'Door'", "component 'LoaderEverything'", "field 'count'", "integer", "three"}},
      {"wrong type in an array",
       R"({"name": "Door", "components": [{"type": "LoaderEverything", "steps": [1, true]}]})",
       {"object 'Door'", "field 'steps[1]'"}},
      {"unknown enum name",
       R"({"name": "Door", "components": [{"type": "LoaderEverything", "mood": "Giddy"}]})",
       {"field 'mood'", "Giddy", "Calm, Scared, Panicked"}},
      {"bad colour",
       R"({"name": "Door", "components": [{"type": "LoaderEverything", "tint": "#12345"}]})",
       {"field 'tint'", "colour"}},
      {"dangling reference",
       R"({"name": "Door", "components": [{"type": "LoaderEverything", "target": "Nowhere"}]})",
       {"object 'Door'", "component 'LoaderEverything'", "field 'target'", "dangling", "Nowhere"}},
      {"reference to a missing component",
       R"({"name": "Door", "components": [{"type": "LoaderEverything", "receiver": "Door"}]})",
       {"field 'receiver'", "has no LoaderReceiver"}},
      {"binding to a missing operation",
       R"({"name": "Door", "components": [{"type": "LoaderReceiver"}, {"type": "LoaderEverything",
          "onUse": [{"target": "Door", "op": "Pong"}]}]})",
       {"object 'Door'", "component 'LoaderEverything'", "field 'onUse[0]'", "missing operation",
        "Pong"}},
      {"binding without the argument its operation takes",
       R"({"name": "Door", "components": [{"type": "LoaderReceiver"}, {"type": "LoaderEverything",
          "onUse": [{"target": "Door", "op": "Add"}]}]})",
       {"field 'onUse[0]'", "Add", "integer"}},
      {"binding that names its component wrongly",
       R"({"name": "Door", "components": [{"type": "LoaderReceiver"}, {"type": "LoaderEverything",
          "onUse": [{"target": "Door", "op": "Ping", "component": 3}]}]})",
       {"field 'onUse[0]'", "component"}},
      {"missing name",
       R"({"name": "Door", "children": [{"position": [0, 0, 0]}]})",
       {"scenes/Bad.json", "Door", "\"name\""}},
      {"bad layer",
       R"({"name": "Door", "layer": "Lava"})",
       {"scenes/Bad.json", "object 'Door'", "layer", "Lava"}},
      {"unknown object key",
       R"({"name": "Door", "colour": "red"})",
       {"object 'Door'", "unknown key 'colour'"}},
      {"missing prefab", R"({"prefab": "Nobody"})", {"prefabs/Nobody.json"}},
      {"override of a child the prefab lacks",
       R"({"prefab": "Clown", "overrides": {"Tail": [{"type": "LoaderReceiver"}]}})",
       {"object 'Clown'", "Tail"}},
      {"override object with an unknown key",
       R"({"prefab": "Clown", "overrides": {"Head": {"parts": []}}})",
       {"object 'Clown/Head'", "parts"}},
      {"error inside an included file",
       R"({"include": "parts/Missing.json"})",
       {"scenes/parts/Missing.json"}},
  };
  for (const BadDocument& c : cases) {
    // "Fine" is valid and comes first, with two components that count their hooks. If the loader
    // ran hooks while still reading the rest, HookCalls() would show it.
    const std::string text = R"({"objects": [{"name": "Fine", "components": [
        {"type": "LoaderReceiver"}, {"type": "LoaderEverything", "target": "Fine"}]}, )" +
                             std::string(c.objects) + "]}";
    std::string message;
    // Only SceneError is caught, so an exception of another type fails the test. If nothing is
    // thrown, message stays empty and the assertion below reports the case.
    try {
      Load("Bad", text);
    } catch (const SceneError& error) {
      message = error.what();
    }
    ASSERT_FALSE(message.empty()) << c.what << ": no error";
    for (const std::string& part : c.message) {
      EXPECT_NE(message.find(part), std::string::npos)
          << c.what << ": \"" << message << "\" does not name " << part;
    }
    // Objects read before the error must be gone too, both from the scene's roots and from the
    // engine's own count.
    EXPECT_TRUE(e_->activeScene().rootObjects().empty()) << c.what;
    EXPECT_EQ(e_->objectCount(), 0u) << c.what;
    // The counter is not reset between cases, so it has to stay at 0 through the whole table.
    EXPECT_EQ(HookCalls(), 0) << c.what << ": a component of the failed document was called";
  }
}

TEST_F(Scenes, AsyncLoadReportsNinetyPercentAfterTheRequestFrameAndIsDoneOneFrameLater) {
  // Puts LoaderA in place at once, before any frame, so that its ticker starts with frame 1.
  e_->scenes().LoadNow("LoaderA");
  std::shared_ptr<engine::AsyncOperation> op;
  // The request is made inside frame 2. That frame ends with progress at 0.9 and the old scene
  // still active; the swap belongs to frame 3.
  At(2, [&] { op = e_->scenes().LoadSceneAsync("LoaderB"); });
  test::StepFrames(*e_, 2);
  ASSERT_TRUE(op);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(SceneName(), "LoaderA");
  // A repeated request for the scene being loaded returns the same operation, so a caller that
  // asks every frame does not start over.
  EXPECT_EQ(e_->scenes().LoadSceneAsync("LoaderB"), op) << "asking again is the same load";

  test::StepFrames(*e_, 1);
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(SceneName(), "LoaderB");
  EXPECT_EQ(e_->activeScene().buildIndex(), 2);
  // Frame 3 is still updated by A although the load is done by its end, so the swap comes after
  // Update. B's first update is therefore in frame 4.
  EXPECT_EQ(Ticks(), (std::vector<std::string>{"A.Update@1", "A.Update@2", "A.Update@3"}))
      << "the old scene runs until it is replaced";
  test::StepFrames(*e_, 1);
  EXPECT_EQ(Ticks().back(), "B.Update@4");

  const auto loaded = test::CapturedEvents(e_->trace(), "scene_loaded");
  ASSERT_FALSE(loaded.empty());
  EXPECT_EQ(loaded.back()["name"], "LoaderB");
  const auto requested = test::CapturedEvents(e_->trace(), "scene_load");
  ASSERT_FALSE(requested.empty());
  EXPECT_EQ(requested.back()["mode"], "async");
}

TEST_F(Scenes, AsyncLoadRequestedBetweenFramesAlsoReportsProgressForAFrame) {
  e_->scenes().LoadNow("LoaderA");
  // No frame is running here, so the next one, frame 1, counts as the request frame: it ends at
  // 0.9, and frame 2 brings the new scene.
  auto op = e_->scenes().LoadSceneAsync("LoaderB");
  test::StepFrames(*e_, 1);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_EQ(SceneName(), "LoaderA");
  test::StepFrames(*e_, 1);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(SceneName(), "LoaderB");
}

TEST_F(Scenes, SyncLoadTakesEffectAtTheEndOfTheRequestingFrame) {
  e_->scenes().LoadNow("LoaderA");
  std::string sceneAfterRequest;
  At(2, [&] {
    e_->scenes().LoadScene("LoaderB");
    // Read straight after the request, inside the same callback, to show that LoadScene only notes
    // the wish and does not swap the scene under its caller.
    sceneAfterRequest = SceneName();
  });
  test::StepFrames(*e_, 2);
  EXPECT_EQ(sceneAfterRequest, "LoaderA") << "the requesting step goes on in the old scene";
  EXPECT_EQ(SceneName(), "LoaderB");
  // A is updated in frame 2 even though the request came earlier in that frame, and B does not get
  // an update before frame 3.
  EXPECT_EQ(Ticks(), (std::vector<std::string>{"A.Update@1", "A.Update@2"}));
  EXPECT_EQ(GameObject::Find("A"), nullptr);
  ASSERT_NE(GameObject::Find("B"), nullptr);
}

// Each case starts from "Empty" and makes both requests between frames. Two checks are needed: a
// sync load shows after one frame, an async one only after two, and a request that lost must not
// turn up late.
TEST_F(Scenes, TheLastLoadRequestWins) {
  using Scenes = engine::SceneManager;
  const struct {
    const char* what;
    std::function<void(Scenes&)> request;
    const char* afterOneFrame;
    const char* afterTwoFrames;
  } cases[] = {
      {"sync then sync",
       [](Scenes& s) {
         s.LoadScene("LoaderA");
         s.LoadScene("LoaderB");
       },
       "LoaderB", "LoaderB"},
      {"async then sync",
       [](Scenes& s) {
         s.LoadSceneAsync("LoaderA");
         s.LoadScene("LoaderB");
       },
       "LoaderB", "LoaderB"},
      {"sync then async",
       [](Scenes& s) {
         s.LoadScene("LoaderB");
         s.LoadSceneAsync("LoaderA");
       },
       "Empty", "LoaderA"},
      {"valid then unknown",
       [](Scenes& s) {
         s.LoadScene("LoaderB");
         // An unknown name is turned down without touching the pending request, so LoaderB is
         // loaded all the same.
         s.LoadScene("Nope");
       },
       "LoaderB", "LoaderB"},
  };
  for (const auto& c : cases) {
    e_->scenes().LoadNow("Empty");
    c.request(e_->scenes());
    test::StepFrames(*e_, 1);
    EXPECT_EQ(SceneName(), c.afterOneFrame) << c.what;
    test::StepFrames(*e_, 1);
    EXPECT_EQ(SceneName(), c.afterTwoFrames) << c.what;
  }
}

TEST_F(Scenes, LoadingASceneNotInTheBuildIsLoggedAndIgnored) {
  e_->scenes().LoadNow("LoaderA");
  const int problems = e_->log().problemCount();
  e_->scenes().LoadScene("Land");
  // Even a refused async request returns an operation that can be asked, but it never becomes
  // done.
  auto op = e_->scenes().LoadSceneAsync("1_ModeSelection");
  e_->scenes().LoadScene(99);
  test::StepFrames(*e_, 3);
  EXPECT_EQ(SceneName(), "LoaderA");
  EXPECT_FALSE(op->isDone());
  // One problem line for each refused request: by name, by name async, and by an index outside the
  // list.
  EXPECT_EQ(e_->log().problemCount(), problems + 3);
  const auto lines = test::CapturedEvents(e_->trace(), "log");
  ASSERT_GE(lines.size(), 3u);
  // Third from the end, because "Land" was the first of the three requests.
  EXPECT_NE(lines[lines.size() - 3]["msg"].get<std::string>().find("Land"), std::string::npos);
  EXPECT_TRUE(e_->fatalError().empty());
}

TEST_F(Scenes, ScenesAreKnownByBuildIndex) {
  auto& scenes = e_->scenes();
  EXPECT_EQ(scenes.BuildIndexOf("Empty"), 0);
  EXPECT_EQ(scenes.BuildIndexOf("LoaderB"), 2);
  // -1 stands for a name that is not in the build list; valid indices start at 0.
  EXPECT_EQ(scenes.BuildIndexOf("Nope"), -1);
  scenes.LoadScene(1);
  test::StepFrames(*e_, 1);
  EXPECT_EQ(SceneName(), "LoaderA");
  EXPECT_EQ(scenes.GetActiveScene().buildIndex(), 1);

  // Reloading by the active scene's own index starts again from the file.
  GameObject* before = GameObject::Find("A");
  // The new name marks this very object. Had the reload been ignored because the scene is already
  // active, "Renamed" would still be found. The pointer must not be used after the reload.
  before->SetName("Renamed");
  scenes.LoadScene(scenes.GetActiveScene().buildIndex());
  test::StepFrames(*e_, 1);
  EXPECT_EQ(GameObject::Find("Renamed"), nullptr);
  EXPECT_NE(GameObject::Find("A"), nullptr);

  auto op = scenes.LoadSceneAsync(0);
  // Two frames, as for any async request made between frames: one to report progress and one to
  // swap.
  test::StepFrames(*e_, 2);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(SceneName(), "Empty");
}

}  // namespace
