// CD audio from a disc image made by the fixtures: three short tracks, each a
// constant level, so that the mix shows which track plays and where the play
// ends.
#include "engine/audio/cd_audio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "platform/window.h"
#include "tests/engine/audio/sound_fixtures.h"

namespace {

using soundtest::kTrackLevels;
using soundtest::Peak;
using soundtest::RenderLeft;
using soundtest::TrackFrames;
using soundtest::WriteDiscImage;

class CdAudioTest : public testing::Test {
 protected:
  void SetUp() override {
    WriteDiscImage();
    // The game's own window procedure receives the CD notices.
    gWindow = plat::OpenWindow("Korvand Window", "Korvandrake", 640, 480, MainWindowProc);
    ASSERT_NE(gWindow, nullptr);
    SetCdAudioSource((dir_.Path() / "disc.cue").c_str());
    ASSERT_EQ(OpenCdAudio(), 1);
    ASSERT_EQ(gCdOpen, 1);
  }
  void TearDown() override {
    CloseCdAudio();
    SetCdAudioSource(nullptr);
    plat::CloseWindow(gWindow);
    gWindow = nullptr;
    gCurrentCdTrack = 0;
    gCdTrackCount = 0;
  }
  // The CD notices waiting, dispatched to the window in order.
  static std::vector<intptr_t> DispatchNotices() {
    std::vector<intptr_t> codes;
    plat::Message message;
    while (plat::PeekMessage(&message, true)) {
      if (message.kind != plat::kMsgCdNotify) continue;
      codes.push_back(message.wParam);
      plat::DispatchMessage(message);
    }
    return codes;
  }

  soundtest::ScratchDirectory dir_{testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(CdAudioTest, ATrackPlaysToTheStartOfTheNextAndTheLastToTheEndOfTheDisc) {
  EXPECT_EQ(gCdTrackCount, 3);
  for (int track : {2, 3}) {
    ASSERT_EQ(PlayCdTrack(track), 1);
    std::vector<int16_t> out = RenderLeft(TrackFrames(track) + 1000);
    EXPECT_NEAR(out[0], kTrackLevels[track - 1], 1) << track;
    EXPECT_NEAR(out[TrackFrames(track) - 1], kTrackLevels[track - 1], 1) << track;
    EXPECT_EQ(Peak(out, TrackFrames(track), out.size()), 0) << track;
    StopCdAudio();
    DispatchNotices();
  }
}

TEST_F(CdAudioTest, ATrackBeyondTheDiscDoesNothing) {
  EXPECT_EQ(PlayCdTrack(4), 1);
  EXPECT_EQ(gCurrentCdTrack, 4);
  EXPECT_EQ(Peak(RenderLeft(2000), 0, 2000), 0);
  EXPECT_TRUE(DispatchNotices().empty());
  EXPECT_EQ(PlayCdTrack(0), 0);  // no such track: the device refuses
}

TEST_F(CdAudioTest, AFinishedTrackStartsAgainOnItsNotice) {
  ASSERT_EQ(PlayCdTrack(1), 1);
  RenderLeft(TrackFrames(1) + 500);
  EXPECT_EQ(DispatchNotices(), std::vector<intptr_t>{plat::kCdNotifySuccessful});
  std::vector<int16_t> again = RenderLeft(TrackFrames(1));
  EXPECT_NEAR(again[0], kTrackLevels[0], 1);
  EXPECT_NEAR(again[TrackFrames(1) - 1], kTrackLevels[0], 1);
  EXPECT_EQ(DispatchNotices(), std::vector<intptr_t>{plat::kCdNotifySuccessful});
  EXPECT_NEAR(RenderLeft(100)[50], kTrackLevels[0], 1);
}

TEST_F(CdAudioTest, AStoppedOrReplacedTrackIsNotRepeated) {
  ASSERT_EQ(PlayCdTrack(1), 1);
  RenderLeft(1000);
  StopCdAudio();
  EXPECT_EQ(DispatchNotices(), std::vector<intptr_t>{plat::kCdNotifyAborted});
  EXPECT_EQ(Peak(RenderLeft(TrackFrames(1)), 0, TrackFrames(1)), 0);

  ASSERT_EQ(PlayCdTrack(1), 1);
  RenderLeft(1000);
  ASSERT_EQ(PlayCdTrack(2), 1);  // the first play is superseded
  EXPECT_EQ(DispatchNotices(), std::vector<intptr_t>{plat::kCdNotifyAborted});
  EXPECT_NEAR(RenderLeft(100)[50], kTrackLevels[1], 1);
}

TEST(CdAudioWithoutDrive, TheDeviceDoesNotOpenAndPlayingDoesNothing) {
  soundtest::ScratchDirectory dir("nodisc");
  SetCdAudioSource("missing.cue");
  EXPECT_EQ(OpenCdAudio(), 0);
  EXPECT_EQ(gCdOpen, 0);
  EXPECT_EQ(gCdTrackCount, 0);
  EXPECT_EQ(PlayCdTrack(2), 1);
  EXPECT_EQ(gCurrentCdTrack, 2);
  StopCdAudio();
  CloseCdAudio();
  SetCdAudioSource(nullptr);
  gCurrentCdTrack = 0;
}

}  // namespace
