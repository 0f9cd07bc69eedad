/*
 * Generates a flicker pattern as a chain of time spans, each with one constant level, and
 * multiplies the light's enabled-time intensity by it. Update advances a private clock and LevelAt
 * draws spans until one covers that time, so the sequence of draws does not depend on how frames
 * fall.
 */
#include "game/effects/LampFlicker.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Light.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"

namespace game {

namespace {

/// FNV-1a over the object's name: the same on every platform, unlike std::hash.
uint64_t NameHash(const std::string& name) {
  uint64_t h = 1469598103934665603ull;
  for (const char c : name) {
    // The cast matters because plain char is signed on some platforms, which would change the hash
    // of non-ASCII names.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

constexpr float kStepMin = 0.04f;  ///< seconds a stutter level lasts, at least
constexpr float kStepMax = 0.13f;
constexpr float kBurstMin = 0.25f;
constexpr float kDropChance = 0.35f;  ///< share of stutter steps that fall right to `low`

}  // namespace

void LampFlicker::Reflect(engine::Reflector& r) {
  r.Field("low", low);
  r.Field("steadyMin", steadyMin);
  r.Field("steadyMax", steadyMax);
  r.Field("burst", burst);
}

void LampFlicker::OnEnable() {
  light_ = gameObject().GetComponent<engine::Light>();
  // OnDisable puts this value back, so repeated enabling does not capture an already dimmed
  // intensity.
  if (engine::Light* l = light_.get()) base_ = l->intensity;
  random_.Seed(engine().services().seed ^ NameHash(gameObject().name()));
  // With every time at 0 and steady_ false, the first LevelAt call draws a steady span.
  clock_ = spanEnd_ = burstEnd_ = 0.0;
  steady_ = false;
  level_ = 1.0f;
}

void LampFlicker::OnDisable() {
  if (engine::Light* l = light_.get()) l->intensity = base_;
}

void LampFlicker::Update() {
  clock_ += engine().time().deltaTime();
  if (engine::Light* l = light_.get()) l->intensity = base_ * LevelAt(clock_);
}

float LampFlicker::LevelAt(double seconds) {
  while (seconds >= spanEnd_) NextSpan();
  return level_;
}

void LampFlicker::NextSpan() {
  const float floor = std::clamp(low, 0.0f, 1.0f);
  const double start = spanEnd_;
  const auto step = [&] { return random_.Range(kStepMin, kStepMax); };
  if (start < burstEnd_) {
    level_ = random_.Value() < kDropChance ? floor : random_.Range(floor, 1.0f);
    // Clipping to burstEnd_ makes the burst end exactly there, and the next call takes the steady
    // branch.
    spanEnd_ = std::min(burstEnd_, start + step());
  } else if (steady_) {
    steady_ = false;
    burstEnd_ = start + random_.Range(kBurstMin, std::max(burst, kBurstMin));
    level_ = floor;
    // No clipping is needed: a step is at most 0.13 s and a burst at least 0.25 s.
    spanEnd_ = start + step();
  } else {
    steady_ = true;
    level_ = 1.0f;
    // The positive minimum guarantees that spans advance even with zero or negative settings;
    // otherwise the loop in LevelAt might not end.
    const float shortest = std::max(steadyMin, kStepMin);
    spanEnd_ = start + random_.Range(shortest, std::max(steadyMax, shortest));
  }
}

}  // namespace game
