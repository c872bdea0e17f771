// The mix as a device plays it, in real time. SDL's disk driver stands in for
// the sound card: its audio thread calls the mixer as a card's would and
// writes what it mixed into a file, while the CD reader's thread reads the
// track ahead and the window thread starts an effect over it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "engine/audio/cd_audio.h"
#include "engine/audio/sound.h"
#include "platform/cdaudio.h"
#include "platform/mixer.h"
#include "platform/window.h"
#include "tests/engine/audio/sound_fixtures.h"

namespace {

constexpr int kTrack = 3;
constexpr int16_t kEffectLevel = 8000;
constexpr int kEffectFrames = 4410;

struct Heard {
  int track = 0;   // frames of the track alone
  int effect = 0;  // frames of the effect alone
  int both = 0;
  int other = 0;  // frames of any other level, or a channel unlike the other
};

// Sorts the frames the device wrote by the levels they hold.
Heard ReadMix(const std::string& path) {
  Heard heard;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return heard;
  const int16_t track = soundtest::kTrackLevels[kTrack - 1];
  // Within a thousandth: the limiter's gain, once it has acted, comes back to
  // a hair below full and stays there.
  const auto near = [](int sample, int level) { return std::abs(sample - level) <= 2 + level / 1000; };
  int16_t frame[2];
  while (std::fread(frame, sizeof frame, 1, f) == 1) {
    const int left = frame[0];
    if (frame[0] != frame[1]) {
      ++heard.other;
    } else if (near(left, track)) {
      ++heard.track;
    } else if (near(left, kEffectLevel)) {
      ++heard.effect;
    } else if (near(left, track + kEffectLevel)) {
      ++heard.both;
    } else if (left != 0) {
      ++heard.other;
    }
  }
  std::fclose(f);
  return heard;
}

// The CD notices waiting, taken without being dispatched (the game would
// start the track again).
std::vector<intptr_t> TakeNotices() {
  std::vector<intptr_t> codes;
  plat::Message message;
  while (plat::PeekMessage(&message, true)) {
    if (message.kind == plat::kMsgCdNotify) codes.push_back(message.wParam);
  }
  return codes;
}

class LiveDeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    // The mixer's limiter keeps its gain from whatever loud mix came before;
    // seconds of silence bring it back.
    std::vector<int16_t> silence(static_cast<size_t>(3 * plat::kMixRate * plat::kMixChannels));
    plat::RenderAudio(silence.data(), 3 * plat::kMixRate);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", mixPath_.c_str(), 1);
    gWindow = plat::OpenWindow("Korvand Window", "Korvandrake", 640, 480, MainWindowProc);
    ASSERT_NE(gWindow, nullptr);
  }
  void TearDown() override {
    CloseCdAudio();
    SetCdAudioSource(nullptr);
    CloseAudio();
    plat::CloseWindow(gWindow);
    gWindow = nullptr;
    gCurrentCdTrack = 0;
    gCdTrackCount = 0;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
  }

  soundtest::ScratchDirectory dir_{"LiveDevice"};
  const std::string mixPath_ = (dir_.Path() / "mix.raw").string();
};

TEST_F(LiveDeviceTest, TheAudioThreadPlaysACdTrackWholeAndAnEffectStartedOverIt) {
  soundtest::WriteDiscImage();
  soundtest::WriteFile("bang01a.wav", soundtest::MakeWave(kEffectFrames, kEffectLevel));
  ASSERT_EQ(OpenAudio(), 1);
  ASSERT_TRUE(plat::MixerHasDevice());
  ASSERT_EQ(LoadSoundSlot(0, "bang01a.wav"), 1);
  SetCdAudioSource((dir_.Path() / "disc.cue").c_str());
  ASSERT_EQ(OpenCdAudio(), 1);

  ASSERT_EQ(PlayCdTrack(kTrack), 1);
  PlaySoundEffect(0);
  // The track's end is noticed on the audio thread, which posts its notice.
  std::vector<intptr_t> notices;
  Heard heard;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < giveUp && (notices.empty() || heard.effect + heard.both < kEffectFrames)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (intptr_t code : TakeNotices()) notices.push_back(code);
    heard = ReadMix(mixPath_);
  }
  CloseCdAudio();
  CloseAudio();

  heard = ReadMix(mixPath_);
  SCOPED_TRACE(testing::Message() << "frames of the track alone " << heard.track << ", of the effect alone "
                                  << heard.effect << ", of both " << heard.both);
  EXPECT_EQ(notices, std::vector<intptr_t>{plat::kCdNotifySuccessful});
  EXPECT_EQ(heard.track + heard.both, soundtest::TrackFrames(kTrack));
  EXPECT_EQ(heard.effect + heard.both, kEffectFrames);
  EXPECT_EQ(heard.other, 0);
}

}  // namespace
