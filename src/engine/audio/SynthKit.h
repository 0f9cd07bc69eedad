#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

/// Small building blocks for sounds made in code: noise, oscillators, filters, envelopes, a
/// reverb. Everything runs at the mixer's 48 kHz and is deterministic for a given seed.
namespace engine::synth {

constexpr float kRate = 48000.0f;
constexpr float kPi = 3.14159265358979f;

inline int Frames(float seconds) {
  return static_cast<int>(std::lround(seconds * kRate));
}
inline float MidiHz(float note) {
  return 440.0f * std::exp2((note - 69.0f) / 12.0f);
}

/// White noise from a seed (xorshift32).
class Rng {
 public:
  explicit Rng(uint32_t seed) : s_(seed ? seed : 0x9E3779B9u) {}
  uint32_t NextU32() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  /// Uniform in [0, 1).
  float Uniform() { return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f); }
  /// Uniform in [-1, 1).
  float Bipolar() { return Uniform() * 2.0f - 1.0f; }
  float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }

 private:
  uint32_t s_;
};

/// Sine of a phase in cycles, from a table (fast, about -100 dB of error).
inline float Sine(float cycles) {
  static const std::array<float, 4097> table = [] {
    std::array<float, 4097> t{};
    for (size_t i = 0; i < t.size(); ++i) t[i] = std::sin(2.0f * kPi * i / 4096.0f);
    return t;
  }();
  // Truncation instead of floor (a library call without SSE4.1); the index wraps either way.
  float whole = cycles - static_cast<float>(static_cast<int>(cycles));
  if (whole < 0.0f) whole += 1.0f;
  const float p = whole * 4096.0f;
  const int i = static_cast<int>(p) & 4095;
  const float f = p - static_cast<float>(static_cast<int>(p));
  return table[i] + f * (table[i + 1] - table[i]);
}

/// A phase accumulator in cycles; Step returns the phase before advancing by `hz`.
struct Phase {
  float p = 0.0f;
  float dt = 0.0f;  // increment of the last step, for the band-limited shapes
  float Step(float hz) {
    const float now = p;
    dt = hz * (1.0f / kRate);
    p += dt;
    if (p >= 1.0f) p -= static_cast<float>(static_cast<int>(p));
    return now;
  }
};

/// PolyBLEP correction for a step at phase 0 (softens aliasing of saws and squares).
inline float Blep(float t, float dt) {
  if (dt <= 0.0f) return 0.0f;
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

/// Band-limited sawtooth, -1..1.
inline float Saw(Phase& ph, float hz) {
  const float p = ph.Step(hz);
  return 2.0f * p - 1.0f - Blep(p, ph.dt);
}

/// Band-limited square, -1..1.
inline float Square(Phase& ph, float hz) {
  const float p = ph.Step(hz);
  float s = p < 0.5f ? 1.0f : -1.0f;
  s += Blep(p, ph.dt);
  float q = p + 0.5f;
  if (q >= 1.0f) q -= 1.0f;
  s -= Blep(q, ph.dt);
  return s;
}

/// One-pole low-pass (6 dB/octave); High() gives the matching high-pass.
struct OnePole {
  float a = 1.0f;
  float z = 0.0f;
  void Set(float hz) { a = 1.0f - std::exp(-2.0f * kPi * std::min(hz, kRate * 0.45f) / kRate); }
  float Low(float x) { return z += a * (x - z); }
  float High(float x) { return x - Low(x); }
};

/// State-variable filter (trapezoidal): low-pass, band-pass (unity gain at the centre) and
/// high-pass from one state. Cheap to retune per sample for sweeps.
struct Svf {
  float g = 0.0f, k = 1.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
  float ic1 = 0.0f, ic2 = 0.0f;
  float lp = 0.0f, bp = 0.0f, hp = 0.0f;
  void Set(float hz, float q) {
    g = std::tan(kPi * std::clamp(hz, 10.0f, kRate * 0.45f) / kRate);
    k = 1.0f / std::max(q, 0.05f);
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
  }
  void Run(float x) {
    const float v3 = x - ic2;
    const float v1 = a1 * ic1 + a2 * v3;
    const float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    lp = v2;
    bp = v1;
    hp = x - k * v1 - v2;
  }
  float Low(float x) { return Run(x), lp; }
  /// Band-pass scaled to unity gain at the centre.
  float Band(float x) { return Run(x), bp * k; }
  float High(float x) { return Run(x), hp; }
};

/// A vowel: three formant band-passes in parallel.
struct Formants {
  Svf f[3];
  float gain[3] = {1.0f, 0.5f, 0.25f};
  void Set(float f1, float f2, float f3, float q = 10.0f) {
    f[0].Set(f1, q * 0.6f);
    f[1].Set(f2, q);
    f[2].Set(f3, q * 1.2f);
  }
  float Run(float x) {
    return gain[0] * f[0].Band(x) + gain[1] * f[1].Band(x) + gain[2] * f[2].Band(x);
  }
};

/// Attack/decay envelopes over time since the note began.
inline float ExpDecay(float t, float tau) {
  return t < 0.0f ? 0.0f : std::exp(-t / tau);
}
/// Linear rise over `attack`, then exponential decay with time constant `tau`.
inline float Perc(float t, float attack, float tau) {
  if (t < 0.0f) return 0.0f;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}
/// 0 before `a`, raised-cosine rise to 1 at `b`, 1 until `c`, fall to 0 at `d`.
inline float Window(float t, float a, float b, float c, float d) {
  if (t <= a || t >= d) return 0.0f;
  if (t < b) return 0.5f - 0.5f * std::cos(kPi * (t - a) / (b - a));
  if (t <= c) return 1.0f;
  return 0.5f + 0.5f * std::cos(kPi * (t - c) / (d - c));
}
/// Smooth step between two values.
inline float Glide(float t, float t0, float t1, float v0, float v1) {
  if (t <= t0) return v0;
  if (t >= t1) return v1;
  const float x = (t - t0) / (t1 - t0);
  return v0 + (v1 - v0) * x * x * (3.0f - 2.0f * x);
}
/// Soft saturation.
inline float Drive(float x, float amount) {
  return std::tanh(x * amount);
}

/// A small reverb (four combs into two all-passes) for tails and rooms.
class Reverb {
 public:
  explicit Reverb(float room = 0.8f, float damp = 0.3f) : room_(room), damp_(damp) {
    constexpr int kComb[4] = {1557, 1617, 1491, 1422};
    constexpr int kAll[2] = {556, 441};
    for (int i = 0; i < 4; ++i) combs_[i].assign(static_cast<size_t>(kComb[i]) * 2, 0.0f);
    for (int i = 0; i < 2; ++i) alls_[i].assign(static_cast<size_t>(kAll[i]) * 2, 0.0f);
  }
  float Run(float x) {
    float y = 0.0f;
    for (int i = 0; i < 4; ++i) {
      std::vector<float>& b = combs_[i];
      size_t& at = combAt_[i];
      const float out = b[at];
      store_[i] = out * (1.0f - damp_) + store_[i] * damp_;
      b[at] = x + store_[i] * room_;
      if (++at == b.size()) at = 0;
      y += out;
    }
    y *= 0.25f;
    for (int i = 0; i < 2; ++i) {
      std::vector<float>& b = alls_[i];
      size_t& at = allAt_[i];
      const float buf = b[at];
      b[at] = y + buf * 0.5f;
      y = buf - y;
      if (++at == b.size()) at = 0;
    }
    return y;
  }

 private:
  float room_;
  float damp_;
  std::vector<float> combs_[4];
  std::vector<float> alls_[2];
  size_t combAt_[4] = {};
  size_t allAt_[2] = {};
  float store_[4] = {};
};

/// Scales `samples` so the loudest one reaches `peak` (silence stays silent).
inline void Normalize(std::span<float> samples, float peak) {
  float m = 0.0f;
  for (float s : samples) m = std::max(m, std::abs(s));
  if (m <= 1e-9f) return;
  const float k = peak / m;
  for (float& s : samples) s *= k;
}

/// Fades the first and last `seconds` of an interleaved buffer in and out (no clicks).
inline void FadeEnds(std::span<float> samples, int channels, float seconds) {
  const size_t frames = samples.size() / channels;
  const size_t n = std::min(frames / 2, static_cast<size_t>(Frames(seconds)));
  for (size_t i = 0; i < n; ++i) {
    const float g = static_cast<float>(i) / n;
    for (int c = 0; c < channels; ++c) {
      samples[i * channels + c] *= g;
      samples[(frames - 1 - i) * channels + c] *= g;
    }
  }
}

/// Makes a loop of `out.size() / channels` frames from `longer` (the same sound rendered
/// `extra` frames further): the overrun is cross-faded into the start, so the end runs on into
/// the beginning without a seam.
inline void FoldLoop(std::span<const float> longer, std::span<float> out, int channels) {
  const size_t frames = out.size() / channels;
  const size_t extra = longer.size() / channels - frames;
  std::copy(longer.begin(), longer.begin() + out.size(), out.begin());
  for (size_t i = 0; i < extra && i < frames; ++i) {
    const float x = static_cast<float>(i) / extra;
    const float in = std::sin(0.5f * kPi * x);
    const float fade = std::cos(0.5f * kPi * x);
    for (int c = 0; c < channels; ++c) {
      out[i * channels + c] =
          longer[i * channels + c] * in + longer[(frames + i) * channels + c] * fade;
    }
  }
}

}  // namespace engine::synth
