/*
 * Simulates particles on the CPU in world space. Update ages, moves and removes the live ones
 * first, then, while playing, adds new ones through Emit, which Play also uses for its burst.
 * Particles therefore outlive Stop, and a new one first moves on the next update.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/render/ParticleBudget.h"
#include "engine/render/RenderRegistry.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"

namespace engine {

void ParticleSystem::Awake() {
  // Seeded before Play, whose burst already draws from this generator.
  rng_.Seed(engine().random().NextU64());
  if (playOnAwake) Play();
}

void ParticleSystem::Play() {
  playing_ = true;
  cycleTime_ = 0.0f;
  emitDebt_ = 0.0f;
  Emit(burstCount);
}

void ParticleSystem::Stop() {
  playing_ = false;
}

void ParticleSystem::Clear() {
  particles_.clear();
}

void ParticleSystem::Emit(int count) {
  const Transform& t = transform();
  const glm::vec3 origin = t.position();
  const glm::vec3 fwd = t.forward(), right = t.right(), up = t.up();
  const float maxTilt = glm::radians(std::clamp(shapeAngle, 0.0f, 180.0f));
  // At the cap the rest of the request is dropped, not postponed; a zero or negative count adds
  // nothing.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    // Uniform over the cone's cap.
    const float cosTilt = 1.0f - rng_.Value() * (1.0f - std::cos(maxTilt));
    const float sinTilt = std::sqrt(std::max(0.0f, 1.0f - cosTilt * cosTilt));
    const float turn = rng_.Range(0.0f, 6.2831853f);
    const glm::vec3 dir = fwd * cosTilt + (right * std::cos(turn) + up * std::sin(turn)) * sinTilt;
    Particle p;
    p.position = origin + dir * (shapeRadius * rng_.Value());
    p.velocity = dir * startSpeed;
    p.age = 0.0f;
    // The floor keeps age divided by lifetime finite when startLifetime is zero.
    p.lifetime = std::max(startLifetime, 1e-3f);
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
  }
}

void ParticleSystem::Update() {
  const float dt = engine().time().deltaTime();
  if (dt <= 0.0f) return;
  const glm::vec3 gravity{0.0f, -9.81f * gravityModifier, 0.0f};
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  // Removing the dead before emitting frees their places under maxParticles in the same update.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!playing_) return;
  cycleTime_ += dt;
  if (cycleTime_ >= duration) {
    if (!looping) {
      playing_ = false;
      return;
    }
    // Carries the overshoot into the new cycle: at duration 5, a time of 5.02 becomes 0.02. The
    // floor avoids fmod by zero. A step spanning several cycles still gives one burst.
    cycleTime_ = std::fmod(cycleTime_, std::max(duration, 1e-3f));
    Emit(burstCount);
  }
  const float share = std::clamp(engine().Singleton<ParticleBudget>().emission, 0.0f, 1.0f);
  // Fractions carry over between frames: at 10 per second and 0.016 s steps each adds 0.16, so the
  // seventh reaches 1.12, emits one and keeps 0.12.
  emitDebt_ += emissionRate * share * dt;
  const int n = static_cast<int>(emitDebt_);
  emitDebt_ -= static_cast<float>(n);
  Emit(n);
}

void ParticleSystem::OnEnable() {
  RenderRegistry::Of(engine()).Add(RenderRegistry::kParticles, *this, listing_);
}

void ParticleSystem::OnDisable() {
  listing_.Leave();
}

void ParticleSystem::Reflect(Reflector& r) {
  Renderer::Reflect(r);
  r.Field("playOnAwake", playOnAwake);
  r.Field("looping", looping);
  r.Field("duration", duration);
  r.Field("emissionRate", emissionRate);
  r.Field("burstCount", burstCount);
  r.Field("maxParticles", maxParticles);
  r.Field("startLifetime", startLifetime);
  r.Field("startSize", startSize);
  r.Field("startSpeed", startSpeed);
  r.Field("startColor", startColor);
  r.Field("gravityModifier", gravityModifier);
  r.Field("shapeAngle", shapeAngle);
  r.Field("shapeRadius", shapeRadius);
  r.Field("colorOverLifetime", colorOverLifetime);
  r.Field("endColor", endColor);
  r.Operation("Play", this, &ParticleSystem::Play);
  r.Operation("Stop", this, &ParticleSystem::Stop);
}

}  // namespace engine
