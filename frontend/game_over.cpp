/*
 * Closes a run with up to two timed screens and picks the scene that follows. Set-up chooses the
 * ending lines or goes straight to the picture, and each call of the scene then runs one phase.
 * The ending queues its texts without running the task list, while the picture phase runs the task
 * that draws the sprites. Both phases count with the same counter, so it must be reset between
 * them, and a skip request ends either one early.
 */
#include "frontend/game_over.h"

#include <cstring>

#include "engine/audio/cd_audio.h"
#include "engine/audio/sound.h"
#include "engine/graphics/billboards.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/text_queue.h"
#include "engine/input/input.h"
#include "engine/system/frame_state.h"
#include "engine/system/tasks.h"
#include "frontend/title.h"
#include "game/play_results.h"
#include "game/play_scene.h"

const char* const gEndingLines[3] = {"Congratulations!", "Enemy's machine planet was destroyed.",
                                     "Thank you for playing."};

namespace {

constexpr int32_t kEndingFrames = 600;
constexpr int32_t kPictureFrames = 120;

const AnimFrame kGameOverFrame = {.uRight = 1.0f,
                                  .vBottom = 1.0f,
                                  .width = 320.0f,
                                  .height = 80.0f,
                                  .offsetX = 1.0f,
                                  .offsetY = 1.0f,
                                  .duration = -1};

int32_t gGameOverCounter = 0;
int32_t gGameOverSprite = -1;

void ClearToBlack() { gClearColor[0] = gClearColor[1] = gClearColor[2] = 0; }

// Reads buttons newly pressed this frame, or the escape request.
bool SkipRequested() { return (gInputPressed & ButtonsAbcMask()) != 0 || gEscapeRequest != 0; }

void ShowGameOverPicture() { gGameOverSprite = SpawnPicture("gameover.tga", &kGameOverFrame, 160.0f, 200.0f); }

void SetUpGameOver() {
  ClearToBlack();
  SetScreenBrightness(0, 0, 0);
  gSpriteList->ResetSprites();
  gBillboardList->ResetBillboards();
  ResetTasks();
  // Added after ResetTasks, which would otherwise free it; it first runs in the picture phase.
  AddTask(RunGameOverTask);
  ResetInputRepeat();
  gInputEnabled = 1;
  gGameOverCounter = 0;
  gCaptionAlpha = 0;
  if (gStageReached == 3) {
    gSceneStep = kGameOverEnding;
  } else {
    ShowGameOverPicture();
    gSceneStep = kGameOverPicture;
  }
}

void QueueEndingLines() {
  static const int16_t kLineY[3] = {80, 200, 320};
  for (int i = 0; i < 3; ++i) {
    const char* line = gEndingLines[i];
    const uint16_t length = static_cast<uint16_t>(std::strlen(line));
    // Centres on x 320: a line measuring 200 starts at 220. The lines are placed for a 640-wide
    // screen.
    const int x = 320 - MeasureText(line, length, 0, 2.0f) / 2;
    gTextQueue->QueueText(line, length, static_cast<int16_t>(x), kLineY[i], 255, 255, 255, 0,
                          static_cast<uint8_t>(gCaptionAlpha), 2.0f, 2.0f, 0, 0, 1);
  }
}

// The ending lines fade in; the task list is not run, only the texts draw.
void ShowEnding() {
  if (gCaptionAlpha < 255) gCaptionAlpha += 1;
  QueueEndingLines();
  if (SkipRequested()) {
    ClearToBlack();
    // Jumping the counter to its limit sends a skip through the same exit as the timeout.
    gGameOverCounter = kEndingFrames;
  }
  if (gGameOverCounter >= kEndingFrames) {
    ShowGameOverPicture();
    // The increment below still runs, so the picture starts at 1 after an ending and at 0 straight
    // from set-up. Unskipped, it then leaves on its 120th or 121st call.
    gGameOverCounter = 0;
    gSceneStep = kGameOverPicture;
  }
  gGameOverCounter += 1;
}

void ShowPicture() {
  RunTasks();
  if (SkipRequested() || gGameOverCounter >= kPictureFrames) {
    ClearToBlack();
    gSceneStep = kGameOverLeave;
  }
  gGameOverCounter += 1;
}

void LeaveGameOver() {
  StopAllSounds();
  StopCdAudio();
  gDevice->LightEnable(2, false);
  gFarDistance = 500.0f;
  DisableEnvironmentMap();
  gSkipColorClear = 0;
  // The name entry needs both a score above 0 and a run begun at stage 0; a run started further on
  // goes to the title whatever it scored.
  gCurrentScene = gTotalScore > 0 && gStartStage == 0 ? kSceneNameEntry : kSceneTitle;
  gTitleMenuOpen = 0;
  gSceneStep = kSceneSetUp;
  RestoreMasterVolume();
}

void DrawGameOverSprites() {
  // Both states are covered by the mask DrawFrontEndFrame pushes and pops around this call.
  gDevice->SetRenderState(plat::kRsLighting, 0);
  gDevice->SetRenderState(plat::kRsCullMode, plat::kCullNone);
  gBillboardList->DrawBillboards();
  gSpriteList->DrawSprites();
}

}  // namespace

void RunGameOverScene() {
  switch (gSceneStep) {
    case kGameOverSetUp:
      SetUpGameOver();
      break;
    case kGameOverEnding:
      ShowEnding();
      break;
    case kGameOverPicture:
      ShowPicture();
      break;
    case kGameOverLeave:
      LeaveGameOver();
      break;
    default:  // no other phase is set; a release build leaves
      ReportUnknownSceneStep();
      LeaveGameOver();
      break;
  }
}

void RunGameOverTask(Task*) { DrawFrontEndFrame(DrawGameOverSprites); }
