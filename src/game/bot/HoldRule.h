#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace game::bot {

/// The bot's rule for when to cross open ground in the clown's house: before each leg it holds
/// where it is until the leg is safe, looking again every `kHoldSampleSeconds`.
///
/// A leg is safe when (a) every sample of it — the corners of its path on the navigation mesh,
/// a point every `kLegSampleSpacing` metres between them, and the members of the party (the
/// player, and in the last level the friend following it) — is `kSafeDistance` or more in a
/// straight line from the clown's sight origin, or hidden from it: a ray from the sight origin to
/// the sample, `kSampleHeight` above the floor, meets a solid collider or a curtain first (the
/// party's own bodies are looked through); and (b) the clown is not heading toward the leg: its
/// velocity does not point at the leg's mid-point, counted only while the clown is near enough
/// to come within kSafeDistance of the leg in the time the leg takes. After `kMaxHoldSeconds`
/// the bot goes anyway. With no clown in the level every leg is safe.
struct HoldRule {
  static constexpr float kSafeDistance = 11.0f;
  static constexpr float kSampleHeight = 0.95f;
  static constexpr float kLegSampleSpacing = 2.0f;
  static constexpr double kHoldSampleSeconds = 0.25;
  static constexpr double kMaxHoldSeconds = 90.0;
  /// Below this speed (m/s) the clown counts as standing still, heading nowhere.
  static constexpr float kStandingSpeed = 0.2f;
  /// The player's walking speed the bot's legs go at (m/s), to time a leg.
  static constexpr float kWalkSpeed = 4.5f;
  /// A party member in the open this near a clown walking its way is about to be seen.
  static constexpr float kApproachDistance = 14.0f;
};

/// The samples of a path: its corners and a point every `spacing` metres along each stretch.
std::vector<glm::vec3> SampleLeg(const std::vector<glm::vec3>& corners, float spacing);

/// What the clown sees of a leg, as the hold rule asks it.
struct LegView {
  bool clear = true;   ///< the leg may be walked now
  std::string reason;  ///< why not, for the log ("seen at (x, z) 7.2 m away", "heading this way")
  int inSight = 0;     ///< how many samples the clown could see (all are counted)
};

/// Judges the spot the party holds on: not clear when a member stands in the open (not hidden
/// from the sight origin) within kSafeDistance, or within kApproachDistance of a clown walking
/// toward it. Waiting there would be waiting to be seen, so the bot goes on instead.
LegView JudgeSpot(engine::Engine& engine, const std::vector<const engine::GameObject*>& party);

/// Judges a leg by the hold rule. `samples` are floor points (their height is raised by
/// kSampleHeight), `party` the bodies that do not hide a sample (the player, the friend); with
/// `sampleParty` where they stand is sampled too.
LegView JudgeLeg(engine::Engine& engine, const std::vector<glm::vec3>& samples,
                 const std::vector<const engine::GameObject*>& party, bool sampleParty = true);

}  // namespace game::bot
