#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Renderer.h"
#include "engine/services/Random.h"

namespace engine {

/// Camera-facing billboards emitted from the object's position in a cone around its +z, moved
/// in world space on scaled game time (they freeze at time scale 0). It is its own renderer:
/// `sortingOrder` places it among transparent things, its first material (if any) supplies the
/// texture and colour; without one a soft white dot is drawn.
class ParticleSystem final : public Renderer {
 public:
  struct Particle {
    glm::vec3 position;
    glm::vec3 velocity;
    float age;
    float lifetime;
    float size;
    glm::vec4 color;
  };

  bool playOnAwake = true;
  bool looping = true;
  float duration = 5.0f;       ///< seconds of one cycle; a non-looping system stops after it
  float emissionRate = 10.0f;  ///< particles per second while playing
  int burstCount = 0;          ///< particles emitted at once by each Play and each new cycle
  int maxParticles = 1000;
  float startLifetime = 2.0f;
  float startSize = 0.2f;
  float startSpeed = 1.0f;
  glm::vec4 startColor{1.0f};
  float gravityModifier = 0.0f;  ///< times 9.81 m/s² downward
  float shapeAngle = 25.0f;      ///< half angle of the emission cone, degrees
  float shapeRadius = 0.0f;      ///< particles start within this distance of the object
  /// Colour over the lifetime: multiplied from 1 at birth to endColor at death (a fade).
  bool colorOverLifetime = true;
  glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};

  /// Starts (or restarts) emitting; emits the burst. Existing particles live on.
  void Play();
  /// Stops emitting; live particles finish their lives.
  void Stop();
  /// Removes every live particle.
  void Clear();
  bool isPlaying() const { return playing_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void Reflect(Reflector& r) override;

  /// The renderer's copy of this frame's billboards (owned by the renderer only).
  mutable GpuSlot gpu;

 private:
  void Emit(int count);

  std::vector<Particle> particles_;
  Random rng_;
  bool playing_ = false;
  float cycleTime_ = 0.0f;
  float emitDebt_ = 0.0f;
};

}  // namespace engine
