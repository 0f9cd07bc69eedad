/*
 * Judges whether the party may cross open ground, or stay where it stands, by casting rays from
 * the "ClownSight" object toward points raised above the floor. SampleLeg turns path corners into
 * the evenly spaced points that JudgeLeg tests, while JudgeSpot tests only where the members stand
 * now. Both rely on Hidden for cover and answer with a LegView that starts clear, so a level
 * without a clown or its sight object passes. Nothing is remembered between calls: each verdict
 * holds for the clown's position and velocity at that moment.
 */
#include "game/bot/HoldRule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Engine.h"

namespace game::bot {

namespace {

// Climbs the parents, so a collider on a child object counts as its root's body; a null `go` is
// within nothing.
bool IsWithin(const engine::GameObject* go, const engine::GameObject& root) {
  for (const engine::Transform* t = go ? &go->transform() : nullptr; t; t = t->parent()) {
    if (&t->gameObject() == &root) return true;
  }
  return false;
}

bool InParty(const engine::GameObject* go, const std::vector<const engine::GameObject*>& party) {
  for (const engine::GameObject* member : party) {
    if (member && IsWithin(go, *member)) return true;
  }
  return false;
}

/// True when something other than the party stops a ray from `from` to `to` before it gets
/// there (helper volumes on "Ignore Raycast" are not met by the default ray mask).
bool Hidden(engine::Physics& physics, glm::vec3 from, const glm::vec3& to,
            const std::vector<const engine::GameObject*>& party) {
  // The party's bodies are looked through: the ray goes on from just past each of them.
  for (int tries = 0; tries < 4; ++tries) {
    const glm::vec3 along = to - from;
    const float length = glm::length(along);
    // Nothing can stand in so short a gap, and leaving here also avoids dividing by a zero length
    // below.
    if (length < 0.05f) return false;
    const glm::vec3 dir = along / length;
    engine::RaycastHit hit;
    // The ray stops 5 cm short, so a surface touching the sample itself is not taken for cover.
    if (!physics.Raycast({from, dir}, length - 0.05f, &hit)) return false;
    const engine::GameObject* what = hit.collider ? &hit.collider->gameObject() : hit.gameObject;
    if (!InParty(what, party) && !InParty(hit.gameObject, party)) return true;
    // Starting 2 cm beyond the hit keeps the next ray from meeting the same surface again.
    from = hit.point + dir * 0.02f;
  }
  // Four party hits in a row use up the tries; the point then counts as visible, the cautious
  // answer.
  return false;
}

std::string At(const glm::vec3& p, float distance) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.1f, %.1f) %.1f m", p.x, p.z, distance);
  return buf;
}

}  // namespace

std::vector<glm::vec3> SampleLeg(const std::vector<glm::vec3>& corners, float spacing) {
  std::vector<glm::vec3> out;
  for (size_t i = 0; i < corners.size(); ++i) {
    out.push_back(corners[i]);
    if (i + 1 >= corners.size()) break;
    const glm::vec3 step = corners[i + 1] - corners[i];
    const float length = glm::length(step);
    // `spacing` must be above zero or this never ends. Corners 5 m apart at spacing 2 gain points
    // at 2 m and 4 m; a repeated corner has length 0 and gains none.
    for (float d = spacing; d < length; d += spacing)
      out.push_back(corners[i] + step * (d / length));
  }
  return out;
}

LegView JudgeSpot(engine::Engine& e, const std::vector<const engine::GameObject*>& party) {
  LegView view;
  engine::GameObject* clown = e.Find("Clown");
  engine::GameObject* sight = clown ? e.Find("ClownSight") : nullptr;
  if (!clown || !sight) return view;
  const glm::vec3 origin = sight->transform().position();
  glm::vec3 v(0.0f);
  if (const auto* agent = clown->GetComponent<engine::NavMeshAgent>();
      agent && agent->isActiveAndEnabled()) {
    // Without an enabled agent the velocity stays zero, which leaves only the kSafeDistance test.
    v = agent->velocity();
    v.y = 0.0f;
  }
  const bool walking = glm::length(v) >= HoldRule::kStandingSpeed;
  engine::Physics& physics = engine::Physics::Of(e);
  for (const engine::GameObject* member : party) {
    if (!member || !member->activeInHierarchy()) continue;
    const glm::vec3 w =
        member->transform().position() + glm::vec3(0.0f, HoldRule::kSampleHeight, 0.0f);
    const float distance = glm::length(w - origin);
    // The wider limit comes first, so far members cost no ray. A visible member 12 m away passes
    // while the clown stands still and fails once it walks that way; at 10 m it fails either way.
    if (distance >= HoldRule::kApproachDistance || Hidden(physics, origin, w, party)) continue;
    glm::vec3 to = w - clown->transform().position();
    to.y = 0.0f;
    if (distance < HoldRule::kSafeDistance) {
      view.clear = false;
      view.reason = "standing in the open " + At(w, distance) + " from the clown";
      return view;
    }
    // A positive dot product means less than 90 degrees off the walking direction; straight
    // sideways does not count.
    if (walking && glm::dot(v, to) > 0.0f) {
      view.clear = false;
      view.reason = "the clown is walking this way, " + At(w, distance) + " off";
      return view;
    }
  }
  return view;
}

LegView JudgeLeg(engine::Engine& e, const std::vector<glm::vec3>& samples,
                 const std::vector<const engine::GameObject*>& party, bool sampleParty) {
  LegView view;
  engine::GameObject* clown = e.Find("Clown");
  engine::GameObject* sight = clown ? e.Find("ClownSight") : nullptr;
  if (!clown || !sight) return view;
  const glm::vec3 origin = sight->transform().position();
  engine::Physics& physics = engine::Physics::Of(e);

  std::vector<glm::vec3> points;
  points.reserve(samples.size() + party.size());
  for (const glm::vec3& s : samples)
    points.push_back(s + glm::vec3(0.0f, HoldRule::kSampleHeight, 0.0f));
  for (const engine::GameObject* member :
       sampleParty ? party : std::vector<const engine::GameObject*>{}) {
    if (member && member->activeInHierarchy()) {
      points.push_back(member->transform().position() +
                       glm::vec3(0.0f, HoldRule::kSampleHeight, 0.0f));
    }
  }
  for (const glm::vec3& w : points) {
    const float distance = glm::length(w - origin);
    if (distance >= HoldRule::kSafeDistance) continue;
    if (Hidden(physics, origin, w, party)) continue;
    // The reason must be set before `clear` is dropped, so that it names the first exposed point;
    // later ones only add to the count.
    if (view.clear) view.reason = "in sight at " + At(w, distance) + " from the clown";
    view.clear = false;
    ++view.inSight;
  }
  // Heading is weighed only when no point is in sight, so a refusal for heading leaves `inSight`
  // at 0.
  if (!view.clear) return view;

  if (const auto* agent = clown->GetComponent<engine::NavMeshAgent>();
      agent && agent->isActiveAndEnabled() && !samples.empty()) {
    glm::vec3 v = agent->velocity();
    v.y = 0.0f;
    // Heading for the leg matters only if the clown can come within sight range of it while
    // the leg is walked.
    float length = 0.0f;
    float nearest = 1e9f;
    for (size_t i = 0; i < samples.size(); ++i) {
      if (i > 0) length += glm::length(samples[i] - samples[i - 1]);
      nearest = std::min(nearest, glm::length(samples[i] - clown->transform().position()));
    }
    const float speed = glm::length(v);
    // The range grows by how far the clown gets while the leg is walked: at 1.5 m/s, a 9 m leg
    // takes 2 s at 4.5 m/s, so 11 m becomes 14 m.
    const float within = HoldRule::kSafeDistance + speed * length / HoldRule::kWalkSpeed;
    if (speed >= HoldRule::kStandingSpeed && nearest < within) {
      glm::vec3 mid(0.0f);
      // This is the mean of the samples, not the halfway point of the path, so closely spaced
      // corners pull it toward themselves.
      for (const glm::vec3& s : samples) mid += s;
      mid /= static_cast<float>(samples.size());
      glm::vec3 to = mid - clown->transform().position();
      to.y = 0.0f;
      if (glm::dot(v, to) > 0.0f) {
        view.clear = false;
        view.reason = "the clown is heading toward the leg";
      }
    }
  }
  return view;
}

}  // namespace game::bot
