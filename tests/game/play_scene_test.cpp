// The play scene as a player meets it: stage set-up, the entry, the stage
// clock and its time limit, the time bonus, hits and the game over, the
// report and the choice of the next scene.
#include <cstring>
#include <string>

#include "engine/graphics/spline.h"
#include "engine/input/input.h"
#include "frontend/replay_browser.h"
#include "frontend/settings.h"
#include "frontend/title.h"
#include "game/actor_types.h"
#include "game/bosses/battleship.h"
#include "game/bosses/mid_boss1.h"
#include "game/bosses/mid_boss2.h"
#include "game/camera_rig.h"
#include "game/hud.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "game/player_shots.h"
#include "game/scoring.h"
#include "platform/clock.h"
#include "tests/game/play_harness.h"

namespace {

using PlaySceneTest = PlayHarness;

// One row of the table: the globals as they stand when the scene is torn down, then the values
// expected after it.
struct NextSceneCase {
  const char* name;
  SceneId scene;
  SceneId previous;
  int32_t replay;
  int32_t state;
  int32_t destroyed;
  int32_t stageIndex;
  int32_t view;
  int32_t escape;
  int32_t total;
  int32_t demoEndedByUser;
  int32_t titleMenuOpen;
  // expected
  SceneId nextScene;
  int32_t nextStageIndex;
  int32_t replayResult;
  int32_t titleMenuOpenAfter;
};

// The score in the replay's header; a replay that ends on this total counts as a match.
constexpr int kMatchScore = 5000;

// The first row reads: stage index 0, at its report with a total of 1, goes on to kScenePlay with
// index 1. With a total of 0 the third row ends at the title and the index stays 0.
const NextSceneCase kNextSceneCases[] = {
    // A game: the next stage while the total is above 0, else the title.
    {"report goes on", kScenePlay, kSceneTitle, 0, kStageReport, 0, 0, kView3D, 0, 1, 0, 0, kScenePlay, 1, 0, 0},
    {"stage 2 report goes on", kScenePlay, kSceneTitle, 0, kStageReport, 0, 1, kView3D, 0, 9, 0, 0, kScenePlay, 2, 0,
     0},
    {"report at 0 ends", kScenePlay, kSceneTitle, 0, kStageReport, 0, 0, kView3D, 0, 0, 0, 0, kSceneTitle, 0, 0, 0},
    {"negative report ends", kScenePlay, kSceneTitle, 0, kStageReport, 0, 1, kView3D, 0, -5, 0, 0, kSceneTitle, 1, 0,
     0},
    {"last report, 3D", kScenePlay, kSceneTitle, 0, kStageReport, 0, 2, kView3D, 0, -5, 0, 0, kSceneGameOver, 2, 0, 0},
    {"last report, top view", kScenePlay, kSceneTitle, 0, kStageReport, 0, 2, kViewTop, 0, 9, 0, 0, kSceneTitle, 2, 0,
     0},
    {"game over, 3D", kScenePlay, kSceneTitle, 0, kStageGameOver, 1, 1, kView3D, 0, 9, 0, 0, kSceneGameOver, 1, 0, 0},
    {"game over, top view", kScenePlay, kSceneTestMenu, 0, kStageGameOver, 1, 1, kViewTop, 0, 9, 0, 0, kSceneTestMenu,
     1, 0, 0},
    {"Esc", kScenePlay, kSceneTitle, 0, kStagePlaying, 0, 0, kView3D, 1, 9, 0, 1, kSceneTitle, 0, 0, 0},
    // A replay: only the next stage keeps it playing; every other end gives a
    // verdict and goes back to the browser.
    {"replay goes on", kScenePlay, kSceneReplayBrowser, 1, kStageReport, 0, 0, kView3D, 0, 9, 0, 0, kScenePlay, 1, 0,
     0},
    {"replay last report", kScenePlay, kSceneReplayBrowser, 1, kStageReport, 0, 2, kView3D, 0, kMatchScore, 0, 0,
     kSceneReplayBrowser, 2, kReplayResultMatch, 0},
    {"replay game over, other score", kScenePlay, kSceneReplayBrowser, 1, kStageGameOver, 1, 0, kView3D, 0, 7, 0, 0,
     kSceneReplayBrowser, 0, kReplayResultMismatch, 0},
    {"replay report at 0", kScenePlay, kSceneReplayBrowser, 1, kStageReport, 0, 0, kView3D, 0, 0, 0, 0,
     kSceneReplayBrowser, 0, kReplayResultMismatch, 0},
    {"replay Esc", kScenePlay, kSceneReplayBrowser, 1, kStagePlaying, 0, 1, kView3D, 1, kMatchScore, 0, 0,
     kSceneReplayBrowser, 1, kReplayResultAborted, 0},
    // The attract demo and the demo recording.
    {"demo left by a button", kSceneDemoPlay, kSceneTitle, 0, kStagePlaying, 0, 0, kView3D, 0, 0, 1, 0, kSceneTitle, 0,
     0, 1},
    {"demo ran out", kSceneDemoPlay, kSceneTitle, 0, kStagePlaying, 0, 0, kView3D, 0, 0, 0, 0, kSceneRanking, 0, 0, 0},
    {"demo from the test menu", kSceneDemoPlay, kSceneTestMenu, 0, kStagePlaying, 0, 0, kView3D, 0, 0, 0, 0,
     kSceneTestMenu, 0, 0, 0},
    {"demo recording", kSceneDemoRecord, kSceneTestMenu, 0, kStageReport, 0, 0, kView3D, 0, 9, 0, 0, kSceneTestMenu, 0,
     0, 0},
};

// Sets the step to kPlayTearDown and calls RunPlayScene once for each row, without playing a
// stage. Every row sets all its globals again, because the row before has changed some of them.
TEST_F(PlaySceneTest, TearDownChoosesTheNextScene) {
  for (const NextSceneCase& c : kNextSceneCases) {
    SCOPED_TRACE(c.name);
    gCurrentScene = c.scene;
    gPreviousScene = c.previous;
    gReplayPlayback = c.replay;
    gStageState = c.state;
    gPlayerDestroyed = c.destroyed;
    gStageIndex = c.stageIndex;
    gViewMode = c.view;
    gEscapeRequest = c.escape;
    gTotalScore = c.total;
    // Equal to the damage in the replay header below, so only the total decides between match and
    // mismatch.
    gShieldDamage = 3;
    gDemoEndedByUser = c.demoEndedByUser;
    gTitleMenuOpen = c.titleMenuOpen;
    gReplayResult = kReplayResultNone;
    gSelectedReplayHeader = {};
    gSelectedReplayHeader.score = kMatchScore;
    gSelectedReplayHeader.shieldDamage = 3;
    gSceneStep = kPlayTearDown;
    RunPlayScene();
    EXPECT_EQ(gCurrentScene, c.nextScene);
    EXPECT_EQ(gStageIndex, c.nextStageIndex);
    EXPECT_EQ(gReplayResult, c.replayResult);
    // Playback stays on only while the replay goes on to another stage.
    EXPECT_EQ(gReplayPlayback, c.replay && c.nextScene == kScenePlay ? 1 : 0);
    EXPECT_EQ(gTitleMenuOpen, c.titleMenuOpenAfter);
    EXPECT_EQ(gSceneStep, kSceneSetUp);
    // Leaving a replay must also use up the Esc request, or it would still stand in the scene that
    // follows.
    if (c.replay && c.escape) {
      EXPECT_EQ(gEscapeRequest, 0);
    }
  }
}

TEST_F(PlaySceneTest, FinishDateFitsItsSeventeenBytes) {
  gCurrentScene = kScenePlay;
  gPreviousScene = kSceneTitle;
  gStageState = kStageGameOver;
  gPlayerDestroyed = 1;
  // With no zero left in the buffer, a date written without its terminator would make strnlen
  // return the full 17 and fail the check below.
  std::memset(gFinishDate, 'x', sizeof gFinishDate);
  gSceneStep = kPlayTearDown;
  RunPlayScene();
  EXPECT_EQ(gCurrentScene, kSceneGameOver);
  const size_t length = strnlen(gFinishDate, sizeof gFinishDate);
  ASSERT_LT(length, sizeof gFinishDate);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  EXPECT_EQ(std::sscanf(gFinishDate, "%d/%d/%d %d:%d", &y, &mo, &d, &h, &mi), 5) << gFinishDate;
  EXPECT_GE(y, 2000);
  EXPECT_TRUE(mo >= 1 && mo <= 12);
}

// Leaves a stretch of the stack below the caller full of `value`, as a
// deeper call finds it.
[[gnu::noinline]] void FillStackBelow(uint8_t value) {
  // The writes are volatile so that the compiler keeps them, though nothing reads the array. Not
  // being inlined gives the array a stack frame of its own, which the next call reuses.
  volatile uint8_t area[32768];
  for (volatile uint8_t& b : area) b = value;
}

// The test's date for as long as it lives.
struct FixedDate {
  explicit FixedDate(const plat::LocalDate& date) { plat::SetLocalDate(date); }
  // Runs on a failed ASSERT as well, so a fixed date cannot leak into later tests.
  ~FixedDate() { plat::UseSystemDate(); }
  FixedDate(const FixedDate&) = delete;
  FixedDate& operator=(const FixedDate&) = delete;
};

// The date is written over a stack and a gFinishDate full of another
// pattern: whatever its length, every byte after its terminator is zero, so
// the ranking and the replay keep the same 17 bytes in every build.
TEST_F(PlaySceneTest, FinishDateIsZeroAfterItsTerminator) {
  // The dates cover one and two digits in each place, as the parts are written without leading
  // zeros. "2026/12/19 10:59" has 16 characters and just fits with its terminator; the year 12026
  // makes 17, so the last digit of the minutes is lost.
  struct Case {
    plat::LocalDate date;
    const char* text;
  } cases[] = {
      {{2026, 12, 19, 8, 5}, "2026/12/19 8:5"},      {{2026, 1, 2, 3, 4}, "2026/1/2 3:4"},
      {{2026, 12, 19, 10, 5}, "2026/12/19 10:5"},    {{2026, 12, 19, 10, 59}, "2026/12/19 10:59"},
      {{12026, 12, 19, 10, 59}, "12026/12/19 10:5"},  // cut at 16 characters
  };
  for (const Case& c : cases) {
    FixedDate fixed(c.date);
    gCurrentScene = kScenePlay;
    gPreviousScene = kSceneTitle;
    gStageState = kStageGameOver;
    gPlayerDestroyed = 1;
    std::memset(gFinishDate, 0x3f, sizeof gFinishDate);
    gSceneStep = kPlayTearDown;
    // Must come right before RunPlayScene: another call in between could overwrite the pattern.
    // Bytes copied from an unset local buffer would then show up as 0x3f.
    FillStackBelow(0x3f);
    RunPlayScene();
    ASSERT_EQ(gCurrentScene, kSceneGameOver);
    char expected[kFinishDateSize] = {};
    std::memcpy(expected, c.text, std::strlen(c.text));
    // Building both strings with an explicit size compares all 17 bytes, not just those before the
    // first zero.
    EXPECT_EQ(std::string(gFinishDate, sizeof gFinishDate), std::string(expected, sizeof expected)) << c.text;
  }
  // Without a local date the ranking's blank date stands in, zeros after it.
  std::memset(gFinishDate, 0x3f, sizeof gFinishDate);
  SetFinishDate(nullptr);
  // The 14 characters of the blank date and three zeros make up the 17 bytes; the size is passed
  // because the text alone would end at the first zero.
  EXPECT_EQ(std::string(gFinishDate, sizeof gFinishDate), std::string("--/--/-- --:--\0\0\0", kFinishDateSize));
}

// All cases end at the report of the last stage, index 2. The result is 3 only when the run began
// at stage 0, the last boss fell and the stage score is not negative; each later case breaks one
// of these and gets 2.
TEST_F(PlaySceneTest, StageReachedCountsAllStagesOnlyForAFullRun) {
  struct Case {
    int32_t startStage, lastBossDown, stageScore, expected;
  } cases[] = {{0, 1, 10, 3}, {1, 1, 10, 2}, {0, 0, 10, 2}, {0, 1, -1, 2}};
  for (const Case& c : cases) {
    gCurrentScene = kScenePlay;
    gPreviousScene = kSceneTitle;
    gStageState = kStageReport;
    gPlayerDestroyed = 0;
    gStageIndex = 2;
    gStartStage = c.startStage;
    gLastBossDown = c.lastBossDown;
    gStageScore = c.stageScore;
    gSceneStep = kPlayTearDown;
    RunPlayScene();
    EXPECT_EQ(gStageReached, c.expected);
  }
}

// The first frame only prepares the scene; the actors appear in the second, together with the
// stage captions. The rig must hold slot 0 of the pool.
TEST_F(PlaySceneTest, StageSetUpSpawnsRigFighterAndGaugeAndHoldsTheClockDuringTheEntry) {
  EnterPlay();
  Frame();  // resolution and cache
  EXPECT_EQ(gSceneStep, kPlayStageSetUp);
  Frame();  // stage set-up and the first frame
  ASSERT_NE(gCameraRig, nullptr);
  EXPECT_EQ(&gActors[0], gCameraRig);
  ASSERT_NE(gPlayerActor, nullptr);
  EXPECT_EQ(gPlayerActor->type, &PlayerShip1Type);
  ASSERT_NE(gShieldGauge, nullptr);
  EXPECT_EQ(gShieldGauge->hitPoints, 20);
  EXPECT_TRUE(TextQueued("STAGE 1"));
  EXPECT_TRUE(TextQueued("\"Moorland\""));
  EXPECT_TRUE(TextQueued("210"));  // seconds left of 12600 frames
  RunEntry();
  EXPECT_EQ(gStageClock, 6);  // 1 through the entry, then counting
  EXPECT_FLOAT_EQ(gPlayerActor->position.y, 60.0f);
}

TEST_F(PlaySceneTest, StageSetUpForgetsTheCurvesOfBossesLeftOnScreenByTheLastGame) {
  // A game ended while a mid-boss and the battleship were on their curves.
  SplinePath leftOver;
  // The curve is a local of this test, so a pointer kept past set-up would outlive it. Time and
  // end are set to values other than zero to show that they are cleared as well.
  gMidBoss1Path.spline = &leftOver;
  gMidBoss1Path.time = 90;
  gMidBoss1Path.end = 180;
  gMidBoss2Path.spline = &leftOver;
  gMidBoss2Path.time = 120;
  gMidBoss2Path.end = 300;
  gBattleshipPath.spline = &leftOver;
  gBattleshipPath.time = 200;
  gBattleshipPath.end = 450;
  EnterPlay();
  Frame();  // resolution and cache
  Frame();  // stage set-up and the first frame
  EXPECT_EQ(gMidBoss1Path.spline, nullptr);
  EXPECT_EQ(gMidBoss2Path.spline, nullptr);
  EXPECT_EQ(gBattleshipPath.spline, nullptr);
  const int32_t times[] = {gMidBoss1Path.time, gMidBoss1Path.end,    gMidBoss2Path.time,
                           gMidBoss2Path.end,  gBattleshipPath.time, gBattleshipPath.end};
  for (int32_t t : times) EXPECT_EQ(t, 0);
}

// Ship colour 7 gives the first ship type, while start stage 9 becomes index 2, the third stage,
// with its own caption and time limit.
TEST_F(PlaySceneTest, UnknownShipColourAndStageIndexFallBackToTheirFirstEntries) {
  gShipColor = 7;
  gStartStage = 9;
  EnterPlay();
  Frames(2);
  EXPECT_EQ(gStageIndex, 2);
  ASSERT_NE(gPlayerActor, nullptr);
  EXPECT_EQ(gPlayerActor->type, &PlayerShip1Type);
  EXPECT_TRUE(TextQueued("STAGE 3"));
  EXPECT_TRUE(TextQueued("390"));  // seconds left of 23400 frames
}

// The bonus is 25000 for each second, a started one counting in full: 60 frames are one second, 61
// are two and pay 50000, and 600 are ten and pay 250000.
TEST_F(PlaySceneTest, TimeBonusPaysEveryStartedSecondLeft) {
  struct Case {
    int framesLeft;
    int32_t bonus;
  } cases[] = {{1, 25000}, {60, 25000}, {61, 50000}, {600, 250000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.framesLeft);
    EnterPlay();
    Frames(2);
    RunEntry();
    // The check is on the difference, so it does not depend on what the total was before the
    // bonus.
    const int32_t scoreBefore = gTotalScore;
    // Moves the clock close to the limit instead of playing through the stage.
    gStageClock = gStageTimeLimits[0] - c.framesLeft;
    gStageBossDown = 1;  // the boss fell: the clock stands still
    Frame();
    EXPECT_EQ(gStageClock, gStageTimeLimits[0] - c.framesLeft);
    gStageState = kStageEnding;  // the boss has left
    Frame();
    EXPECT_EQ(gStageState, kStageReport);
    EXPECT_EQ(gTimeBonus, c.bonus);
    EXPECT_EQ(gStageEndClock, gStageTimeLimits[0] - c.framesLeft);
    // The bonus is fixed when the report starts, but the total is compared only after 70 more
    // frames, which give it time to be added.
    Frames(70);
    EXPECT_EQ(gTotalScore - scoreBefore, c.bonus);
    // Empties the pool so that the next case sets its stage up without this one's actors.
    FreeAllActors();
  }
}

// Follows the end of a stage one frame at a time: the clock reaches its limit while the state is
// still playing, the next frame sets the ending, and the one after that the report.
TEST_F(PlaySceneTest, TimeOutPaysNoBonusAndShowsTheInterimReport) {
  EnterPlay();
  Frames(2);
  RunEntry();
  gStageClock = gStageTimeLimits[0] - 1;
  Frame();
  EXPECT_EQ(gStageClock, gStageTimeLimits[0]);
  EXPECT_EQ(gStageState, kStagePlaying);
  Frame();  // time up
  EXPECT_EQ(gStageState, kStageEnding);
  Frame();
  EXPECT_EQ(gStageState, kStageReport);
  EXPECT_EQ(gTimeBonus, 0);
  EXPECT_TRUE(TextQueued("000"));
  // The panel is shown from the start of the report.
  ASSERT_GE(gReportPanelSprite, 0);
  const Sprite& panel = gSpriteList->sprites[gReportPanelSprite];
  EXPECT_EQ(panel.state, kAnimPlaying);
  // The report's texts and the panel's opacity are checked only after these frames, when the panel
  // has opened.
  Frames(125);
  EXPECT_TRUE(TextQueued("Interim report"));
  EXPECT_TRUE(TextQueued("Total Shield Damage"));
  EXPECT_FLOAT_EQ(panel.a, 0.55f);
  EXPECT_GT(panel.scaleY, 0.0f);
  // A total of 0 goes back to the title after the fade.
  const int used = RunUntilSceneChanges(1000);
  EXPECT_LT(used, 1000);
  EXPECT_EQ(gCurrentScene, kSceneTitle);
}

TEST_F(PlaySceneTest, NegativeTotalShowsTooBadOnAHiddenPanel) {
  EnterPlay();
  Frames(2);
  RunEntry();
  // One hit with nothing scored leaves the total at -100000, which is what chooses the other
  // report text.
  HitPlayer();
  Frames(70);
  EXPECT_EQ(gTotalScore, -100000);
  // The first of the two frames below finds the time used up and ends the stage; the second starts
  // the report.
  gStageClock = gStageTimeLimits[0];
  Frames(2);
  ASSERT_EQ(gStageState, kStageReport);
  Frames(125);
  EXPECT_TRUE(TextQueued("Too Bad!  Challenge again."));
  EXPECT_FALSE(TextQueued("Interim report"));
  // The panel's sprite still exists but is fully transparent, so only the text shows.
  EXPECT_FLOAT_EQ(gSpriteList->sprites[gReportPanelSprite].a, 0.0f);
  RunUntilSceneChanges(1000);
  EXPECT_EQ(gCurrentScene, kSceneTitle);
}

TEST_F(PlaySceneTest, PositiveTotalGoesOnToTheNextStageWithTheShieldKept) {
  EnterPlay();
  Frames(2);
  RunEntry();
  HitPlayer();
  // 300000 less the 100000 for the hit leaves 200000, above 0, so the run may go on.
  AwardScore(300000, nullptr, nullptr, 1);
  Frames(70);
  EXPECT_EQ(gShieldGauge->hitPoints, 19);
  gStageClock = gStageTimeLimits[0];
  // The scene stays kScenePlay here, so this returns on the restarted step and not on a change of
  // scene.
  RunUntilSceneChanges(1200);
  EXPECT_EQ(gCurrentScene, kScenePlay);
  EXPECT_EQ(gStageIndex, 1);
  Frames(2);
  EXPECT_TRUE(TextQueued("STAGE 2"));
  ASSERT_NE(gShieldGauge, nullptr);
  // The gauge is made anew with the stage, so 19 instead of 20 shows that the damage was carried
  // over.
  EXPECT_EQ(gShieldGauge->hitPoints, 19);
}

TEST_F(PlaySceneTest, HitsCostPointsAndSegmentsAndTheTwentyFirstEndsTheGame) {
  EnterPlay();
  Frames(2);
  RunEntry();
  HitPlayer();
  Frame();
  EXPECT_EQ(gShieldDamage, 1);
  EXPECT_EQ(gShieldGauge->hitPoints, 19);
  EXPECT_EQ(gPlayerActor->flashTimer, 59);
  Frames(70);
  EXPECT_EQ(gTotalScore, -100000);

  // Two hits counted in one frame cost one segment.
  HitPlayer();
  HitPlayer();
  Frame();
  // The damage counts every hit, 1 + 2 = 3, while the gauge has gone only from 19 to 18.
  EXPECT_EQ(gShieldDamage, 3);
  EXPECT_EQ(gShieldGauge->hitPoints, 18);

  // One hit per frame, 18 in all, takes the gauge from 18 to 0. The number counts hits that cost a
  // segment, so the pair above is one.
  for (int hit = 3; hit <= 20; ++hit) {
    HitPlayer();
    Frame();
  }
  EXPECT_EQ(gShieldGauge->hitPoints, 0);
  // An empty gauge alone does not destroy the ship; that takes one more hit.
  EXPECT_EQ(gPlayerDestroyed, 0);
  HitPlayer();  // the 21st
  Frame();
  EXPECT_EQ(gPlayerDestroyed, 1);
  Frames(2);
  // The ship is gone either way: its slot is free, or the actor is kept but hidden.
  EXPECT_TRUE(gPlayerActor->state == kActorFree || (gPlayerActor->flags & kFlagHidden) != 0);

  // 120 frames later the game is over; after the fade the game-over scene.
  Frames(117);
  // 2 + 117 = 119 frames have passed since the ship was destroyed, one short of the 120.
  EXPECT_EQ(gStageState, kStagePlaying);
  Frame();
  EXPECT_EQ(gStageState, kStageGameOver);
  RunUntilSceneChanges(400);
  EXPECT_EQ(gCurrentScene, kSceneGameOver);
  // Lost in the first stage, so no stage counts as reached.
  EXPECT_EQ(gStageReached, 0);
}

// Esc takes effect in the frame that sees it, but the scene changes only after the black pause and
// the tear-down, which has a frame of its own.
TEST_F(PlaySceneTest, EscapeLeavesForTheTitle) {
  EnterPlay();
  Frames(2);
  gEscapeRequest = 1;
  Frame();
  EXPECT_EQ(gSceneStep, kPlayBlackPause);
  Frames(8);
  EXPECT_EQ(gSceneStep, kPlayTearDown);
  Frame();
  EXPECT_EQ(gCurrentScene, kSceneTitle);
  // Slot 0 held the camera rig, so a free slot here shows that tear-down released the stage's
  // actors.
  EXPECT_EQ(gActors[0].state, kActorFree);
}

}  // namespace

namespace {

TEST_F(PlaySceneTest, TheDemoEndsOnALiveButtonNotOnTheArrows) {
  gTitleMenuOpen = 0;
  EnterPlay(kSceneDemoPlay, kSceneTitle);
  // Held arrows leave the demo running in its normal step, with playback still on.
  Frames(5, kInputLeft | kInputUp);
  EXPECT_EQ(gSceneStep, kPlayFrame);
  EXPECT_EQ(gDemoMode, kDemoPlayback);
  // Either text will do, as the test does not fix which of them this frame shows.
  EXPECT_TRUE(TextQueued("Press Any Button") || TextQueued("GAME OVER"));
  EXPECT_FALSE(TextQueued("STAGE 1"));  // the demo shows no caption
  // A button ends the demo within this one frame, and the flag for an end by the user is set along
  // with the change of step.
  Frame(0x4);
  EXPECT_EQ(gSceneStep, kPlayBlackPause);
  EXPECT_EQ(gDemoEndedByUser, 1);
  // A demo left by a button returns to the title with its menu open; one that runs out goes to the
  // ranking instead, as in the table above.
  EXPECT_EQ(gTitleMenuOpen, 1);
  RunUntilSceneChanges(20);
  EXPECT_EQ(gCurrentScene, kSceneTitle);
}

}  // namespace
