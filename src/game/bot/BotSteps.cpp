#include "game/bot/BotSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>

#include "engine/nav/NavMeshBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Engine.h"
#include "game/bot/BotInput.h"
#include "game/bot/HoldRule.h"
#include "kit/fps/Drawer.h"
#include "kit/fps/FirstPersonController.h"
#include "kit/fps/FirstPersonLook.h"
#include "kit/fps/FpsInputActions.h"
#include "kit/fps/SwingDoor.h"

namespace game::bot {

namespace {

/// Seconds between an aim and the press that uses what it aims at, and how long a press may
/// take to show its effect before it is tried again.
constexpr double kAimToPress = 0.1;
constexpr double kPressEffect = 1.2;
constexpr int kUseTries = 4;
constexpr int kWalkTries = 3;
/// Wait before a walk that fell short is tried again.
constexpr double kWalkRetryWait = 0.5;
/// A walk under way that has moved the player less than kStallDistance metres in kStallSeconds
/// is stuck on a body the mesh does not know; a sidestep of kSidestepSeconds frees it.
constexpr float kStallDistance = 0.15f;
constexpr double kStallSeconds = 1.0;
constexpr double kSidestepSeconds = 0.4;
constexpr int kMaxSidesteps = 6;
/// How far a side must be free of colliders to step into it.
constexpr float kProbeDistance = 0.9f;
/// Retreats to a hiding place one leg may make before it goes whatever comes.
constexpr int kMaxRetreats = 4;
/// The hiding places of the clown's house a holding bot may slip into (the markers stand where
/// the bot should stand); the south corridor by the bathroom door from level 6 on, when the
/// hall door stands open.
constexpr const char* kHidingPlaces[] = {"HideCostumeRoom", "HideHallStatue", "HideParlourScreen",
                                         "HideKitchenIsland"};
constexpr const char* kSouthWingRefuge = "BathroomDoor";
/// A way to a hiding place that comes this near the clown (horizontally) leads into it.
constexpr float kPastTheClown = 4.0f;
/// A hiding place this near the player (horizontally) is the one it is in already.
constexpr float kRefugeReach = 1.5f;

bool IsWithin(const engine::GameObject* go, const engine::GameObject& root) {
  for (const engine::Transform* t = go ? &go->transform() : nullptr; t; t = t->parent()) {
    if (&t->gameObject() == &root) return true;
  }
  return false;
}

std::string Where(const glm::vec3& p) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f)", p.x, p.z);
  return buf;
}

std::string Metres(float m) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f m", m);
  return buf;
}

/// The free direction (of eight around the player) that leads most toward `desired`: nothing
/// within kProbeDistance at knee or chest height; false when every side is blocked.
bool FreeDirection(engine::Engine& e, const engine::GameObject& player, const glm::vec3& from,
                   glm::vec3 desired, glm::vec3* out) {
  desired.y = 0.0f;
  if (glm::length(desired) < 1e-4f) return false;
  desired = glm::normalize(desired);
  engine::Physics& physics = engine::Physics::Of(e);
  float best = -2.0f;
  for (int k = 0; k < 8; ++k) {
    const float a = glm::radians(45.0f * static_cast<float>(k));
    const glm::vec3 d(std::sin(a), 0.0f, std::cos(a));
    bool free = true;
    for (float height : {0.3f, 1.0f}) {
      engine::RaycastHit hit;
      if (physics.Raycast({from + glm::vec3(0.0f, height, 0.0f), d}, kProbeDistance, &hit) &&
          !(hit.gameObject && IsWithin(hit.gameObject, player))) {
        free = false;
      }
    }
    // Straight on is what is stuck: only a side counts.
    const float toward = glm::dot(d, desired);
    if (free && toward < 0.95f && toward > best) {
      best = toward;
      *out = d;
    }
  }
  return best > -2.0f;
}

/// Where to go when the clown comes while the bot waits in the open: among the hiding places
/// and the leg's own end `target`, the one whose way there the clown sees least of (the hold
/// rule's samples), the nearest by path of those; "" when none can be reached.
std::string Refuge(engine::Engine& e, int level, const glm::vec3& from, const std::string& target) {
  std::vector<std::string> places(std::begin(kHidingPlaces), std::end(kHidingPlaces));
  if (level >= 6) places.emplace_back(kSouthWingRefuge);
  places.push_back(target);
  const auto& mesh = engine::NavMeshBuilder::Of(e).mesh();
  const engine::GameObject* clown = e.Find("Clown");
  std::string best;
  int bestSeen = 1 << 30;
  float bestLength = 1e9f;
  for (const std::string& place : places) {
    engine::GameObject* go = kit::fps::FindInputTarget(e, place);
    if (!go) continue;
    bool partial = false;
    const std::vector<glm::vec3> corners =
        mesh->FindPath(from, go->transform().position(), &partial);
    if (corners.size() < 2) continue;
    float length = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i) length += glm::length(corners[i] - corners[i - 1]);
    // Where the player already stands is what is seen: only another place helps.
    if (place != target && FlatDistance(from, go->transform().position()) < kRefugeReach) continue;
    // The way there, without the spot the party stands on (that one is seen already); never
    // past the clown itself.
    const std::vector<glm::vec3> samples = SampleLeg(corners, HoldRule::kLegSampleSpacing);
    if (clown && std::any_of(samples.begin(), samples.end(), [&](const glm::vec3& p) {
          return FlatDistance(p, clown->transform().position()) < kPastTheClown;
        })) {
      continue;
    }
    const LegView view = JudgeLeg(e, samples, Party(e), false);
    const int seen = view.inSight + (view.clear ? 0 : 1);
    if (seen > bestSeen || (seen == bestSeen && length >= bestLength)) continue;
    best = place;
    bestSeen = seen;
    bestLength = length;
  }
  return best;
}

/// True when the player stands at one of the hiding places (within kRefugeReach of its marker):
/// there the bot holds on whatever comes; open ground is what it leaves.
bool AtHidingPlace(engine::Engine& e, int level, const glm::vec3& at) {
  std::vector<std::string> places(std::begin(kHidingPlaces), std::end(kHidingPlaces));
  if (level >= 6) places.emplace_back(kSouthWingRefuge);
  for (const std::string& place : places) {
    engine::GameObject* go = kit::fps::FindInputTarget(e, place);
    if (go && FlatDistance(at, go->transform().position()) < kRefugeReach) return true;
  }
  return false;
}

/// What the player's aim ray meets, for a warning: ", the aim meets <path> at 1.2 m".
std::string AimMeets(engine::Engine& e) {
  engine::GameObject* player = kit::fps::FindInputPlayer(e);
  auto* look = player ? player->GetComponent<kit::fps::FirstPersonLook>() : nullptr;
  engine::Camera* view = look ? look->ViewCamera() : nullptr;
  if (!view) return {};
  const engine::Transform& eye = view->transform();
  engine::RaycastHit hit;
  if (!engine::Physics::Of(e).Raycast({eye.position(), eye.forward()}, 2.5f, &hit) ||
      !hit.collider) {
    return ", the aim meets nothing within 2.5 m";
  }
  return ", the aim meets " + hit.collider->gameObject().path() + " at " + Metres(hit.distance) +
         " from " + Where(eye.position());
}

}  // namespace

std::vector<const engine::GameObject*> Party(engine::Engine& e) {
  std::vector<const engine::GameObject*> party;
  if (engine::GameObject* player = kit::fps::FindInputPlayer(e)) party.push_back(player);
  if (engine::GameObject* friendKid = e.Find("L8Friend")) party.push_back(friendKid);
  return party;
}

float FlatDistance(const glm::vec3& a, const glm::vec3& b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

bool PlayerInControl(engine::Engine& e) {
  engine::GameObject* player = kit::fps::FindInputPlayer(e);
  if (!player) return false;
  auto* controller = player->GetComponent<kit::fps::FirstPersonController>();
  auto* look = player->GetComponent<kit::fps::FirstPersonLook>();
  return controller && controller->isActiveAndEnabled() && !controller->playerFrozen && look &&
         look->isActiveAndEnabled() && look->lookEnabled &&
         kit::fps::FindInputTarget(e, "UI/MobileControls/SafeArea/MoveStick") != nullptr;
}

bool InSouthWing(const glm::vec3& p) {
  struct Box {
    float x0, x1, z0, z1;
  };
  // The rooms behind doorway B, walls included.
  static constexpr Box kRooms[] = {
      {80.3f, 82.7f, -130.0f, -116.2f},  // south corridor
      {77.8f, 80.5f, -123.2f, -116.0f},  // bathroom
      {70.0f, 80.5f, -130.0f, -123.0f},  // clown's bedroom
      {82.5f, 94.2f, -130.0f, -121.0f},  // ring room
      {94.0f, 99.0f, -130.0f, -121.0f},  // workshop
  };
  for (const Box& b : kRooms) {
    if (p.x >= b.x0 && p.x <= b.x1 && p.z >= b.z0 && p.z <= b.z1) return true;
  }
  return false;
}

Step WaitFor(const std::string& what, std::function<bool(engine::Engine&)> condition,
             double timeout) {
  auto since = std::make_shared<double>(-1.0);
  return {"wait for " + what, [since, condition = std::move(condition), timeout](BotContext& c) {
            if (*since < 0.0) *since = c.now;
            if (condition(c.engine)) return StepStatus::Done;
            return c.now - *since > timeout ? StepStatus::Failed : StepStatus::Running;
          }};
}

Step Pause(double seconds) {
  auto since = std::make_shared<double>(-1.0);
  return {"pause", [=](BotContext& c) {
            if (*since < 0.0) *since = c.now;
            return c.now - *since + 1e-9 >= seconds ? StepStatus::Done : StepStatus::Running;
          }};
}

Step Give(std::string what, engine::Value line) {
  return {std::move(what), [line = std::move(line)](BotContext& c) {
            c.input.Give(line);
            return StepStatus::Done;
          }};
}

Step Leg(std::string target, bool hold) {
  LegOptions o;
  o.hold = hold;
  return Leg(std::move(target), o);
}

LegOptions Into(bool hold) {
  LegOptions o;
  o.hold = hold;
  o.reach = 0.6f;
  o.straightFinish = 2.5f;
  return o;
}

namespace {

enum class LegPhase { Hold, Walk, Walking, Retry, Straight, Sidestep, Retreat };

struct LegState {
  LegPhase phase = LegPhase::Hold;
  double since = -1.0;     // start of the hold, or of the wait before a retry
  double lastLook = -1e9;  // last time the hold rule was asked
  std::string lastReason;
  int tries = 0;
  glm::vec3 stallFrom{0.0f};  // where the player was when the stall watch last started
  double stallSince = -1.0;
  int sidesteps = 0;
  int retreats = 0;
};

/// The hold before a leg: waits (sampling the hold rule) while the clown would see the way, or
/// slips to a hiding place first. Returns the step's status while it holds; none once the walk
/// may begin (the phase is then Walk).
std::optional<StepStatus> HoldBeforeLeg(BotContext& c, LegState& s, const std::string& target,
                                        const LegOptions& options, const glm::vec3& from,
                                        const glm::vec3& to) {
  engine::Engine& e = c.engine;
  if (!options.hold || !c.holds) {
    s.phase = LegPhase::Walk;
    return std::nullopt;
  }
  if (s.since < 0.0) s.since = c.now;
  if (c.now - s.lastLook + 1e-9 < HoldRule::kHoldSampleSeconds) return StepStatus::Running;
  s.lastLook = c.now;
  bool partial = false;
  std::vector<glm::vec3> corners =
      engine::NavMeshBuilder::Of(e).mesh()->FindPath(from, to, &partial);
  if (corners.empty()) corners = {from, to};
  const std::vector<glm::vec3> samples = SampleLeg(corners, HoldRule::kLegSampleSpacing);
  bool wing = true;
  for (const glm::vec3& p : samples) wing = wing && InSouthWing(p);
  if (wing) {
    s.phase = LegPhase::Walk;
    return std::nullopt;
  }
  const std::vector<const engine::GameObject*> party = Party(e);
  const LegView spot = JudgeSpot(e, party);
  if (!spot.clear && s.retreats < kMaxRetreats && !AtHidingPlace(e, c.level, from)) {
    // The clown is coming while the bot waits in the open: slip to the hiding
    // place (the leg's own end among them) the clown would see least of on the
    // way there.
    const std::string refuge = Refuge(e, c.level, from, target);
    if (!refuge.empty() && refuge != target) {
      e.log().Info("autoplay: " + spot.reason + "; hiding at " + refuge + " first");
      c.input.Give({{"do", "walk"}, {"target", refuge}});
      ++s.retreats;
      s.phase = LegPhase::Retreat;
      return StepStatus::Running;
    }
    if (refuge == target) {
      e.log().Info("autoplay: " + spot.reason + "; going on to " + target);
      s.phase = LegPhase::Walk;
      return std::nullopt;
    }
  }
  const LegView view = spot.clear ? JudgeLeg(e, samples, party) : spot;
  const double held = c.now - s.since;
  if (view.clear || held >= HoldRule::kMaxHoldSeconds) {
    if (held > 0.0 || !spot.clear) {
      char buf[48];
      std::snprintf(buf, sizeof buf, "%.2f s", held);
      e.log().Info("autoplay: held " + std::string(buf) + " before the leg to " + target +
                   (view.clear ? "" : "; going anyway (" + view.reason + ")"));
    }
    s.phase = LegPhase::Walk;
    return std::nullopt;
  }
  if (view.reason != s.lastReason && held == 0.0) {
    e.log().Info("autoplay: holding before the leg to " + target + ": " + view.reason);
  }
  s.lastReason = view.reason;
  return StepStatus::Running;
}

/// A walk under way: a walk stopped by a body the mesh does not know is stepped out of.
StepStatus WatchWalk(BotContext& c, LegState& s, const std::string& target,
                     engine::GameObject& player, const glm::vec3& from, const glm::vec3& to) {
  engine::Engine& e = c.engine;
  // Bodies the mesh does not know (the friend at your back, a door standing ajar)
  // can stop a walk. A player then stops, steps into the free side that leads
  // most toward the way on, and walks on.
  if (s.stallSince < 0.0 || glm::length(from - s.stallFrom) > kStallDistance) {
    s.stallFrom = from;
    s.stallSince = c.now;
  } else if (c.now - s.stallSince >= kStallSeconds && s.sidesteps < kMaxSidesteps) {
    bool partial = false;
    const std::vector<glm::vec3> corners =
        engine::NavMeshBuilder::Of(e).mesh()->FindPath(from, to, &partial);
    const glm::vec3 wayOn = corners.size() > 1 ? corners[1] : to;
    glm::vec3 step;
    if (FreeDirection(e, player, from, wayOn - from, &step)) {
      e.log().Info("autoplay: stuck at " + Where(from) + " on the way to " + target +
                   "; stepping aside");
      glm::vec3 forward = player.transform().forward();
      forward.y = 0.0f;
      forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : glm::vec3(0, 0, 1);
      const glm::vec3 right(forward.z, 0.0f, -forward.x);
      c.input.Give({{"do", "walk"}, {"target", player.name()}});  // stop where you are
      c.input.Give({{"do", "axis"},
                    {"name", "Horizontal"},
                    {"value", glm::dot(step, right)},
                    {"for", kSidestepSeconds}});
      c.input.Give({{"do", "axis"},
                    {"name", "Vertical"},
                    {"value", glm::dot(step, forward)},
                    {"for", kSidestepSeconds}});
      ++s.sidesteps;
      s.phase = LegPhase::Sidestep;
      s.since = c.now + kSidestepSeconds;
    }
    s.stallSince = c.now;
    s.stallFrom = from;
  }
  return StepStatus::Running;
}

}  // namespace

Step Leg(std::string target, LegOptions options) {
  auto s = std::make_shared<LegState>();
  return {
      "walk to " + target, [=](BotContext& c) {
        engine::Engine& e = c.engine;
        engine::GameObject* goal = kit::fps::FindInputTarget(e, target);
        engine::GameObject* player = kit::fps::FindInputPlayer(e);
        if (!goal || !player) {
          e.log().Warning("autoplay: no active '" + target + "' (or no player) to walk to");
          return StepStatus::Failed;
        }
        const glm::vec3 from = player->transform().position();
        const glm::vec3 to = goal->transform().position();
        switch (s->phase) {
          case LegPhase::Hold:
            if (auto status = HoldBeforeLeg(c, *s, target, options, from, to)) return *status;
            break;
          case LegPhase::Retry:
            if (c.now - s->since + 1e-9 < kWalkRetryWait) return StepStatus::Running;
            s->phase = LegPhase::Walk;
            break;
          case LegPhase::Straight:
            return c.now + 1e-9 >= s->since ? StepStatus::Done : StepStatus::Running;
          case LegPhase::Retreat:
            // In the hiding place (or as near as the walk got): hold there for the same leg.
            if (kit::fps::WalkUnderWay(e)) return StepStatus::Running;
            s->phase = LegPhase::Hold;
            s->lastLook = -1e9;
            return StepStatus::Running;
          case LegPhase::Sidestep:
            // The step aside is over: the same walk again, not counted as a new try.
            if (c.now + 1e-9 < s->since) return StepStatus::Running;
            c.input.Give({{"do", "walk"}, {"target", target}});
            s->phase = LegPhase::Walking;
            return StepStatus::Running;
          case LegPhase::Walk:
          case LegPhase::Walking: break;
        }
        if (s->phase == LegPhase::Walk) {
          if (FlatDistance(from, to) <= options.reach) return StepStatus::Done;
          ++s->tries;
          // Eyes up, toward where the leg goes (a player does not walk staring at the last
          // thing it used); the walk then turns the body along the path.
          if (PlayerInControl(e)) c.input.Give({{"do", "aim"}, {"target", target}});
          c.input.Give({{"do", "walk"}, {"target", target}});
          s->phase = LegPhase::Walking;
          return StepStatus::Running;
        }
        if (s->phase == LegPhase::Walking) {
          if (kit::fps::WalkUnderWay(e)) return WatchWalk(c, *s, target, *player, from, to);
          const float left = FlatDistance(from, to);
          if (left <= options.reach) return StepStatus::Done;
          if (left <= options.straightFinish) {
            auto* controller = player->GetComponent<kit::fps::FirstPersonController>();
            const double seconds = left / std::max(controller ? controller->speed : 4.5f, 0.1f);
            c.input.Give({{"do", "aim"}, {"target", target}});
            c.input.Give({{"do", "axis"}, {"name", "Vertical"}, {"value", 1}, {"for", seconds}});
            s->phase = LegPhase::Straight;
            s->since = c.now + seconds;  // when the straight stretch is over
            return StepStatus::Running;
          }
          if (s->tries >= kWalkTries) {
            e.log().Warning("autoplay: the walk to " + target + " ended " + Metres(left) +
                            " away after " + std::to_string(s->tries) + " tries");
            return StepStatus::Failed;
          }
          s->phase = LegPhase::Retry;
          s->since = c.now;
        }
        return StepStatus::Running;
      }};
}

/// True while a door swings or a drawer slides: pressing again would turn it back.
bool Moving(const engine::GameObject& go) {
  using kit::fps::OpenState;
  OpenState state = OpenState::Closed;
  if (const auto* door = go.GetComponent<kit::fps::SwingDoor>()) {
    state = door->state();
  } else if (const auto* drawer = go.GetComponent<kit::fps::Drawer>()) {
    state = drawer->state();
  }
  return state == OpenState::Opening || state == OpenState::Closing;
}

bool Opened(engine::Engine&, engine::GameObject& go) {
  using kit::fps::OpenState;
  if (const auto* door = go.GetComponent<kit::fps::SwingDoor>()) {
    // Fully open: a leaf still swinging stands in the way of the next walk.
    return door->state() == OpenState::Open;
  }
  if (const auto* drawer = go.GetComponent<kit::fps::Drawer>()) {
    return drawer->state() == OpenState::Open;
  }
  return false;
}

bool Taken(engine::Engine& e, engine::GameObject& go) {
  const engine::GameObject* player = kit::fps::FindInputPlayer(e);
  return !go.activeInHierarchy() || (player && IsWithin(&go, *player));
}

Step Use(std::string target, UseDone done, const std::string& standAt) {
  struct State {
    engine::Ref<engine::GameObject> object;
    int tries = 0;
    double aimedAt = -1.0;    // real time of the last aim; -1 before it
    double pressedAt = -1.0;  // real time of the last press; -1 before it
    bool walking = false;
  };
  auto s = std::make_shared<State>();
  const std::string walkTo = standAt.empty() ? target : standAt;
  return {"use " + target, [s, target, walkTo, done = std::move(done)](BotContext& c) {
            engine::Engine& e = c.engine;
            if (!s->object) {
              engine::GameObject* go = kit::fps::FindInputTarget(e, target);
              if (!go) {
                e.log().Warning("autoplay: no active '" + target + "' to use");
                return StepStatus::Failed;
              }
              s->object = go;
            }
            engine::GameObject& go = *s->object;
            if (done(e, go)) return StepStatus::Done;
            if (s->walking) {
              if (kit::fps::WalkUnderWay(e)) return StepStatus::Running;
              s->walking = false;
            }
            if (s->pressedAt >= 0.0) {
              if (c.now - s->pressedAt < kPressEffect || Moving(go)) return StepStatus::Running;
              // The press did nothing seen: aim again, and walk closer before the third try.
              s->pressedAt = -1.0;
              s->aimedAt = -1.0;
              if (s->tries >= kUseTries) {
                e.log().Warning("autoplay: using " + target + " had no effect after " +
                                std::to_string(s->tries) + " tries" + AimMeets(e));
                return StepStatus::Failed;
              }
              if (s->tries == 2) {
                c.input.Give({{"do", "walk"}, {"target", walkTo}});
                s->walking = true;
                return StepStatus::Running;
              }
            }
            if (s->aimedAt < 0.0) {
              c.input.Give({{"do", "aim"}, {"target", target}});
              s->aimedAt = c.now;
              return StepStatus::Running;
            }
            if (c.now - s->aimedAt + 1e-9 < kAimToPress) return StepStatus::Running;
            c.input.Give({{"do", "aim"}, {"target", target}});
            c.input.Give({{"do", "button"}, {"name", "Interact"}, {"for", 0.1}});
            ++s->tries;
            s->pressedAt = c.now;
            return StepStatus::Running;
          }};
}

Step Click(std::string target, double timeout) {
  auto since = std::make_shared<double>(-1.0);
  return {"click " + target, [=](BotContext& c) {
            if (*since < 0.0) *since = c.now;
            if (kit::fps::FindInputTarget(c.engine, target)) {
              c.input.Give({{"do", "click"}, {"target", target}});
              return StepStatus::Done;
            }
            return c.now - *since > timeout ? StepStatus::Failed : StepStatus::Running;
          }};
}

Step Push(std::string target, double seconds) {
  return {"walk straight at " + target, [=](BotContext& c) {
            c.input.Give({{"do", "aim"}, {"target", target}});
            c.input.Give({{"do", "axis"}, {"name", "Vertical"}, {"value", 1}, {"for", seconds}});
            return StepStatus::Done;
          }};
}

}  // namespace game::bot
