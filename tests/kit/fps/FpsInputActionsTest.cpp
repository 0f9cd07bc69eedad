// The QA actions "aim" and "walk", played through a parsed input script.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlayerFixture.h"
#include "engine/qa/InputScript.h"
#include "kit/fps/FpsInputActions.h"
#include "support/TraceEvents.h"

namespace {

using kit::fps::playertest::Flat;
using kit::fps::playertest::PlayerWorld;

/// The player world with the kit's actions on a script applied at the start of each frame.
struct ScriptWorld : PlayerWorld {
  // Each test gives this script its lines through Play, and the system added below applies it
  // every frame.
  engine::InputScript script;
  ScriptWorld() {
    // The actions must be known before Play parses a line, because their arguments are checked
    // during parsing, as the last test here shows.
    kit::fps::RegisterFpsInputActions(script);
    // The system keeps a pointer to this world, so the world has to stay where it was built. The
    // script is handed the engine's real time since start-up, not the time since Play.
    e->AddSystem(engine::FramePhase::InputFeed,
                 [this] { script.Apply(*e, e->time().realtimeSinceStartup()); });
  }
  // A failed ASSERT leaves only this function. The calling test records the failure and carries on
  // with its remaining steps.
  void Play(const std::string& text) {
    std::string error;
    ASSERT_TRUE(script.Parse(text, "test", &error)) << error;
  }
  // Matches part of a warning, so a case can name just the words that matter to it.
  bool Warned(const std::string& part) const {
    return std::any_of(warnings.begin(), warnings.end(),
                       [&](const std::string& w) { return w.find(part) != std::string::npos; });
  }
};

/// A walkable 20 × 20 m floor with a wall across the middle (x = 0, z from -4 to 4).
void WalledFloor(ScriptWorld& w) {
  // Centred at y = -0.1 and 0.2 thick, the floor has its top at y = 0, the height where the tests
  // put the player.
  w.Box("Floor", {0, -0.1f, 0}, {20, 0.2f, 20}, true);
  w.Box("Wall", {0, 1, 0}, {0.4f, 2, 8}, true);
}

TEST(FpsInputActionsTest, WalkTakesThePlayerAroundAWallToTheTargetAtWalkingSpeed) {
  ScriptWorld w;
  WalledFloor(w);
  w.MakePlayer({-4, 0, 0}, 0.0f);
  engine::GameObject* goal = w.e->CreateObject("Chest");
  // The straight line from (-4, 0) to (4, 0.5) crosses x = 0 at z = 0.25, well inside the wall, so
  // walking directly cannot succeed.
  goal->transform().SetPosition({4, 0, 0.5f});
  w.Play(R"({"at": 0.05, "do": "walk", "target": "Chest"})");
  w.Step(1);

  float longest = 0.0f;
  float facing = 1.0f;  // smallest cosine between the body's facing and its motion
  bool wentAround = false;
  // 480 frames, 8 s at the 60 frames a second that the speed check below assumes.
  for (int i = 0; i < 60 * 8; ++i) {
    const glm::vec3 before = w.pos();
    w.Step(1);
    const glm::vec3 step = w.pos() - before;
    const float len = glm::length(glm::vec2(step.x, step.z));
    longest = std::max(longest, len);
    // The length test also keeps a zero step away from normalize, for example once the player has
    // arrived.
    if (len > 1e-3f && i > 60) {
      // Once under way (after the first turn), the body faces where it walks.
      const glm::vec3 f = w.player->transform().forward();
      facing = std::min(facing, glm::dot(glm::normalize(glm::vec3(step.x, 0, step.z)),
                                         glm::normalize(glm::vec3(f.x, 0, f.z))));
    }
    // The wall ends at z = -4 and 4, so a player who never passes those values can only have gone
    // through it.
    if (std::abs(w.pos().z) > 4.0f) wentAround = true;
  }
  EXPECT_TRUE(wentAround) << "past the wall's end, not through it";
  EXPECT_LE(longest, w.controller->speed * (1.0f / 60.0f) + 1e-4f) << "no teleport";
  // A cosine of 0.7 allows about 45 degrees between facing and motion, which leaves room for
  // turning at corners.
  EXPECT_GT(facing, 0.7f);
  EXPECT_LE(Flat(w.pos(), goal->transform().position()), 1.0f);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(w.warnings.empty()) << w.warnings.front();

  // The walk is over: the player stands still.
  const glm::vec3 arrived = w.pos();
  w.Step(30);
  EXPECT_LT(Flat(w.pos(), arrived), 1e-4f);
}

TEST(FpsInputActionsTest, AimPointsTheCameraAtTheTargetsCentreAndTheLookKeepsIt) {
  struct Case {
    const char* target;
    glm::vec3 point;  // where the camera must look
  };
  const Case cases[] = {
      {"Lamp", {3, 2.5f, 4}},          // own renderer: its bounds centre
      {"Clown", {-2, 1.0f, 5}},        // renderer on a child, 1 m above the root
      {"Marker", {4, 0.5f, -3}},       // no renderer: its position (behind the player)
      {"Hall/Mirror", {-5, 1.6f, 0}},  // found by path
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // A new world for each case starts the view again at yaw 30, so no case inherits the aim of
    // the one before.
    ScriptWorld w;
    w.Floor();
    w.MakePlayer({0, 0, 0}, 30.0f);
    w.Box("Lamp", {3, 2.5f, 4}, {0.3f, 0.3f, 0.3f}, true);
    engine::GameObject* clown = w.e->CreateObject("Clown");
    clown->transform().SetPosition({-2, 0, 5});
    // The box is placed in world space before it gets its parent. The expected centre (-2, 1, 5)
    // relies on parenting keeping that place; read as a local offset it would be (-4, 1, 10).
    w.Box("Body", {-2, 1, 5}, {0.6f, 1.8f, 0.4f}, true)->transform().SetParent(&clown->transform());
    w.e->CreateObject("Marker")->transform().SetPosition({4, 0.5f, -3});
    engine::GameObject* hall = w.e->CreateObject("Hall");
    w.e->CreateObject("Mirror", &hall->transform())->transform().SetPosition({-5, 1.6f, 0});
    w.Play(std::string(R"({"at": 0.05, "do": "aim", "target": ")") + c.target + "\"}");
    // Five frames are about 0.083 s, enough to pass the line's 0.05 s.
    w.Step(5);
    const glm::vec3 eye = w.camera->transform().position();
    const glm::vec3 want = glm::normalize(c.point - eye);
    // A cosine of 0.9999 allows an error of about 0.8 degrees.
    EXPECT_GT(glm::dot(w.camera->transform().forward(), want), 0.9999f);
    EXPECT_NEAR(w.player->transform().up().y, 1.0f, 1e-5f) << "pitch is the camera's alone";

    // The look goes on from the aimed view: a turn adds to it instead of jumping back.
    const float yaw = w.look->yaw();
    w.Axis(kit::touch::VirtualInput::kCameraX, 1.0f);
    w.Step(1);
    EXPECT_NEAR(w.look->yaw(), yaw + 2.0f, 1e-3f);
    EXPECT_TRUE(w.warnings.empty());
  }
}

TEST(FpsInputActionsTest, WhatCannotBeDoneIsAWarningAndMovesNothing) {
  struct Case {
    const char* name;
    const char* line;
    bool frozen;
    bool lookOff;
    const char* warning;
  };
  const Case cases[] = {
      {"aim at a missing object", R"({"at": 0.05, "do": "aim", "target": "Nobody"})", false, false,
       "aim: no active object named 'Nobody'"},
      {"walk to a missing object", R"({"at": 0.05, "do": "walk", "target": "Nobody"})", false,
       false, "walk: no active object named 'Nobody'"},
      {"aim with the look switched off", R"({"at": 0.05, "do": "aim", "target": "Chest"})", false,
       true, "lookEnabled false"},
      {"walk a frozen player", R"({"at": 0.05, "do": "walk", "target": "Chest", "timeout": 1})",
       true, false, "(the player is frozen)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptWorld w;
    WalledFloor(w);
    w.MakePlayer({-4, 0, 0}, 0.0f);
    // The chest is on the player's side of the wall, so only the condition named by the case can
    // stop the action.
    w.e->CreateObject("Chest")->transform().SetPosition({-4, 0.5f, 5});
    // These frames come before the pose is recorded, so any settling after the spawn is not
    // counted as movement.
    w.Step(2);
    w.controller->playerFrozen = c.frozen;
    w.look->lookEnabled = !c.lookOff;
    const glm::vec3 at = w.pos();
    const glm::quat facing = w.player->transform().rotation();
    w.Play(c.line);
    // Longer than the frozen walk needs to give up: it starts at 0.05 s and its time-out is 1 s.
    w.Run(1.5f);
    // The check can fail with no warnings at all, so the message tests for an empty list before
    // calling front().
    EXPECT_TRUE(w.Warned(c.warning)) << (w.warnings.empty() ? "no warning" : w.warnings.front());
    EXPECT_LT(Flat(w.pos(), at), 1e-4f);
    // The rotation is compared exactly, without tolerance, and only for these two cases; the
    // missing-target cases check position alone.
    if (c.lookOff || c.frozen) {
      EXPECT_EQ(w.player->transform().rotation(), facing);
    }
  }
}

// A script waits for a walk's end on this line, so every walk line writes exactly one.
TEST(FpsInputActionsTest, EveryWalkEndsInOneWalkedTraceLineSayingWhetherItGotThere) {
  struct Case {
    const char* name;
    const char* script;
    bool frozen;
    // In the replaced case the second walk begins at 0.5 s, while the first is still on its way,
    // so "Chest false" is written before "Start true".
    std::vector<std::string> ends;  // "target reached" per `walked` line, in order
  };
  const Case cases[] = {
      {"around the wall",
       R"({"at": 0.05, "do": "walk", "target": "Chest"})",
       false,
       {"Chest true"}},
      {"to a missing object",
       R"({"at": 0.05, "do": "walk", "target": "Nobody"})",
       false,
       {"Nobody false"}},
      {"a frozen player's time-out",
       R"({"at": 0.05, "do": "walk", "target": "Chest", "timeout": 1})",
       true,
       {"Chest false"}},
      {"replaced by a new walk",
       R"({"at": 0.05, "do": "walk", "target": "Chest"}
{"at": 0.5, "do": "walk", "target": "Start"})",
       false,
       {"Chest false", "Start true"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptWorld w;
    WalledFloor(w);
    w.MakePlayer({-4, 0, 0}, 0.0f);
    w.e->CreateObject("Chest")->transform().SetPosition({4, 0, 0.5f});
    w.e->CreateObject("Start")->transform().SetPosition({-4, 0, 0});
    w.Step(1);
    w.controller->playerFrozen = c.frozen;
    w.Play(c.script);
    // Leaves time for the walk round the wall, which the first test expects to finish within about
    // 8 s.
    w.Run(10.0f);
    std::vector<std::string> ends;
    for (const auto& j : test::CapturedEvents(w.e->trace(), "walked")) {
      ends.push_back(j["target"].get<std::string>() + (j["reached"] == true ? " true" : " false"));
    }
    // Comparing the whole list in order makes a missing, repeated or swapped line fail.
    EXPECT_EQ(ends, c.ends);
  }
}

TEST(FpsInputActionsTest, BadLinesAreRefusedWhenTheScriptIsRead) {
  // In turn: no target, an empty target and a negative time-out.
  for (const char* line : {R"({"at": 0, "do": "walk"})", R"({"at": 0, "do": "aim", "target": ""})",
                           R"({"at": 0, "do": "walk", "target": "Chest", "timeout": -1})"}) {
    SCOPED_TRACE(line);
    // No world is needed, since the refusal has to come from Parse before anything is applied.
    engine::InputScript script;
    kit::fps::RegisterFpsInputActions(script);
    std::string error;
    EXPECT_FALSE(script.Parse(line, "qa.jsonl", &error));
    // The error must carry the name given to Parse and the line number, which is 1 because each
    // script is a single line.
    EXPECT_NE(error.find("qa.jsonl:1"), std::string::npos) << error;
  }
}

}  // namespace
