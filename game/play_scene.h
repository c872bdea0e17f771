// The play scene: runs the three stages of a game, the attract demo and the
// demo recording, from the stage set-up through the report to the choice of
// the next scene.
#pragma once

#include <cstdint>

struct Actor;

enum StageState : int32_t {
  kStagePlaying = 0,
  kStageEnding = 1,
  kStageReport = 2,
  kStageGameOver = 3,
};

constexpr int kStageCount = 3;
extern const int32_t gStageTimeLimits[kStageCount];  // frames per stage

extern int32_t gStageState;       // StageState
extern int32_t gStageClock;       // frames of the stage; the report timer from kStageEnding on
extern int32_t gStageEndClock;    // the stage clock when the stage ended
extern int32_t gPlayerDestroyed;  // 1 once the shield ran out
extern int32_t gStageBossDown;    // 1 while the stage boss has no hit points left
extern int32_t gLastBossDown;     // 1 from the last boss's set-up until it escapes
extern int32_t gCaptionAlpha;     // 0..255: stage caption and report texts
extern int32_t gPlayFade;         // brightness level: -255 black, 0 normal
extern int32_t gGameOverDelay;    // frames before the game over once the shield ran out
extern int32_t gTearDownCount;    // frames of the black pause
extern int32_t gDemoEndedByUser;  // a live button or Esc ended the demo
extern int32_t gStageSong;        // the song started for the stage, -1 none
extern int32_t gReportPanelSprite;

extern Actor* gPlayerActor;
extern Actor* gShieldGauge;

// The resolution setting as an index 0..2 (a value outside them, from the
// setting file or a replay header, counts as 640x480).
int ResolutionIndex();

// The play scene's steps: the run's start, each stage's set-up, its frames
// until the report or an early exit, the black pause, then the tear-down that
// goes on to the next stage or leaves.
enum PlayStep : int32_t {
  kPlayRunStart = 0,
  kPlayStageSetUp = 1,
  kPlayFrame = 2,
  kPlayBlackPause = 3,
  kPlayTearDown = 4,
};

// Scene function of the play, demo playback and demo recording scenes.
void RunPlayScene();
