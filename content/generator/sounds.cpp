// The sound effects, synthesised: 16-bit mono PCM at 22050 Hz.
#include <algorithm>
#include <cmath>
#include <functional>

#include "content/generator/dataset.h"
#include "engine/audio/sound.h"

namespace datagen {

namespace {

constexpr int kRate = 22050;
constexpr float kTwoPi = 6.28318531f;

// A small deterministic noise source.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
  }

 private:
  std::uint32_t state_;
};

// A one-pole low-pass filter.
struct LowPass {
  float value = 0.0f;
  float Step(float in, float cutoffHz) {
    const float k = 1.0f - std::exp(-kTwoPi * cutoffHz / static_cast<float>(kRate));
    value += (in - value) * k;
    return value;
  }
};

struct Oscillator {
  float phase = 0.0f;
  float Step(float hz) {
    phase += hz / static_cast<float>(kRate);
    phase -= std::floor(phase);
    return phase;
  }
};

float Sine(float phase) { return std::sin(kTwoPi * phase); }
float Square(float phase) { return phase < 0.5f ? 1.0f : -1.0f; }
float Saw(float phase) { return 2.0f * phase - 1.0f; }

// Attack then exponential decay; t in seconds.
float Envelope(float t, float attack, float decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

Bytes EncodeWav(const std::vector<float>& samples) {
  Bytes out;
  auto put16 = [&](std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFFu);
    put16(v >> 16);
  };
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  for (char c : {'R', 'I', 'F', 'F'}) out.push_back(static_cast<std::uint8_t>(c));
  put32(36 + dataBytes);
  for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) out.push_back(static_cast<std::uint8_t>(c));
  put32(16);
  put16(1);  // PCM
  put16(1);  // mono
  put32(kRate);
  put32(kRate * 2);
  put16(2);
  put16(16);
  for (char c : {'d', 'a', 't', 'a'}) out.push_back(static_cast<std::uint8_t>(c));
  put32(dataBytes);
  for (float s : samples) {
    const float c = std::clamp(s, -1.0f, 1.0f);
    put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32000.0f))));
  }
  return out;
}

// Renders `seconds` of sound from a per-sample function of time, normalised to
// the peak (frequent sounds are quieter than the big explosions) and faded out
// over the last 10 ms so that it ends in silence.
std::vector<float> Render(float seconds, const std::function<float(float)>& voice, float peakLevel = 0.9f) {
  const int count = static_cast<int>(seconds * static_cast<float>(kRate));
  std::vector<float> s(static_cast<size_t>(count));
  float peak = 0.0f;
  for (int i = 0; i < count; ++i) {
    s[static_cast<size_t>(i)] = voice(static_cast<float>(i) / static_cast<float>(kRate));
    peak = std::max(peak, std::fabs(s[static_cast<size_t>(i)]));
  }
  const float gain = peak > 0.0f ? peakLevel / peak : 0.0f;
  const int fade = kRate / 100;
  for (int i = 0; i < count; ++i) {
    float g = gain;
    if (i >= count - fade) g *= static_cast<float>(count - 1 - i) / static_cast<float>(fade);
    s[static_cast<size_t>(i)] *= g;
  }
  return s;
}

// Explosions come many at once (a salvo sets off eight): they peak well
// below the other effects so that their sum stays near full scale.
constexpr float kExplosionPeak = 0.55f;

// An explosion: filtered noise with a falling cutoff and a low thump.
std::vector<float> Explosion(float seconds, float weight, std::uint32_t seed) {
  Noise noise(seed);
  LowPass lp, lp2;
  Oscillator thump;
  return Render(
      seconds,
      [=](float t) mutable {
        const float env = Envelope(t, 0.004f, seconds * 0.3f);
        const float cutoff = 200.0f + 5000.0f * std::exp(-t * (6.0f / weight));
        const float n = lp2.Step(lp.Step(noise.Next(), cutoff), cutoff * 1.5f);
        const float low = Sine(thump.Step(90.0f / weight * std::exp(-t * 3.0f) + 30.0f)) * std::exp(-t * 6.0f / weight);
        return (n * 1.5f + low * 0.6f * weight) * env;
      },
      kExplosionPeak);
}

std::vector<float> Shot(float pitch, float seconds, std::uint32_t seed, float level) {
  Oscillator osc;
  Noise noise(seed);
  return Render(
      seconds,
      [=](float t) mutable {
        const float hz = pitch * std::exp(-t * 14.0f) + pitch * 0.2f;
        return (Square(osc.Step(hz)) * 0.6f + noise.Next() * 0.25f) * Envelope(t, 0.002f, seconds * 0.35f);
      },
      level);
}

std::vector<float> Jet(float seconds, float rumble, float sweepUp, std::uint32_t seed, float level) {
  Noise noise(seed);
  LowPass lp;
  Oscillator hum;
  return Render(
      seconds,
      [=](float t) mutable {
        const float x = t / seconds;
        const float env = std::sin(3.14159265f * x);
        const float cutoff = 500.0f + 2500.0f * (sweepUp > 0.0f ? x : 1.0f - x);
        return (lp.Step(noise.Next(), cutoff) * 2.0f + Saw(hum.Step(rumble + 40.0f * x)) * 0.2f) * env;
      },
      level);
}

}  // namespace

void AddSounds(DataSet& set) {
  auto add = [&](int slot, const std::vector<float>& samples) {
    set.sounds.push_back({gSoundNames[slot], EncodeWav(samples)});
  };
  add(kSoundBang01a, Shot(1400.0f, 0.12f, 1u, 0.2f));  // the fighter's volley, ten a second
  {                                                    // bomb.wav: a launch thud with a hiss
    Noise noise(2u);
    LowPass lp;
    Oscillator o;
    add(kSoundBomb, Render(0.5f, [=](float t) mutable {
          return (Sine(o.Step(120.0f * std::exp(-t * 4.0f) + 40.0f)) + lp.Step(noise.Next(), 1800.0f) * 1.5f) *
                 Envelope(t, 0.003f, 0.15f);
        }));
  }
  add(kSoundBom09a, Explosion(2.0f, 1.8f, 3u));        // the charge-bomb blast
  add(kSoundAir01, Jet(0.6f, 60.0f, 1.0f, 4u, 0.6f));  // a missile launch
  add(kSoundBokan, Explosion(0.6f, 0.7f, 5u));         // a small explosion
  add(kSoundBom05a, Explosion(1.0f, 1.0f, 6u));        // an enemy destroyed
  add(kSoundBom05b, Explosion(1.6f, 1.4f, 7u));        // a heavy explosion
  {                                                    // kin.wav: the full charge, a bright metallic ping
    Oscillator a, b, c;
    add(kSoundKin, Render(0.6f, [=](float t) mutable {
          return (Sine(a.Step(2093.0f)) + Sine(b.Step(2637.0f)) * 0.6f + Sine(c.Step(5274.0f)) * 0.3f) *
                 Envelope(t, 0.002f, 0.15f);
        }));
  }
  add(kSoundBom12a, Explosion(2.8f, 2.4f, 8u));          // a boss destroyed
  add(kSoundBang01, Shot(900.0f, 0.06f, 9u, 0.5f));      // the menu cursor
  add(kSoundJet01, Jet(1.6f, 50.0f, 1.0f, 10u, 0.8f));   // the fighter's entry and exit
  add(kSoundJet02, Jet(1.0f, 35.0f, -1.0f, 11u, 0.6f));  // a big engine
  {                                                      // bashi.wav: a sharp snap
    Noise noise(12u);
    LowPass lp;
    add(kSoundBashi, Render(0.2f, [=](float t) mutable {
          const float n = noise.Next();
          return (n - lp.Step(n, 3000.0f)) * Envelope(t, 0.001f, 0.04f);
        }));
  }
  {  // hyupa2.wav: a laser bolt, a falling zap
    Oscillator o, v;
    add(kSoundHyupa2, Render(0.35f, [=](float t) mutable {
          const float hz = 2400.0f * std::exp(-t * 7.0f) + 200.0f + 60.0f * Sine(v.Step(30.0f));
          return Saw(o.Step(hz)) * Envelope(t, 0.003f, 0.12f);
        }));
  }
  {  // bubu.wav: the warning buzzer, two pulses
    Oscillator o;
    add(kSoundBubu, Render(1.0f, [=](float t) mutable {
          const float gate = std::fmod(t, 0.5f) < 0.38f ? 1.0f : 0.0f;
          return Square(o.Step(220.0f)) * 0.5f * gate;
        }));
  }
  {  // bashi2.wav: crackling sparks
    Noise noise(15u), pops(16u);
    add(kSoundBashi2, Render(
                          0.35f,
                          [=](float t) mutable {
                            const float crackle = pops.Next() > 0.93f ? 1.0f : 0.15f;
                            return noise.Next() * crackle * Envelope(t, 0.002f, 0.12f);
                          },
                          0.5f));
  }
  add(kSoundGasa, Shot(500.0f, 0.08f, 17u, 0.4f));  // a rustle for toggles and rows
  {                                                 // neko.wav: the serpent's roar, a growl with vibrato
    Oscillator o, v;
    Noise noise(18u);
    LowPass lp;
    add(kSoundNeko, Render(1.2f, [=](float t) mutable {
          const float hz = 110.0f + 30.0f * Sine(v.Step(7.0f)) + 40.0f * std::sin(3.14159265f * t / 1.2f);
          const float voice = lp.Step(Saw(o.Step(hz)) + noise.Next() * 0.3f, 900.0f);
          return voice * std::sin(3.14159265f * t / 1.2f);
        }));
  }
  {  // win.wav: a rising chime
    Oscillator a, b;
    add(kSoundWin, Render(1.4f, [=](float t) mutable {
          const float notes[4] = {523.25f, 659.25f, 783.99f, 1046.5f};
          const int step = std::min(3, static_cast<int>(t / 0.18f));
          const float local = t - 0.18f * static_cast<float>(step);
          const float hz = notes[step];
          return (Sine(a.Step(hz)) + Sine(b.Step(hz * 2.0f)) * 0.3f) *
                 Envelope(local, 0.005f, step == 3 ? 0.5f : 0.15f);
        }));
  }
  {  // sinpi5.wav: the shield pickup, a sparkling arpeggio
    Oscillator a;
    add(kSoundSinpi5, Render(0.7f, [=](float t) mutable {
          const float notes[6] = {1318.5f, 1568.0f, 1975.5f, 2637.0f, 3136.0f, 3951.1f};
          const int step = std::min(5, static_cast<int>(t / 0.07f));
          const float local = t - 0.07f * static_cast<float>(step);
          return Sine(a.Step(notes[step])) * Envelope(local, 0.002f, 0.08f) * (1.0f - t / 0.7f);
        }));
  }
  {  // basi.wav: the laser beam's discharge, a heavy buzzing hum
    Oscillator a, b, v;
    Noise noise(20u);
    add(kSoundBasi, Render(1.1f, [=](float t) mutable {
          const float wob = 1.0f + 0.05f * Sine(v.Step(13.0f));
          const float s = Saw(a.Step(80.0f * wob)) + Square(b.Step(160.5f * wob)) * 0.4f + noise.Next() * 0.2f;
          return s * Envelope(t, 0.01f, 0.5f);
        }));
  }
}

}  // namespace datagen
