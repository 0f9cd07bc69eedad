#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/services/Value.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace game::bot {

class BotInput;

/// What a route step sees each frame it runs.
struct BotContext {
  engine::Engine& engine;
  BotInput& input;
  int level = 0;
  double now = 0.0;  ///< real time of the frame
  /// Holds before legs (levels in the clown's house).
  bool holds = false;
};

enum class StepStatus { Running, Done, Failed };

/// One step of a route: `tick` runs once a frame from the step's first frame until it answers
/// Done (the next step starts the frame after) or Failed (the level is started again).
struct Step {
  std::string what;  ///< for the log: "walk to Drawer2", "open BedroomDoor"
  std::function<StepStatus(BotContext&)> tick;
};
using Route = std::vector<Step>;

// Queries the steps and routes share. Objects are found as the input actions find them
// (kit::fps::FindInputTarget, kit::fps::FindInputPlayer), so the bot and its inputs agree.
/// The player, plus the friend who follows it in the last level.
std::vector<const engine::GameObject*> Party(engine::Engine& e);
float FlatDistance(const glm::vec3& a, const glm::vec3& b);
/// True when the player can be steered: on-screen walking shown, not frozen, look on.
bool PlayerInControl(engine::Engine& e);
/// The south wing of the clown's house (south corridor, bathroom, clown's bedroom, ring room,
/// workshop): never patrolled, so legs wholly inside it need no hold.
bool InSouthWing(const glm::vec3& p);

/// Done once `condition` holds; Failed after `timeout` seconds of real time.
Step WaitFor(const std::string& what, std::function<bool(engine::Engine&)> condition,
             double timeout);
/// Done after `seconds` of real time.
Step Pause(double seconds);
/// Gives one input line and is done.
Step Give(std::string what, engine::Value line);

/// Options of a leg.
struct LegOptions {
  /// Hold by the hold rule first (only where BotContext::holds is on, never wholly inside the
  /// south wing).
  bool hold = true;
  /// The leg has arrived when the player ends within this horizontal distance of the target;
  /// otherwise the walk is tried again, up to three times.
  float reach = 2.2f;
  /// For a trigger volume the walk may end short of (the mesh ends at a doorway, a kerb): when
  /// the walk stops within this distance but outside `reach`, the last stretch is walked
  /// straight at the target (aim, then the "Vertical" axis for the time it takes). 0: never.
  float straightFinish = 0.0f;
};
/// The options of a leg into a trigger volume (an exit, a hiding volume).
LegOptions Into(bool hold = false);
/// Walks to `target` along the navigation mesh (the QA `walk`), holding first when the rule says.
Step Leg(std::string target, LegOptions options = {});
Step Leg(std::string target, bool hold);

/// True when the object counts as used: a door or drawer fully open, a pickup taken.
using UseDone = std::function<bool(engine::Engine&, engine::GameObject&)>;
bool Opened(engine::Engine& e, engine::GameObject& go);
bool Taken(engine::Engine& e, engine::GameObject& go);
/// Aims at `target` and presses Interact until `done` (up to four tries, walking to `standAt`
/// again, or to the target when empty, before the third).
Step Use(std::string target, UseDone done, const std::string& standAt = {});

/// Clicks the interface button `target` once it is shown (within `timeout` seconds).
Step Click(std::string target, double timeout = 10.0);

/// Aims at `target` and walks straight at it (the "Vertical" axis) for `seconds`: the last
/// metre through a doorway the navigation mesh does not lead through.
Step Push(std::string target, double seconds);

}  // namespace game::bot
