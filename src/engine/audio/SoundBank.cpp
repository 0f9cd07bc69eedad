#include "engine/audio/SoundBank.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AmbientBank.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/SynthKit.h"
#include "engine/scene/Asset.h"

namespace engine {

namespace {

using namespace synth;  // a file of recipes written in the kit's terms

using Recipe = void (*)(std::span<float> out, Rng& rng);

// ---- shared voices ---------------------------------------------------------------------------

/// A voiced source for speech-like sounds: a sawtooth with a little breath, at `hz`.
struct Glottis {
  Phase ph;
  float Run(float hz, Rng& rng, float breath) {
    return 0.7f * Saw(ph, hz) + breath * rng.Bipolar();
  }
};

/// Stick-slip friction (hinges): impulses at a varying rate through wooden resonances.
void Creak(std::span<float> out, Rng& rng, float start, float length, float rateLo, float rateHi,
           const float (&modes)[3]) {
  Svf res[3];
  for (int m = 0; m < 3; ++m) res[m].Set(modes[m], 14.0f + 4.0f * m);
  OnePole body;
  body.Set(4000.0f);
  float next = 0.0f;
  const int n = static_cast<int>(out.size());
  for (int i = 0; i < n; ++i) {
    const float t = i / kRate - start;
    float x = 0.0f;
    if (t >= 0.0f && t < length && t >= next) {
      const float u = t / length;
      // The rate swells and falls as the hinge turns, with the jitter of real friction.
      const float rate = rateLo + (rateHi - rateLo) * std::pow(std::sin(kPi * u), 1.5f);
      next = t + (1.0f / rate) * rng.Range(0.8f, 1.25f);
      x = rng.Range(0.6f, 1.0f);
    }
    const float env = Window(t, 0.0f, 0.08f, length - 0.25f, length);
    const float y = res[0].Band(x) + 0.7f * res[1].Band(x) + 0.4f * res[2].Band(x);
    out[i] += body.Low(y) * env;
  }
}

/// A diesel engine at `rate(t)` firings per second: pulses through a low, resonant body,
/// with valve clatter. Adds into `out`; `gain(t)` and `cutoff(t)` shape distance.
void DieselEngine(std::span<float> out, Rng& rng, const std::function<float(float)>& rate,
                  const std::function<float(float)>& gain,
                  const std::function<float(float)>& cutoff) {
  Phase fire;
  Phase shaft;
  Svf body;
  body.Set(110.0f, 2.5f);
  Svf tone;
  Svf clatter;
  clatter.Set(2200.0f, 3.0f);
  float pulseAmp = 1.0f;
  float last = 0.0f;
  const int n = static_cast<int>(out.size());
  for (int i = 0; i < n; ++i) {
    const float t = i / kRate;
    if ((i & 31) == 0) tone.Set(cutoff(t), 0.8f);
    const float hz = rate(t);
    const float p = fire.Step(hz);
    if (p < last) pulseAmp = rng.Range(0.75f, 1.0f);  // each firing a little different
    last = p;
    const float pulse = pulseAmp * ExpDecay(p, 0.08f) - 0.3f;
    const float sub = 0.35f * Sine(shaft.Step(hz * 0.5f));
    const float knock = clatter.Band(rng.Bipolar()) * ExpDecay(p, 0.05f) * 0.5f;
    const float x = body.Low(pulse) * 1.2f + 0.5f * pulse + sub + knock;
    out[i] += gain(t) * Drive(tone.Low(x), 1.5f);
  }
}

/// Adds a formant-filtered voice: pitch `f0(t)`, vowel formants `vowel(t)` (three frequencies),
/// loudness `env(t)`, breath `breath(t)` (0 voiced .. 1 whisper).
void Voice(std::span<float> out, Rng& rng, float start, float length,
           const std::function<float(float)>& f0, const std::function<void(float, float*)>& vowel,
           const std::function<float(float)>& env, const std::function<float(float)>& breath) {
  Glottis g;
  Formants fm;
  fm.gain[1] = 0.7f;
  fm.gain[2] = 0.35f;
  const int i0 = std::max(0, Frames(start));
  const int i1 = std::min(static_cast<int>(out.size()), Frames(start + length));
  for (int i = i0; i < i1; ++i) {
    const float t = i / kRate - start;
    if (((i - i0) & 31) == 0) {
      float f[3];
      vowel(t, f);
      fm.Set(f[0], f[1], f[2], 9.0f);
    }
    const float b = breath(t);
    const float src = (1.0f - b) * g.Run(f0(t), rng, 0.08f) + b * rng.Bipolar();
    out[i] += env(t) * fm.Run(src);
  }
}

// ---- the sounds ------------------------------------------------------------------------------

// Loop beds are rendered a little longer and folded (SynthKit FoldLoop) so they loop seamlessly.
constexpr float kFold = 0.75f;

void GameplaySound(std::span<float> out, Rng& rng) {
  // A dark drone: a low D with slow beating, a dissonant saw cluster breathing under a moving
  // low-pass, rumble, and a faint airy hiss.
  const int frames = static_cast<int>(out.size() / 2);
  const int total = frames + Frames(kFold);
  std::vector<float> buf(static_cast<size_t>(total) * 2);
  Phase sub[2], saw[2][3], lfo;
  Svf filt[2], air[2];
  OnePole rumble[2];
  for (int c = 0; c < 2; ++c) {
    rumble[c].Set(90.0f);
    air[c].Set(2600.0f, 3.0f);
  }
  const float cluster[3] = {73.42f, 77.78f, 103.83f};  // D2, Eb2, G#2: a tritone and a minor 9th
  for (int i = 0; i < total; ++i) {
    const float t = i / kRate;
    const float slow = Sine(lfo.Step(0.125f));
    for (int c = 0; c < 2; ++c) {
      if ((i & 31) == 0) filt[c].Set(260.0f + 170.0f * slow * (c ? -1.0f : 1.0f) + 60.0f, 1.6f);
      const float detune = c ? 1.004f : 0.997f;
      float x = 0.55f * Sine(sub[c].Step(36.71f * detune));
      float s = 0.0f;
      for (int k = 0; k < 3; ++k) s += Saw(saw[c][k], cluster[k] * detune);
      x += 0.35f * filt[c].Low(s);
      x += 1.4f * rumble[c].Low(rng.Bipolar());
      x += 0.05f * (0.6f + 0.4f * Sine(0.07f * t + c * 0.5f)) * air[c].Band(rng.Bipolar());
      buf[2 * i + c] = x;
    }
  }
  FoldLoop(buf, out, 2);
  Normalize(out, 0.5f);
}

/// The sting that opens the clown's blow: a shrieking cluster (a tritone over a minor second,
/// half square) struck hard and dying in about half a second, with a crack of noise.
float ClownSting(float t, std::array<Phase, 4>& voices, float noise) {
  static constexpr float kCluster[4] = {233.0f, 247.0f, 349.5f, 523.0f};
  if (t > 0.9f) return 0.0f;
  float v = 0.0f;
  for (size_t k = 0; k < voices.size(); ++k) {
    const float s = Sine(voices[k].Step(kCluster[k] * (1.0f + 0.01f * Sine(t * 6.0f))));
    v += 0.6f * s + 0.4f * (s < 0.0f ? -1.0f : 1.0f);
  }
  const float attack = std::min(1.0f, t / 0.004f);
  return attack * std::exp(-t * 5.5f) * (0.3f * v + 0.6f * noise * std::exp(-t * 30.0f));
}

void ClownBlow(std::span<float> out, Rng& rng) {
  // A long breath through a narrow mouth: noise whose band sweeps up and settles, a breathy
  // body, and a faint whistle riding the band; a sting strikes at its start.
  std::array<Phase, 4> sting;
  Svf band, body;
  body.Set(500.0f, 0.7f);
  Phase whistle;
  const float len = out.size() / kRate;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = i / kRate;
    const float centre = Glide(t, 0.0f, 0.45f, 300.0f, 1700.0f) - Glide(t, 0.5f, len, 0.0f, 900.0f);
    if ((i & 31) == 0) band.Set(centre, 2.0f);
    const float env = Window(t, 0.0f, 0.35f, len * 0.55f, len);
    const float n = rng.Bipolar();
    const float flutter = 1.0f + 0.25f * Sine(t * 17.0f);
    out[i] =
        env * flutter * (band.Band(n) + 0.5f * body.Band(n) + 0.04f * Sine(whistle.Step(centre))) +
        ClownSting(t, sting, n);
  }
  Normalize(out, 0.95f);
}

void ClownLaugh(std::span<float> out, Rng& rng) {
  // "Ha-ha-ha-ha-ha-haaa", each syllable lower and later than the one before, an octave-down
  // shadow voice under it, and a cold room.
  const float onsets[6] = {0.0f, 0.28f, 0.57f, 0.88f, 1.22f, 1.60f};
  const float pitch[6] = {300.0f, 278.0f, 255.0f, 230.0f, 205.0f, 180.0f};
  for (int s = 0; s < 6; ++s) {
    const float len = s == 5 ? 0.55f : 0.24f;
    const float p0 = pitch[s];
    const auto f0 = [p0, len](float t) {
      return p0 * (1.0f - 0.18f * t / len) * (1.0f + 0.012f * Sine(t * 6.5f));
    };
    const auto vowel = [](float t, float* f) {
      f[0] = Glide(t, 0.0f, 0.06f, 500.0f, 780.0f);  // "h" opens into "a"
      f[1] = Glide(t, 0.0f, 0.06f, 1500.0f, 1180.0f);
      f[2] = 2650.0f;
    };
    const auto env = [len](float t) { return Window(t, 0.0f, 0.015f, len * 0.45f, len); };
    const auto breath = [](float t) { return t < 0.045f ? 1.0f : 0.05f; };
    Voice(out, rng, onsets[s], len, f0, vowel, env, breath);
    const auto shadow = [f0](float t) { return 0.5f * f0(t) * 1.01f; };
    const auto quiet = [env](float t) { return 0.45f * env(t); };
    Voice(out, rng, onsets[s] + 0.01f, len, shadow, vowel, quiet, [](float) { return 0.05f; });
  }
  Reverb room(0.78f, 0.35f);
  for (float& x : out) x = Drive(x * 1.5f, 1.0f) + 0.35f * room.Run(x);
  FadeEnds(out, 1, 0.01f);
  Normalize(out, 0.9f);
}

void ThrowSound(std::span<float> out, Rng& rng) {
  // A heavy object landing: a falling low tone, a dull impact and a little debris.
  Phase ph;
  OnePole hit, dust;
  hit.Set(900.0f);
  dust.Set(300.0f);
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = i / kRate;
    const float hz = 45.0f + 70.0f * ExpDecay(t, 0.05f);
    const float n = rng.Bipolar();
    out[i] = Perc(t, 0.002f, 0.12f) * Sine(ph.Step(hz)) + 1.6f * hit.Low(n) * ExpDecay(t, 0.02f) +
             0.9f * dust.Low(n) * ExpDecay(t, 0.15f);
  }
  FadeEnds(out, 1, 0.005f);
  Normalize(out, 0.9f);
}

void ClownNotice(std::span<float> out, Rng& rng) {
  // An alarm sting: a dissonant brass-like stab that flares open, a shrieking high line bending
  // up, and a low boom.
  const float stab[4] = {220.0f, 233.08f, 311.13f, 466.16f};
  Phase saws[4], high, hv, boom;
  Svf filt;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = i / kRate;
    if ((i & 31) == 0) filt.Set(400.0f + 4500.0f * Perc(t, 0.04f, 0.25f), 1.2f);
    float s = 0.0f;
    for (int k = 0; k < 4; ++k) s += Saw(saws[k], stab[k] * (1.0f + 0.003f * k));
    const float stabEnv = Perc(t, 0.005f, 0.45f);
    const float shriekHz = 1760.0f * (1.0f + 0.06f * Glide(t, 0.05f, 0.6f, 0.0f, 1.0f)) *
                           (1.0f + 0.01f * Sine(hv.Step(7.0f)));
    const float shriek =
        Sine(high.Step(shriekHz) + 0.8f * Sine(high.p * 2.0f)) * Perc(t, 0.03f, 0.5f);
    const float low = Sine(boom.Step(55.0f * (1.0f + ExpDecay(t, 0.04f)))) * Perc(t, 0.003f, 0.3f);
    out[i] = 0.35f * filt.Low(s) * stabEnv + 0.22f * shriek + 0.8f * low +
             0.02f * rng.Bipolar() * stabEnv;
  }
  FadeEnds(out, 1, 0.01f);
  Normalize(out, 0.9f);
}

void LevelWin(std::span<float> out, Rng& /*rng*/) {
  // A bright rising arpeggio of bells, then the chord rings out.
  const float notes[9] = {72, 76, 79, 84, 88, 91, 84, 88, 91};
  const float at[9] = {0.0f, 0.09f, 0.18f, 0.27f, 0.36f, 0.45f, 0.62f, 0.62f, 0.62f};
  for (int k = 0; k < 9; ++k) {
    const float hz = MidiHz(notes[k]);
    const float tau = k >= 6 ? 0.7f : 0.35f;
    const float amp = k >= 6 ? 0.6f : 1.0f;
    Phase car, mod;
    const float decay = std::exp(-1.0f / (tau * kRate));
    const float indexDecay = std::exp(-1.0f / (0.08f * kRate));
    float env = amp;
    float index = 2.5f;
    for (size_t i = static_cast<size_t>(Frames(at[k])); i < out.size() && env > 1e-4f; ++i) {
      const float t = i / kRate - at[k];
      mod.Step(hz * 2.0f);
      out[i] += env * std::min(1.0f, t / 0.003f) *
                Sine(car.Step(hz) + (0.4f + index) * 0.16f * Sine(mod.p));
      env *= decay;
      index *= indexDecay;
    }
  }
  FadeEnds(out, 1, 0.02f);
  Normalize(out, 0.85f);
}

void LevelFail(std::span<float> out, Rng& /*rng*/) {
  // "Wah, wah, wah, waaah": muted low tones falling by semitones, the last bending down.
  const float notes[4] = {196.0f, 185.0f, 174.61f, 164.81f};
  const float at[4] = {0.0f, 0.38f, 0.76f, 1.14f};
  Svf wah;
  Phase ph, vib;
  const float len = out.size() / kRate;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = i / kRate;
    int k = 0;
    while (k < 3 && t >= at[k + 1]) ++k;
    const float nt = t - at[k];
    const bool last = k == 3;
    const float noteLen = last ? len - at[3] : 0.34f;
    float hz = notes[k];
    if (last)
      hz *= (1.0f - 0.09f * Glide(nt, 0.2f, 0.9f, 0.0f, 1.0f)) *
            (1.0f + 0.015f * Sine(vib.Step(5.0f)) * Glide(nt, 0.2f, 0.5f, 0.0f, 1.0f));
    if ((i & 31) == 0) wah.Set(300.0f + 1100.0f * Window(nt, 0.0f, 0.1f, 0.12f, noteLen), 3.0f);
    out[i] = Window(nt, 0.0f, 0.02f, noteLen - 0.08f, noteLen) * wah.Low(Square(ph, hz));
  }
  Normalize(out, 0.85f);
}

void PlayerFaint(std::span<float> out, Rng& rng) {
  // The heart slows and fades, the ears ring, the body drops and settles, all muffled.
  const float beats[4] = {0.0f, 0.56f, 1.24f, 2.06f};
  for (int b = 0; b < 4; ++b) {
    for (int part = 0; part < 2; ++part) {
      const float at = beats[b] + 0.15f * part;
      const float amp = (part ? 0.6f : 1.0f) * (1.0f - 0.18f * b);
      Phase ph;
      OnePole click;
      click.Set(250.0f);
      for (int i = Frames(at); i < Frames(at + 0.35f) && i < static_cast<int>(out.size()); ++i) {
        const float t = i / kRate - at;
        const float hz = (part ? 62.0f : 52.0f) * (1.0f + 0.5f * ExpDecay(t, 0.02f));
        out[i] +=
            amp * Perc(t, 0.004f, 0.07f) * (Sine(ph.Step(hz)) + 0.6f * click.Low(rng.Bipolar()));
      }
    }
  }
  Phase ring;
  OnePole fall, thud;
  fall.Set(380.0f);
  thud.Set(120.0f);
  Phase low;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = i / kRate;
    out[i] += 0.025f * Window(t, 0.4f, 1.6f, 2.4f, 3.2f) * Sine(ring.Step(3500.0f));
    const float n = rng.Bipolar();
    const float drop = ExpDecay(t - 2.7f, 0.09f) + 0.4f * ExpDecay(t - 2.86f, 0.06f);
    out[i] += 3.0f * fall.Low(n) * drop +
              0.9f * Sine(low.Step(58.0f)) * Perc(t - 2.7f, 0.004f, 0.16f) +
              1.5f * thud.Low(n) * ExpDecay(t - 2.7f, 0.3f);
  }
  FadeEnds(out, 1, 0.01f);
  Normalize(out, 0.9f);
}

void Shocking1(std::span<float> out, Rng& rng) {
  // A jump scare: a sudden burst, screeching strings a semitone apart, a sub hit, in a big
  // room.
  const float cluster[3] = {1244.5f, 1318.5f, 1396.9f};
  Phase str[3], vib, sub;
  OnePole hp;
  hp.Set(1500.0f);
  Reverb hall(0.86f, 0.25f);
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = i / kRate;
    const float v = 1.0f + 0.012f * Sine(vib.Step(6.3f));
    float s = 0.0f;
    for (int k = 0; k < 3; ++k)
      s += Saw(str[k], cluster[k] * v * (1.0f - 0.05f * Glide(t, 0.3f, 1.5f, 0.0f, 1.0f)));
    const float strings = 0.25f * s * Perc(t, 0.008f, 0.7f);
    const float burst = 0.9f * hp.High(rng.Bipolar()) * ExpDecay(t, 0.18f);
    const float hit = 1.2f *
                      Drive(2.0f * Sine(sub.Step(42.0f + 60.0f * ExpDecay(t, 0.05f))), 1.0f) *
                      Perc(t, 0.002f, 0.4f);
    const float dry = strings + burst + hit;
    out[i] = Drive(dry, 1.2f) + 0.5f * hall.Run(dry);
  }
  FadeEnds(out, 1, 0.05f);
  Normalize(out, 0.95f);
}

void Click(std::span<float> out, Rng& rng) {
  // A UI tick: a tiny high ping on a wooden tock.
  Phase ping, tock;
  OnePole hp;
  hp.Set(3000.0f);
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = i / kRate;
    out[i] = 0.6f * Sine(ping.Step(2600.0f)) * ExpDecay(t, 0.004f) +
             0.5f * Sine(tock.Step(900.0f)) * ExpDecay(t, 0.01f) +
             0.5f * hp.High(rng.Bipolar()) * ExpDecay(t, 0.0015f);
  }
  Normalize(out, 0.7f);
}

void DoorLocked(std::span<float> out, Rng& rng) {
  // A handle tried on a locked door: three knocks of a latch against its keeper, each a short
  // metallic clack (two inharmonic partials on a noise tick) over the thump of the leaf.
  const float hits[3] = {0.0f, 0.11f, 0.2f};
  Phase a, b, thump;
  OnePole hp;
  hp.Set(1800.0f);
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = i / kRate;
    float v = 0.0f;
    for (int h = 0; h < 3; ++h) {
      if (t < hits[h]) continue;
      const float u = t - hits[h];
      const float gain = h == 1 ? 0.7f : 1.0f;
      v += gain *
           (0.45f * ExpDecay(u, 0.002f) * hp.High(rng.Bipolar()) +
            0.35f * ExpDecay(u, 0.03f) * (Sine(a.Step(1480.0f)) + 0.6f * Sine(b.Step(2310.0f))) +
            0.5f * ExpDecay(u, 0.02f) * Sine(thump.Step(110.0f)));
    }
    out[i] = v;
  }
  Normalize(out, 0.8f);
}

void MenuMusic(std::span<float> out, Rng& /*rng*/) {
  // An eerie music box in A minor (the G sharp of the harmonic minor), slightly worn and out of
  // tune, with low bass tines each bar. Notes are added around the loop, so the tails of the
  // last ones ring into the first.
  const int n = static_cast<int>(out.size());
  const float beat = (out.size() / kRate) / 24.0f;
  const int melody[24] = {81, 76, 72, 76, 77, 76, 72, 69, 71, 72, 74, 71,
                          76, 72, 69, 72, 74, 72, 71, 68, 69, -1, 64, -1};
  const int bass[4] = {57, 53, 52, 57};
  const float partial[4] = {1.0f, 2.0f, 3.01f, 5.4f};
  const float amp[4] = {1.0f, 0.3f, 0.12f, 0.06f};
  const float tau[4] = {0.8f, 0.4f, 0.22f, 0.1f};
  // One rendered tine per pitch, added wherever that pitch plays.
  std::map<int, std::vector<float>> tines;
  const auto render = [&](int note) -> const std::vector<float>& {
    std::vector<float>& v = tines[note];
    if (!v.empty()) return v;
    const float hz = MidiHz(static_cast<float>(note)) * 1.003f;
    v.resize(Frames(3.0f));
    const int len = static_cast<int>(v.size());
    Phase ph[4];
    float env[4];
    float decay[4];
    for (int k = 0; k < 4; ++k) {
      env[k] = amp[k];
      decay[k] = std::exp(-1.0f / (tau[k] * kRate));
    }
    float wobble = 1.0f;
    for (int j = 0; j < len; ++j) {
      const float t = j / kRate;
      if ((j & 63) == 0) wobble = 1.0f + 0.004f * Sine(t * 0.3f + note * 0.1f);  // the worn spring
      float x = 0.0f;
      for (int k = 0; k < 4; ++k) {
        if (env[k] < 1e-5f) continue;
        x += env[k] * Sine(ph[k].Step(hz * partial[k] * wobble));
        env[k] *= decay[k];
      }
      v[j] =
          std::min({1.0f, t / 0.004f, (len - j) / (0.8f * kRate)}) * x;  // no click at either end
    }
    return v;
  };
  const auto add = [&](float start, int note, float gain) {
    const std::vector<float>& v = render(note);
    const int i0 = Frames(start);
    for (size_t j = 0; j < v.size(); ++j) out[(i0 + j) % n] += gain * v[j];
  };
  for (int k = 0; k < 24; ++k) {
    if (melody[k] >= 0) add(k * beat, melody[k], 0.5f);
  }
  for (int b = 0; b < 4; ++b) add(b * 6 * beat, bass[b], 0.35f);
  Normalize(out, 0.6f);
}

void LevelAmbience(std::span<float> out, Rng& rng) {
  // Night wind in gusts, a low rumble, crickets near and far.
  const int frames = static_cast<int>(out.size() / 2);
  const int total = frames + Frames(kFold);
  std::vector<float> buf(static_cast<size_t>(total) * 2);
  Svf wind[2];
  OnePole rumble[2];
  for (auto& r : rumble) r.Set(80.0f);
  for (int i = 0; i < total; ++i) {
    const float t = i / kRate;
    const float gust = 0.45f + 0.35f * Sine(t / 8.0f) + 0.2f * Sine(t * 0.37f + 0.2f);
    for (int c = 0; c < 2; ++c) {
      if ((i & 31) == 0)
        wind[c].Set(420.0f + 380.0f * gust + 60.0f * Sine(t * 0.9f + c * 0.3f), 1.3f);
      buf[2 * i + c] =
          0.6f * gust * wind[c].Band(rng.Bipolar()) + 0.9f * rumble[c].Low(rng.Bipolar());
    }
  }
  // Crickets: three quick pulses per chirp, chirps every second or so.
  const float crickets[2][2] = {{4600.0f, 0.12f}, {4150.0f, 0.06f}};  // pitch, loudness
  for (int c = 0; c < 2; ++c) {
    float at = rng.Range(0.1f, 0.6f);
    Phase ph;
    while (at < total / kRate - 0.1f) {
      for (int p = 0; p < 3; ++p) {
        const float s = at + p * 0.026f;
        for (int i = Frames(s); i < Frames(s + 0.014f) && i < total; ++i) {
          const float t = i / kRate - s;
          // Louder on its own side, a little in the other ear.
          const float chirp =
              crickets[c][1] * Sine(0.5f * t / 0.014f) * Sine(ph.Step(crickets[c][0]));
          buf[2 * i + c] += chirp;
          buf[2 * i + (1 - c)] += 0.3f * chirp;
        }
      }
      at += rng.Range(0.7f, 1.3f);
    }
  }
  FoldLoop(buf, out, 2);
  Normalize(out, 0.5f);
}

void DoorCreak(std::span<float> out, Rng& rng) {
  const float modes[3] = {560.0f, 1260.0f, 2350.0f};
  Creak(out, rng, 0.0f, out.size() / kRate, 30.0f, 120.0f, modes);
  Normalize(out, 0.85f);
}

void Footstep(std::span<float> out, Rng& rng, float crunchHz, float heelHz, float toeAt) {
  // Heel then toe on gravel: a soft thump with a gritty crunch and a few stones.
  Svf crunch;
  crunch.Set(crunchHz, 0.9f);
  OnePole grit;
  grit.Set(2500.0f);
  Phase heel;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = i / kRate;
    const float n = rng.Bipolar();
    const float env = Perc(t, 0.004f, 0.045f) + 0.6f * Perc(t - toeAt, 0.004f, 0.035f);
    const float stones = rng.Uniform() < 0.004f * env ? rng.Bipolar() * 3.0f : 0.0f;
    out[i] = env * crunch.Band(n) + grit.High(stones) * 0.4f +
             0.7f * Sine(heel.Step(heelHz)) * Perc(t, 0.003f, 0.03f);
  }
  FadeEnds(out, 1, 0.003f);
  Normalize(out, 0.8f);
}
void Footstep1(std::span<float> out, Rng& rng) {
  Footstep(out, rng, 1100.0f, 75.0f, 0.07f);
}
void Footstep2(std::span<float> out, Rng& rng) {
  Footstep(out, rng, 850.0f, 65.0f, 0.06f);
}
void Footstep3(std::span<float> out, Rng& rng) {
  Footstep(out, rng, 1450.0f, 85.0f, 0.08f);
}

void TruckEngine(std::span<float> out, Rng& rng) {
  // An idling diesel (about 750 rpm, 4 cylinders: 25 firings a second) with a slight waver.
  const int total = static_cast<int>(out.size()) + Frames(kFold);
  std::vector<float> buf(static_cast<size_t>(total));
  DieselEngine(
      buf, rng, [](float t) { return 25.0f * (1.0f + 0.02f * Sine(t * 0.5f)); },
      [](float) { return 1.0f; }, [](float) { return 700.0f; });
  FoldLoop(buf, out, 1);
  Normalize(out, 0.7f);
}

void TruckDriveOff(std::span<float> out, Rng& rng) {
  // Revs up, changes gear, pulls away: the engine climbs twice while it fades and dulls with
  // distance; tyres on gravel rise and recede.
  const auto rate = [](float t) {
    return t < 1.3f ? Glide(t, 0.1f, 1.2f, 25.0f, 70.0f)
                    : Glide(t, 1.3f, 1.45f, 70.0f, 46.0f) + Glide(t, 1.45f, 3.0f, 0.0f, 30.0f);
  };
  const float len = out.size() / kRate;
  const auto gain = [len](float t) {
    return Glide(t, 1.0f, len, 1.0f, 0.0f) * Window(t, 0.0f, 0.05f, len - 0.2f, len);
  };
  const auto cutoff = [len](float t) {
    return Glide(t, 0.0f, 1.0f, 800.0f, 2200.0f) - Glide(t, 1.2f, len, 0.0f, 1900.0f);
  };
  DieselEngine(out, rng, rate, gain, cutoff);
  Svf tyres;
  tyres.Set(900.0f, 0.7f);
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = i / kRate;
    out[i] += 0.25f * Window(t, 0.6f, 1.6f, 2.0f, len) * tyres.Band(rng.Bipolar());
  }
  Normalize(out, 0.85f);
}

void WindowCreak(std::span<float> out, Rng& rng) {
  // The latch clicks, the frame creaks higher and quicker than a door, the glass ticks.
  Phase latch, glass;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = i / kRate;
    out[i] = 0.5f * Sine(latch.Step(3200.0f)) * ExpDecay(t - 0.01f, 0.006f) * (t > 0.01f) +
             0.12f * Sine(glass.Step(5200.0f)) * ExpDecay(t - 1.0f, 0.05f) * (t > 1.0f);
  }
  const float modes[3] = {900.0f, 2100.0f, 3400.0f};
  std::vector<float> frame(out.size());
  Creak(frame, rng, 0.05f, 0.95f, 55.0f, 160.0f, modes);
  Normalize(frame, 0.8f);  // the creak is the sound; the latch and glass only mark it
  for (size_t i = 0; i < out.size(); ++i) out[i] = 0.4f * out[i] + frame[i];
  FadeEnds(out, 1, 0.005f);
  Normalize(out, 0.85f);
}

void KidVoice(std::span<float> out, Rng& rng) {
  // A child calling "hey!": breathy "h", the pitch jumping up and falling, "e" gliding to "i".
  const float len = out.size() / kRate;
  Voice(
      out, rng, 0.0f, len,
      [](float t) {
        return Glide(t, 0.05f, 0.2f, 330.0f, 430.0f) - Glide(t, 0.22f, 0.55f, 0.0f, 80.0f);
      },
      [](float t, float* f) {
        f[0] = Glide(t, 0.1f, 0.45f, 680.0f, 430.0f);
        f[1] = Glide(t, 0.1f, 0.45f, 2350.0f, 2900.0f);
        f[2] = 3600.0f;
      },
      [](float t) { return Window(t, 0.0f, 0.03f, 0.38f, 0.58f); },
      [](float t) { return t < 0.07f ? 1.0f : 0.1f; });
  FadeEnds(out, 1, 0.005f);
  Normalize(out, 0.85f);
}

void KidCry(std::span<float> out, Rng& rng) {
  // Sobbing: wailing "waah"s that waver and fall, and between them ragged catching breaths.
  const float cries[3][2] = {{0.0f, 0.65f}, {1.05f, 0.75f}, {2.2f, 0.95f}};
  for (const auto& c : cries) {
    const float len = c[1];
    Voice(
        out, rng, c[0], len,
        [len](float t) { return (490.0f - 110.0f * t / len) * (1.0f + 0.04f * Sine(t * 6.0f)); },
        [](float t, float* f) {
          f[0] = Glide(t, 0.0f, 0.12f, 400.0f, 950.0f);  // "w" opening into "aa"
          f[1] = Glide(t, 0.0f, 0.12f, 900.0f, 1450.0f);
          f[2] = 3100.0f;
        },
        [len](float t) {
          return Window(t, 0.0f, 0.06f, len * 0.6f, len) * (0.8f + 0.2f * Sine(t * 6.0f));
        },
        [](float) { return 0.15f; });
  }
  // Catching breaths: three short voiced hitches on an in-breath.
  const float breaths[2] = {0.7f, 1.85f};
  for (float b : breaths) {
    for (int h = 0; h < 3; ++h) {
      const float at = b + h * 0.1f;
      Voice(
          out, rng, at, 0.08f, [h](float) { return 520.0f - 20.0f * h; },
          [](float, float* f) {
            f[0] = 500.0f;
            f[1] = 1700.0f;
            f[2] = 3000.0f;
          },
          [](float t) { return 0.5f * Window(t, 0.0f, 0.01f, 0.03f, 0.08f); },
          [](float) { return 0.6f; });
    }
  }
  FadeEnds(out, 1, 0.01f);
  Normalize(out, 0.85f);
}

void EscapeSound(std::span<float> out, Rng& rng) {
  // The cage swings open on a dry iron hinge while a music box is wound up: the winding key's
  // ratchet clicks, then a few plucked tines of a lullaby in a minor key, a little out of tune.
  const float len = out.size() / kRate;
  const float ironModes[3] = {820.0f, 1930.0f, 3150.0f};
  Creak(out, rng, 0.0f, 1.3f, 18.0f, 70.0f, ironModes);
  for (float& v : out) v *= 0.55f;
  Svf tick;
  tick.Set(5200.0f, 6.0f);
  // Six turns of the key, each a little slower than the last.
  float clicks[6];
  for (int k = 0; k < 6; ++k)
    clicks[k] = 0.2f + 0.13f * k + 0.006f * k * k + rng.Range(-0.01f, 0.01f);
  // The tune: MIDI note and start time; each tine rings with a slightly sharp octave partial.
  const float notes[6][2] = {{88, 1.15f}, {84, 1.38f}, {83, 1.6f},
                             {79, 1.82f}, {83, 2.04f}, {80, 2.2f}};
  Phase tine[6][2];
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = i / kRate;
    float click = 0.0f;
    for (float c : clicks) click += ExpDecay(t - c, 0.004f) * (t >= c);
    float box = 0.0f;
    for (int k = 0; k < 6; ++k) {
      const float hz = MidiHz(notes[k][0]) * 0.994f;
      const float env = Perc(t - notes[k][1], 0.002f, 0.35f);
      box += env * (Sine(tine[k][0].Step(hz)) + 0.3f * Sine(tine[k][1].Step(hz * 2.01f)));
    }
    out[i] += 0.9f * tick.Band(rng.Bipolar() * click) +
              0.22f * box * Window(t, 1.0f, 1.1f, len - 0.3f, len);
  }
  FadeEnds(out, 1, 0.01f);
  Normalize(out, 0.85f);
}

void KeypadBeep(std::span<float> out, Rng& /*rng*/) {
  Phase a, b;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = i / kRate;
    out[i] =
        Window(t, 0.0f, 0.003f, 0.085f, 0.09f) * (Sine(a.Step(1209.0f)) + Sine(b.Step(697.0f)));
  }
  Normalize(out, 0.6f);
}

void KeypadSuccess(std::span<float> out, Rng& rng) {
  // Two rising beeps, the lock clacks open, a soft chime.
  Phase a, bell, mod;
  OnePole clack;
  clack.Set(1200.0f);
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = i / kRate;
    const float beep =
        Window(t, 0.0f, 0.003f, 0.09f, 0.1f) + Window(t, 0.13f, 0.133f, 0.27f, 0.28f);
    const float hz = t < 0.12f ? 1000.0f : 1500.0f;
    mod.Step(4000.0f);
    out[i] = 0.5f * beep * Sine(a.Step(hz)) +
             1.2f * clack.Low(rng.Bipolar()) * ExpDecay(t - 0.3f, 0.015f) * (t > 0.3f) +
             0.35f * Perc(t - 0.32f, 0.003f, 0.25f) * Sine(bell.Step(2000.0f) + 0.3f * Sine(mod.p));
  }
  FadeEnds(out, 1, 0.01f);
  Normalize(out, 0.7f);
}

void KeypadFail(std::span<float> out, Rng& /*rng*/) {
  // Two low, rough buzzes.
  Phase a, b;
  OnePole lp;
  lp.Set(1500.0f);
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = i / kRate;
    const float gate = Window(t, 0.0f, 0.005f, 0.21f, 0.22f) + Window(t, 0.3f, 0.305f, 0.59f, 0.6f);
    out[i] = gate * lp.Low(Square(a, 180.0f) + 0.5f * Square(b, 184.0f));
  }
  Normalize(out, 0.6f);
}

void MenuScare(std::span<float> out, Rng& rng) {
  // The menu clown lunges: a distorted roar with a shriek over it, a boom, a cold room.
  const float len = out.size() / kRate;
  std::vector<float> roar(out.size()), shriek(out.size());
  Voice(
      roar, rng, 0.0f, len,
      [](float t) { return 115.0f * (1.0f + 0.06f * Sine(t * 23.0f)) * (1.0f - 0.2f * t); },
      [](float, float* f) {
        f[0] = 720.0f;
        f[1] = 1100.0f;
        f[2] = 2500.0f;
      },
      [len](float t) { return Perc(t, 0.01f, 0.6f) * Window(t, 0.0f, 0.005f, len - 0.3f, len); },
      [](float) { return 0.35f; });
  Voice(
      shriek, rng, 0.02f, len - 0.02f,
      [](float t) {
        return Glide(t, 0.0f, 0.3f, 900.0f, 1250.0f) * (1.0f + 0.02f * Sine(t * 9.0f));
      },
      [](float, float* f) {
        f[0] = 400.0f;
        f[1] = 2600.0f;
        f[2] = 3500.0f;
      },
      [](float t) { return Perc(t, 0.02f, 0.45f); }, [](float) { return 0.1f; });
  Phase boom;
  Reverb room(0.82f, 0.3f);
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = i / kRate;
    const float dry =
        Drive(3.0f * roar[i], 1.0f) + 0.5f * shriek[i] +
        0.9f * Sine(boom.Step(40.0f + 50.0f * ExpDecay(t, 0.05f))) * Perc(t, 0.003f, 0.35f);
    out[i] = dry + 0.4f * room.Run(dry);
  }
  FadeEnds(out, 1, 0.05f);
  Normalize(out, 0.95f);
}

struct Sound {
  SoundBankEntry entry;
  Recipe make;
};

const Sound kSounds[] = {
    {{"GameplaySound", 8.0f, 2, true}, GameplaySound},
    {{"clownBlow", 1.4f, 1, false}, ClownBlow},
    {{"clownLaugh", 2.4f, 1, false}, ClownLaugh},
    {{"throwSound", 0.6f, 1, false}, ThrowSound},
    {{"clownNotice", 1.6f, 1, false}, ClownNotice},
    {{"levelWin", 2.0f, 1, false}, LevelWin},
    {{"levelFail", 2.2f, 1, false}, LevelFail},
    {{"PlayerFaint", 3.6f, 1, false}, PlayerFaint},
    {{"shocking1", 2.4f, 1, false}, Shocking1},
    {{"click", 0.2f, 1, false}, Click},
    {{"MenuMusic", 9.6f, 1, true}, MenuMusic},
    {{"LevelAmbience", 8.0f, 2, true}, LevelAmbience},
    {{"DoorCreak", 1.6f, 1, false}, DoorCreak},
    {{"DoorLocked", 0.5f, 1, false}, DoorLocked},
    {{"Footstep", 0.3f, 1, false}, Footstep1},
    {{"Footstep1", 0.3f, 1, false}, Footstep1},
    {{"Footstep2", 0.3f, 1, false}, Footstep2},
    {{"Footstep3", 0.3f, 1, false}, Footstep3},
    {{"TruckEngine", 4.0f, 1, true}, TruckEngine},
    {{"TruckDriveOff", 4.0f, 1, false}, TruckDriveOff},
    {{"WindowCreak", 1.2f, 1, false}, WindowCreak},
    {{"KidVoice", 0.6f, 1, false}, KidVoice},
    {{"KidCry", 3.6f, 1, false}, KidCry},
    {{"EscapeSound", 2.5f, 1, false}, EscapeSound},
    {{"KeypadBeep", 0.2f, 1, false}, KeypadBeep},
    {{"KeypadSuccess", 0.7f, 1, false}, KeypadSuccess},
    {{"KeypadFail", 0.7f, 1, false}, KeypadFail},
    {{"MenuScare", 1.8f, 1, false}, MenuScare},
};

std::vector<SoundBankEntry> MakeContents() {
  std::vector<SoundBankEntry> v;
  for (const Sound& s : kSounds) v.push_back(s.entry);
  for (const BankRecipe& s : AmbientSounds()) v.push_back(s.entry);
  return v;
}

/// A clip's own seed, from the bank's seed and its name (FNV-1a), so clips do not depend on
/// the order they are made in.
uint32_t ClipSeed(uint32_t seed, const char* name) {
  uint32_t h = 2166136261u ^ seed;
  for (const char* p = name; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
  return h;
}

}  // namespace

std::span<const SoundBankEntry> SoundBankContents() {
  static const std::vector<SoundBankEntry> contents = MakeContents();
  return contents;
}

void RegisterSoundBank(AssetRegistry& assets, uint32_t seed) {
  const auto add = [&assets, seed](const SoundBankEntry& entry, Recipe make) {
    const uint32_t clipSeed = ClipSeed(seed, entry.name);
    const int channels = entry.channels;
    const bool loop = entry.loopable;
    assets.Add<AudioClip>(
        entry.name,
        AudioClip::Procedural(entry.name, channels, static_cast<int>(kRate), Frames(entry.seconds),
                              [make, clipSeed, channels, loop](std::span<float> out) {
                                Rng rng(clipSeed);
                                make(out, rng);
                                // One-shots start and end at silence; beds are
                                // seamless.
                                if (!loop) FadeEnds(out, channels, 0.002f);
                              }));
  };
  for (const Sound& s : kSounds) add(s.entry, s.make);
  for (const BankRecipe& s : AmbientSounds()) add(s.entry, s.make);
}

}  // namespace engine
