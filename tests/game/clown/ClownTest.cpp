// The clown (patrol, escape chase, footsteps), the companion and the level-8 director on a plain
// floor: two patrol points, the player across the floor, the
// gameplay controller's groups, the sound registry, the fade overlay and the failure panel.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "game/GameSetup.h"
#include "game/GameTestSupport.h"
#include "game/clown/ClownFootstepsHandler.h"
#include "game/clown/ClownHandler.h"
#include "game/clown/ClownHandler1.h"
#include "game/clown/ClownScare.h"
#include "game/clown/FollowPlayer.h"
#include "game/core/ComfortSettings.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerPrefs.h"
#include "kit/fps/FirstPersonController.h"
#include "kit/fps/FirstPersonLook.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

namespace game {
namespace {

// Fixed length of a stepped frame. Tests turn seconds into frames by dividing by it, and a
// tolerance of 0.02 s leaves little more than one frame (about 0.0167 s) of slack.
constexpr double kFrame = 1.0 / 60.0;

// The object and its clip share the name, so a sound placed under "Sounds" is found in the trace
// as "Sounds/<name>". With playOnAwake off, merely loading the scene does not start it.
std::string Source(const std::string& name) {
  return R"({"name": ")" + name + R"(", "components": [{"type": "AudioSource", "clip": ")" + name +
         R"(", "playOnAwake": false}]})";
}

// Panels start inactive, so finding one active later proves that the game opened it.
std::string Panel(int i) {
  return R"({"name": "Panel)" + std::to_string(i) + R"(", "active": false,
             "components": [{"type": "RectTransform"}]})";
}

// Builds the scene text by splicing. `clownHandler` lands after the comma that follows the
// NavMeshAgent, so it must hold at least one component and may hold several joined by commas, with
// none in front. `extra` follows the last object directly, so it must bring its own leading comma;
// left empty, it adds nothing.
std::string Scene(const std::string& clownHandler, const glm::vec3& player,
                  const std::string& extra = "") {
  std::string panels;
  // Panels and popups are numbered by the same index, so entry 1 of the popups list is
  // "UI/Panel1", the panel the failure checks look for.
  for (int i = 0; i < 9; ++i) panels += (i ? ", " : "") + Panel(i);
  std::string popups;
  for (int i = 0; i < 9; ++i)
    popups += std::string(i ? ", " : "") + "\"UI/Panel" + std::to_string(i) + "\"";
  // With a unit box, the floor's centre at -0.1 and height of 0.2 put its surface at y = 0, the
  // height at which the player, the clown and the patrol points are placed. It reaches 15 m from
  // the origin on each side, which bounds the positions a test can use on it.
  return R"({"objects": [
    {"name": "Floor", "static": true, "position": [0, -0.1, 0], "scale": [30, 0.2, 30],
     "components": [{"type": "MeshRenderer", "mesh": "Box", "materials": ["Concrete"]},
                    {"type": "BoxCollider"}]},
    {"name": "Patrol", "children": [{"name": "P0", "position": [-6, 0, 8]},
                                    {"name": "P1", "position": [6, 0, 8]}]},
    {"prefab": "Player", "position": [)" +
         std::to_string(player.x) + ", " + std::to_string(player.y) + ", " +
         std::to_string(player.z) + R"(]},
    {"prefab": "Clown", "name": "Clown", "position": [0, 0, 8],
     "components": [{"type": "NavMeshAgent", "speed": 1.6, "stoppingDistance": 0.3,
                     "acceleration": 6, "angularSpeed": 180}, )" +
         clownHandler + R"(],
     "children": [{"name": "Smoke", "active": false}, {"name": "Face", "position": [0, 1.7, 0.15]}]},
    {"name": "Sounds", "components": [{"type": "SoundController", "clownNotice": "Sounds/clownNotice",
       "clownBlow": "Sounds/clownBlow", "clownLaugh": "Sounds/clownLaugh",
       "PlayerFaint": "Sounds/PlayerFaint"}],
     "children": [)" +
         Source("clownNotice") + ", " + Source("clownBlow") + ", " + Source("clownLaugh") + ", " +
         Source("PlayerFaint") + R"(]},
    {"name": "UI", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
     "children": [
       {"name": "Hud", "components": [{"type": "RectTransform"}, {"type": "Canvas"}]},
       {"name": "Pause", "components": [{"type": "RectTransform"}]},
       {"name": "Hint", "components": [{"type": "RectTransform"}]},
       {"name": "Controls", "components": [{"type": "RectTransform"}]},
       {"name": "Objective", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup"}]},
       {"name": "Fade", "components": [{"type": "RectTransform"}, {"type": "Image"},
                                       {"type": "CanvasGroup", "alpha": 0}]},
       )" +
         panels + R"(]},
    {"name": "Systems", "components": [
       {"type": "ResetVariables"},
       {"type": "GamePlayScript", "popups": [)" +
         popups + R"(], "canvas": "UI",
        "firstPersonCanvas": "UI/Hud", "pause": "UI/Pause", "hint": "UI/Hint",
        "mobileControls": "UI/Controls", "textBg": "UI/Objective"},
       {"type": "Game_Controller", "player": "Player", "mainCamera": "Player/MainCamera",
        "clown": "Clown"},
       {"type": "FadeScript", "fadeImg": "UI/Fade"}]})" +
         extra + R"(
  ]})";
}

// Both patrol points lie 6 m from the clown's start at (0, 0, 8), one on either side, so the first
// walk is equally long whichever is drawn. There is no leading comma, because the text goes
// straight into the clown's component list; tests append further components with ", ".
const std::string kHandler =
    R"({"type": "ClownHandler", "positions": ["Patrol/P0", "Patrol/P1"], "smoke": "Clown/Smoke",
        "lookAtTarget": "Clown/Face"})";

// Holds one engine and looks objects up by path on every call instead of caching them, so the
// helpers stay valid when a test replaces the engine or loads its own scene.
class ClownHandlerTest : public ::testing::Test {
 protected:
  // The scare test also calls this by hand to start a second engine within one test, so whatever a
  // fresh case needs belongs here.
  void SetUp() override {
    e = gametest::MakeGameEngine();
    _PlayerPrefs::SetCurrentLevelNumber(5);
  }

  // Runs one frame after loading, so components have had an update before the test touches them.
  // Frame counts in the tests start after this one.
  void Load(const glm::vec3& player = {0, 0, -10}, const std::string& handler = kHandler,
            const std::string& extra = "") {
    e->scenes().LoadFromText("Clown", Scene(handler, player, extra));
    Step();
  }
  void Step(int frames = 1) { test::StepFrames(*e, frames, kFrame); }
  double Now() const { return e->time().time(); }

  engine::GameObject* Find(const std::string& path) {
    // A missing path is recorded as a failure but does not end the test; null is still returned.
    engine::GameObject* found = test::FindPath(*e, path);
    if (!found) ADD_FAILURE() << "no object at " << path;
    return found;
  }
  ClownHandler& clown() { return *Find("Clown")->GetComponent<ClownHandler>(); }
  engine::NavMeshAgent& agent() { return *Find("Clown")->GetComponent<engine::NavMeshAgent>(); }
  const std::string& state() {
    return Find("Clown")->GetComponent<engine::Animator>()->currentState();
  }

  /// Game time of the first `sound` play of `path` (−1: none).
  double Played(const std::string& path, const std::string& action = "play") const {
    // Returns at the first match, so later plays of the same sound go unnoticed here. Tests that
    // care about repeats count the events themselves.
    for (const auto& ev : test::CapturedEvents(e->trace(), "sound")) {
      if (ev["path"] == path && ev["action"] == action) return ev["t"].get<double>();
    }
    // The negative value also makes time checks fail when the sound is absent: with a notice at
    // 0.6 s, the difference is -1.6, nowhere near an expected 4.5.
    return -1.0;
  }
  // Collects every haptic in the captured trace, in order. Comparing the whole list therefore
  // catches an extra or misplaced one as well as a missing one.
  std::vector<std::string> Haptics() const {
    std::vector<std::string> out;
    for (const auto& ev : test::CapturedEvents(e->trace(), "haptic")) out.push_back(ev["type"]);
    return out;
  }

  /// Steps until the clown has noticed the player; returns the game time of the notice.
  double StepUntilNoticed() {
    // The flag is tested before each step, so stepping ends on the very frame that sets it. The
    // returned time is the zero point for the offsets that tests measure, and ten frames is the
    // longest delay accepted.
    for (int i = 0; i < 10 && !clown().noticed(); ++i) Step();
    EXPECT_TRUE(clown().noticed());
    return Now();
  }

  std::unique_ptr<engine::Engine> e;
};

TEST_F(ClownHandlerTest, PatrolsWalkingToAPointAndPausingFourToFiveSecondsThere) {
  Load();
  ASSERT_NE(clown().destination(), nullptr);
  Step(10);
  EXPECT_EQ(state(), "Walk1");
  // Walk to the point (6 m at 1.6 m/s), then stand; a new point is drawn 3 or 4 s after arriving
  // and the walk resumes 1 s after that (the same point again means another pause).
  double arrived = -1;
  // The walk takes about 6 / 1.6 = 3.75 s plus the time to speed up, so 12 s is only a cap that
  // keeps a stuck clown from looping forever.
  for (int i = 0; i < 60 * 12 && arrived < 0; ++i) {
    Step();
    if (state() == "Idle") arrived = Now();
  }
  ASSERT_GT(arrived, 0.0);
  EXPECT_LT(glm::distance(Find("Clown")->transform().position(), clown().destination()->position()),
            0.5f);
  // Each draw may give the point it stands on again (with the test seed, several times running).
  double leftAt = -1;
  // A repeated draw of the same point adds another whole pause, hence the generous cap of 90 s.
  for (int i = 0; i < 60 * 90 && leftAt < 0; ++i) {
    Step();
    if (state() == "Walk1") leftAt = Now();
  }
  ASSERT_GT(leftAt, 0.0) << "the clown goes on to another point";
  // The shortest pause is 3 s until the draw plus 1 s until the walk. Only the lower bound is
  // checked, since repeated draws can lengthen the stay.
  EXPECT_GE(leftAt - arrived, 4.0 - 1e-3);
  EXPECT_FALSE(clown().noticed());
  EXPECT_EQ(agent().speed, 1.6f) << "the patrol keeps the scene's agent values";
}

TEST_F(ClownHandlerTest, ASeenPlayerLosesEveryControlAndFaintsLaughedAtUntilTheLevelFails) {
  Load();
  Step(30);
  // The flag is set directly, so the test covers what follows detection and does not depend on the
  // clown actually seeing the player.
  GameManager::Instance().isPlayerDetect = true;
  const double notice = StepUntilNoticed();
  EXPECT_EQ(agent().speed, 3.0f);
  EXPECT_EQ(agent().stoppingDistance, 3.0f);
  EXPECT_EQ(state(), "Walk2");
  EXPECT_NEAR(Played("Sounds/clownNotice"), notice, 1e-6);
  EXPECT_EQ(Haptics(), std::vector<std::string>{"Warning"});
  for (const char* hidden : {"UI/Pause", "UI/Hint", "UI/Controls", "UI/Objective"}) {
    EXPECT_FALSE(Find(hidden)->activeSelf()) << hidden;
  }
  EXPECT_FALSE(Find("UI/Hud")->GetComponent<engine::Canvas>()->enabled());
  engine::GameObject* player = Find("Player");
  EXPECT_TRUE(player->GetComponent<kit::fps::FirstPersonController>()->playerFrozen);
  EXPECT_FALSE(player->GetComponent<kit::fps::FirstPersonLook>()->lookEnabled);
  const engine::Transform& camera = Find("Player/MainCamera")->transform();
  EXPECT_FALSE(camera.GetChild(0)->gameObject().activeSelf()) << "the torch goes out of view";

  // The view is held on the clown's face every frame while it walks up.
  Step(40);
  // A dot product above 0.999 between unit vectors means the view is within about 2.6 degrees of
  // the face.
  const glm::vec3 toFace =
      glm::normalize(Find("Clown/Face")->transform().position() - camera.position());
  EXPECT_GT(glm::dot(camera.forward(), toFace), 0.999f);

  // Game time stands still once the level has failed, so the steps are counted, not timed.
  const auto stepTo = [&](double sinceNotice) {
    // Offsets count from the notice and do not add up: stepTo(7.7) followed by stepTo(8.2) runs
    // only half a second more. The 600-frame cap ends the loop if game time has stopped, and the
    // 1e-9 keeps rounding in the summed time from costing an extra frame.
    for (int i = 0; i < 600 && Now() < notice + sinceNotice - 1e-9; ++i) Step();
  };
  const auto* fade = Find("UI/Fade")->GetComponent<engine::CanvasGroup>();
  // Stops just short of the fade's start at 7.8 s, so the alpha must still be exactly zero, while
  // the faint and the laugh already lie in the past.
  stepTo(7.7);
  EXPECT_EQ(fade->alpha, 0.0f);
  EXPECT_NEAR(Played("Sounds/PlayerFaint") - notice, 4.5, 0.02);
  EXPECT_EQ(Haptics(), (std::vector<std::string>{"Warning", "MediumImpact"}));
  EXPECT_NEAR(Played("Sounds/clownLaugh") - notice, 5.3, 0.02);
  EXPECT_EQ(state(), "Laugh");
  EXPECT_TRUE(clown().frozen());
  // The clown starts about 18 m away and covers at most 15 m at 3 m/s before it freezes at 5.0 s.
  // It never gets within its 3 m range, so there is no throw and no smoke.
  EXPECT_FALSE(Find("Clown/Smoke")->activeSelf());
  // Full black by 8.2 s leaves the fade at most 0.4 s, and the level must not have failed yet at
  // that point.
  stepTo(8.2);
  EXPECT_GE(fade->alpha, 1.0f) << "the fade to black began at 7.8 s";
  EXPECT_FALSE(GameManager::Instance().gameover);
  stepTo(9.35);
  EXPECT_TRUE(GameManager::Instance().gameover);
  EXPECT_TRUE(Find("UI/Panel1")->activeSelf()) << "the failure panel";
  EXPECT_EQ(e->time().timeScale(), 0.0f);
}

TEST_F(ClownHandlerTest, InRangeItThrowsAndTheSmokeAndBlowComeOnceAboutASecondLater) {
  Load({0, 0, 6});  // 2 m from the clown: in the chase's 3 m range at once
  // Kept short so that the patrol, at 1.6 m/s, cannot carry the clown out of range before the
  // notice.
  Step(4);
  GameManager::Instance().isPlayerDetect = true;
  const double notice = StepUntilNoticed();
  EXPECT_EQ(state(), "Throw");
  Step(static_cast<int>(1.2 / kFrame));
  EXPECT_TRUE(Find("Clown/Smoke")->activeSelf());
  EXPECT_NEAR(Played("Sounds/clownBlow") - notice, 1.05, 0.02);
  int blows = 0;
  // Together with the 1.2 s above, this reaches about 3.2 s after the notice, with the player in
  // range throughout: long enough for a second blow to show up if the throw repeated.
  Step(static_cast<int>(2.0 / kFrame));
  for (const auto& ev : test::CapturedEvents(e->trace(), "sound")) {
    blows += ev["path"] == "Sounds/clownBlow" && ev["action"] == "play";
  }
  EXPECT_EQ(blows, 1) << "the blow comes once, however long the player stays in range";
  // From the freeze (5.0 s) the clown chooses no animation: the laugh (5.3 s) stays.
  Step(static_cast<int>(3.0 / kFrame));
  EXPECT_EQ(state(), "Laugh");
  Step(30);
  EXPECT_EQ(state(), "Laugh");
}

TEST_F(ClownHandlerTest, TheStrikeScaresWithLightZoomShakeAndFlashButReducedMotionOnlyLightsIt) {
  struct Case {
    bool reduced;
    bool moves;  // zoom, shake and flash
    // Upper limit for the vignette during the first second, not its expected peak. Both cases
    // share the lower limit of 0.2, so reduced motion must soften the vignette without removing
    // it.
    float vignette;
  };
  for (const Case c : {Case{false, true, 0.75f}, Case{true, false, 0.35f}}) {
    SCOPED_TRACE(c.reduced ? "reduced motion" : "default");
    // Destroys the old engine first. Assigning in SetUp alone would build the new one while the
    // old one was still alive. Pointers taken from the previous case are dead from here on.
    e.reset();
    SetUp();
    ComfortSettings::SetReducedMotion(c.reduced);
    Load({0, 0, 6}, kHandler + R"(, {"type": "ClownScare", "faceLight": "Lamp"})",
         R"(, {"name": "Lamp", "components": [{"type": "Light", "enabled": false}]})");
    // The face light hangs under the face, as in the game.
    auto* light = Find("Lamp")->GetComponent<engine::Light>();
    // The lamp is no longer a root object after this, so the Light pointer is fetched by its short
    // path beforehand.
    Find("Lamp")->transform().SetParent(&Find("Clown/Face")->transform(), false);
    auto* scare = Find("Clown")->GetComponent<ClownScare>();
    auto* camera = Find("Player/MainCamera")->GetComponent<engine::Camera>();
    // Taken before the strike as the baseline: with reduced motion the field of view must stay
    // exactly at this value.
    const float fov = camera->fieldOfView;
    Step(4);
    GameManager::Instance().isPlayerDetect = true;
    StepUntilNoticed();
    // Stops on the frame of the strike, since the flash and shake checks below need their values
    // while they are still strong. The blow is due after about 1.05 s, well within the 120 frames.
    for (int i = 0; i < 120 && !scare->struck(); ++i) Step();
    ASSERT_TRUE(scare->struck()) << "the blow strikes";
    EXPECT_TRUE(Find("Clown/Smoke")->activeSelf());
    EXPECT_TRUE(light->enabled());
    EXPECT_GT(light->intensity, 1.0f);
    const auto events = test::CapturedEvents(e->trace(), "scare");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["flash"], c.moves);
    EXPECT_EQ(events[0]["shake"], c.moves);
    EXPECT_EQ(events[0]["zoom"], c.moves);
    // Comparing the two booleans checks both directions: the flash must exceed the threshold when
    // motion is allowed and must stay below it when it is not. The shake line works the same way.
    EXPECT_EQ(scare->flashAlpha() > 0.5f, c.moves);
    EXPECT_EQ(scare->shakeDegrees() > 1.0f, c.moves);
    float most = 0.0f;
    for (int i = 0; i < 60; ++i) {  // the first second
      Step();
      EXPECT_LE(scare->vignetteAlpha(), c.vignette + 1e-4f);
      if (!c.moves) {
        EXPECT_EQ(scare->flashAlpha(), 0.0f);
        EXPECT_EQ(scare->shakeDegrees(), 0.0f);
        EXPECT_EQ(camera->fieldOfView, fov);
      }
      most = std::max(most, scare->vignetteAlpha());
    }
    EXPECT_GT(most, 0.2f);
    EXPECT_EQ(scare->flashAlpha() < 0.01f, true) << "the flash has died away";
    // One second on, the zoom has settled and is held at its target, so an exact comparison is
    // possible.
    EXPECT_EQ(camera->fieldOfView, c.moves ? scare->zoomFieldOfView : fov);
    // The shake is over and the view is back on the face.
    Step(10);
    const engine::Transform& view = camera->transform();
    const glm::vec3 toFace =
        glm::normalize(Find("Clown/Face")->transform().position() - view.position());
    EXPECT_GT(glm::dot(view.forward(), toFace), 0.999f);
  }
  // The last case leaves reduced motion on, so the default is put back for whatever runs next.
  ComfortSettings::SetReducedMotion(false);
}

TEST_F(ClownHandlerTest, ABlowBegunInRangeComesOnTimeAfterThePlayerIsOutOfRange) {
  Load({0, 0, 6});
  Step(4);
  GameManager::Instance().isPlayerDetect = true;
  const double notice = StepUntilNoticed();
  ASSERT_EQ(state(), "Throw");
  Find("Player")->transform().SetPosition({0, 0, -12});  // 20 m off, the player frozen there
  Step(10);
  // The clown has already gone back to walking, so the blow checked below cannot depend on the
  // throw animation or on the player still being near.
  EXPECT_EQ(state(), "Walk2");
  Step(static_cast<int>(1.2 / kFrame));
  EXPECT_NEAR(Played("Sounds/clownBlow") - notice, 1.05, 0.02);
  EXPECT_TRUE(Find("Clown/Smoke")->activeSelf());
}

TEST_F(ClownHandlerTest, AnEscapedPlayerSuspendsEverythingEvenTheCatch) {
  Load();
  // Both flags are set with no frame in between, so the clown never sees a detected player who has
  // not escaped.
  GameManager::Instance().isPlayerEscaped = true;
  GameManager::Instance().isPlayerDetect = true;
  const glm::vec3 at = Find("Clown")->transform().position();
  Step(120);
  EXPECT_FALSE(clown().noticed());
  EXPECT_TRUE(Played("Sounds/clownNotice") < 0);
  // An ongoing patrol would cover about 3 m in these two seconds. The 0.3 m only allows for the
  // clown coasting to a stop after the frame that Load ran.
  EXPECT_LT(glm::distance(Find("Clown")->transform().position(), at), 0.3f);
}

TEST_F(ClownHandlerTest, NoPatrolPointIsAnErrorAndTheClownStandsStill) {
  std::vector<std::string> errors;
  // The sink is attached before loading, so an error raised while the scene loads or in its first
  // frame is caught too.
  e->log().AddSink([&errors](engine::LogLevel level, std::string_view line) {
    if (level == engine::LogLevel::Error) errors.emplace_back(line);
  });
  Load({0, 0, -10}, R"({"type": "ClownHandler"})");
  Step(60);
  // Exactly one error after 60 frames means it is reported once and not on every update.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("patrol point"), std::string::npos);
  EXPECT_EQ(clown().destination(), nullptr);
}

// ---- the escape chase, the companion, the footsteps, the level-8 director --------------------

const std::string kChase =
    R"({"type": "ClownHandler1", "enabled": false, "smoke": "Clown/Smoke",
        "lookAtTarget": "Clown/Face"})";

/// The rescued friend (following on an agent, off until a test switches it on) and the level-8
/// director with its escape sound.
const std::string kLevel8 = R"(,
    {"prefab": "Friend", "name": "Friend", "position": [2, 0, -6],
     "components": [{"type": "NavMeshAgent", "speed": 3, "stoppingDistance": 1.5},
                    {"type": "FollowPlayer", "enabled": false}]},
    {"name": "Director", "components": [{"type": "L8Script", "kid": "Friend",
       "escapeSound": "Director/EscapeSound", "door1": "Director/Door1", "door2": "Director/Door2"}],
     "children": [)" + Source("EscapeSound") +
                            R"(,
       {"name": "Door1", "components": [{"type": "BoxCollider", "enabled": false}]},
       {"name": "Door2", "components": [{"type": "BoxCollider", "enabled": false}]}]})";

// Adds the escape to the patrol fixture. The chase component is loaded disabled, so nothing runs
// until a test calls Escape, which first raises the escaped flag that silences the patrol handler
// and then enables the chase.
class EscapeChase : public ClownHandlerTest {
 protected:
  void Escape() {
    GameManager::Instance().isPlayerEscaped = true;
    Find("Clown")->GetComponent<ClownHandler1>()->SetEnabled(true);
  }
  ClownHandler1& chase() { return *Find("Clown")->GetComponent<ClownHandler1>(); }
};

TEST_F(EscapeChase, RunsAfterThePlayerAndCatchesInRangeHidingTheFriendAndFailingLater) {
  Load({0, 0, -12}, kHandler + ", " + kChase, kLevel8);
  Step(10);
  Escape();
  Step(5);
  EXPECT_TRUE(chase().chasing());
  EXPECT_EQ(agent().speed, 4.0f);
  EXPECT_EQ(agent().stoppingDistance, 3.0f);
  EXPECT_EQ(Haptics(), std::vector<std::string>{"Warning"});
  EXPECT_FALSE(clown().noticed()) << "the patrol is silent once the player escaped";

  // The clown closes 20 m at 4 m/s; the catch begins below 4 m, straight line.
  double caughtAt = -1;
  // From 20 m to under 4 m is 16 m, or about 4 s at 4 m/s, so the 10 s cap leaves ample room.
  for (int i = 0; i < 60 * 10 && caughtAt < 0; ++i) {
    Step();
    if (chase().caught()) caughtAt = Now();
  }
  ASSERT_GT(caughtAt, 0.0);
  EXPECT_LT(
      glm::distance(Find("Clown")->transform().position(), Find("Player")->transform().position()),
      4.0f);
  // The catch alone changes nothing yet: game-over and the hidden friend come with the set-up 0.55
  // s later, which the next step of 0.6 s just passes.
  EXPECT_FALSE(GameManager::Instance().gameover);
  EXPECT_TRUE(Find("Friend")->activeSelf());
  Step(static_cast<int>(0.6 / kFrame));
  EXPECT_TRUE(GameManager::Instance().gameover) << "set at the catch set-up, 0.55 s on";
  EXPECT_FALSE(Find("Friend")->activeSelf());
  EXPECT_FALSE(Find("UI/Pause")->activeSelf());
  EXPECT_TRUE(Find("Player")->GetComponent<kit::fps::FirstPersonController>()->playerFrozen);
  for (int i = 0; i < 60 * 12 && !Find("UI/Panel1")->activeSelf(); ++i) Step();
  EXPECT_TRUE(Find("UI/Panel1")->activeSelf()) << "an early game-over does not hold the panel back";
  // Measured from the catch, so the panel opens about 9.3 s after the set-up that raised the
  // game-over flag. The clock is exact here because the loop ends on the frame that shows the
  // panel.
  EXPECT_NEAR(Now() - caughtAt, 9.85, 0.03);
  EXPECT_EQ(e->time().timeScale(), 0.0f);
}

TEST_F(EscapeChase, AClownAlreadyInRangeCatchesBeforeItsAnnouncementAndBothHappen) {
  // The patrol handler is left out and the player stands 2 m away, so the clown is in catching
  // range from the chase's first frame.
  Load({0, 0, 6}, kChase, kLevel8);
  Step(1);
  Escape();
  Step(1);
  // On that first frame the catch is already set while the chase is not yet announced. Five frames
  // later the announcement has come as well, so an early catch does not cancel it.
  EXPECT_TRUE(chase().caught());
  EXPECT_FALSE(chase().chasing());
  Step(5);
  EXPECT_TRUE(chase().chasing());
}

TEST_F(EscapeChase, TheFriendRunsAfterThePlayerStandsWhenCloseAndKeepsItsGoalInACutScene) {
  Load({0, 0, -12}, kHandler, kLevel8);
  engine::GameObject* friendObject = Find("Friend");
  friendObject->GetComponent<FollowPlayer>()->SetEnabled(true);
  Step(10);
  EXPECT_EQ(friendObject->GetComponent<engine::Animator>()->currentState(), "Run");
  // The friend starts about 6.3 m from the player and runs at 3 m/s, so three seconds are enough
  // to arrive. The 1.8 m checked below is its 1.5 m stopping distance plus a margin.
  Step(180);
  EXPECT_EQ(friendObject->GetComponent<engine::Animator>()->currentState(), "Idle1");
  EXPECT_LT(
      glm::distance(friendObject->transform().position(), Find("Player")->transform().position()),
      1.8f);
  const glm::vec3 goal = friendObject->GetComponent<engine::NavMeshAgent>()->destination();
  // An inactive player stands for the cut scene. Moving it afterwards gives the friend something
  // to chase, so an unchanged goal proves that following is suspended and not merely that the
  // player stood still.
  Find("Player")->SetActive(false);
  Find("Player")->transform().SetPosition({8, 0, 0});
  Step(30);
  EXPECT_EQ(friendObject->GetComponent<engine::NavMeshAgent>()->destination(), goal);
}

TEST_F(EscapeChase, TheDirectorStandsTheFriendAndPlaysTheEscapeSoundOnGameTime) {
  Load({0, 0, -12}, kHandler, kLevel8);
  EXPECT_EQ(Find("Friend")->GetComponent<engine::Animator>()->currentState(), "Idle1");
  // The scene text loads both door colliders disabled, so finding them enabled shows that the
  // director switched them on.
  EXPECT_TRUE(Find("Director/Door1")->GetComponent<engine::BoxCollider>()->enabled());
  EXPECT_TRUE(Find("Director/Door2")->GetComponent<engine::BoxCollider>()->enabled());
  Step(30);
  e->time().SetTimeScale(0.0f);
  // Two seconds of frames at time scale 0. A wait that ran on real time would pass 1.5 s here and
  // play the sound during the pause.
  Step(120);
  EXPECT_LT(Played("Director/EscapeSound"), 0.0) << "the wait stands still with time";
  e->time().SetTimeScale(1.0f);
  Step(60);
  EXPECT_NEAR(Played("Director/EscapeSound"), 1.5, kFrame + 1e-6);
}

TEST_F(ClownHandlerTest, AFootStepsOncePerContactOnTheDefaultLayerAfterItsDelay) {
  Load();
  engine::GameObject* foot = e->CreateObject("Foot");
  // Kept inactive while it is put together, so the components first run with their settings
  // complete, playOnAwake off and the delay set.
  foot->SetActive(false);
  foot->transform().SetPosition({50, 20, 50});  // away from everything: only the contacts below
  auto* source = foot->AddComponent<engine::AudioSource>();
  source->playOnAwake = false;
  // 4800 zero samples at 48 kHz make a silent clip of 0.1 s; the test only needs the play event.
  source->clip = {"Footstep",
                  engine::AudioClip::FromSamples("Footstep", 1, 48000, std::vector<float>(4800))};
  foot->AddComponent<engine::BoxCollider>()->isTrigger = true;
  foot->AddComponent<ClownFootstepsHandler>()->delay = 0.3f;
  foot->SetActive(true);
  auto* floor = Find("Floor")->GetComponent<engine::BoxCollider>();
  engine::GameObject* hud = Find("UI/Hud");
  hud->SetLayer(5);  // "UI"
  hud->AddComponent<engine::BoxCollider>();
  Step();
  auto& steps = *foot->GetComponent<ClownFootstepsHandler>();
  const auto sounds = [&] {
    int n = 0;
    for (const auto& ev : test::CapturedEvents(e->trace(), "sound"))
      n += ev["path"] == "Foot" && ev["action"] == "play";
    return n;
  };
  // Contacts are delivered by calling the handler directly, which fixes the frame of each one
  // without relying on physics.
  steps.OnTriggerEnter(*hud->GetComponent<engine::BoxCollider>());  // the UI layer: nothing
  Step(30);
  EXPECT_EQ(sounds(), 0);
  steps.OnTriggerEnter(*floor);
  Step(6);
  steps.OnTriggerEnter(*floor);  // while the step waits: ignored
  // 16 frames after the first contact is about 0.27 s, still short of the 0.3 s delay.
  Step(10);
  EXPECT_EQ(sounds(), 0);
  Step(6);
  // Now 22 frames (0.37 s) after the first contact but only 16 after the second. One sound here
  // shows that the second contact neither added a step nor restarted the wait.
  EXPECT_EQ(sounds(), 1);
  steps.OnTriggerEnter(*floor);  // within the 0.2 s after it: ignored
  // Half a second outlasts both the 0.3 s delay and the 0.2 s pause. Had the contact above
  // counted, its sound would fall in this span and the final total would be 3, not 2.
  Step(30);
  steps.OnTriggerEnter(*floor);
  Step(30);
  EXPECT_EQ(sounds(), 2);
}

}  // namespace
}  // namespace game
