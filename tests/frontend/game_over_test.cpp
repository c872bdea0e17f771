// The game over and ending in the running game: the ending lines after a
// cleared run, the picture, the skips, and the scene that follows.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "engine/input/input.h"
#include "frontend/game_over.h"
#include "frontend/title.h"
#include "game/actor.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "game/player_shots.h"
#include "tests/frontend/front_end_fixture.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000u;

class GameOverTest : public harness::GameTest {
 protected:
  void TearDown() override {
    harness::GameTest::TearDown();
    gTitleMenuOpen = 0;
  }

  // Enters the screen after a run with these results.
  static void EnterGameOver(int32_t stageReached, int32_t score, int32_t startStage = 0) {
    gStageReached = stageReached;
    gTotalScore = score;
    gStartStage = startStage;
    harness::EnterScene(kSceneGameOver, kScenePlay);
  }

  // Frames until the screen leaves, at most `limit`.
  static int FramesToLeave(int limit = 1000) {
    int frames = 0;
    while (frames < limit && gCurrentScene == kSceneGameOver) {
      harness::RunFrames(1);
      ++frames;
    }
    return frames;
  }
};

TEST_F(GameOverTest, EndingLinesFadeInThenThePictureThenTheNameEntry) {
  EnterGameOver(3, 5000);
  harness::RunFrames(1);
  ASSERT_EQ(gSceneStep, kGameOverEnding);
  std::vector<int> alphas;
  std::vector<FrameText> texts;
  // The lines are judged as queued; only their last frame is rendered, for
  // the picture to show on a screen cleared of them.
  harness::LogicWithoutDrawing();
  for (int frame = 1; frame <= 600; ++frame) {
    if (frame == 600) harness::DrawAgain();
    texts = RunFrameTexts();
    alphas.push_back(gCaptionAlpha);
    ASSERT_EQ(gSceneStep, kGameOverEnding) << frame;
  }
  for (int frame = 1; frame <= 600; ++frame) EXPECT_EQ(alphas[frame - 1], frame < 255 ? frame : 255);
  const int16_t y[3] = {80, 200, 320};
  for (int i = 0; i < 3; ++i) {
    const FrameText* line = FindText(texts, gEndingLines[i]);
    ASSERT_NE(line, nullptr) << gEndingLines[i];
    EXPECT_EQ(line->x, 320 - MeasureText(gEndingLines[i], static_cast<uint16_t>(line->text.size()), 0, 2.0f) / 2);
    EXPECT_EQ(line->y, y[i]);
    EXPECT_EQ(line->alpha, 255);
    EXPECT_FLOAT_EQ(line->scaleY, 2.0f);
  }

  // The 601st frame shows the picture, which stays 119 frames more.
  harness::RunFrames(1);
  EXPECT_EQ(gSceneStep, kGameOverPicture);
  harness::RunFrames(60);
  const std::vector<uint32_t> pixels = harness::ReadPixels();
  EXPECT_GT(PixelsUnlike(pixels, 161, 201, 481, 281, kBlack, 40), 1000);
  EXPECT_EQ(PixelsUnlike(pixels, 0, 0, 640, 198, kBlack), 0);
  EXPECT_EQ(PixelsUnlike(pixels, 0, 284, 640, 480, kBlack), 0);
  gTitleMenuOpen = 1;
  EXPECT_EQ(FramesToLeave(), 61);
  EXPECT_EQ(gCurrentScene, kSceneNameEntry);
  EXPECT_EQ(gTitleMenuOpen, 0);
  EXPECT_EQ(gSceneStep, kSceneSetUp);
}

// The results of a run, the scene the screen leads to and the frames it
// takes: set-up, the picture's 121 frames, the leave. One process a case.
struct NextScene {
  int32_t reached, score, startStage;
  SceneId next;
  int frames;
};

void PrintTo(const NextScene& c, std::ostream* os) { *os << c.reached << " " << c.score << " " << c.startStage; }

class NextSceneTest : public GameOverTest, public ::testing::WithParamInterface<NextScene> {};

TEST_P(NextSceneTest, NextSceneByScoreAndStartStage) {
  const NextScene& c = GetParam();
  harness::LogicWithoutDrawing();  // counted in frames alone
  EnterGameOver(c.reached, c.score, c.startStage);
  EXPECT_EQ(FramesToLeave(), c.frames);
  EXPECT_EQ(gCurrentScene, c.next);
}

INSTANTIATE_TEST_SUITE_P(
    GameOver, NextSceneTest,
    ::testing::Values(NextScene{0, 1, 0, kSceneNameEntry, 123}, NextScene{1, 0, 0, kSceneTitle, 123},
                      NextScene{2, -500, 0, kSceneTitle, 123}, NextScene{1, 9999, 1, kSceneTitle, 123},
                      NextScene{0, 9999, 2, kSceneTitle, 123}, NextScene{3, 0, 0, kSceneTitle, 723}),
    [](const ::testing::TestParamInfo<NextScene>& info) {
      return "Reached" + std::to_string(info.param.reached) + "Score" +
             (info.param.score < 0 ? "Minus" + std::to_string(-info.param.score) : std::to_string(info.param.score)) +
             "StartStage" + std::to_string(info.param.startStage);
    });

TEST_F(GameOverTest, ButtonsAndEscSkipTheEndingAndThePicture) {
  harness::LogicWithoutDrawing();  // the steps are judged, no pixel
  // A during the ending skips to the picture; A again ends it.
  EnterGameOver(3, 100);
  harness::RunFrames(11);
  harness::QueueInput({gButtonMasks.masks[kButtonA]});
  harness::RunFrames(1);
  EXPECT_EQ(gSceneStep, kGameOverPicture);
  harness::RunFrames(30);
  EXPECT_EQ(gSceneStep, kGameOverPicture);
  harness::QueueInput({gButtonMasks.masks[kButtonC]});
  harness::RunFrames(1);
  EXPECT_EQ(gSceneStep, kGameOverLeave);
  harness::RunFrames(1);
  EXPECT_EQ(gCurrentScene, kSceneNameEntry);
  harness::StopGame();

  // An Esc raised before the screen ends both at once and is left raised.
  ASSERT_TRUE(harness::StartGame());
  harness::LogicWithoutDrawing();
  EnterGameOver(3, 100);
  gEscapeRequest = 1;
  EXPECT_EQ(FramesToLeave(), 4);
  EXPECT_EQ(gCurrentScene, kSceneNameEntry);
  EXPECT_EQ(gEscapeRequest, 1);
  harness::StopGame();

  // A press on the frame the picture runs out leaves once, on that frame.
  ASSERT_TRUE(harness::StartGame());
  EnterGameOver(1, 100);
  harness::RunFrames(121);
  EXPECT_EQ(gSceneStep, kGameOverPicture);
  harness::QueueInput({gButtonMasks.masks[kButtonB]});
  harness::RunFrames(1);
  EXPECT_EQ(gSceneStep, kGameOverLeave);
  harness::RunFrames(1);
  EXPECT_EQ(gCurrentScene, kSceneNameEntry);
  EXPECT_EQ(gSceneStep, kSceneSetUp);
}

TEST_F(GameOverTest, AFighterDestroyedInPlayEndsThroughThePictureAtTheTitle) {
  harness::LogicWithoutDrawing();  // counted in frames alone
  harness::EnterScene(kScenePlay, kSceneTitle);
  harness::RunFrames(260);  // the fighter's entry
  ASSERT_NE(gPlayerActor, nullptr);
  for (int hit = 0; hit < 21 && gPlayerDestroyed == 0; ++hit) {
    HitPlayer();
    harness::RunFrames(1);
  }
  ASSERT_EQ(gPlayerDestroyed, 1);
  for (int i = 0; i < 1000 && gCurrentScene == kScenePlay; ++i) harness::RunFrames(1);
  ASSERT_EQ(gCurrentScene, kSceneGameOver);
  EXPECT_EQ(gStageReached, 0);
  EXPECT_LT(gTotalScore, 0);
  // The picture only, then the title: a total below 1 enters no name.
  EXPECT_EQ(FramesToLeave(), 123);
  EXPECT_EQ(gCurrentScene, kSceneTitle);
  EXPECT_EQ(gTitleMenuOpen, 0);
  harness::RunFrames(4);
  EXPECT_EQ(gCurrentScene, kSceneTitle);
  EXPECT_EQ(gTitleMenuOpen, 0);
}

}  // namespace
