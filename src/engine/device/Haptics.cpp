#include "engine/device/Haptics.h"

#include <algorithm>
#include <array>

#include "engine/runtime/Engine.h"

namespace engine {

namespace {
// Patterns are felt, not measured: short and light for taps, two pulses for outcomes a player
// must tell apart from a tap, one long buzz for failure.
const std::array<std::vector<RumblePulse>, 5> kPatterns = {{
    {{0.0, 0.0f, 0.35f, 40}},                          // LightImpact: a short light tap
    {{0.0, 0.35f, 0.6f, 60}},                          // MediumImpact: a firmer tap
    {{0.0, 0.0f, 0.5f, 50}, {0.12, 0.2f, 0.8f, 70}},   // Success: a quick double pulse, rising
    {{0.0, 0.5f, 0.5f, 100}, {0.2, 0.5f, 0.5f, 100}},  // Warning: two medium pulses
    {{0.0, 0.8f, 0.6f, 450}},                          // Failure: one long heavy buzz
}};
}  // namespace

const char* HapticTypeName(HapticType type) {
  switch (type) {
    case HapticType::LightImpact: return "LightImpact";
    case HapticType::MediumImpact: return "MediumImpact";
    case HapticType::Success: return "Success";
    case HapticType::Warning: return "Warning";
    case HapticType::Failure: return "Failure";
  }
  return "LightImpact";
}

const std::vector<RumblePulse>& Haptics::Pattern(HapticType type) {
  return kPatterns[std::min(static_cast<size_t>(type), kPatterns.size() - 1)];
}

Haptics& Haptics::Of(Engine& engine) {
  Haptics& h = engine.Singleton<Haptics>();
  if (!h.engine_) {
    h.engine_ = &engine;
    // Render: no game code asks for haptics while the frame is drawn, so this never registers a
    // system from inside the phase it joins.
    engine.AddSystem(FramePhase::Render,
                     [&h, &engine] { h.Update(engine.time().realtimeSinceStartup()); });
  }
  return h;
}

void Haptics::Play(HapticType type, bool fallbackToVibration) {
  (void)fallbackToVibration;
  if (!engine_) {
    Engine* e = Engine::TryCurrent();
    if (!e) return;
    Of(*e);  // binds this object when it is the engine's own
    if (!engine_) {
      e->log().Error("Haptics: ask Haptics::Of(engine) to play, not a Haptics of your own");
      return;
    }
  }
  if (engine_->trace().enabled())
    engine_->trace().Write("haptic", {{"type", HapticTypeName(type)}});
  pending_.clear();
  if (!rumble) return;
  const double now = engine_->time().realtimeSinceStartup();
  for (const RumblePulse& p : Pattern(type)) {
    if (p.at <= 0.0) {
      rumble(p.low, p.high, p.ms);
    } else {
      pending_.push_back({now + p.at, p});
    }
  }
}

void Haptics::Update(double realNow) {
  if (pending_.empty()) return;
  // Copy out first: a rumble callback may ask for a new pattern.
  std::vector<RumblePulse> due;
  for (const Pending& p : pending_) {
    if (p.due <= realNow + 1e-9) due.push_back(p.pulse);
  }
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                [&](const Pending& p) { return p.due <= realNow + 1e-9; }),
                 pending_.end());
  if (!rumble) return;
  for (const RumblePulse& p : due) rumble(p.low, p.high, p.ms);
}

}  // namespace engine
