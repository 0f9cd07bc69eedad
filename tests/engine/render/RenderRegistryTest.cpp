// The renderer's flat lists against a walk of the object tree: whatever happens to the objects
// (activated, deactivated, disabled, destroyed mid-frame, moved, reordered, instantiated, kept
// across a scene load), gathering from the lists gives what the walk gives, in the walk's order.
// No GL context is needed: gathering draws nothing.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderInternal.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/runtime/Engine.h"
#include "support/TestSupport.h"

namespace engine {
namespace {

/// Names a component by its object's path and its place among the object's components.
std::string Name(const Component* c) {
  // The index is found by pointer, so two renderers on one object share a path but differ in the
  // number after the #.
  const auto& all = c->gameObject().components();
  const auto at = std::find_if(all.begin(), all.end(), [&](const auto& p) { return p.get() == c; });
  return c->gameObject().path() + "#" + std::to_string(at - all.begin());
}

// Keeps the list's order, so comparing two results checks the order as well as the members, and a
// mismatch prints readable names.
template <class T>
std::vector<std::string> Names(const std::vector<T*>& list) {
  std::vector<std::string> out;
  out.reserve(list.size());
  for (const T* c : list) out.push_back(Name(c));
  return out;
}

/// What the renderer gathered before it kept lists: a walk of the loaded scene's roots, then the
/// surviving scene's, depth first, casting every component.
struct Walked {
  std::vector<Camera*> cameras;
  std::vector<MeshRenderer*> meshes, statics;
  std::vector<SkinnedMeshRenderer*> skinned;
  std::vector<ParticleSystem*> particles;
  std::vector<Light*> lights;
  RenderSettings* settings = nullptr;
};

// Takes the object's own components first and its children afterwards, which gives depth-first
// order with parents ahead of children. The caller has to check that the object itself is active
// and not being destroyed; the recursion makes that check for each child.
void Visit(const GameObject& go, Walked& w) {
  for (const auto& c : go.components()) {
    auto* b = dynamic_cast<Behaviour*>(c.get());
    // Something destroyed in mid-frame is still in the component list, so the destroying flag is
    // tested as well as enabled.
    if (!b || !b->enabled() || b->isDestroying()) continue;
    if (auto* mr = dynamic_cast<MeshRenderer*>(b)) {
      if (!mr->mesh || mr->materials.empty()) continue;
      // A null material counts as not opaque. A static object with one null or transparent
      // material among several therefore goes to meshes, not statics.
      const bool opaque = std::all_of(mr->materials.begin(), mr->materials.end(),
                                      [](const auto& m) { return m && !m->transparent; });
      (go.isStatic() && opaque ? w.statics : w.meshes).push_back(mr);
    } else if (auto* cam = dynamic_cast<Camera*>(b)) {
      w.cameras.push_back(cam);
    } else if (auto* light = dynamic_cast<Light*>(b)) {
      w.lights.push_back(light);
    } else if (auto* ps = dynamic_cast<ParticleSystem*>(b)) {
      w.particles.push_back(ps);
    } else if (auto* sk = dynamic_cast<SkinnedMeshRenderer*>(b)) {
      if (sk->mesh && !sk->materials.empty()) w.skinned.push_back(sk);
    } else if (auto* rs = dynamic_cast<RenderSettings*>(b)) {
      // The first settings met in walk order win, and later ones are ignored.
      if (!w.settings) w.settings = rs;
    }
  }
  for (const Transform* child : go.transform().children()) {
    const GameObject& cg = child->gameObject();
    // An inactive or dying child cuts off its whole subtree, since nothing below it is visited.
    if (cg.activeInHierarchy() && !cg.isDestroying()) Visit(cg, w);
  }
}

// Builds the expected result afresh from the tree on each call. The active scene is walked before
// the surviving one, so survivors come last in the lists other than cameras, which are then sorted
// by depth.
Walked Walk(Engine& e) {
  Walked w;
  for (Scene* scene : {&e.activeScene(), &e.survivingScene()}) {
    for (GameObject* root : scene->rootObjects()) {
      if (root->activeInHierarchy() && !root->isDestroying()) Visit(*root, w);
    }
  }
  // The sort must be stable: cameras of equal depth have to keep their walk order.
  std::stable_sort(w.cameras.begin(), w.cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return w;
}

class RenderRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    e_ = test::MakeEngine();
    RegisterBuiltInMeshes(e_->assets());
    opaque_ = std::make_shared<Material>("Flat", glm::vec4(1.0f), false);
    glass_ = std::make_shared<Material>("Glass", glm::vec4(1, 1, 1, 0.5f), false);
    glass_->transparent = true;
    // The scene text loaded in the survivors test names this material, so it has to be in the
    // registry beforehand.
    e_->assets().Add<Material>("Flat", opaque_);
  }

  GameObject* Object(const char* name, GameObject* parent = nullptr) {
    return e_->CreateObject(name, parent ? &parent->transform() : nullptr);
  }

  // Inside this class the method's name hides the mesh type, which is why the type is written
  // engine::Mesh in the fixture.
  MeshRenderer* Mesh(GameObject* go, bool transparent = false) {
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh.ptr = e_->assets().Find<engine::Mesh>("Box");
    r->SetSharedMaterial(transparent ? glass_ : opaque_);
    return r;
  }

  /// Gathers as the renderer does and compares every list with the walk.
  void ExpectAsWalked(const char* when) {
    SCOPED_TRACE(when);
    render::FrameScene scene;
    // Each gathering gets a new frame number, even when the engine has not been stepped in
    // between. Several changes can thus be checked within one engine frame.
    render::GatherScene(*e_, RenderRegistry::Of(*e_), nullptr, ++frame_, scene);
    const Walked w = Walk(*e_);
    EXPECT_EQ(Names(scene.cameras), Names(w.cameras));
    EXPECT_EQ(Names(scene.meshes), Names(w.meshes));
    EXPECT_EQ(Names(scene.statics), Names(w.statics));
    EXPECT_EQ(Names(scene.skinned), Names(w.skinned));
    EXPECT_EQ(Names(scene.particles), Names(w.particles));
    EXPECT_EQ(Names(scene.lights), Names(w.lights));
    // Settings are a single object rather than a list, so the pointers themselves are compared;
    // null on both sides also matches.
    EXPECT_EQ(scene.settings, w.settings);
  }

  /// A level whose components are added in an order unlike the tree's: later objects first,
  /// children before their parents.
  void Build() {
    GameObject* walls = Object("Walls");
    GameObject* props = Object("Props");
    GameObject* view = Object("View");
    GameObject* wall1 = Object("Wall1", walls);
    GameObject* wall2 = Object("Wall2", walls);
    GameObject* lamp = Object("Lamp", wall2);
    GameObject* box = Object("Box", props);
    GameObject* ball = Object("Ball", props);
    GameObject* sparks = Object("Sparks", props);
    GameObject* body = Object("Body", props);
    Camera* cut = Object("Cut", view)->AddComponent<Camera>();
    Camera* main = Object("Main", view)->AddComponent<Camera>();
    cut->depth = main->depth = 0;  // equal depths keep the tree's order
    Object("Sky", view)->AddComponent<Light>()->type = LightType::Directional;
    Object("Settings", view)->AddComponent<RenderSettings>();
    body->AddComponent<SkinnedMeshRenderer>()->mesh.ptr = e_->assets().Find<engine::Mesh>("Box");
    // The walk leaves out a skinned renderer without a mesh or materials, so both are set for Body
    // to count.
    body->GetComponent<SkinnedMeshRenderer>()->SetSharedMaterial(opaque_);
    sparks->AddComponent<ParticleSystem>();
    Mesh(ball, true);
    Mesh(ball);  // two renderers on one object: in component order
    Mesh(box);
    lamp->AddComponent<Light>();
    // Static and opaque together put the two walls in the statics list; the other mesh renderers
    // go to meshes.
    Mesh(wall2)->gameObject().SetStatic(true);
    Mesh(wall1)->gameObject().SetStatic(true);
    walls->AddComponent<Light>();
    e_->CreateObject("Empty");  // a root with nothing to draw
  }

  // The path must be the object's present one: once View has moved under Walls, it is found as
  // Walls/View.
  GameObject* At(const char* path) { return test::FindPath(*e_, path); }

  std::unique_ptr<Engine> e_;
  std::shared_ptr<Material> opaque_, glass_;
  uint64_t frame_ = 0;
};

TEST_F(RenderRegistryTest, GatheringFollowsTheTreeWhateverOrderComponentsWereEnabledIn) {
  Build();
  ExpectAsWalked("built");

  At("Props")->SetActive(false);
  ExpectAsWalked("a subtree deactivated");
  At("Props")->SetActive(true);
  ExpectAsWalked("the subtree activated again (enabled after everything else)");

  At("Props/Box")->GetComponent<MeshRenderer>()->SetEnabled(false);
  ExpectAsWalked("a renderer disabled");
  At("Props/Box")->GetComponent<MeshRenderer>()->SetEnabled(true);
  // Cut comes before Main in the tree and has the same depth. Switching it off and on makes it the
  // last enabled, so a list in enabling order would wrongly put it after Main.
  At("View/Cut")->GetComponent<Camera>()->SetEnabled(false);
  At("View/Cut")->GetComponent<Camera>()->SetEnabled(true);
  ExpectAsWalked("a renderer and a camera enabled again");

  // Wall1 has to move from the statics list to meshes although its renderer is neither disabled
  // nor enabled again.
  At("Walls/Wall1")->SetStatic(false);
  Mesh(At("Props/Sparks"))->materials.clear();  // no material: nothing to draw
  ExpectAsWalked("a static object no longer static, a renderer without materials");
}

TEST_F(RenderRegistryTest, ThingsDestroyedMidFrameAreLeftOutFromThatFrame) {
  Build();
  ExpectAsWalked("built");
  // The three calls cover a whole object and two single components whose objects stay alive. All
  // must be left out at once, before a frame step removes them.
  e_->Destroy(At("Props/Ball"));
  e_->Destroy(At("Walls/Wall1")->GetComponent<MeshRenderer>());
  e_->Destroy(At("View/Sky")->GetComponent<Light>());
  ExpectAsWalked("destroyed, still listed until the frame ends");
  test::StepFrames(*e_, 1);
  ExpectAsWalked("gone");
  // Only the root is passed to Destroy, yet Wall2 and its Lamp must vanish from the lists too.
  e_->Destroy(At("Walls"));
  ExpectAsWalked("a tree being destroyed");
  test::StepFrames(*e_, 1);
  ExpectAsWalked("the tree gone");
}

TEST_F(RenderRegistryTest, MovedReorderedAndInstantiatedObjectsTakeTheirPlaceInTheTree) {
  Build();
  ExpectAsWalked("built");
  At("Walls/Wall2")->transform().SetSiblingIndex(0);
  ExpectAsWalked("siblings reordered");
  At("Walls/Wall2/Lamp")->transform().SetParent(&At("Props")->transform());
  ExpectAsWalked("moved to another parent");
  // The order of lights changes here: Sky, now below Walls, comes ahead of the Lamp that was moved
  // to Props.
  At("View")->transform().SetParent(&At("Walls")->transform());
  ExpectAsWalked("a root moved under another");
  At("Walls/View")->transform().SetParent(nullptr);
  ExpectAsWalked("back to the roots, now the last one");
  // The copy brings its own cameras, lights or renderers into the lists, each of which needs a
  // place by tree position.
  e_->Instantiate(*At("Props"));
  ExpectAsWalked("a tree instantiated");
  e_->Instantiate(*At("Props/Box"), &At("Walls")->transform());
  ExpectAsWalked("an object instantiated under an earlier parent");
  GameObject* lamp = At("Props/Lamp");
  Mesh(lamp);  // after its light: the object's components in order
  ExpectAsWalked("a renderer added to an object with a light");
  // Empty has nothing to draw, but its removal shifts the roots behind it, and their order must
  // still hold.
  e_->Destroy(At("Empty"));
  test::StepFrames(*e_, 1);
  ExpectAsWalked("a root before others gone");
}

TEST_F(RenderRegistryTest, SurvivorsDrawAfterTheLoadedSceneAcrossLoads) {
  Build();
  GameObject* keep = Object("Keep");
  Camera* overlay = Object("Overlay", keep)->AddComponent<Camera>();
  // The same depth as Cut and Main, so only the scene and tree order decide where this camera is
  // listed.
  overlay->depth = 0;
  Object("Candle", keep)->AddComponent<Light>();
  Object("Fog", keep)->AddComponent<RenderSettings>();
  Mesh(Object("Lantern", keep));
  ExpectAsWalked("built");
  e_->DontDestroyOnLoad(keep);
  ExpectAsWalked("kept: moved to the surviving scene");
  // View now follows Keep in the surviving scene, so the settings in use change from View's to
  // those on Fog.
  e_->DontDestroyOnLoad(At("View"));
  ExpectAsWalked("a second survivor, after the first");
  e_->scenes().LoadFromText("Next", R"({"objects": [
      {"name": "Hall", "children": [
        {"name": "Floor", "static": true,
         "components": [{"type": "MeshRenderer", "mesh": "Box", "materials": ["Flat"]}]},
        {"name": "Eye", "components": [{"type": "Camera"}]},
        {"name": "Bulb", "components": [{"type": "Light"}]}]}]})");
  ExpectAsWalked("the next scene loaded, the survivors after it");
  // Without this, a load that brought in nothing could pass, as the lists and the walk would agree
  // on the survivors alone.
  EXPECT_NE(e_->Find("Floor"), nullptr);
}

TEST_F(RenderRegistryTest, AFrameWithNothingChangedTakesNoPathAfresh) {
  Build();
  ExpectAsWalked("built");
  const RenderRegistry& registry = RenderRegistry::Of(*e_);
  // Read after the first gathering, so the paths taken for the newly built level are already
  // counted.
  const uint64_t taken = registry.pathsTaken();
  for (int i = 0; i < 3; ++i) {
    At("Props/Box")->transform().SetPosition({1.0f * i, 0, 0});  // moving keeps the path
    ExpectAsWalked("steady");
  }
  EXPECT_EQ(registry.pathsTaken(), taken);
  At("Props/Sparks")->SetActive(false);
  At("Props/Sparks")->SetActive(true);
  ExpectAsWalked("one object enabled again");
  // Sparks carries just one listed component, the particle system, so enabling it again may cost
  // exactly one path and must leave the others alone.
  EXPECT_EQ(registry.pathsTaken(), taken + 1);
}

}  // namespace
}  // namespace engine
