#include "engine/audio/AmbientBank.h"

#include <cmath>
#include <vector>

namespace engine {

namespace {

using namespace synth;  // a file of recipes written in the kit's terms

// ---- shared pieces ---------------------------------------------------------------------------

/// Loops are rendered this much longer and folded (SynthKit FoldLoop): the end runs on into
/// the start without a seam, reverb tails included.
constexpr float kFold = 0.75f;

/// Makes a seamless loop the length of `out`: `render(buf, frames)` fills `frames` interleaved
/// frames (the loop and the fold), whose overrun is then cross-faded into the start. Content
/// meant to repeat exactly (notes, hum) is written against `t mod period`, so the overrun is
/// the start again and only noise and reverb differ across the fold.
template <class Render>
void MakeLoop(std::span<float> out, int channels, Render&& render) {
  const int frames = static_cast<int>(out.size()) / channels;
  const int total = frames + Frames(kFold);
  std::vector<float> buf(static_cast<size_t>(total) * channels);
  render(std::span<float>(buf), total);
  FoldLoop(buf, out, channels);
}

/// The time within a loop of `period` seconds.
float InLoop(float t, float period) {
  return t >= period ? t - period : t;
}

/// Stick-slip friction of old wood: impulses at a rate that swells from `rateLo` to `rateHi`
/// and back over `length`, rung through three resonances (`modes`, Hz). Adds into `mono`.
void AddCreak(std::span<float> mono, Rng& rng, float start, float length, float rateLo,
              float rateHi, const float (&modes)[3], float gain) {
  Svf res[3];
  for (int m = 0; m < 3; ++m) res[m].Set(modes[m], 12.0f + 5.0f * m);
  OnePole soften;
  soften.Set(3500.0f);
  float next = 0.0f;
  const int i0 = Frames(start);
  const int i1 = std::min(static_cast<int>(mono.size()), Frames(start + length + 0.1f));
  for (int i = i0; i < i1; ++i) {
    const float t = i / kRate - start;
    float x = 0.0f;
    if (t < length && t >= next) {
      const float u = t / length;
      const float rate = rateLo + (rateHi - rateLo) * std::sin(kPi * u);
      next = t + (1.0f / rate) * rng.Range(0.75f, 1.3f);
      x = rng.Range(0.5f, 1.0f);
    }
    const float env = Window(t, 0.0f, 0.06f, length - 0.15f, length);
    const float y = res[0].Band(x) + 0.6f * res[1].Band(x) + 0.35f * res[2].Band(x);
    mono[i] += gain * env * soften.Low(y);
  }
}

/// A low thud (a weight on a floor, a door into its frame, a drum) `t` seconds after it began:
/// a falling sine and a dull burst of noise through `dull`. Silent before it begins; the burst
/// is shaped before the filter, so the filter rings out by itself and never jumps.
float Thud(float t, float hz, float tau, Rng& rng, OnePole& dull) {
  // Before it and once it has died away (below -85 dB) only the filter runs on.
  if (t < 0.0f || t > 10.0f * tau + 0.3f) return dull.Low(0.0f);
  // Phase of a pitch that starts 60 % higher and settles to `hz` with a 30 ms time constant.
  const float phase = hz * t + 0.6f * hz * 0.03f * (1.0f - std::exp(-t / 0.03f));
  return Sine(phase) * Perc(t, 0.003f, tau) +
         1.5f * dull.Low(rng.Bipolar() * Perc(t, 0.002f, 0.05f));
}

/// The body of a knock `t` seconds after it: a resonance at `hz`, struck and dying at `tau`.
/// It gives a low thud the overtones a phone's small speaker can play.
float Knock(float t, float hz, float tau) {
  if (t < 0.0f || t > 10.0f * tau) return 0.0f;
  return Sine(hz * t) * Perc(t, 0.002f, tau);
}

// ---- the fair organ --------------------------------------------------------------------------

/// One note of the fair's tune: MIDI pitch, start and length in beats.
struct Note {
  float pitch;
  float beat;
  float beats;
};

// A slow waltz in A minor at 90 beats a minute, four bars of three (8 s), leaning on the
// raised seventh and a chromatic fall so it sounds sweet and wrong at once.
constexpr float kWaltzBeat = 60.0f / 90.0f;
constexpr Note kTune[] = {
    {76, 0, 1}, {69, 1, 1}, {72, 2, 1}, {71, 3, 1},    {68, 4, 1},        {71, 5, 1},
    {74, 6, 1}, {77, 7, 1}, {76, 8, 1}, {75, 9, 1.5f}, {72, 10.5f, 0.5f}, {71, 11, 1},
};
// Oom-pah-pah: a bass note on the bar's first beat, the chord on the other two.
constexpr float kBass[4] = {45, 40, 38, 40};  // A2, E2, D2, E2
constexpr float kChord[4][3] = {{57, 60, 64}, {56, 59, 64}, {57, 62, 65}, {56, 59, 62}};

/// A reed-organ pipe pair: three harmonics, the second pipe 22 cents sharp (out of tune with
/// age). `t` is the time since the note began; `wobble` the tape-like pitch drift in cycles.
float Pipes(float hz, float t, float wobble) {
  float s = 0.0f;
  const float detune[2] = {1.0f, 1.0128f};
  for (float d : detune) {
    const float p = hz * d * t + wobble * hz * 0.002f;
    s += 0.6f * Sine(p) + 0.3f * Sine(2.0f * p) + 0.16f * Sine(3.0f * p);
  }
  return s;
}

/// The organ at `tm` seconds into the 8 s tune: every note is enveloped to end inside its own
/// span, so the tune repeats exactly.
float FairOrgan(float tm) {
  const float beatNow = tm / kWaltzBeat;
  const float wobble = Sine(tm * 0.5f) + 0.5f * Sine(tm * 1.375f);
  float s = 0.0f;
  for (const Note& n : kTune) {
    if (beatNow < n.beat || beatNow >= n.beat + n.beats) continue;
    const float t = tm - n.beat * kWaltzBeat;
    const float len = n.beats * kWaltzBeat;
    s += 0.5f * Window(t, 0.0f, 0.02f, len - 0.08f, len) * (0.75f + 0.25f * ExpDecay(t, 0.12f)) *
         Pipes(MidiHz(n.pitch), t, wobble);
  }
  const int bar = std::min(3, static_cast<int>(beatNow / 3.0f));
  const float inBar = beatNow - bar * 3.0f;
  const int beat = static_cast<int>(inBar);
  const float t = (inBar - beat) * kWaltzBeat;
  if (beat == 0) {
    s += 0.45f * Window(t, 0.0f, 0.01f, 0.35f, 0.55f) * Pipes(MidiHz(kBass[bar]), t, wobble);
  } else {
    const float env = Window(t, 0.0f, 0.01f, 0.18f, 0.3f);
    for (float p : kChord[bar]) s += 0.16f * env * Pipes(MidiHz(p), t, wobble);
  }
  return s;
}

// ---- the beds --------------------------------------------------------------------------------

void NightOutside(std::span<float> out, Rng& rng) {
  // Night wind in gusts with a thin whistle, and far off, carried on it, the fair's organ
  // playing its waltz out of tune: loudest in the lulls, when the wind lets it through.
  const float period = static_cast<float>(out.size()) / 2.0f / kRate;
  MakeLoop(out, 2, [&](std::span<float> buf, int total) {
    Svf wind[2], whistle[2];
    OnePole rumble[2], far[2];
    Reverb hall[2] = {Reverb(0.86f, 0.45f), Reverb(0.84f, 0.5f)};
    for (int c = 0; c < 2; ++c) {
      rumble[c].Set(70.0f);
      far[c].Set(c ? 1250.0f : 1400.0f);
    }
    // The organ is far and muffled (nothing of it above about 2 kHz), so it is worked out at a
    // quarter of the rate and drawn between those points: a quarter of the work.
    constexpr int kOrganStep = 4;
    std::vector<float> organAt(static_cast<size_t>(total / kOrganStep + 2));
    for (size_t k = 0; k < organAt.size(); ++k) {
      organAt[k] = FairOrgan(InLoop(static_cast<float>(k * kOrganStep) / kRate, period));
    }
    for (int i = 0; i < total; ++i) {
      const float t = i / kRate;
      const float u = t / period;  // cycles of the loop: the wind's shape repeats with it
      const float gust = 0.5f + 0.3f * Sine(u) + 0.2f * Sine(3.0f * u + 0.3f);
      const int k = i / kOrganStep;
      const float f = static_cast<float>(i - k * kOrganStep) / kOrganStep;
      const float organ = organAt[k] + f * (organAt[k + 1] - organAt[k]);
      const float carried = 0.8f - 0.45f * gust;
      for (int c = 0; c < 2; ++c) {
        if ((i & 31) == 0) {
          wind[c].Set(380.0f + 420.0f * gust + 80.0f * Sine(2.0f * u + 0.4f * c), 1.2f);
          whistle[c].Set(1150.0f + 350.0f * gust + 40.0f * c, 16.0f);
        }
        const float n = rng.Bipolar();
        const float air = 0.55f * gust * wind[c].Band(n) + 0.8f * rumble[c].Low(rng.Bipolar()) +
                          0.09f * gust * gust * whistle[c].Band(n);
        const float music = far[c].Low(organ);
        // About 6 dB under the wind overall: heard, not listened to.
        buf[2 * i + c] = air + carried * (0.015f * music + 0.07f * hall[c].Run(music));
      }
    }
  });
  Normalize(out, 0.5f);
}

void HouseCreaks(std::span<float> out, Rng& rng) {
  // An old house at night: a low room tone, draught moving in the walls, and the frame
  // settling — two creaks and two ticks of wood, each from its own side, in a small room.
  const float period = static_cast<float>(out.size()) / 2.0f / kRate;
  MakeLoop(out, 2, [&](std::span<float> buf, int total) {
    std::vector<float> wood(static_cast<size_t>(total), 0.0f);
    const float low[3] = {380.0f, 820.0f, 1340.0f};
    const float high[3] = {520.0f, 1110.0f, 1890.0f};
    AddCreak(wood, rng, 0.9f, 0.7f, 40.0f, 110.0f, low, 1.0f);
    AddCreak(wood, rng, 3.6f, 0.5f, 60.0f, 150.0f, high, 0.7f);
    const float ticks[2] = {2.4f, 5.1f};
    Svf tick;
    tick.Set(1800.0f, 8.0f);
    for (int i = 0; i < total; ++i) {
      const float t = i / kRate;
      float x = 0.0f;
      for (float at : ticks) x += Perc(t - at, 0.0005f, 0.004f) * rng.Bipolar();
      wood[i] += 2.0f * tick.Band(x);
    }
    OnePole tone[2];
    Svf draught[2];
    Reverb room[2] = {Reverb(0.7f, 0.4f), Reverb(0.68f, 0.45f)};
    for (int c = 0; c < 2; ++c) {
      tone[c].Set(110.0f);
      draught[c].Set(230.0f + 30.0f * c, 0.9f);
    }
    for (int i = 0; i < total; ++i) {
      const float t = i / kRate;
      const float u = t / period;
      // Each creak sits on its own side: the first to the left, the second to the right.
      const float side = t < 2.5f ? -0.6f : (t < 4.5f ? 0.7f : 0.2f);
      for (int c = 0; c < 2; ++c) {
        const float pan = 1.0f + (c ? side : -side);
        const float breath = 0.12f * (0.6f + 0.4f * Sine(u + 0.25f * c));
        const float w = wood[i];
        buf[2 * i + c] = 1.1f * tone[c].Low(rng.Bipolar()) +
                         breath * draught[c].Band(rng.Bipolar()) + 0.5f * pan * w +
                         0.35f * room[c].Run(w);
      }
    }
  });
  Normalize(out, 0.5f);
}

void RingHum(std::span<float> out, Rng& rng) {
  // The ring's lamps and wiring: mains hum whose two sides beat once a loop, the buzz of an
  // old ballast flickering, and far under it a tritone held by nothing that plays.
  const float period = static_cast<float>(out.size()) / 2.0f / kRate;
  MakeLoop(out, 2, [&](std::span<float> buf, int total) {
    // Every frequency makes whole cycles in the loop, so the hum repeats exactly.
    const float base[2] = {50.0f, 50.0f + 1.0f / period};
    const float partial[5] = {0.45f, 0.4f, 0.3f, 0.2f, 0.12f};  // rich: heard on small speakers
    Svf buzz[2], air[2];
    for (int c = 0; c < 2; ++c) {
      buzz[c].Set(2400.0f + 300.0f * c, 2.0f);
      air[c].Set(650.0f, 0.8f);
    }
    for (int i = 0; i < total; ++i) {
      const float t = i / kRate;
      const float u = InLoop(t, period) / period;
      const float flicker = 0.65f + 0.35f * Sine(3.0f * u) * Sine(7.0f * u + 0.2f);
      const float tone = 0.05f * (Sine(661.0f * u) + 0.8f * Sine(933.0f * u));
      for (int c = 0; c < 2; ++c) {
        const float f = base[c] * InLoop(t, period);
        float hum = 0.0f;
        for (int k = 0; k < 5; ++k) hum += partial[k] * Sine(f * static_cast<float>(k + 1));
        const float s2 = Sine(f) * Sine(f);
        const float s4 = s2 * s2;
        const float spike = s4 * s4 * s4;  // |sin|^12: a sharp pulse twice a cycle
        buf[2 * i + c] = 0.6f * hum + 0.5f * flicker * buzz[c].Band(spike) + tone +
                         0.04f * air[c].Band(rng.Bipolar());
      }
    }
  });
  Normalize(out, 0.5f);
}

// ---- the clown's nearness and the chase ------------------------------------------------------

/// A heartbeat, "lub-dub" with the "dub" `dubAfter` seconds behind, two beats to the loop (so
/// the loop's length sets the pace), over a low drone whose two tones beat once a loop with a
/// tritone above. Every tone makes whole cycles in the loop, so it repeats exactly. `peak` is
/// its loudest sample.
void Heartbeat(std::span<float> out, Rng& rng, float dubAfter, float peak) {
  const float period = static_cast<float>(out.size()) / kRate;
  // The drone (Hz, loudness); its octaves above carry it on small speakers, which play little
  // under 150 Hz. The second tone sits one cycle a loop above the first.
  const float droneHz[5] = {41.25f, 41.25f + 1.0f / period, 58.1f, 82.5f, 165.6f};
  const float droneGain[5] = {0.22f, 0.18f, 0.07f, 0.06f, 0.035f};
  float cycles[5];
  for (int k = 0; k < 5; ++k) cycles[k] = std::round(droneHz[k] * period);
  MakeLoop(out, 1, [&](std::span<float> buf, int total) {
    OnePole lub[2], dub[2];  // one filter for each thud of each of the two beats
    for (int b = 0; b < 2; ++b) {
      lub[b].Set(160.0f);
      dub[b].Set(160.0f);
    }
    for (int i = 0; i < total; ++i) {
      const float t = i / kRate;
      const float tm = InLoop(t, period);
      const float u = tm / period;
      float beat = 0.0f;
      for (int b = 0; b < 2; ++b) {
        const float t0 = tm - b * period * 0.5f;
        beat += Thud(t0, 48.0f, 0.08f, rng, lub[b]) + 0.7f * Knock(t0, 140.0f, 0.035f) +
                0.7f * Thud(t0 - dubAfter, 52.0f, 0.065f, rng, dub[b]) +
                0.5f * Knock(t0 - dubAfter, 170.0f, 0.03f);
      }
      float drone = 0.0f;
      for (int k = 0; k < 5; ++k) drone += droneGain[k] * Sine(cycles[k] * u);
      buf[i] = Drive(1.1f * beat + drone, 2.0f);
    }
  });
  Normalize(out, peak);
}

void DreadHeartbeat(std::span<float> out, Rng& rng) {
  Heartbeat(out, rng, 0.3f, 0.9f);  // 75 a minute: 1.6 s for two beats
}

void DreadHeartbeatFast(std::span<float> out, Rng& rng) {
  // Racing, 120 a minute: 1 s for two beats. Denser, so a little lower at its peak: as loud as
  // the calm one on the whole, which it takes over from.
  Heartbeat(out, rng, 0.2f, 0.78f);
}

/// The chase's low string ostinato, one step a sixteenth: MIDI pitches, bars 3 and 4 a
/// semitone higher.
constexpr float kOstinato[16] = {38, 38, 50, 38, 38, 51, 38, 38, 50, 38, 38, 49, 38, 51, 50, 38};
constexpr bool kKick[16] = {true, false, false, false, false, false, true, false,
                            true, false, false, true,  false, false, true, false};

void ChaseMusic(std::span<float> out, Rng& rng) {
  // Running music, 120 beats a minute, four bars: taiko-like drums, a driving string ostinato
  // in D with the flat second and the tritone, ticking hats, and a shrill stab of strings at
  // the top of bars 1 and 3. Every note starts from its own onset, so the loop repeats exactly.
  const float period = static_cast<float>(out.size()) / 2.0f / kRate;
  constexpr float kStep = 0.125f;
  MakeLoop(out, 2, [&](std::span<float> buf, int total) {
    OnePole dull;
    Svf strings[2], stab[2], hat;
    hat.Set(7500.0f, 1.5f);
    for (int c = 0; c < 2; ++c) stab[c].Set(2100.0f + 200.0f * c, 1.4f);
    Reverb room[2] = {Reverb(0.78f, 0.4f), Reverb(0.76f, 0.45f)};
    Phase saw[2][2], cluster[3];
    int lastStep = -1;
    float kickAt = 0.0f;  // the last drum's onset: a drum rings on over the steps after it
    float hz = 0.0f;      // this step's ostinato note
    const float clusterHz[3] = {MidiHz(74.0f), MidiHz(75.0f), MidiHz(80.0f)};
    for (int i = 0; i < total; ++i) {
      const float tm = InLoop(i / kRate, period);
      const int step = std::min(63, static_cast<int>(tm / kStep));
      const float ts = tm - step * kStep;  // time since this step began
      if (step != lastStep) {              // each note from its onset: the loop repeats exactly
        for (auto& side : saw) side[0].p = side[1].p = 0.0f;
        for (auto& ph : cluster) ph.p = 0.0f;
        if (kKick[step % 16]) kickAt = step * kStep;
        hz = MidiHz(kOstinato[step % 16] + (step >= 32 ? 1.0f : 0.0f));
        lastStep = step;
      }
      const int bar = step / 16;
      const int s = step % 16;
      // Each drum is over before the next can begin (a quarter second at the closest).
      const float sinceKick = tm - kickAt;
      const float kick =
          Thud(sinceKick, 42.0f, 0.16f, rng, dull) * Window(sinceKick, -1.0f, 0.0f, 0.18f, 0.25f);
      const float pluck = Perc(ts, 0.003f, 0.06f) * Window(ts, 0.0f, 0.001f, 0.11f, kStep);
      const float tick = (s % 2 == 1 ? 1.0f : 0.5f) * Perc(ts, 0.0005f, 0.02f);
      const float hats = hat.High(rng.Bipolar()) * tick;
      float shriek = 0.0f;
      if (s == 0 && (bar == 0 || bar == 2)) {
        const float t = tm - bar * 16 * kStep;
        for (int k = 0; k < 3; ++k) shriek += Saw(cluster[k], clusterHz[k]);
        shriek *= Perc(t, 0.006f, 0.2f) * Window(t, 0.0f, 0.001f, 0.08f, kStep);
      }
      for (int c = 0; c < 2; ++c) {
        if ((i & 31) == 0) strings[c].Set(500.0f + 1400.0f * pluck, 1.3f);
        const float d = c ? 1.0035f : 0.9965f;
        const float line =
            strings[c].Low(0.5f * (Saw(saw[c][0], hz * d) + Saw(saw[c][1], hz * 2.0f * d)));
        const float high = 0.35f * stab[c].Band(shriek);
        const float dry = 0.9f * pluck * line + high + 0.35f * (c ? 1.0f : 0.6f) * hats;
        buf[2 * i + c] = 1.2f * kick + dry + 0.25f * room[c].Run(dry + 0.3f * kick);
      }
    }
  });
  Normalize(out, 0.95f);
}

// ---- the house's random noises ---------------------------------------------------------------

void HouseThump(std::span<float> out, Rng& rng) {
  // Something heavy set down somewhere else in the house, and a smaller knock after it,
  // heard through walls: dull and roomy.
  OnePole dull[2], wall;
  wall.Set(600.0f);
  Reverb room(0.8f, 0.5f);
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = i / kRate;
    const float x =
        Thud(t - 0.02f, 44.0f, 0.14f, rng, dull[0]) + 0.35f * Knock(t - 0.02f, 190.0f, 0.05f) +
        0.45f * Thud(t - 0.4f, 58.0f, 0.09f, rng, dull[1]) + 0.25f * Knock(t - 0.4f, 240.0f, 0.04f);
    const float y = wall.Low(x);
    out[i] = y + 0.5f * room.Run(y);
  }
  Normalize(out, 0.9f);
}

void HouseCreak(std::span<float> out, Rng& rng) {
  // A floorboard taking a weight, slowly, in a room nearby.
  const float modes[3] = {300.0f, 710.0f, 1230.0f};
  AddCreak(out, rng, 0.05f, 1.1f, 35.0f, 95.0f, modes, 1.0f);
  Reverb room(0.72f, 0.45f);
  for (float& x : out) x += 0.4f * room.Run(x);
  Normalize(out, 0.85f);
}

void FarDoor(std::span<float> out, Rng& rng) {
  // A door far off in the house: its hinge, then it shuts — the thud into the frame and the
  // latch — muffled by the rooms between and ringing in them.
  const float modes[3] = {520.0f, 1180.0f, 2050.0f};
  AddCreak(out, rng, 0.05f, 0.9f, 40.0f, 130.0f, modes, 0.6f);
  OnePole dull, far;
  far.Set(1600.0f);
  Svf latch;
  latch.Set(3200.0f, 6.0f);
  Reverb rooms(0.84f, 0.5f);
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = i / kRate;
    const float shut = Thud(t - 1.05f, 70.0f, 0.12f, rng, dull) +
                       0.6f * latch.Band(rng.Bipolar()) * Perc(t - 1.08f, 0.0005f, 0.008f);
    const float y = far.Low(out[i] + shut);
    out[i] = y + 0.7f * rooms.Run(y);
  }
  Normalize(out, 0.85f);
}

const BankRecipe kAmbient[] = {
    {{"NightOutside", 8.0f, 2, true}, NightOutside},
    {{"HouseCreaks", 6.0f, 2, true}, HouseCreaks},
    {{"RingHum", 6.0f, 2, true}, RingHum},
    {{"DreadHeartbeat", 1.6f, 1, true}, DreadHeartbeat},
    {{"DreadHeartbeatFast", 1.0f, 1, true}, DreadHeartbeatFast},
    {{"ChaseMusic", 8.0f, 2, true}, ChaseMusic},
    {{"HouseThump", 1.4f, 1, false}, HouseThump},
    {{"HouseCreak", 1.8f, 1, false}, HouseCreak},
    {{"FarDoor", 2.6f, 1, false}, FarDoor},
};

}  // namespace

std::span<const BankRecipe> AmbientSounds() {
  return kAmbient;
}

}  // namespace engine
