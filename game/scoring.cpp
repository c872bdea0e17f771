#include "game/scoring.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/graphics/camera.h"
#include "engine/graphics/text_queue.h"
#include "engine/system/tasks.h"
#include "game/play_results.h"
#include "game/play_scene.h"

ScorePopup gScorePopups[kScorePopupCount];
int32_t gScoreThisFrame = 0;
int32_t gScorePending = 0;
int32_t gScoreStep = 0;
int32_t gScoreCountDone = 1;

namespace {

// The score task zeroes the stage's count once, then counts and shows the
// score every frame.
enum ScoreTaskStep : uint8_t {
  kScoreTaskReset = 0,
  kScoreTaskCount = 1,
};

// The popup task empties the popups once, then shows and fades them.
enum PopupTaskStep : uint8_t {
  kPopupTaskReset = 0,
  kPopupTaskShow = 1,
};

char gScoreDigits[12];  // the HUD number; queued texts must outlive the frame

float PopupScale(int points, int multiplier) {
  if (points <= 0) return 1.5f;
  const int64_t value = static_cast<int64_t>(points) * multiplier;
  if (value < 10000) return 1.0f;
  if (value < 50000) return 1.25f;
  return 1.5f;
}

int32_t ClampScore(int32_t value) {
  if (value > kScoreLimit) return kScoreLimit;
  if (value < -kScoreLimit) return -kScoreLimit;
  return value;
}

void AddToScores(int32_t points) {
  gStageScore += points;
  gTotalScore += points;
}

// One frame of counting the pending points into the two scores.
void CountScore() {
  if (gScoreThisFrame != 0) {
    gScorePending += gScoreThisFrame;
    if (gScorePending != 0) {
      gScoreStep = gScorePending / 60;
      if (gScoreStep == 0) gScoreStep = gScorePending > 0 ? 1 : -1;
    } else {
      gScoreStep = 0;
    }
  }
  if (gScorePending != 0) {
    gScorePending -= gScoreStep;
    const bool crossed = (gScoreStep > 0 && gScorePending < 0) || (gScoreStep < 0 && gScorePending > 0);
    if (crossed) {
      AddToScores(gScoreStep + gScorePending);
      gScorePending = 0;
      gScoreStep = 0;
    } else {
      AddToScores(gScoreStep);
    }
  }
  gScoreThisFrame = 0;
  gScoreCountDone = gScorePending == 0 ? 1 : 0;
  gStageScore = ClampScore(gStageScore);
  gTotalScore = ClampScore(gTotalScore);
}

void QueueScoreHud() {
  const uint8_t alpha = static_cast<uint8_t>(255 - gCaptionAlpha);
  gTextQueue->QueueText("SCORE", 5, 8, 8, 192, 192, 192, 0, alpha, 1.0f, 1.0f, 0, 0, 1);
  const bool negative = gTotalScore < 0;
  FormatNumber(static_cast<uint32_t>(std::abs(gTotalScore)), gScoreDigits, 8, '0');
  const uint8_t r = negative ? 255 : 0;
  const uint8_t g = negative ? 0 : 255;
  gTextQueue->QueueText(gScoreDigits, 8, 20, 24, r, g, 0, 2, alpha, 1.0f, 2.0f, 0, 1, 1);
  if (negative) gTextQueue->QueueText("-", 1, 8, 24, 255, 0, 0, 2, alpha, 1.0f, 2.0f, 0, 1, 1);
}

void QueuePopup(const ScorePopup& p) {
  if (p.screenX == kOffScreen) return;
  const int16_t x = static_cast<int16_t>(p.screenX - p.textLength * 10 * p.scaleX / 2.0f);
  const int16_t y = static_cast<int16_t>(p.screenY);
  const uint8_t alpha = static_cast<uint8_t>(p.alpha);
  if (p.points >= 0) {
    gTextQueue->QueueText(p.text, p.textLength, x, y, 0, 255, 0, 1, alpha, p.scaleX, p.scaleY, 255, 0, 1);
    if (p.multiplier != 1) {
      const int16_t sx = static_cast<int16_t>(x + MeasureText(p.text, p.textLength, 1, p.scaleX));
      gTextQueue->QueueText(p.suffix, static_cast<uint16_t>(std::strlen(p.suffix)), sx, y, 0, 255, 0, 1, alpha,
                            p.scaleX, p.scaleY, 255, 0, 1);
    }
  } else {
    gTextQueue->QueueText(p.text, p.textLength, x, y, 255, 0, 0, 1, alpha, p.scaleX, p.scaleY, 255, 0, 1);
  }
}

// One frame of the score task: the count and the HUD number.
void CountAndShowScore() {
  CountScore();
  QueueScoreHud();
}

// The first frame zeroes the stage's count and counts.
void StartScoreTask(Task* task) {
  gStageScore = 0;
  gScoreThisFrame = 0;
  gScorePending = 0;
  gScoreStep = 0;
  gScoreCountDone = 1;
  task->step = kScoreTaskCount;
  CountAndShowScore();
}

// One frame of the popups: each shown and faded, gone once transparent.
void ShowPopups() {
  for (ScorePopup& p : gScorePopups) {
    if (p.state == 0) continue;
    QueuePopup(p);
    p.alpha -= 4;
    if (p.alpha <= 0) p.state = 0;
  }
}

// The first frame empties the popups and shows what is awarded meanwhile.
void StartPopupTask(Task* task) {
  for (ScorePopup& p : gScorePopups) p.state = 0;
  task->step = kPopupTaskShow;
  ShowPopups();
}

}  // namespace

void AwardScore(int points, const Vec3* worldPos, const Vec3* velocity, int multiplier) {
  (void)velocity;
  if (gStageState > kStageEnding) return;
  ScorePopup* p = nullptr;
  for (ScorePopup& candidate : gScorePopups) {
    if (candidate.state == 0) {
      p = &candidate;
      break;
    }
  }
  if (p == nullptr) return;  // every popup is on screen: the award is lost
  p->points = points;
  p->multiplier = multiplier;
  float screen[2] = {kOffScreen, kOffScreen};
  if (worldPos != nullptr) ProjectToScreen(worldPos, screen);
  p->screenX = screen[0];
  p->screenY = screen[1];
  const int length = std::snprintf(p->text, sizeof p->text, "%d", points);
  p->textLength = static_cast<uint8_t>(length);
  if (multiplier == 2) {
    std::snprintf(p->suffix, sizeof p->suffix, "x2");
  } else {
    std::snprintf(p->suffix, sizeof p->suffix, "x%d", multiplier);
  }
  p->alpha = 255;
  p->scaleX = p->scaleY = PopupScale(points, multiplier);
  p->state = 1;
  gScoreThisFrame += points * multiplier;
  if (points < 0) {
    gShieldDamage += 1;
  } else {
    gKills += 1;
  }
}

void RunScoreTask(Task* task) {
  switch (task->step) {
    case kScoreTaskReset:
      StartScoreTask(task);
      break;
    case kScoreTaskCount:
      CountAndShowScore();
      break;
    default:  // no other step is set; a release build goes on counting
      ReportUnknownTaskStep(task);
      CountAndShowScore();
      break;
  }
}

void RunScorePopupTask(Task* task) {
  switch (task->step) {
    case kPopupTaskReset:
      StartPopupTask(task);
      break;
    case kPopupTaskShow:
      ShowPopups();
      break;
    default:  // no other step is set; a release build goes on showing them
      ReportUnknownTaskStep(task);
      ShowPopups();
      break;
  }
}
