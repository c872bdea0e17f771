// The mixer's output stage: a limiter that holds loud peaks
// below full scale without touching quiet passages.
#include "platform/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// A sine of a given amplitude in both channels.
class Tone : public plat::AudioSource {
 public:
  Tone(float amplitude, float hz) : amplitude_(amplitude), step_(hz / static_cast<float>(plat::kMixRate)) {}
  void Mix(float* out, int frames) override {
    for (int i = 0; i < frames; ++i) {
      const float v = amplitude_ * std::sin(6.2831853f * phase_);
      phase_ += step_;
      phase_ -= std::floor(phase_);
      out[2 * i] += v;
      out[2 * i + 1] += v;
    }
  }

 private:
  float amplitude_, step_, phase_ = 0.0f;
};

struct Span {
  int peak = 0;
  double rms = 0.0;
  size_t atFullScale = 0;
};

Span Render(double seconds) {
  std::vector<int16_t> out(static_cast<size_t>(seconds * plat::kMixRate) * plat::kMixChannels);
  plat::RenderAudio(out.data(), static_cast<int>(out.size() / plat::kMixChannels));
  Span s;
  double sum = 0.0;
  for (int16_t v : out) {
    const int a = std::abs(static_cast<int>(v));
    s.peak = std::max(s.peak, a);
    s.atFullScale += a >= 32767 ? 1 : 0;
    sum += static_cast<double>(v) * v;
  }
  s.rms = std::sqrt(sum / static_cast<double>(out.size()));
  return s;
}

TEST(Mixer, LoudPeaksStayBelowFullScaleAndQuietPassagesKeepTheirLevel) {
  Tone quiet(0.2f, 440.0f);
  plat::AddAudioSource(&quiet);
  const Span before = Render(1.0);
  // Left as it is.
  EXPECT_NEAR(before.peak, 0.2 * 32767.0, 2.0);

  // Three loud sounds at once sum far past full scale.
  Tone a(0.9f, 220.0f), b(0.9f, 330.0f), c(0.9f, 495.0f);
  plat::AddAudioSource(&a);
  plat::AddAudioSource(&b);
  plat::AddAudioSource(&c);
  const Span loud = Render(0.5);
  EXPECT_EQ(loud.atFullScale, 0u);
  EXPECT_LE(loud.peak, static_cast<int>(0.8913 * 32767.0) + 1) << "held at -1 dBFS";
  EXPECT_GT(loud.peak, static_cast<int>(0.85 * 32767.0)) << "still loud";
  plat::RemoveAudioSource(&a);
  plat::RemoveAudioSource(&b);
  plat::RemoveAudioSource(&c);

  // The quiet tone is back at its level shortly after, and stays there.
  Render(1.0);
  const Span after = Render(1.0);
  EXPECT_NEAR(after.peak, before.peak, before.peak * 0.01);
  EXPECT_NEAR(after.rms, before.rms, before.rms * 0.01);
  plat::RemoveAudioSource(&quiet);
}

}  // namespace
