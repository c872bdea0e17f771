#include "frontend/button_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "app/app.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/system_font.h"
#include "frontend/title.h"
#include "platform/maths.h"
#include "tests/frontend/file_words.h"
#include "tests/harness/harness.h"

namespace {

class ButtonConfigTest : public harness::GameTest {
 protected:
  void EnterButtonConfig(SceneId from = kSceneTitle) {
    gTitleMenuOpen = 0;
    harness::EnterScene(kSceneButtonConfig, from);
    harness::RunFrames(2);  // the scene's set-up, then the task's
  }
  // Each word pressed for one frame and released for one.
  void PressEach(const std::vector<InputWord>& words) {
    for (InputWord w : words) {
      harness::QueueInput({w, 0});
      harness::RunFrames(2);
    }
  }
  std::vector<int32_t> LiveMasks() const {
    return std::vector<int32_t>(gButtonMasks.masks, gButtonMasks.masks + kButtonCount);
  }
};

TEST_F(ButtonConfigTest, EightCapturesWriteTheFileAndBecomeTheLiveMasks) {
  EnterButtonConfig(kSceneTestMenu);
  bool exists = true;
  ReadWords("button.dat", &exists);
  EXPECT_FALSE(exists) << "nothing is written before the eighth capture";
  // Two buttons in one frame make one mask, a direction is a mask like any
  // other, and controller button 10 as the last capture is stored as R.
  const std::vector<int32_t> masks = {0x3, kInputUp, 0x4, 0x8, 0x10, 0x20, 0x40, kInputButton10};
  PressEach(masks);
  size_t bytes = 0;
  EXPECT_EQ(ReadWords("button.dat", &exists, &bytes), masks);
  EXPECT_EQ(bytes, sizeof(int32_t) * kButtonCount);
  EXPECT_EQ(LiveMasks(), masks);
  EXPECT_EQ(gCurrentScene, kSceneTestMenu) << "back to the scene it came from";
  EXPECT_EQ(gTitleMenuOpen, 1);
  EXPECT_EQ(gSystemFont->font, nullptr);
}

TEST_F(ButtonConfigTest, ButtonTenBeforeTheEighthLeavesTheFileAndMasksAlone) {
  const std::vector<int32_t> old = {0x100, 0x80, 0x40, 0x20, 0x10, 0x8, 0x4, 0x2};
  WriteWords("button.dat", old);
  LoadButtonMap();
  EnterButtonConfig();
  EXPECT_EQ(gCaptureIndex, 0);
  PressEach({0x1, 0x2, 0x4});
  EXPECT_EQ(gCaptureIndex, 3);
  EXPECT_EQ(gCurrentScene, kSceneButtonConfig);
  PressEach({kInputButton10});
  EXPECT_EQ(gCurrentScene, kSceneTitle);
  EXPECT_EQ(ReadWords("button.dat"), old);
  EXPECT_EQ(LiveMasks(), old);
}

TEST_F(ButtonConfigTest, AFileThatCannotBeWrittenGivesTheDefaultMasks) {
  // A folder in the file's place: it can be neither created nor read.
  ASSERT_EQ(mkdir(WorkFile("button.dat").c_str(), 0755), 0);
  for (int i = 0; i < kButtonCount; ++i) gButtonMasks.masks[i] = 0x400;
  EnterButtonConfig();
  PressEach({0x80, 0x40, 0x20, 0x10, 0x8, 0x4, 0x2, 0x1});
  EXPECT_EQ(LiveMasks(), (std::vector<int32_t>{1, 2, 4, 8, 16, 32, 64, 128}));
  EXPECT_EQ(gCurrentScene, kSceneTitle);
}

TEST_F(ButtonConfigTest, ScreenUsesALeftHandedCameraAndDrawsTheControllerShape) {
  SetCamera(0.0f, 0.0f, -10.0f, 0.0f, 0.0f, 0.0f);
  EnterButtonConfig();
  // A point ahead of a left-handed camera lies at positive view depth, and
  // the projection carries +z into w.
  const Vec4 ahead = Vec3Transform(Vec3(0.0f, 0.0f, 5.0f), gViewMatrix);
  EXPECT_FLOAT_EQ(ahead.z, 15.0f);
  EXPECT_FLOAT_EQ(gProjectionMatrix.m[2][3], 1.0f);
  EXPECT_FLOAT_EQ(gProjectionMatrix.m[1][1], 1.0f / tanf(kPi / 6.0f));
  harness::RunFrames(2);
  const std::vector<uint32_t> pixels = harness::ReadPixels();
  ASSERT_FALSE(pixels.empty());
  // Inside the left controller half, and inside the help panel.
  EXPECT_EQ(harness::Pixel(pixels, 250, 200) & 0xFFFFFFu, 0x4C4C99u);
  EXPECT_EQ(harness::Pixel(pixels, 450, 404) & 0xFFFFFFu, 0x191919u);
}

// 32 zero bytes in button.dat at start-up: without the fallback A, B and C
// would do nothing and the Button screen, the one way to mend the file in the
// game, could not be reached.
TEST(LockingButtonFileTest, TheDefaultsOpenTheTitleMenuAndReachTheButtonScreen) {
  ASSERT_TRUE(harness::EnterFreshWorkDir());
  WriteWords("button.dat", std::vector<int32_t>(8, 0));
  ASSERT_TRUE(harness::BootGame());
  EXPECT_EQ(std::vector<int32_t>(gButtonMasks.masks, gButtonMasks.masks + kButtonCount),
            (std::vector<int32_t>{1, 2, 4, 8, 16, 32, 64, 128}));
  gTitleMenuOpen = 0;
  gTitleMenuCursor = 0;
  harness::EnterScene(kSceneTitle);
  harness::RunFrames(4);
  harness::QueueInput({0x1, 0});  // controller button 1, the default A
  harness::RunFrames(2);
  EXPECT_EQ(gTitleMenuOpen, 1);
  for (int i = 0; i < 4; ++i) harness::QueueInput({kInputDown, 0});
  harness::RunFrames(8);
  harness::QueueInput({0x1});
  harness::RunFrames(2);
  EXPECT_EQ(gCurrentScene, kSceneButtonConfig);
  harness::StopGame();
  gTitleMenuOpen = 0;
  gTitleMenuCursor = 0;
  SetDefaultButtonMasks();
}

}  // namespace
