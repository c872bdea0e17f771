// Awards and the score count: what each award shows, how it is counted into
// the scores frame by frame, and when awards are lost.
#include <vector>

#include "engine/system/tasks.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "game/scoring.h"
#include "tests/game/play_harness.h"

namespace {

class ScoringTest : public PlayHarness {
 protected:
  void SetUp() override {
    PlayHarness::SetUp();
    // Blank tasks are run once each, so every test starts after their first run. The flush drops
    // whatever text that run queued.
    scoreTask = Task{};
    popupTask = Task{};
    RunScoreTask(&scoreTask);
    RunScorePopupTask(&popupTask);
    gTextQueue->FlushTextQueue();
  }

  // Runs the score task until nothing is pending and returns the per-frame
  // changes of the total.
  std::vector<int32_t> CountDown() {
    std::vector<int32_t> steps;
    // The cap lies far above the 61 frames of the longest expected count, so a count that never
    // finishes shows up as a wrong size, not a hang.
    for (int i = 0; i < 200; ++i) {
      const int32_t before = gTotalScore;
      RunScoreTask(&scoreTask);
      // Flushed every frame, so that queued text does not pile up over a long count.
      gTextQueue->FlushTextQueue();
      steps.push_back(gTotalScore - before);
      // Tested after the push, so the frame that finishes the count is part of the result.
      if (gScoreCountDone) break;
    }
    return steps;
  }

  Task scoreTask, popupTask;
};

TEST_F(ScoringTest, AwardsAreCountedInAboutSixtyFrames) {
  // The step is the pending sum / 60, cut toward zero but at least 1 in size. 30 / 60 gives 0, so
  // 30 points go one by one in 30 frames. -100000 / 60 gives -1666; 60 such steps make -99960, and
  // a 61st frame takes the last -40.
  struct Case {
    int points, multiplier;
    int frames;
    int32_t step, lastStep;
  } cases[] = {
      {1200, 1, 60, 20, 20},
      {30, 1, 30, 1, 1},
      {-100000, 1, 61, -1666, -40},
      {500, 3, 60, 25, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    gTotalScore = 0;
    gStageScore = 0;
    AwardScore(c.points, nullptr, nullptr, c.multiplier);
    const std::vector<int32_t> steps = CountDown();
    ASSERT_EQ(static_cast<int>(steps.size()), c.frames);
    EXPECT_EQ(steps.front(), c.step);
    EXPECT_EQ(steps.back(), c.lastStep);
    EXPECT_EQ(gTotalScore, c.points * c.multiplier);
    EXPECT_EQ(gStageScore, c.points * c.multiplier);
  }
}

TEST_F(ScoringTest, ALaterAwardRecomputesTheStepFromWhatIsPending) {
  AwardScore(600, nullptr, nullptr, 1);
  // 600 / 60 is 10 a frame, so 30 frames count 300 and leave 300 pending.
  for (int i = 0; i < 30; ++i) RunScoreTask(&scoreTask);
  EXPECT_EQ(gTotalScore, 300);
  AwardScore(6000, nullptr, nullptr, 1);
  RunScoreTask(&scoreTask);
  // The new award joins the 300 still pending, and the step becomes 6300 / 60 = 105 instead of
  // staying at 10.
  EXPECT_EQ(gScoreStep, 6300 / 60);
  EXPECT_EQ(gScoreCountDone, 0);
  CountDown();
  EXPECT_EQ(gTotalScore, 6600);
}

TEST_F(ScoringTest, AwardsCountKillsAndHitsAndSizeTheirPopups) {
  // The scale follows points times multiplier: 5000 x 2 reaches 10000 and gets 1.25, just as a
  // plain 10000 does. Zero and negative awards get the largest scale, 1.5.
  struct Case {
    int points, multiplier;
    float scale;
  } cases[] = {{9999, 1, 1.0f},  {10000, 1, 1.25f}, {5000, 2, 1.25f},
               {50000, 1, 1.5f}, {0, 1, 1.5f},      {-100000, 1, 1.5f}};
  int kills = 0, hits = 0;
  for (const Case& c : cases) {
    // An award of 0 counts as a kill; only a negative one counts as a hit.
    AwardScore(c.points, nullptr, nullptr, c.multiplier);
    (c.points < 0 ? hits : kills) += 1;
  }
  EXPECT_EQ(gKills, kills);
  EXPECT_EQ(gShieldDamage, hits);
  // The popup task does not run in between, so no popup expires and popup i belongs to case i.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(gScorePopups[i].state, 1);
    EXPECT_FLOAT_EQ(gScorePopups[i].scaleX, cases[i].scale) << i;
  }
  EXPECT_STREQ(gScorePopups[5].text, "-100000");
  EXPECT_STREQ(gScorePopups[2].suffix, "x2");
}

TEST_F(ScoringTest, AwardsDuringTheReportAndWithEveryPopupShownAreLost) {
  gStageState = kStageReport;
  AwardScore(500, nullptr, nullptr, 1);
  gStageState = kStageGameOver;
  AwardScore(-100000, nullptr, nullptr, 1);
  EXPECT_EQ(gScoreThisFrame, 0);
  EXPECT_EQ(gKills + gShieldDamage, 0);
  EXPECT_EQ(gScorePopups[0].state, 0);

  gStageState = kStagePlaying;
  // Takes every popup. The score task is not run here, so the pending sum stays put for the
  // comparison below.
  for (int i = 0; i < kScorePopupCount; ++i) AwardScore(10, nullptr, nullptr, 1);
  const int32_t pending = gScoreThisFrame;
  AwardScore(500, nullptr, nullptr, 1);
  AwardScore(-100000, nullptr, nullptr, 1);
  // A lost award leaves no trace at all: no points, no kill and no shield damage.
  EXPECT_EQ(gScoreThisFrame, pending);
  EXPECT_EQ(gKills, kScorePopupCount);
  EXPECT_EQ(gShieldDamage, 0);

  // 64 frames later the popups are free again.
  for (int i = 0; i < 64; ++i) {
    RunScorePopupTask(&popupTask);
    gTextQueue->FlushTextQueue();
  }
  for (const ScorePopup& p : gScorePopups) EXPECT_EQ(p.state, 0);
  AwardScore(500, nullptr, nullptr, 1);
  EXPECT_EQ(gScorePopups[0].state, 1);
}

TEST_F(ScoringTest, ScoresStayWithinEightDigitsAndANegativeTotalShowsInRed) {
  gTotalScore = 99999000;
  // 99999000 + 5000 would be 100003999, nine digits, so the total stops at 99999999.
  AwardScore(5000, nullptr, nullptr, 1);
  CountDown();
  EXPECT_EQ(gTotalScore, 99999999);

  gTotalScore = -1234;
  // Nothing is pending here; the run only queues the text of the total, which is left unflushed
  // for the search below.
  RunScoreTask(&scoreTask);
  bool minus = false, digits = false;
  for (int i = 0; i < gTextQueue->count; ++i) {
    const TextItem& t = gTextQueue->items[i];
    const std::string s(t.text, t.length);
    // The sign is an item of its own, left of the digits, which are padded to eight places without
    // it.
    if (s == "-") minus = t.x == 8 && t.r == 255 && t.g == 0;
    if (s == "00001234") digits = t.x == 20 && t.y == 24 && t.r == 255 && t.g == 0;
  }
  EXPECT_TRUE(minus);
  EXPECT_TRUE(digits);
}

}  // namespace
