// The player: walking on the capsule, freezing, jumping, crouching, looking, the input source,
// poses placed by code, and the prefab.

#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "PlayerFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundBank.h"
#include "engine/modules/EngineComponents.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshFactory.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneLoader.h"
#include "kit/fps/FpsKit.h"
#include "support/TraceEvents.h"

namespace {

using kit::fps::FirstPersonLook;
using kit::fps::playertest::Flat;
using kit::fps::playertest::PlayerWorld;
using kit::fps::playertest::Yaw;
using kit::touch::VirtualInput;

// Length of one stepped frame, the same 1/60 s that PlayerWorld::Run counts in; speed times this
// is the longest step one frame may make.
constexpr float kDt = 1.0f / 60.0f;

TEST(PlayerTest, WalkingForwardGoesAlongTheBodysFacingUntilAWallStopsIt) {
  PlayerWorld w;
  w.Floor();
  w.Box("Wall", {3, 1.5f, 0}, {0.2f, 3, 10});  // west face at x = 2.9
  w.MakePlayer({0, 0, 0}, 90.0f);              // facing +x
  // The start is read after two frames, so any settling onto the floor is not counted as walking.
  w.Step(2);
  const glm::vec3 start = w.pos();
  w.Axis(VirtualInput::kVertical, 1.0f);
  float longest = 0.0f;
  for (int i = 0; i < 30; ++i) {
    const glm::vec3 before = w.pos();
    w.Step(1);
    // The total distance only checks the average speed. Keeping the longest single step as well
    // catches a frame that leaps ahead while the others lag.
    longest = std::max(longest, Flat(before, w.pos()));
  }
  EXPECT_NEAR(w.pos().x - start.x, w.controller->speed * 0.5f, 0.05f);
  EXPECT_NEAR(w.pos().z, start.z, 1e-3f) << "straight along the facing";
  EXPECT_LE(longest, w.controller->speed * kDt + 1e-4f);

  // The axis is still held, so the player keeps pushing at the wall. The capsule's axis must come
  // to rest one radius short of the face: 2.9 - 0.3 = 2.6.
  w.Run(1.5f);
  EXPECT_NEAR(w.pos().x, 2.9f - 0.3f, 0.03f) << "the capsule stops at the wall";
  EXPECT_TRUE(w.controller->isGrounded());
}

TEST(PlayerTest, InputIsRelativeToTheBodyAndDiagonalsAreNoFaster) {
  // One stick position and the walk expected from it. `speedShare` is the expected fraction of the
  // controller's full speed.
  struct Case {
    const char* name;
    float horizontal, vertical;
    glm::vec3 direction;  // in the world, for a body facing +z
    float speedShare;
  };
  // With both parts at 0.7071 the diagonal directions have length 1, which the dot product check
  // below needs.
  const float d = std::sqrt(0.5f);
  const Case cases[] = {
      {"forward", 0, 1, {0, 0, 1}, 1.0f},
      {"strafe right", 1, 0, {1, 0, 0}, 1.0f},
      {"back", 0, -1, {0, 0, -1}, 1.0f},
      {"full diagonal", 1, 1, {d, 0, d}, 1.0f},
      {"back-left diagonal", -1, -1, {-d, 0, -d}, 1.0f},
      {"half stick forward", 0, 0.5f, {0, 0, 1}, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerWorld w;
    w.Floor();
    w.MakePlayer();
    w.Step(2);
    const glm::vec3 start = w.pos();
    w.Axis(VirtualInput::kHorizontal, c.horizontal);
    w.Axis(VirtualInput::kVertical, c.vertical);
    w.Run(0.5f);
    const glm::vec3 moved = w.pos() - start;
    // The input's length is limited to 1 but not stretched to it: (1, 1) has length 1.41 and still
    // walks at full speed, while (0, 0.5) walks at half speed.
    EXPECT_NEAR(glm::length(glm::vec2(moved.x, moved.z)), w.controller->speed * 0.5f * c.speedShare,
                0.05f);
    // Only the heading is compared here, with height left out; a dot product of 0.999 allows about
    // 2.5° of error. Every case has to move, since a zero vector cannot be normalized.
    EXPECT_GT(glm::dot(glm::normalize(glm::vec3(moved.x, 0, moved.z)), c.direction), 0.999f);
  }
}

TEST(PlayerTest, AFrozenPlayerNeitherWalksNorJumpsNorFalls) {
  PlayerWorld w;
  w.Floor();
  w.MakePlayer({0, 0, 0});
  w.Step(2);
  w.controller->playerFrozen = true;
  const glm::vec3 standing = w.pos();
  w.Axis(VirtualInput::kVertical, 1.0f);
  w.Tap(VirtualInput::kJump);
  w.Run(0.5f);
  // The comparison is exact on purpose: a frozen controller must not shift the position even by a
  // rounding error.
  EXPECT_EQ(w.pos(), standing);

  // Put in the air by code while frozen (a cut scene): it stays there, no gravity.
  w.player->transform().SetPosition({5, 2, 5});
  w.Run(0.5f);
  EXPECT_EQ(w.pos(), glm::vec3(5, 2, 5));

  w.controller->playerFrozen = false;
  // The forward axis has been held since before the freeze, so walking resumes without new input.
  // This second has to cover both the 2 m fall and more than 0.5 m of walking.
  w.Run(1.0f);
  EXPECT_TRUE(w.controller->isGrounded());
  EXPECT_NEAR(w.pos().y, 0.0f, 0.05f);
  EXPECT_GT(w.pos().z, 5.5f) << "walks again once unfrozen";
}

TEST(PlayerTest, JumpLeavesTheGroundToItsHeightOnlyWhenGrounded) {
  PlayerWorld w;
  w.Floor();
  w.MakePlayer();
  w.Step(2);
  ASSERT_TRUE(w.controller->isGrounded());
  w.Tap(VirtualInput::kJump);
  float top = w.pos().y;
  bool pressedInAir = false;
  for (int i = 0; i < 90; ++i) {
    w.Step(1);
    top = std::max(top, w.pos().y);
    // The second press comes once, above half the jump height. If it started another jump, the top
    // would end up well over `jumpHeight` and fail the 0.1 m tolerance below.
    if (!pressedInAir && w.pos().y > 0.5f * w.controller->jumpHeight) {
      pressedInAir = true;
      w.Tap(VirtualInput::kJump);  // no jump from the air
    }
  }
  // Shows that the press in the air really took place; without it the height check would say
  // nothing about jumping while airborne.
  EXPECT_TRUE(pressedInAir);
  EXPECT_NEAR(top, w.controller->jumpHeight, 0.1f);
  EXPECT_TRUE(w.controller->isGrounded());
  EXPECT_NEAR(w.pos().y, 0.0f, 0.05f);
}

// Follows one player through crouching in the open, a refused attempt to stand under the table and
// standing up outside it. Each stage starts from the position and stance the one before left, so
// the order matters.
TEST(PlayerTest, CrouchTapLowersCapsuleAndCameraSmoothlyAndALowCeilingKeepsItDown) {
  PlayerWorld w;
  w.Floor();
  w.Box("Table", {0, 1.7f, 4}, {4, 0.4f, 4});  // underside at 1.5 m, from z = 2 to 6
  w.MakePlayer();
  w.Step(2);
  engine::Transform& view = w.camera->transform();

  w.Tap(VirtualInput::kCrouch);
  EXPECT_TRUE(w.controller->isCrouching());
  EXPECT_LT(w.cc->height, 1.8f) << "going down at once";
  EXPECT_GT(w.cc->height, w.controller->crouchHeight) << "but not in one frame";
  // Half a second is enough for the change of height to finish, so the checks after it can ask for
  // the final values.
  w.Run(0.5f);
  EXPECT_FLOAT_EQ(w.cc->height, w.controller->crouchHeight);
  // The capsule's centre is measured from the feet, so it has to sink to half the new height; left
  // at 0.9 m, the shorter capsule's bottom would hang above the floor.
  EXPECT_NEAR(w.cc->center.y, 0.5f * w.controller->crouchHeight, 1e-4f)
      << "feet stay on the ground";
  EXPECT_NEAR(view.localPosition().y, 1.1f, 1e-4f);

  // Crouched under the table, a tap does not stand the player up.
  w.Axis(VirtualInput::kVertical, 1.0f);
  // The walk has to end between z = 2 and z = 6, under the table, or the next tap would not meet
  // the ceiling.
  w.Run(2.5f);
  w.Axis(VirtualInput::kVertical, 0.0f);
  EXPECT_NEAR(w.pos().z, w.controller->crouchSpeed * 2.5f, 0.1f) << "fits under it crouched";
  w.Tap(VirtualInput::kCrouch);
  w.Run(0.5f);
  EXPECT_TRUE(w.controller->isCrouching());
  EXPECT_FLOAT_EQ(w.cc->height, w.controller->crouchHeight);

  // Out in the open it stands again, camera back at eye height.
  w.Axis(VirtualInput::kVertical, -1.0f);
  // The body still faces +z, so -1 walks backwards. Three seconds back against 2.5 forward ends
  // behind the starting point, well clear of the table's edge at z = 2.
  w.Run(3.0f);
  w.Axis(VirtualInput::kVertical, 0.0f);
  ASSERT_LT(w.pos().z, 1.0f);
  // This also shows that the refused tap was dropped. Had it been remembered, the player would
  // have stood up by itself on leaving the table, and this tap would crouch it again.
  w.Tap(VirtualInput::kCrouch);
  w.Run(0.5f);
  EXPECT_FALSE(w.controller->isCrouching());
  EXPECT_FLOAT_EQ(w.cc->height, 1.8f);
  EXPECT_NEAR(view.localPosition().y, 1.6f, 1e-4f);
}

TEST(PlayerTest, LookTurnsBodyYawAndCameraPitchBySensitivitySetAtAnyTime) {
  PlayerWorld w;
  w.Floor();
  w.MakePlayer();
  w.Step(2);
  // One frame of 10 units right and 5 up at sensitivity 1: 20° right, 10° up.
  w.Axis(VirtualInput::kCameraX, 10.0f);
  w.Axis(VirtualInput::kCameraY, 5.0f);
  w.Step(1);
  // Each unit turns 2° at sensitivity 1, so 10 units give 20° of yaw. Pitch is negative when
  // looking up, so 5 units up read as -10°.
  EXPECT_NEAR(w.bodyYaw(), 20.0f, 1e-3f);
  EXPECT_NEAR(w.look->pitch(), -10.0f, 1e-3f);
  const glm::vec3 f = w.camera->transform().forward();
  const float yaw = glm::radians(20.0f), up = glm::radians(10.0f);
  // The view combines the body's yaw with the camera's own pitch: the expected vector is 20° round
  // from +z and raised by 10°.
  EXPECT_GT(glm::dot(f, glm::vec3(std::sin(yaw) * std::cos(up), std::sin(up),
                                  std::cos(yaw) * std::cos(up))),
            0.99999f);
  EXPECT_NEAR(w.player->transform().up().y, 1.0f, 1e-5f) << "the body stays upright";

  // The axes are still held, so the next frame adds to the pose: 10 × 2° × 0.5 = 10° more yaw, and
  // 5 × 2° × 2 = 20° more pitch upwards.
  w.look->sensitivityX = 0.5f;
  w.look->sensitivityY = 2.0f;
  w.Step(1);
  EXPECT_NEAR(w.bodyYaw(), 30.0f, 1e-3f);
  EXPECT_NEAR(w.look->pitch(), -30.0f, 1e-3f);
}

// The turn per unit is 2° × turnScale × sensitivity^curve (the sign kept), and the invert hook,
// asked every frame, flips the vertical as soon as it answers otherwise.
TEST(PlayerTest, TheTurnFollowsTheScaleAndCurveAndTheInvertHookLive) {
  PlayerWorld w;
  w.Floor();
  w.MakePlayer();
  w.Step(2);
  struct Case {
    float scale, curve, sensitivity, perUnit;
  };
  // The second case is 2 × 0.5 × √4 = 2. The last is 2 × 1 × -√4 = -4: the power is taken of the
  // size and the sign put back, as a fractional power of a negative number is not real.
  for (const Case& c : {Case{1, 1, 0.5f, 1}, Case{0.5f, 0.5f, 4, 2}, Case{1.5f, 0.4f, 1, 3},
                        Case{1, 0.5f, -4, -4}}) {
    SCOPED_TRACE(testing::Message() << c.scale << " " << c.curve << " " << c.sensitivity);
    w.look->turnScale = c.scale;
    w.look->sensitivityCurve = c.curve;
    EXPECT_NEAR(w.look->TurnPerUnit(c.sensitivity), c.perUnit, 1e-4f);
  }
  // Back to a plain 2° per unit, so the pitch checks below depend on the invert hook alone.
  w.look->turnScale = 1;
  w.look->sensitivityCurve = 1;
  w.look->sensitivityY = 1;
  bool invert = false;
  // The flag is captured by reference, so changing it later changes the hook's answer without
  // installing the hook again.
  kit::fps::KitHooks::Of(*w.e).invertLook = [&invert] { return invert; };
  w.Axis(VirtualInput::kCameraY, 5.0f);
  w.Step(1);
  const float up = w.look->pitch();
  EXPECT_NEAR(up, -10.0f, 1e-3f);
  invert = true;
  w.Step(1);
  // The axis still reads 5, but now adds 10° instead of taking them away, bringing the pitch from
  // -10° back to 0.
  EXPECT_NEAR(w.look->pitch(), up + 10.0f, 1e-3f) << "the same axis now looks down";
}

TEST(PlayerTest, PitchStopsAtItsLimits) {
  struct Case {
    float cameraY;
    float pitch;
  };
  // 100 units ask for 200° in a single frame, far past the limit of 80°, so the very first step
  // has to be clamped.
  for (const Case& c : {Case{100.0f, -80.0f}, Case{-100.0f, 80.0f}}) {
    SCOPED_TRACE(c.cameraY);
    PlayerWorld w;
    w.Floor();
    w.MakePlayer();
    w.Step(1);
    w.Axis(VirtualInput::kCameraY, c.cameraY);
    // Three frames of pushing show that the limit holds while the axis stays held, not just on the
    // frame that reaches it.
    w.Step(3);
    EXPECT_NEAR(w.look->pitch(), c.pitch, 1e-4f);
    EXPECT_NEAR(w.camera->transform().forward().y, -std::sin(glm::radians(c.pitch)), 1e-4f);
  }
}

TEST(PlayerTest, WithTheLookSwitchedOffRotationsWrittenByCodeStay) {
  PlayerWorld w;
  w.Floor();
  w.MakePlayer();
  w.Step(1);
  w.look->lookEnabled = false;
  const glm::quat body = Yaw(-60.0f);
  // The arguments are w, x, y, z. Their squares add up to 0.95, so the quaternion is normalized
  // before use as a rotation.
  const glm::quat view = glm::normalize(glm::quat(0.9f, 0.2f, 0.3f, 0.1f));  // with roll
  w.player->transform().SetRotation(body);
  w.camera->transform().SetLocalRotation(view);
  // The values are read back from the transforms, so the exact comparisons below are not upset by
  // rounding when they were stored.
  const glm::quat bodyWritten = w.player->transform().rotation();
  const glm::quat viewWritten = w.camera->transform().localRotation();
  w.Axis(VirtualInput::kCameraX, 5.0f);
  w.Axis(VirtualInput::kCameraY, 5.0f);
  w.Step(10);
  EXPECT_EQ(w.player->transform().rotation(), bodyWritten);
  EXPECT_EQ(w.camera->transform().localRotation(), viewWritten);

  // Switched on again it turns on from where code left the body.
  w.Axis(VirtualInput::kCameraY, 0.0f);
  // Camera X still reads 5 from before, so the first enabled frame turns the body by 10° from the
  // written -60°.
  w.look->lookEnabled = true;
  w.Step(1);
  EXPECT_NEAR(w.bodyYaw(), -60.0f + 10.0f, 1e-3f);
}

TEST(PlayerTest, TheInputSourceComesFromTheHookInStart) {
  struct Case {
    const char* name;
    int hook;  // 0: empty hook, 1: on-screen, 2: standard
    bool locked;
    // Standard input adds both axes, (5 + 1) × 2° = 12°; on-screen input ignores the mouse,
    // leaving 1 × 2° = 2°.
    float yawPerFrame;  // Mouse X 5 and Camera X 1 each frame, at sensitivity 1
  };
  const Case cases[] = {
      {"on-screen: Camera X only, cursor free", 1, false, 2.0f},
      {"standard: Mouse X and Camera X, cursor locked", 2, true, 12.0f},
      {"empty hook means standard", 0, true, 12.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerWorld w;
    // The hook has to be in place before the player's first frame, because the look asks for its
    // input source in Start. Case 1 needs no change, as PlayerWorld answers true by default.
    if (c.hook == 0) kit::fps::KitHooks::Of(*w.e).useOnScreenInput = nullptr;
    if (c.hook == 2) kit::fps::KitHooks::Of(*w.e).useOnScreenInput = [] { return false; };
    w.Floor();
    w.MakePlayer();
    w.Step(1);
    EXPECT_EQ(w.look->usesOnScreenInput(), c.hook == 1);
    EXPECT_EQ(w.e->input().cursorLockState() == engine::CursorLockMode::Locked, c.locked);
    EXPECT_EQ(w.e->input().cursorVisible(), !c.locked);

    // The mouse moves 50 px right a frame (pointer and raw motion alike): "Mouse X" reads 5.
    glm::vec2 mouse(100, 100);
    // This first placement gets a frame of its own, so the jump to (100, 100) is not counted in
    // the measured turn.
    w.e->input().SetDeviceMousePosition(mouse);
    w.Step(1);
    w.Axis(VirtualInput::kCameraX, 1.0f);
    const float yawBefore = w.bodyYaw();
    for (int i = 0; i < 3; ++i) {
      mouse.x += 50.0f;
      w.e->input().SetDeviceMousePosition(mouse);
      w.e->input().AddDeviceMouseMotion({50, 0});
      w.Step(1);
      ASSERT_FLOAT_EQ(w.e->input().GetAxis("Mouse X"), 5.0f);
    }
    EXPECT_NEAR(w.bodyYaw() - yawBefore, 3 * c.yawPerFrame, 1e-3f);

    w.look->SetEnabled(false);
    EXPECT_EQ(w.e->input().cursorLockState(), engine::CursorLockMode::None)
        << "a disabled look gives the cursor back";
    EXPECT_TRUE(w.e->input().cursorVisible());
  }
}

/// Places an object by code in its Awake, as a level's spawn point does.
class SpawnPoint final : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> who;
  glm::vec3 at{0.0f};
  float yaw = 0.0f;
  // The player and the spawn point share the Level parent, which stays at the origin, so the local
  // position here is also the world position.
  void Awake() override {
    who->transform().SetLocalPosition(at);
    who->transform().SetRotation(Yaw(yaw));
  }
};

TEST(PlayerTest, APosePlacedByCodeInAnotherAwakeStaysAndWalkingStartsFromIt) {
  PlayerWorld w;
  w.Floor();
  engine::GameObject* level = w.e->CreateObject("Level");
  // While the level is inactive its components do not wake, which leaves time to fill in the spawn
  // point's fields before its Awake uses them.
  level->SetActive(false);
  w.MakePlayer({0, 0, 0}, 0.0f, &level->transform());
  engine::GameObject* spawnObject = w.e->CreateObject("Spawn", &level->transform());
  auto* spawn = spawnObject->AddComponent<SpawnPoint>();
  spawn->who = w.player;
  spawn->at = {5, 0, -3};
  spawn->yaw = 135.0f;
  level->SetActive(true);  // the creation pass: the player's components, then the spawn point
  // No input is given for half a second, so a controller or look that wrote back a pose remembered
  // from its own Awake would show up here.
  w.Run(0.5f);
  EXPECT_NEAR(Flat(w.pos(), {5, 0, -3}), 0.0f, 1e-4f);
  EXPECT_NEAR(w.pos().y, 0.0f, 0.02f);
  EXPECT_NEAR(w.bodyYaw(), 135.0f, 1e-3f);

  w.Axis(VirtualInput::kVertical, 1.0f);
  w.Run(0.5f);
  const glm::vec3 moved = w.pos() - glm::vec3(5, 0, -3);
  const float r = glm::radians(135.0f);
  EXPECT_GT(glm::dot(glm::normalize(glm::vec3(moved.x, 0, moved.z)),
                     glm::vec3(std::sin(r), 0, std::cos(r))),
            0.999f);
}

/// Counts the player entering its volume.
class VolumeWatcher final : public engine::Behaviour {
 public:
  int players = 0;
  // Counts entries and not frames spent inside, so one walk through the volume must give exactly
  // 1.
  void OnTriggerEnter(engine::Collider& other) override {
    if (other.gameObject().CompareTag("Player")) ++players;
  }
};

TEST(PlayerTest, ThePrefabSeesThroughTheMainCameraAndItsCapsuleMeetsRaysAndTriggers) {
  engine::RegisterEngineComponents();
  kit::fps::RegisterFpsKitComponents();
  // The scene text names this type, so it has to be registered before the scene is loaded.
  engine::ComponentRegistry::Global().Register<VolumeWatcher>("VolumeWatcher");
  engine::Engine::Config config;
  config.assetDir = GREASEPAINT_ASSET_DIR;
  auto e = std::make_unique<engine::Engine>(engine::Services::ForTests(), config);
  // Trace events are kept from here on; the footstep count at the end reads them back.
  e->trace().SetCapture(true);
  engine::RegisterBuiltInMeshes(e->assets());
  engine::RegisterProceduralTextures(e->assets());
  engine::LoadMaterialLibrary(e->scenes().loader().Parse("materials.json")->root(),
                              "materials.json", e->assets());
  engine::RegisterSoundBank(e->assets(), 1);
  engine::InstallPhysics(*e);
  e->scenes().LoadFromText("Hall", R"({"objects": [
      {"name": "Floor", "position": [0, -0.5, 0], "scale": [40, 1, 40],
       "components": [{"type": "BoxCollider"}]},
      {"name": "Doorway", "position": [0, 1, 6], "scale": [2, 2, 1],
       "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "VolumeWatcher"}]},
      {"prefab": "Player", "position": [0, 0, 0]}
    ]})");
  engine::GameObject* player = e->Find("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->CompareTag("Player"));
  engine::Camera* main = engine::Camera::main();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(&main->transform(), player->transform().Find("MainCamera"));
  EXPECT_EQ(player->GetComponent<FirstPersonLook>()->ViewCamera(), main);
  EXPECT_LE(main->nearClipPlane, 0.05f);
  EXPECT_NEAR(main->transform().position().y, 1.6f, 0.05f);
  ASSERT_GT(main->transform().childCount(), 0);
  engine::GameObject& hands = main->transform().GetChild(0)->gameObject();
  EXPECT_EQ(hands.name(), "Torch");
  EXPECT_FALSE(hands.GetComponentsInChildren<engine::MeshRenderer>().empty());

  test::StepFrames(*e, 2);
  engine::RaycastHit hit;
  // The ray starts 3 m behind the player at 1 m height and runs along +z, so it meets the
  // capsule's back before the doorway at z = 6.
  ASSERT_TRUE(engine::Physics::Of(*e).Raycast({{0, 1, -3}, {0, 0, 1}}, 10.0f, &hit));
  EXPECT_EQ(hit.gameObject, player) << "rays meet the player's capsule";
  EXPECT_NEAR(hit.distance, 3.0f - 0.35f, 0.02f);

  // The game hides the hands; walking through the doorway goes on, with footsteps.
  hands.SetActive(false);
  // Earlier events are thrown away so that only sounds made during the walk are counted.
  e->trace().ClearCaptured();
  auto& vi = VirtualInput::Of(*e);
  vi.SetAxis(VirtualInput::kVertical, vi.NewSource(), 1.0f);
  test::StepFrames(*e, 150);  // 2.5 s: about 8.75 m
  EXPECT_GT(player->transform().position().z, 8.0f);
  auto* watcher = e->Find("Doorway")->GetComponent<VolumeWatcher>();
  EXPECT_EQ(watcher->players, 1) << "the trigger volume sees the player";
  int steps = 0;
  for (const auto& ev : test::CapturedEvents(e->trace(), "sound")) {
    if (ev["path"] == "Player" && ev["action"] == "play") ++steps;
  }
  // 8.75 m at 1.6 m a step gives 5 footsteps; asking for 4 leaves room for the start of the walk.
  EXPECT_GE(steps, 4) << "a footstep about every 1.6 m";
  const std::string clip = player->GetComponent<engine::AudioSource>()->clip.name;
  EXPECT_TRUE(clip == "Footstep1" || clip == "Footstep2" || clip == "Footstep3") << clip;
  EXPECT_EQ(e->log().problemCount(), 0);
}

}  // namespace
