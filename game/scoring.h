// Scoring: every score change in play goes through AwardScore; the award
// floats as a number where it happened and is counted into the stage and
// total scores a little at a time by the score task.
#pragma once

#include <cstdint>

#include "engine/graphics/camera.h"
#include "platform/maths.h"

struct Task;

constexpr int kScorePopupCount = 128;

struct ScorePopup {
  int32_t state;  // 0 free, 1 shown
  int32_t points;
  int32_t multiplier;
  uint8_t textLength;
  float screenX, screenY;  // 640x480 position, kOffScreen when not in view
  char text[12];           // points as "%d"
  char suffix[12];         // "x2", "x3" ... for a multiplier other than 1
  float scaleX, scaleY;
  int32_t alpha;
};

extern ScorePopup gScorePopups[kScorePopupCount];
extern int32_t gScoreThisFrame;  // points x multiplier awarded since the score task last ran
extern int32_t gScorePending;    // points still to be counted into the scores
extern int32_t gScoreStep;       // points counted per frame
extern int32_t gScoreCountDone;  // 1 when nothing is pending

// The one way to change the score. Ignored during the report and the game
// over; lost whole when all popups are on screen. velocity is unused.
void AwardScore(int points, const Vec3* worldPos, const Vec3* velocity, int multiplier);

void RunScoreTask(Task* task);
void RunScorePopupTask(Task* task);
