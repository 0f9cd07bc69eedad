/*
 * Pins down what game objects do inside a real engine: active state down the hierarchy,
 * destruction, the searches, cloning, survival across scene loads and the trace lines for state
 * changes. The fixture registers three small behaviours by name and then makes a fresh engine, so
 * the scene texts can create those types by their "type" entry. Tests build their objects with
 * Make or from JSON text and call the engine directly. Time moves only through test::StepFrames,
 * so work left to the end of a frame shows only after such a step.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/runtime/Engine.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Reflect.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::Ref;

// Counts the calls it receives. Tests tell markers apart by id, the one field that scene text and
// cloning carry over.
class GameObjectMarker final : public engine::Behaviour {
 public:
  int id = 0;
  // The two counters are not reflected, so scene text cannot name them; they change only through
  // Update and Ping.
  int updates = 0;
  int pings = 0;
  void Reflect(engine::Reflector& r) override {
    r.Field("id", id);
    // Makes Ping callable by name, which is how the "op": "Ping" entries of the Shop scene reach
    // it.
    r.Operation("Ping", this, &GameObjectMarker::Ping);
  }
  void Update() override { ++updates; }
  void Ping() { ++pings; }
};

// Has one field for each kind of reference a clone must sort out: to its own object, to one
// outside the tree, to a component on a child, a list mixing these, and the targets of an event.
class GameObjectHolder final : public engine::Behaviour {
 public:
  int count = 0;
  Ref<GameObject> self;
  Ref<GameObject> outside;
  Ref<GameObjectMarker> childMarker;
  std::vector<Ref<GameObject>> list;
  engine::Event onPing;
  void Reflect(engine::Reflector& r) override {
    r.Field("count", count);
    r.Field("self", self);
    r.Field("outside", outside);
    r.Field("childMarker", childMarker);
    r.Field("list", list);
    r.Field("onPing", onPing);
  }
};

/// The class-wide instance pattern of managers that survive loads: a later copy destroys its
/// own object in its creation step.
class GameObjectSingleton final : public engine::Behaviour {
 public:
  // Static, so it outlives the engine of a single test; SetUp sets it back to null.
  static inline Ref<GameObjectSingleton> instance;
  void Awake() override {
    // The first copy finds null and goes on to claim the slot. A later copy returns before the
    // assignment, so instance keeps pointing at the first.
    if (instance) {
      engine().Destroy(&gameObject());
      return;
    }
    instance = this;
    engine().DontDestroyOnLoad(&gameObject());
  }
};

class GameObjects : public ::testing::Test {
 protected:
  // Registration comes before any scene text is loaded, because the text names components by these
  // strings.
  void SetUp() override {
    auto& registry = engine::ComponentRegistry::Global();
    registry.Register<GameObjectMarker>("GameObjectMarker");
    registry.Register<GameObjectHolder>("GameObjectHolder");
    registry.Register<GameObjectSingleton>("GameObjectSingleton");
    // Without this a reference left by an earlier test could make the first singleton here take
    // itself for a duplicate.
    GameObjectSingleton::instance = nullptr;
    e_ = test::MakeEngine();
    e_->scenes().ReadBuildList();
  }
  // A null parent makes a root object. The result is a plain pointer: after the object is
  // destroyed and a frame has been stepped it must not be used, so tests that look past that point
  // hold a Ref.
  GameObject* Make(const std::string& name, GameObject* parent = nullptr) {
    return e_->CreateObject(name, parent ? &parent->transform() : nullptr);
  }
  std::unique_ptr<Engine> e_;
};

TEST_F(GameObjects, ActiveInHierarchyIsFalseUnderAnyInactiveAncestor) {
  GameObject* root = Make("Root");
  GameObject* child = Make("Child", root);
  GameObject* leaf = Make("Leaf", child);
  GameObject* loose = Make("Loose");
  // Reads the three flags afresh on every call, so the same lambda serves after each change.
  const auto states = [&] {
    return std::vector<bool>{root->activeInHierarchy(), child->activeInHierarchy(),
                             leaf->activeInHierarchy()};
  };
  ASSERT_EQ(states(), (std::vector<bool>{true, true, true}));

  // Only the root's own flag changes. Child and leaf read false through it, while activeSelf on
  // the child stays true.
  root->SetActive(false);
  EXPECT_EQ(states(), (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(child->activeSelf());

  // Switched off while the root is already off, the child shows no difference until the root
  // returns: then root is true, and child and leaf stay false.
  child->SetActive(false);
  root->SetActive(true);
  EXPECT_EQ(states(), (std::vector<bool>{true, false, false}));

  child->SetActive(true);
  EXPECT_EQ(states(), (std::vector<bool>{true, true, true}));

  // Loose never has its own flag changed. It goes inactive only through its parent, and detaching
  // it brings it back without a SetActive call.
  loose->transform().SetParent(&child->transform());
  child->SetActive(false);
  EXPECT_FALSE(loose->activeInHierarchy()) << "a reparented object follows its new parent";
  loose->transform().SetParent(nullptr);
  EXPECT_TRUE(loose->activeInHierarchy());
}

TEST_F(GameObjects, ReferencesReadNullOnlyOnceTheDestroyedObjectIsRemovedAtTheEndOfTheFrame) {
  GameObject* root = Make("Root");
  GameObject* child = Make("Child", root);
  // The checks after the frame go through these Refs, because root and child are plain pointers
  // that do not turn null when their objects are removed.
  Ref<GameObject> rootRef = root;
  Ref<GameObject> childRef = child;
  Ref<GameObjectMarker> markerRef = child->AddComponent<GameObjectMarker>();
  GameObject* other = Make("Other");
  Ref<GameObjectMarker> otherMarker = other->AddComponent<GameObjectMarker>();

  e_->Destroy(root);
  // Destroys the component alone. Its object lives on, so other can still be asked for its
  // components after the frame.
  e_->Destroy(otherMarker.get());
  EXPECT_TRUE(rootRef && childRef && markerRef && otherMarker) << "not before the end of the frame";
  EXPECT_TRUE(child->isDestroying()) << "children go with their parent";

  test::StepFrames(*e_, 1);
  EXPECT_FALSE(rootRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(markerRef);
  EXPECT_FALSE(otherMarker);
  EXPECT_EQ(other->GetComponent<GameObjectMarker>(), nullptr);
}

TEST_F(GameObjects, FindSeesActiveObjectsAndSurvivorsButNotObjectsBeingDestroyed) {
  // One object that makes itself survive loads, one inactive with an active child, and one
  // ordinary object.
  const std::string scene = R"({"objects": [
      {"name": "Music", "components": [{"type": "GameObjectSingleton"}]},
      {"name": "Hidden", "active": false, "children": [{"name": "UnderHidden"}]},
      {"name": "Lamp"}]})";
  e_->scenes().LoadFromText("One", scene);
  // This pointer stays good across the second load, since the singleton's Awake marked its object
  // to survive.
  GameObject* music = GameObject::Find("Music");
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
  EXPECT_EQ(GameObject::Find("UnderHidden"), nullptr);

  // Reloading brings a second "Music" that destroys itself in its creation step.
  e_->scenes().LoadFromText("Two", scene);
  // Both objects are called "Music" at this point and no frame has been stepped, so the copy is
  // only marked for destruction. The search has to pass over it to reach the survivor.
  EXPECT_EQ(GameObject::Find("Music"), music) << "the survivor, not the doomed copy";
  GameObject* lamp = GameObject::Find("Lamp");
  ASSERT_NE(lamp, nullptr);
  e_->Destroy(lamp);
  EXPECT_EQ(GameObject::Find("Lamp"), nullptr) << "skipped from the Destroy call on";
  EXPECT_EQ(GameObject::Find("lamp"), nullptr) << "names compare exactly";

  // Carries out the pending removals; the survivor must still be found once the copy is really
  // gone.
  test::StepFrames(*e_, 1);
  EXPECT_EQ(GameObject::Find("Music"), music);
}

// Three objects carry the tag, and the inactive one is left out of both searches. The two others
// come back in the order they were made.
TEST_F(GameObjects, FindWithTagComparesExactlyAndSkipsInactiveObjects) {
  GameObject* a = Make("A");
  GameObject* b = Make("B");
  GameObject* hidden = Make("Hidden");
  a->SetTag("Player");
  b->SetTag("Player");
  hidden->SetTag("Player");
  hidden->SetActive(false);

  EXPECT_EQ(GameObject::FindWithTag("Player"), a);
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player"), (std::vector<GameObject*>{a, b}));
  EXPECT_EQ(GameObject::FindWithTag("player"), nullptr);
  EXPECT_EQ(GameObject::FindWithTag("Enemy"), nullptr) << "a tag no object carries is harmless";
  EXPECT_TRUE(a->CompareTag("Player"));
  // A leading part of the tag is not enough: "Play" does not match "Player".
  EXPECT_FALSE(a->CompareTag("Play"));
}

TEST_F(GameObjects, FindAndTheTagSearchesGoDepthFirstInSceneOrderTheLoadedSceneFirst) {
  // Survivor(T, "Same") in the surviving scene, made first; then in the loaded scene:
  // Hall / Near(T, "Same") / Off(inactive) / Hidden(T)
  //      / Room / Far(T, "Same")
  // Yard(T) / Going(T, being destroyed)
  GameObject* survivor = Make("Same");
  // Made before everything else but moved to the surviving scene, so it must come last in the
  // results although it is the oldest object.
  e_->DontDestroyOnLoad(survivor);
  GameObject* hall = Make("Hall");
  GameObject* near = Make("Same", hall);
  GameObject* off = Make("Off", hall);
  GameObject* hidden = Make("Hidden", off);
  GameObject* room = Make("Room", hall);
  GameObject* far = Make("Same", room);
  GameObject* yard = Make("Yard");
  GameObject* going = Make("Going", yard);
  for (GameObject* go : {survivor, near, hidden, far, yard, going}) go->SetTag("T");
  off->SetActive(false);
  // No frame is stepped in this test, so Going still hangs under Yard during the searches and has
  // to be skipped because it is marked.
  e_->Destroy(going);

  // Of the six tagged objects Hidden drops out through its inactive parent Off and Going through
  // its destruction. Near and Far come before Yard because Hall's whole subtree is walked first.
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("T"),
            (std::vector<GameObject*>{near, far, yard, survivor}));
  EXPECT_EQ(GameObject::FindWithTag("T"), near);
  EXPECT_EQ(GameObject::Find("Same"), near);
  near->SetActive(false);
  EXPECT_EQ(GameObject::Find("Same"), far) << "the rest of the first root before the next";
  EXPECT_EQ(GameObject::FindWithTag("T"), far);
  // Takes Near and Far out together. Yard carries the tag and is next for that search, but is not
  // named "Same", so the name search runs on to the survivor.
  hall->SetActive(false);
  EXPECT_EQ(GameObject::Find("Same"), survivor) << "the survivors after the loaded scene";
  EXPECT_EQ(GameObject::FindWithTag("T"), yard);
}

TEST_F(GameObjects, ComponentSearchesInChildrenSkipInactiveObjectsButNotDisabledComponents) {
  // Root(marker 1) / Off(inactive, marker 2) / UnderOff(marker 3)
  //                / On(marker 4, disabled)   / UnderOn(marker 5)
  GameObject* root = Make("Root");
  GameObject* off = Make("Off", root);
  GameObject* underOff = Make("UnderOff", off);
  GameObject* on = Make("On", root);
  GameObject* underOn = Make("UnderOn", on);
  GameObject* bare = Make("Bare", underOn);
  int id = 0;
  // Hands out ids in list order: root 1, off 2, underOff 3, on 4, underOn 5. Bare gets no marker,
  // so searches from it must look elsewhere or find nothing.
  for (GameObject* go : {root, off, underOff, on, underOn}) {
    go->AddComponent<GameObjectMarker>()->id = ++id;
  }
  on->GetComponent<GameObjectMarker>()->SetEnabled(false);
  off->SetActive(false);
  const auto ids = [](const std::vector<GameObjectMarker*>& list) {
    std::vector<int> out;
    out.reserve(list.size());
    for (auto* m : list) out.push_back(m->id);
    return out;
  };

  // Inactive Off takes 2 and 3 out, while 4 stays although its component is disabled. Passing true
  // brings the inactive branch back, still depth first.
  EXPECT_EQ(ids(root->GetComponentsInChildren<GameObjectMarker>()), (std::vector<int>{1, 4, 5}));
  EXPECT_EQ(ids(root->GetComponentsInChildren<GameObjectMarker>(true)),
            (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(on->GetComponentInChildren<GameObjectMarker>()->id, 4) << "disabled counts";
  EXPECT_EQ(off->GetComponentInChildren<GameObjectMarker>(true)->id, 2);

  // Only marker 1 is marked, not its object, so searches from the root still work. The next match
  // is 4, or 2 when inactive objects count.
  e_->Destroy(root->GetComponent<GameObjectMarker>());
  EXPECT_EQ(root->GetComponentInChildren<GameObjectMarker>()->id, 4)
      << "inactive Off is skipped, a component being destroyed too";
  EXPECT_EQ(root->GetComponentInChildren<GameObjectMarker>(true)->id, 2);

  // Bare has no marker of its own, so the upward search stops at UnderOn. The downward search from
  // Bare finds nothing, as it does not turn to ancestors.
  EXPECT_EQ(bare->GetComponentInParent<GameObjectMarker>()->id, 5) << "the nearest ancestor";
  EXPECT_EQ(on->GetComponentInParent<GameObjectMarker>()->id, 4) << "the object itself first";
  EXPECT_EQ(bare->GetComponentInChildren<GameObjectMarker>(), nullptr);
}

TEST_F(GameObjects, InstantiateCopiesFieldsAndPointsReferencesIntoTheCopiedTree) {
  // References are written as paths from a root, such as "Lamp/Bulb". The holder on Lamp points at
  // its own object, at its child and at Outside, so both kinds of target occur in single fields,
  // in the list and in the event.
  e_->scenes().LoadFromText("Shop", R"({"objects": [
      {"name": "Outside", "components": [{"type": "GameObjectMarker", "id": 9}]},
      {"name": "Lamp", "position": [1, 2, 3], "tag": "Prop",
       "components": [{"type": "GameObjectHolder", "count": 7, "self": "Lamp",
                       "outside": "Outside", "childMarker": "Lamp/Bulb",
                       "list": ["Lamp/Bulb", "Outside", "Lamp"],
                       "onPing": [{"target": "Lamp/Bulb", "op": "Ping"},
                                  {"target": "Outside", "op": "Ping"}]}],
       "children": [{"name": "Bulb", "position": [0, 1, 0],
                     "components": [{"type": "GameObjectMarker", "id": 3, "enabled": false}]}]}
    ]})");
  GameObject* lamp = GameObject::Find("Lamp");
  GameObject* outside = GameObject::Find("Outside");
  ASSERT_TRUE(lamp && outside);
  ASSERT_EQ(lamp->transform().childCount(), 1);
  GameObject* bulb = &lamp->transform().GetChild(0)->gameObject();

  GameObject* copy = e_->Instantiate(*lamp);
  ASSERT_NE(copy, nullptr);
  // Only the root of the copy gets the suffix; the child below keeps its plain name.
  EXPECT_EQ(copy->name(), "Lamp(Clone)");
  EXPECT_EQ(copy->tag(), "Prop");
  ASSERT_EQ(copy->transform().childCount(), 1);
  GameObject* copyBulb = &copy->transform().GetChild(0)->gameObject();
  EXPECT_EQ(copyBulb->name(), "Bulb");
  // The copy keeps Lamp's height of 2 and Bulb's offset of 1 from it, which gives a world height
  // of 3.
  EXPECT_NEAR(copyBulb->transform().position().y, 3.0f, 1e-5f);

  auto* holder = copy->GetComponent<GameObjectHolder>();
  auto* copyMarker = copyBulb->GetComponent<GameObjectMarker>();
  ASSERT_TRUE(holder && copyMarker);
  EXPECT_EQ(holder->count, 7);
  EXPECT_EQ(holder->self.get(), copy);
  EXPECT_EQ(holder->outside.get(), outside) << "references out of the tree stay";
  EXPECT_EQ(holder->childMarker.get(), copyMarker);
  ASSERT_EQ(holder->list.size(), 3u);
  // The list keeps its order and each entry is decided by itself: Bulb and Lamp become their
  // copies, Outside between them stays.
  EXPECT_EQ(holder->list[0].get(), copyBulb);
  EXPECT_EQ(holder->list[1].get(), outside);
  EXPECT_EQ(holder->list[2].get(), copy);
  EXPECT_EQ(copyMarker->id, 3);
  EXPECT_FALSE(copyMarker->enabled());

  // Calls both entries once: the copied Bulb and the shared Outside. The copied marker is
  // disabled, yet the operation still reaches it.
  holder->onPing.Invoke();
  EXPECT_EQ(copyMarker->pings, 1);
  EXPECT_EQ(bulb->GetComponent<GameObjectMarker>()->pings, 0) << "the original is not the target";
  EXPECT_EQ(outside->GetComponent<GameObjectMarker>()->pings, 1);
  EXPECT_EQ(lamp->GetComponent<GameObjectHolder>()->self.get(), lamp) << "original untouched";
}

TEST_F(GameObjects, ObjectsMarkedToSurviveOutliveASceneLoadAndKeepUpdating) {
  GameObject* keep = Make("Keep");
  auto* keepMarker = keep->AddComponent<GameObjectMarker>();
  GameObject* holder = Make("Holder");
  GameObject* marked = Make("Marked", holder);
  // Held as a Ref because the load removes this object, and the test then expects it to read null.
  Ref<GameObject> gone = Make("Gone");
  e_->DontDestroyOnLoad(keep);
  // Marked is a child, so the call moves its root Holder, and Marked with it, into the surviving
  // scene. It also logs a line naming Holder.
  e_->DontDestroyOnLoad(marked);
  EXPECT_EQ(holder->scene(), &e_->survivingScene()) << "a non-root marks its root";
  EXPECT_EQ(marked->transform().parent(), &holder->transform()) << "and stays where it is";
  const auto logs = test::CapturedEvents(e_->trace(), "log");
  ASSERT_FALSE(logs.empty());
  EXPECT_NE(logs.back()["msg"].get<std::string>().find("Holder"), std::string::npos);

  test::StepFrames(*e_, 1);
  ASSERT_EQ(keepMarker->updates, 1);
  // Takes effect at the end of the next frame, so Keep gets its second update in that frame,
  // before the scene changes.
  e_->scenes().LoadScene("Empty");
  test::StepFrames(*e_, 1);
  ASSERT_EQ(e_->activeScene().name(), "Empty");
  EXPECT_FALSE(gone);
  EXPECT_EQ(GameObject::Find("Keep"), keep);
  EXPECT_EQ(GameObject::Find("Marked"), marked);

  test::StepFrames(*e_, 1);
  // One update for each of the three frames: before the load, in the frame of the load, and after
  // it.
  EXPECT_EQ(keepMarker->updates, 3);
  // Marked is missing here because it is still a child of Holder.
  EXPECT_EQ(e_->survivingScene().rootObjects(), (std::vector<GameObject*>{keep, holder}));
}

TEST_F(GameObjects, ActiveAndEnabledTraceLinesAreWrittenOnChangesOnly) {
  GameObject* root = Make("Root");
  GameObject* door = Make("Door", root);
  auto* marker = door->AddComponent<GameObjectMarker>();
  // Drops whatever was traced while the objects were made, so the counts below cover only the
  // calls that follow.
  e_->trace().ClearCaptured();

  // Door is already active, so this writes nothing. The first false writes the one line and the
  // second repeats the state, which writes nothing again; the marker's enabled flag goes through
  // the same three calls.
  door->SetActive(true);
  door->SetActive(false);
  door->SetActive(false);
  marker->SetEnabled(true);
  marker->SetEnabled(false);
  marker->SetEnabled(false);

  const auto active = test::CapturedEvents(e_->trace(), "active");
  ASSERT_EQ(active.size(), 1u);
  // The path names the object from its root down, joined with slashes.
  EXPECT_EQ(active[0]["path"], "Root/Door");
  EXPECT_EQ(active[0]["value"], false);
  const auto enabled = test::CapturedEvents(e_->trace(), "enabled");
  ASSERT_EQ(enabled.size(), 1u);
  EXPECT_EQ(enabled[0]["path"], "Root/Door");
  EXPECT_EQ(enabled[0]["component"], "GameObjectMarker");
  EXPECT_EQ(enabled[0]["value"], false);
}

}  // namespace
