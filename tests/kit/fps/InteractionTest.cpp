/*
 * Exercises first-person interaction end to end: what the eye aims at, what the HUD says about it,
 * and what a press of "Interact" then does to doors, keypads, drawers and pickups. Most tests
 * build a small `World`, place things in front of the eye, turn it with `LookAt`, run frames with
 * `Step` or `PressInteract`, and compare the state, the prompt and the calls recorded through
 * `KitHooks`. Frames matter throughout, since aim, HUD text and swings advance as the engine
 * steps. A scene must be loaded before `MakePlayer`, and the interface must be laid out before a
 * keypad key is tapped.
 */
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundBank.h"
#include "engine/modules/EngineComponents.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiModule.h"
#include "kit/fps/CodePanel.h"
#include "kit/fps/Drawer.h"
#include "kit/fps/FirstPersonHud.h"
#include "kit/fps/Interaction.h"
#include "kit/fps/InteractionManager.h"
#include "kit/fps/Inventory.h"
#include "kit/fps/KitHooks.h"
#include "kit/fps/Pickup.h"
#include "kit/fps/SwingDoor.h"
#include "kit/touch/VirtualInput.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

namespace {

using kit::fps::CodePanel;
using kit::fps::Drawer;
using kit::fps::FirstPersonHud;
using kit::fps::InteractionManager;
using kit::fps::Inventory;
using kit::fps::KitHooks;
using kit::fps::OpenState;
using kit::fps::Pickup;
using kit::fps::SwingDoor;
using kit::touch::VirtualInput;

constexpr glm::vec3 kEye{0.0f, 1.6f, 0.0f};

/// Receives the game's bindings of kit events in scene data.
class PickupListener final : public engine::Behaviour {
 public:
  // Counts the runs of the bound operation, so a test can tell one call from two as well as from
  // none.
  int picked = 0;
  void Picked() { ++picked; }
  // The string given here is the name that scene data uses in "op". A binding to another name
  // fails at load with a missing operation error.
  void Reflect(engine::Reflector& r) override {
    r.Operation("Picked", this, &PickupListener::Picked);
  }
};

/// A player standing at the origin with its eye (the main camera) at kEye looking along +z,
/// its inventory and interaction manager, the HUD, and builders for the things it uses.
/// "Interact" is pressed through the virtual input like any on-screen button.
class World {
 public:
  // Component types are registered before the engine is built, and physics and UI are installed
  // before a test creates objects that rely on them. The input source taken last identifies this
  // World's presses, so the press and the release must both use it.
  World() {
    kit::fps::RegisterInteractionComponents();
    engine::ComponentRegistry::Global().Register<PickupListener>("PickupListener");
    e = test::MakeEngine();
    engine::InstallPhysics(*e);
    engine::InstallUi(*e);
    engine::RegisterSoundBank(e->assets(), 1);
    input = &VirtualInput::Of(*e);
    source = input->NewSource();
  }

  /// The player, built after any scene load (objects are made in the active scene).
  void MakePlayer() {
    // The player stays at the origin, so the eye's local position equals its world position. Tests
    // turn the eye and leave the player unturned.
    player = e->CreateObject("Player");
    inventory = player->AddComponent<Inventory>();
    eye = e->CreateObject("Eye", &player->transform());
    eye->SetTag("MainCamera");
    eye->transform().SetLocalPosition(kEye);
    eye->AddComponent<engine::Camera>();
    manager = player->AddComponent<InteractionManager>();
    // The HUD is added to a bare object without elements of its own, so the crosshair and texts
    // that the tests read are made by the component itself.
    hud = e->CreateObject("Hud")->AddComponent<FirstPersonHud>();
  }

  void Step(int frames = 1) { test::StepFrames(*e, frames); }

  /// One press of "Interact": down in one frame, up in the next.
  void PressInteract() {
    input->SetButton(VirtualInput::kInteract, source, true);
    Step();
    input->SetButton(VirtualInput::kInteract, source, false);
    Step();
  }

  void LookAt(const glm::vec3& point) { eye->transform().LookAt(point); }

  // The position is local to `parent`, and is a world position when there is none. The collider is
  // centred on the object, so a box at z = 2 with depth 0.2 has its near face at z = 1.9.
  engine::GameObject* Box(const std::string& name, const glm::vec3& position, const glm::vec3& size,
                          engine::Transform* parent = nullptr) {
    engine::GameObject* go = e->CreateObject(name, parent);
    go->transform().SetLocalPosition(position);
    go->AddComponent<engine::BoxCollider>()->size = size;
    return go;
  }

  // One id serves as object name, inventory id and displayed name. A test that must tell these
  // apart changes `displayName` afterwards.
  Pickup* MakePickup(const std::string& id, const glm::vec3& position, bool holdable = false,
                     engine::Transform* parent = nullptr) {
    auto* pickup = Box(id, position, glm::vec3(0.2f), parent)->AddComponent<Pickup>();
    pickup->itemId = id;
    pickup->displayName = id;
    pickup->holdable = holdable;
    return pickup;
  }

  /// A door whose hinge is at x = -0.5 on the plane z = `z`, its 1 m leaf across the line of
  /// sight (x -0.5 .. 0.5, y 0 .. 2).
  SwingDoor* MakeDoor(float z, bool outward = false) {
    engine::GameObject* hinge = e->CreateObject("Door");
    hinge->transform().SetPosition({-0.5f, 0.0f, z});
    Box("Leaf", {0.5f, 1.0f, 0.0f}, {1.0f, 2.0f, 0.1f}, &hinge->transform());
    // The door box: the interaction target on the hinge, a little proud of the leaf.
    auto* doorBox = hinge->AddComponent<engine::BoxCollider>();
    // The box shares the leaf's centre but is 0.18 deep against 0.1, so it stands out 0.04 m on
    // both faces. A ray from the front therefore meets the hinge's own collider before the leaf's.
    doorBox->center = {0.5f, 1.0f, 0.0f};
    doorBox->size = {1.08f, 2.0f, 0.18f};
    auto* door = hinge->AddComponent<SwingDoor>();
    door->outward = outward;
    return door;
  }

  /// Whether a ray at knee height along the line of sight meets anything within 5 m.
  bool LineOfSightBlocked() {
    engine::RaycastHit hit;
    return engine::Physics::Of(*e).Raycast({{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, 5.0f, &hit);
  }

  /// Taps the keypad key of this name with a finger through the interface's routing.
  void TapKey(const std::string& name) {
    auto& ui = e->Singleton<engine::UiModule>();
    // Layout runs first because the key's centre on the screen is computed from its laid-out
    // rectangle.
    ui.Layout();
    engine::Button* key = ui.FindButton(name);
    ASSERT_NE(key, nullptr) << name;
    glm::vec2 centre;
    ASSERT_TRUE(ui.CenterOnScreen(*key->GetComponent<engine::RectTransform>(), &centre));
    // The finger is down for one frame and up for the next, at the same point, so that the button
    // sees a complete tap.
    e->input().SetFinger(1, centre, true);
    Step();
    e->input().SetFinger(1, centre, false);
    Step();
  }

  // The engine owns the objects that the raw pointers below refer to. The player, eye, inventory,
  // manager and HUD pointers stay null until `MakePlayer` has run.
  std::unique_ptr<engine::Engine> e;
  VirtualInput* input = nullptr;
  int source = 0;
  engine::GameObject* player = nullptr;
  engine::GameObject* eye = nullptr;
  Inventory* inventory = nullptr;
  InteractionManager* manager = nullptr;
  FirstPersonHud* hud = nullptr;
};

// ---- aim and HUD --------------------------------------------------------------------------

struct AimCase {
  const char* what;
  // Distances here are to the centres of the boxes. An empty `mapZ` or `wallZ` leaves that object
  // out, and an empty `prompt` means that nothing may be aimed at.
  float keyZ;
  std::optional<float> mapZ;
  std::optional<float> wallZ;
  const char* prompt;
};

// The range counts to the surface that is hit, not to the centre. The key at 2.45 has its near
// face at 2.35 and is in reach, while the one at 2.8 has its face at 2.7 and is not, so these rows
// bracket the limit between 2.35 and 2.7.
TEST(InteractionAim, PicksTheNearestInteractableWithinRangeAndNotThroughAWall) {
  const AimCase cases[] = {
      {"nearest of two in line", 2.0f, 1.2f, std::nullopt, "Pick up Map"},
      {"one in range", 2.0f, std::nullopt, std::nullopt, "Pick up Key"},
      {"near face within range", 2.45f, std::nullopt, std::nullopt, "Pick up Key"},
      {"a wall in front of it", 2.0f, std::nullopt, 1.5f, ""},
      {"a wall behind it", 1.2f, std::nullopt, 2.0f, "Pick up Key"},
      {"beyond the range", 2.8f, std::nullopt, std::nullopt, ""},
  };
  for (const AimCase& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    w.MakePlayer();
    w.MakePickup("Key", {0.0f, 1.6f, c.keyZ});
    if (c.mapZ) w.MakePickup("Map", {0.0f, 1.6f, *c.mapZ});
    if (c.wallZ) w.Box("Wall", {0.0f, 1.5f, *c.wallZ}, {4.0f, 3.0f, 0.2f});
    w.Step();
    // The expected prompt also decides whether there should be a target, so that the manager, the
    // prompt, the `aiming` flag and the crosshair colour are checked to agree with one another.
    const bool aimed = *c.prompt != '\0';
    EXPECT_EQ(w.manager->target() != nullptr, aimed);
    EXPECT_EQ(w.hud->promptText(), c.prompt);
    EXPECT_EQ(w.hud->aiming(), aimed);
    EXPECT_EQ(w.hud->crosshair->color, aimed ? w.hud->crosshairActiveColor : w.hud->crosshairColor);
  }
}

TEST(InteractionAim, TheHudFollowsTheAimAndListsTheCarriedItems) {
  World w;
  w.MakePlayer();
  Pickup* key = w.MakePickup("MainDoorKey", {0.0f, 1.6f, 1.5f});
  // The displayed name now differs from the item id, which shows that both the prompt and the item
  // list use the displayed name.
  key->displayName = "Key";
  w.MakePickup("Map", {1.5f, 1.6f, 1.5f});
  w.Step();
  EXPECT_EQ(w.hud->promptText(), "Pick up Key");
  w.LookAt({1.5f, 1.6f, 1.5f});
  w.Step();
  EXPECT_EQ(w.hud->promptText(), "Pick up Map");
  // The map is taken first, so the list must read "Map   Key": items appear in the order they were
  // picked up, although the key was created earlier.
  w.PressInteract();
  w.LookAt({0.0f, 1.6f, 1.5f});
  w.PressInteract();
  EXPECT_EQ(w.hud->itemsText(), "Map   Key");
  EXPECT_EQ(w.hud->promptText(), "");  // both are gone from the world
  EXPECT_FALSE(w.hud->aiming());
}

// The engine is set up by hand instead of through `World`, because the prefab has to be read from
// the configured asset directory.
TEST(InteractionAim, TheGamesHudPrefabShowsThePromptInItsOwnElements) {
  kit::fps::RegisterInteractionComponents();
  engine::RegisterEngineComponents();
  engine::Engine::Config config;
  config.assetDir = GREASEPAINT_ASSET_DIR;
  engine::Engine e(engine::Services::ForTests(), config);
  engine::InstallPhysics(e);
  engine::InstallUi(e);
  e.scenes().LoadFromText("Hud", R"({"objects": [
      {"name": "Player", "components": [{"type": "Inventory"}, {"type": "InteractionManager"}],
       "children": [{"name": "Eye", "tag": "MainCamera", "position": [0, 1.6, 0],
                     "components": [{"type": "Camera"}]}]},
      {"name": "Drawer", "position": [0, 1.6, 1.5],
       "components": [{"type": "BoxCollider"}, {"type": "Drawer"}]},
      {"prefab": "FirstPersonHud", "name": "Hud"}]})");
  engine::GameObject* hudObject = e.Find("Hud");
  auto* hud = hudObject->GetComponent<FirstPersonHud>();
  ASSERT_NE(hud, nullptr);
  test::StepFrames(e, 1);
  // `FirstPersonHud` can make its own elements. The child count and the pointer comparison below
  // catch the case where it makes a second set and writes the prompt there, leaving the prefab's
  // text untouched.
  EXPECT_EQ(hudObject->transform().childCount(), 3);  // nothing made on top of the prefab's
  EXPECT_EQ(hud->prompt.get(), e.Find("Prompt")->GetComponent<engine::Text>());
  EXPECT_EQ(hud->prompt->text(), "Open");
  EXPECT_TRUE(hud->aiming());
}

// ---- doors --------------------------------------------------------------------------------

TEST(DoorSwing, GoesThroughItsStatesAndItsLeafColliderFollows) {
  World w;
  w.MakePlayer();
  SwingDoor* door = w.MakeDoor(2.0f);
  w.Step();
  EXPECT_EQ(door->state(), OpenState::Closed);
  EXPECT_EQ(w.hud->promptText(), "Open");  // aimed at the door box on the hinge
  EXPECT_TRUE(w.LineOfSightBlocked());

  // Earlier events are dropped so that entry 0 of the captured sounds belongs to the press that
  // follows.
  w.e->trace().ClearCaptured();
  w.PressInteract();
  ASSERT_EQ(door->state(), OpenState::Opening);
  // `MakeDoor` adds no audio source, so one found here was made by the door itself.
  ASSERT_NE(door->GetComponent<engine::AudioSource>(), nullptr);
  EXPECT_EQ(door->GetComponent<engine::AudioSource>()->clip.name, "DoorCreak");
  EXPECT_EQ(test::CapturedEvents(w.e->trace(), "sound").at(0)["path"], "Door");
  w.Step(60);
  EXPECT_EQ(door->state(), OpenState::Open);
  // The swing has to end on its limit without overshooting, whatever the size of the last frame's
  // step.
  EXPECT_FLOAT_EQ(door->currentAngle(), 90.0f);
  EXPECT_FALSE(w.LineOfSightBlocked());
  EXPECT_EQ(w.hud->promptText(), "");  // the open leaf is out of the line of sight

  door->Close();
  w.Step(20);
  EXPECT_EQ(door->state(), OpenState::Closing);
  // Reversed mid-swing it turns back from where it is, without a jump.
  const float before = door->currentAngle();
  w.PressInteract();
  EXPECT_EQ(door->state(), OpenState::Opening);
  // Two frames pass inside `PressInteract`, so the angle has moved a little. The 6 degree margin
  // allows for that and still catches a swing restarted from either end.
  EXPECT_LT(std::abs(door->currentAngle() - before), 6.0f);
  w.Step(60);
  EXPECT_EQ(door->state(), OpenState::Open);
  door->Close();
  w.Step(60);
  EXPECT_EQ(door->state(), OpenState::Closed);
  EXPECT_FLOAT_EQ(door->currentAngle(), 0.0f);
  EXPECT_TRUE(w.LineOfSightBlocked());
}

TEST(DoorSwing, AnOutwardDoorSwingsAwayFromThePlayer) {
  World w;
  w.MakePlayer();
  SwingDoor* door = w.MakeDoor(2.0f, /*outward=*/true);
  w.Step();
  w.PressInteract();
  w.Step(60);
  // Local (1, 1, 0) is 1 m from the hinge. Turned 90 degrees away from the player it points along
  // +z, so from the hinge at (-0.5, 0, 2) it lands at (-0.5, 1, 3). An inward swing would put it
  // at z = 1.
  const glm::vec3 leafEnd =
      door->transform().TransformPoint({1.0f, 1.0f, 0.0f});  // the leaf's free edge
  EXPECT_NEAR(leafEnd.x, -0.5f, 1e-3f);
  EXPECT_NEAR(leafEnd.z, 3.0f, 1e-3f);
}

struct HookCase {
  bool outward;
  OpenState from;
  std::vector<std::string> calls;
};

// Turning back a closing outward door counts as starting to open, so the outward hook is raised
// again there. Closing raises just the activation hook. The recorded state shows that the door has
// already changed state when a hook runs.
TEST(DoorHooks, ActivationRaisesDoorActivatedAndOutwardOpeningExactlyWhenDue) {
  const HookCase cases[] = {
      {false, OpenState::Closed, {"activated Opening"}},
      {false, OpenState::Opening, {"activated Closing"}},
      {false, OpenState::Open, {"activated Closing"}},
      {false, OpenState::Closing, {"activated Opening"}},
      {true, OpenState::Closed, {"activated Opening", "outward Opening"}},
      {true, OpenState::Opening, {"activated Closing"}},
      {true, OpenState::Open, {"activated Closing"}},
      {true, OpenState::Closing, {"activated Opening", "outward Opening"}},
  };
  // Indexed by the numeric value of `OpenState`, so the order must follow that of the enum.
  const char* names[] = {"Closed", "Opening", "Open", "Closing"};
  for (const HookCase& c : cases) {
    SCOPED_TRACE(std::string(c.outward ? "outward " : "inward ") + names[static_cast<int>(c.from)]);
    World w;
    w.MakePlayer();
    SwingDoor* door = w.MakeDoor(1.5f, c.outward);
    w.Step();
    if (c.from != OpenState::Closed) {
      door->Open();
      // 10 frames leave the door in mid-swing and 60 complete it. A Closing case first opens fully
      // and then closes for 10 frames.
      w.Step(c.from == OpenState::Opening ? 10 : 60);
    }
    if (c.from == OpenState::Closing) {
      door->Close();
      w.Step(10);
    }
    ASSERT_EQ(door->state(), c.from);
    // Aim at the leaf wherever it is now.
    w.LookAt(door->transform().TransformPoint({0.5f, 1.0f, 0.0f}));
    w.Step();
    ASSERT_EQ(w.manager->target(), door);

    std::vector<std::string> calls;
    KitHooks& hooks = KitHooks::Of(*w.e);
    // The hooks are set after the door was driven to its starting state, so the list holds nothing
    // but the calls of the press under test.
    hooks.doorActivated = [&](SwingDoor& d) {
      calls.push_back(std::string("activated ") + names[static_cast<int>(d.state())]);
    };
    hooks.outwardDoorStartedOpening = [&](SwingDoor& d) {
      calls.push_back(std::string("outward ") + names[static_cast<int>(d.state())]);
    };
    w.PressInteract();
    EXPECT_EQ(calls, c.calls);
  }
}

TEST(DoorLocks, AKeyLockedDoorOpensOnlyWithItsKey) {
  World w;
  w.MakePlayer();
  SwingDoor* door = w.MakeDoor(2.0f);
  door->keyId = "MainDoorKey";
  int activated = 0;
  std::vector<SwingDoor*> withoutKey;
  KitHooks::Of(*w.e).doorActivated = [&](SwingDoor&) { ++activated; };
  KitHooks::Of(*w.e).lockedDoorWithoutKey = [&](SwingDoor& d) { withoutKey.push_back(&d); };
  w.inventory->AddItem("Key");  // another key does not fit
  w.Step();
  EXPECT_EQ(w.hud->promptText(), "Locked") << "it says so before it is tried";

  w.e->trace().ClearCaptured();
  w.PressInteract();
  // A refused use raises the locked hook once with this door, and leaves both the activation hook
  // and the door's state alone.
  EXPECT_EQ(withoutKey, std::vector<SwingDoor*>{door});
  EXPECT_EQ(activated, 0);
  EXPECT_EQ(door->state(), OpenState::Closed);
  EXPECT_EQ(w.hud->promptText(), "Locked");
  const auto sounds = test::CapturedEvents(w.e->trace(), "sound");
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(door->GetComponent<engine::AudioSource>()->clip.name, "DoorLocked");
  w.Step(100);
  EXPECT_EQ(w.hud->promptText(), "Locked");

  w.inventory->AddItem("MainDoorKey");
  w.Step();
  EXPECT_EQ(w.hud->promptText(), "Unlock") << "with the key it tells what the key does here";
  w.PressInteract();
  EXPECT_EQ(door->state(), OpenState::Opening);
  EXPECT_EQ(activated, 1);
  EXPECT_EQ(withoutKey.size(), 1u);
  // While the door is still opening the prompt already says "Close", since another use would turn
  // it back.
  EXPECT_EQ(w.hud->promptText(), "Close");
}

struct LockPromptCase {
  const char* what;
  const char* keyId;
  bool lockedExternally;
  bool carried;
  bool startsOpen;
  const char* prompt;
};

// The outside lock wins over a carried key, and a key lock blocks opening but not closing. That is
// why the open door offers "Close" to a player without the key.
TEST(DoorLocks, ThePromptSaysWhatAUseWouldDoNow) {
  const LockPromptCase cases[] = {
      {"no lock", "", false, false, false, "Open"},
      {"key lock, no key", "CellarKey", false, false, false, "Locked"},
      {"key lock, key carried", "CellarKey", false, true, false, "Unlock"},
      {"key lock, open: it can be closed", "CellarKey", false, false, true, "Close"},
      {"held from outside", "", true, false, false, "Locked"},
      {"held from outside, key carried", "CellarKey", true, true, false, "Locked"},
  };
  for (const LockPromptCase& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    w.MakePlayer();
    SwingDoor* door = w.MakeDoor(2.0f);
    door->keyId = c.keyId;
    door->lockedExternally = c.lockedExternally;
    door->startsOpen = c.startsOpen;
    if (c.carried) w.inventory->AddItem("CellarKey");
    if (c.startsOpen) {
      // `startsOpen` is set after the component was added, so `Awake` is called by hand to apply
      // it before the first frame.
      door->Awake();
      w.LookAt({-0.5f, 1.0f, 1.5f});  // the door box along the open leaf
    }
    w.e->trace().SetCapture(true);
    w.Step(2);
    EXPECT_EQ(w.hud->promptText(), c.prompt);
    // The prompt is on the screen as a traced text, like every text the player reads.
    bool traced = false;
    // Other texts on the screen may be traced as well, so one event with the expected value is
    // enough.
    for (const auto& t : test::CapturedEvents(w.e->trace(), "text")) {
      traced = traced || t["value"] == c.prompt;
    }
    EXPECT_TRUE(traced);
  }
}

TEST(InteractionHand, AHeldItemWithoutAHeldPromptDoesNotOfferADrop) {
  World w;
  w.MakePlayer();
  Pickup* key = w.MakePickup("TruckKey", {0.0f, 1.6f, 1.5f}, /*holdable=*/true);
  // An empty held prompt silences the hand when nothing is aimed at. The default one reads "Drop",
  // as the bottle test below shows.
  key->heldPrompt = "";
  SwingDoor* door = w.MakeDoor(2.5f);
  door->keyId = "TruckKey";
  w.LookAt({3.0f, 1.6f, 1.5f});  // the door off to the side
  w.Step();
  w.LookAt({0.0f, 1.6f, 1.5f});
  w.Step();
  ASSERT_EQ(w.hud->promptText(), "Pick up TruckKey");
  w.PressInteract();
  ASSERT_EQ(w.manager->heldObject(), &key->gameObject());
  w.LookAt({0.0f, 1.6f, -5.0f});
  w.Step();
  EXPECT_EQ(w.hud->promptText(), "") << "not \"Drop\"";
  w.LookAt({0.0f, 1.0f, 2.5f});
  w.Step();
  // A held item also counts as carried, so it serves as the door's key while in the hand, and the
  // aimed door's prompt is shown.
  EXPECT_EQ(w.hud->promptText(), "Unlock");
}

// ---- code panel ---------------------------------------------------------------------------

/// A door ahead held shut from outside and a keypad on the wall to the right that frees it.
class CodePanelWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    w.MakePlayer();
    door = w.MakeDoor(2.0f);
    door->lockedExternally = true;
    panel = w.Box("Keypad", kPanelAt, {0.3f, 0.3f, 0.05f})->AddComponent<CodePanel>();
    panel->code = "4711";
    panel->doors = {door};
    KitHooks& hooks = KitHooks::Of(*w.e);
    // The strings record the panel's condition at the moment of the call. "accepted" requires the
    // keypad to be still shown, and "rejected" requires the entry to be already cleared, so
    // comparing `calls` checks the order of steps inside the panel too.
    hooks.codeAccepted = [this](CodePanel& p) { calls.push_back(p.isShown() ? "accepted" : "?"); };
    hooks.codeRejected = [this](CodePanel& p) {
      calls.push_back(p.entry().empty() ? "rejected" : "rejected with an entry left");
    };
    hooks.doorActivated = [this](SwingDoor&) { calls.push_back("door"); };
    w.Step();
  }
  void OpenKeypad() {
    w.LookAt(kPanelAt);
    w.Step();
    ASSERT_EQ(w.hud->promptText(), "Use keypad");
    w.PressInteract();
    ASSERT_TRUE(panel->isShown());
  }
  void Enter(const std::string& digits) {
    // Digit '4' taps the button named "Key4". Each tap takes two frames, and the keypad has to be
    // open already.
    for (char d : digits) w.TapKey(std::string("Key") + d);
  }
  std::string ResultSound() {
    // The panel carries two audio sources, told apart by their order: index 0 plays the key beep
    // and index 1 the result.
    return panel->gameObject().GetComponents<engine::AudioSource>()[1]->clip.name;
  }

  static constexpr glm::vec3 kPanelAt{1.2f, 1.4f, 1.2f};
  World w;
  SwingDoor* door = nullptr;
  CodePanel* panel = nullptr;
  std::vector<std::string> calls;
};

TEST_F(CodePanelWorld, TheRightCodeClearsTheOutsideLockOfItsDoors) {
  w.PressInteract();  // the door does nothing while held from outside
  EXPECT_EQ(door->state(), OpenState::Closed);
  EXPECT_EQ(w.hud->promptText(), "Locked");

  OpenKeypad();
  Enter("471");
  // Three of four digits decide nothing. The display has one place per digit of the code and marks
  // the open one with an underscore.
  EXPECT_EQ(panel->entry(), "471");
  EXPECT_EQ(panel->displayText(), "4 7 1 _");
  EXPECT_EQ(panel->gameObject().GetComponents<engine::AudioSource>()[0]->clip.name, "KeypadBeep");
  EXPECT_TRUE(door->lockedExternally);
  // The fourth digit submits the entry by itself; no confirming key is pressed.
  Enter("1");
  EXPECT_FALSE(door->lockedExternally);
  EXPECT_EQ(ResultSound(), "KeypadSuccess");
  // The exact comparison also proves that the press on the locked door at the start raised no door
  // activation.
  EXPECT_EQ(calls, std::vector<std::string>{"accepted"});
  w.Step(60);  // the accepted code shows for a moment, then the keypad closes
  EXPECT_FALSE(panel->isShown());

  w.LookAt({0.0f, 1.6f, 2.0f});
  w.PressInteract();
  EXPECT_EQ(door->state(), OpenState::Opening);
  EXPECT_EQ(calls, (std::vector<std::string>{"accepted", "door"}));
}

TEST_F(CodePanelWorld, AWrongCodeIsRejectedAndClearedAndTheKeypadCloses) {
  OpenKeypad();
  Enter("47");
  // Clearing matters for what follows. If "47" were kept, "47" from the next entry would complete
  // "4747", and "12" would be left standing in the display.
  w.TapKey("KeyC");
  EXPECT_EQ(panel->entry(), "");
  Enter("4712");
  EXPECT_EQ(calls, std::vector<std::string>{"rejected"});
  EXPECT_EQ(panel->entry(), "");
  EXPECT_EQ(panel->displayText(), "_ _ _ _");
  EXPECT_EQ(ResultSound(), "KeypadFail");
  EXPECT_TRUE(door->lockedExternally);
  EXPECT_TRUE(panel->isShown());  // another try may follow
  w.TapKey("KeyX");
  EXPECT_FALSE(panel->isShown());
  EXPECT_FALSE(panel->keypad()->activeInHierarchy());
}

TEST_F(CodePanelWorld, TheKeypadTakesTheTouchesAroundIt) {
  OpenKeypad();
  auto& ui = w.e->Singleton<engine::UiModule>();
  ui.Layout();
  // The point lies in a corner of the screen, away from the keys. A target there that belongs to
  // the keypad means such touches do not reach what lies behind it.
  engine::GameObject* corner = ui.PressTargetAt({20.0f, 20.0f});
  ASSERT_NE(corner, nullptr);
  EXPECT_TRUE(corner->transform().IsChildOf(panel->keypad()->transform()));
}

// ---- pickups, drawers and the hand --------------------------------------------------------

TEST(InteractionPickup, GoesToTheInventoryAndRunsItsSceneBoundEvent) {
  World w;
  w.e->scenes().LoadFromText("Room", R"({"objects": [
      {"name": "GameManager", "components": [{"type": "PickupListener"}]},
      {"name": "MainDoorKey", "position": [0, 1.6, 1.5],
       "components": [{"type": "BoxCollider", "size": [0.2, 0.2, 0.2]},
                      {"type": "Pickup", "itemId": "MainDoorKey", "displayName": "Key",
                       "onPickedUp": [{"target": "/GameManager", "op": "Picked"}]}]}]})");
  w.MakePlayer();
  auto* listener = w.e->Find("GameManager")->GetComponent<PickupListener>();
  engine::GameObject* key = w.e->Find("MainDoorKey");
  w.Step();
  EXPECT_EQ(w.hud->promptText(), "Pick up Key");
  w.PressInteract();
  EXPECT_TRUE(w.inventory->HasItem("MainDoorKey"));
  EXPECT_EQ(listener->picked, 1);
  // The object is switched off and not destroyed, so `key` can still be read after the pickup.
  EXPECT_FALSE(key->activeSelf());
  EXPECT_EQ(w.hud->itemsText(), "Key");
  w.PressInteract();  // nothing is aimed at any more
  EXPECT_EQ(listener->picked, 1);
}

TEST(InteractionPickup, ABindingToAMissingTargetOrOperationIsALoadError) {
  struct BadBinding {
    const char* binding;
    const char* error;
  };
  const BadBinding cases[] = {
      {R"({"target": "/GameManager", "op": "NoSuchOp"})", "missing operation 'NoSuchOp'"},
      {R"({"target": "/NoSuchObject", "op": "Picked"})", "missing target '/NoSuchObject'"},
  };
  for (const BadBinding& c : cases) {
    SCOPED_TRACE(c.binding);
    World w;
    const std::string scene = std::string(R"({"objects": [
        {"name": "GameManager", "components": [{"type": "PickupListener"}]},
        {"name": "Key", "components": [{"type": "Pickup", "itemId": "Key",
                                        "onPickedUp": [)") +
                              c.binding + "]}]}]}";
    // Loading must throw. The message has to name both the cause and the field "onPickedUp", so
    // that the faulty binding can be found in the scene.
    try {
      w.e->scenes().LoadFromText("Bad", scene);
      ADD_FAILURE() << "the scene loaded";
    } catch (const engine::SceneError& error) {
      EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find("onPickedUp"), std::string::npos) << error.what();
    }
    EXPECT_EQ(w.e->Find("Key"), nullptr);  // nothing of the scene is left
  }
}

TEST(InteractionPickup, APickupInADrawerIsReachableOnlyOnceTheDrawerIsOpen) {
  World w;
  w.MakePlayer();
  // A tray just below the line of sight, sliding out toward the player, with a map on it.
  engine::GameObject* box = w.Box("Drawer", {0.0f, 1.6f, 2.0f}, {0.5f, 0.1f, 0.4f});
  // The tray's collider spans y 1.45 to 1.55, so the level line of sight at 1.6 passes over it and
  // meets the map, which spans 1.5 to 1.7.
  box->GetComponent<engine::BoxCollider>()->center = {0.0f, -0.1f, 0.0f};
  // Half a turn points the drawer's local +z at the player, so opening lowers its world z. The map
  // is a child and rides along.
  box->transform().SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
  auto* drawer = box->AddComponent<Drawer>();
  Pickup* map = w.MakePickup("Map", {0.0f, 0.0f, 0.0f}, false, &box->transform());
  w.Step();
  EXPECT_EQ(w.hud->promptText(), "");  // the map is seen but cannot be taken, and the aim
  w.PressInteract();                   // does not pass on to the drawer holding it
  EXPECT_EQ(drawer->state(), OpenState::Closed);
  // Aiming at (0, 1.5, 2) lowers the ray to y = 1.51 at the tray's front face, z = 1.8. It
  // therefore meets the tray before the map, whose face is at z = 1.9.
  w.LookAt(box->transform().position() + glm::vec3(0.0f, -0.1f, 0.0f));
  w.Step();
  EXPECT_EQ(w.hud->promptText(), "Open");
  w.PressInteract();
  EXPECT_EQ(drawer->state(), OpenState::Opening);
  w.Step(30);
  EXPECT_EQ(drawer->state(), OpenState::Open);
  EXPECT_NEAR(box->transform().position().z, 2.0f - drawer->distance, 1e-4f);
  w.LookAt(map->transform().position());
  w.Step();
  EXPECT_EQ(w.hud->promptText(), "Pick up Map");
  w.PressInteract();
  EXPECT_TRUE(w.inventory->HasItem("Map"));
  w.LookAt(box->transform().position() + glm::vec3(0.0f, -0.1f, 0.0f));
  w.Step();
  EXPECT_EQ(w.hud->promptText(), "Close");
}

TEST(InteractionHand, AHeldObjectIsDroppedInFrontOfThePlayerWithItsPhysicsBack) {
  World w;
  w.MakePlayer();
  Pickup* bottle = w.MakePickup("Bottle", {0.0f, 1.6f, 1.5f}, /*holdable=*/true);
  // The body is added after the pickup component, and taking the bottle must still make it
  // kinematic.
  auto* body = bottle->gameObject().AddComponent<engine::Rigidbody>();
  body->useGravity = true;
  std::vector<engine::GameObject*> dropped;
  KitHooks::Of(*w.e).heldObjectDropped = [&](engine::GameObject& go) { dropped.push_back(&go); };
  w.e->time().SetTimeScale(0.0f);  // hold the bottle still in the air until it is taken
  w.Step();
  w.e->time().SetTimeScale(1.0f);
  w.PressInteract();

  ASSERT_EQ(w.manager->heldObject(), &bottle->gameObject());
  EXPECT_EQ(bottle->transform().parent()->gameObject().name(), "Hand");
  EXPECT_TRUE(bottle->transform().parent()->IsChildOf(w.eye->transform()));
  EXPECT_FALSE(bottle->GetComponent<engine::BoxCollider>()->enabled());
  EXPECT_TRUE(body->isKinematic);
  EXPECT_TRUE(w.inventory->HasItem("Bottle"));
  EXPECT_EQ(w.hud->promptText(), "Drop");
  w.Step(30);  // carried, it does not fall out of the hand
  // The comparison is exact: neither gravity nor leftover speed may shift a carried object from
  // the hand's origin.
  EXPECT_EQ(bottle->transform().localPosition(), glm::vec3(0.0f));

  w.LookAt({0.0f, 1.6f, -5.0f});  // turn round, to nothing
  w.PressInteract();
  EXPECT_EQ(dropped, std::vector<engine::GameObject*>{&bottle->gameObject()});
  EXPECT_EQ(w.manager->heldObject(), nullptr);
  EXPECT_EQ(bottle->transform().parent(), nullptr);
  EXPECT_TRUE(bottle->GetComponent<engine::BoxCollider>()->enabled());
  EXPECT_FALSE(body->isKinematic);
  EXPECT_FALSE(w.inventory->HasItem("Bottle"));
  const float dropHeight = bottle->transform().position().y;
  w.Step(30);
  EXPECT_LT(bottle->transform().position().y, dropHeight - 0.5f);  // it falls again
}

TEST(InteractionHand, ADropNearAWallStaysOnThePlayersSide) {
  World w;
  w.MakePlayer();
  Pickup* bottle = w.MakePickup("Bottle", {1.5f, 1.6f, 0.0f}, /*holdable=*/true);
  w.Box("Wall", {0.0f, 1.5f, 0.6f}, {4.0f, 3.0f, 0.1f});
  w.LookAt({1.5f, 1.6f, 0.0f});
  w.PressInteract();
  ASSERT_EQ(w.manager->heldObject(), &bottle->gameObject());
  // The drop follows without a frame between, so it has to use the eye's present direction. The
  // wall's near face is at z = 0.6 - 0.05 = 0.55, and the bottle's centre must stay in front of
  // it.
  w.LookAt({0.0f, 1.6f, 1.0f});
  w.manager->Drop();
  EXPECT_LT(bottle->transform().position().z, 0.55f);
}

TEST(InteractionHand, ClearHeldObjectLeavesTheObjectWhereItIsAndTheHandEmpty) {
  World w;
  w.MakePlayer();
  Pickup* bottle = w.MakePickup("Bottle", {0.0f, 1.6f, 1.5f}, /*holdable=*/true);
  int dropped = 0;
  KitHooks::Of(*w.e).heldObjectDropped = [&](engine::GameObject&) { ++dropped; };
  w.Step();
  w.PressInteract();
  engine::Transform* hand = bottle->transform().parent();
  ASSERT_EQ(w.manager->heldObject(), &bottle->gameObject());

  // Clearing makes the manager forget the object and nothing more. The bottle stays parented to
  // the hand with its collider off, so it cannot be aimed at again, and a later `Drop` has nothing
  // to release and raises no hook.
  w.manager->ClearHeldObject();
  EXPECT_EQ(w.manager->heldObject(), nullptr);
  w.PressInteract();  // nothing is aimed at and nothing is held: nothing happens
  w.manager->Drop();
  w.Step(10);
  EXPECT_EQ(dropped, 0);
  EXPECT_EQ(bottle->transform().parent(), hand);
  EXPECT_EQ(bottle->transform().localPosition(), glm::vec3(0.0f));
  EXPECT_FALSE(bottle->GetComponent<engine::BoxCollider>()->enabled());
  EXPECT_TRUE(bottle->gameObject().activeSelf());
  EXPECT_EQ(w.hud->promptText(), "");
}

}  // namespace
