// The logo scene: the presents picture fades in, stays three seconds, fades
// out, and after two more seconds of black the title follows. It reads no
// input and cannot be skipped. Also the drawing bracket of the front-end
// screens.
#include "engine/graphics/device.h"
#include "engine/graphics/sprites.h"
#include "engine/input/input.h"
#include "engine/system/frame_state.h"
#include "engine/system/tasks.h"
#include "frontend/title.h"

namespace {

// The logo task loads the picture once, then draws every frame.
enum LogoTaskStep : uint8_t {
  kLogoTaskLoad = 0,
  kLogoTaskDraw = 1,
};

constexpr int32_t kLogoDark = -255;
constexpr int32_t kLogoFadeStep = 4;
constexpr int32_t kLogoHoldFrames = 180;
constexpr int32_t kLogoBlackFrames = 120;

const AnimFrame kPresentsFrame = {.uRight = 1.0f,
                                  .vBottom = 1.0f,
                                  .width = 222.0f,
                                  .height = 76.0f,
                                  .offsetX = 1.0f,
                                  .offsetY = 1.0f,
                                  .duration = -1};

constexpr RenderStateMask kFrontEndStates = kMaskShadeMode | kMaskDestBlend | kMaskCullMode | kMaskLighting;

int32_t gLogoBrightness = 0;
int32_t gLogoCounter = 0;
int32_t gPresentsSprite = -1;

void ApplyLogoBrightness() { SetScreenBrightness(gLogoBrightness, gLogoBrightness, gLogoBrightness); }

void SetUpLogo() {
  gClearColor[0] = gClearColor[1] = gClearColor[2] = 0;
  SetScreenBrightness(0, 0, 0);
  gSpriteList->ResetSprites();
  ResetTasks();
  AddTask(RunLogoTask);
  ResetInputRepeat();
  gInputEnabled = 1;
  gLogoBrightness = kLogoDark;
  ApplyLogoBrightness();
  gLogoCounter = 0;
  gSceneStep = kLogoFadeIn;
}

void FadeLogoIn() {
  const bool bright = gLogoBrightness == 0;
  RunTasks();
  if (gLogoBrightness < 0) {
    gLogoBrightness += kLogoFadeStep;
    if (gLogoBrightness > 0) gLogoBrightness = 0;
    ApplyLogoBrightness();
  }
  if (bright) gSceneStep = kLogoHold;
}

void HoldLogo() {
  RunTasks();
  gLogoCounter += 1;
  if (gLogoCounter >= kLogoHoldFrames) gSceneStep = kLogoFadeOut;
}

void FadeLogoOut() {
  const bool dark = gLogoBrightness == kLogoDark;
  RunTasks();
  if (gLogoBrightness > kLogoDark) {
    gLogoBrightness -= kLogoFadeStep;
    if (gLogoBrightness < kLogoDark) gLogoBrightness = kLogoDark;
    ApplyLogoBrightness();
  }
  if (dark) {
    gSpriteList->HideSprite(gPresentsSprite);
    gLogoCounter = 0;
    gSceneStep = kLogoBlack;
  }
}

void WaitAfterLogo() {
  RunTasks();
  gLogoCounter += 1;
  if (gLogoCounter >= kLogoBlackFrames) gSceneStep = kLogoLeave;
}

void LeaveLogo() {
  gCurrentScene = kSceneTitle;
  gTitleMenuOpen = 0;
  gSceneStep = kSceneSetUp;
}

void DrawLogoSprites() {
  gDevice->SetRenderState(plat::kRsLighting, 0);
  gDevice->SetRenderState(plat::kRsCullMode, plat::kCullNone);
  gSpriteList->DrawSprites();
}

void DrawLogo() { DrawFrontEndFrame(DrawLogoSprites); }

// The first frame loads the picture and draws it.
void LoadPresents(Task* task) {
  gPresentsSprite = SpawnPicture("presents.tga", &kPresentsFrame, 209.0f, 202.0f);
  task->step = kLogoTaskDraw;
  DrawLogo();
}

}  // namespace

void DrawFrontEndFrame(void (*draw)()) {
  if (!IsDrawingFrame() || !gDevice->BeginScene()) return;
  PushRenderStates(&kFrontEndStates);
  draw();
  PopRenderStates(&kFrontEndStates);
  gDevice->EndScene();
  gFrameDrawn = 1;
}

void RunLogoScene() {
  switch (gSceneStep) {
    case kLogoSetUp:
      SetUpLogo();
      break;
    case kLogoFadeIn:
      FadeLogoIn();
      break;
    case kLogoHold:
      HoldLogo();
      break;
    case kLogoFadeOut:
      FadeLogoOut();
      break;
    case kLogoBlack:
      WaitAfterLogo();
      break;
    case kLogoLeave:
      LeaveLogo();
      break;
    default:  // no other phase is set; a release build leaves
      ReportUnknownSceneStep();
      LeaveLogo();
      break;
  }
}

void RunLogoTask(Task* task) {
  switch (task->step) {
    case kLogoTaskLoad:
      LoadPresents(task);
      break;
    case kLogoTaskDraw:
      DrawLogo();
      break;
    default:  // no other step is set; a release build goes on drawing
      ReportUnknownTaskStep(task);
      DrawLogo();
      break;
  }
}
