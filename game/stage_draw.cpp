/*
 * Draws the stage of the play scene and moves the camera after the rig, as two tasks that run step
 * by step and set themselves up first. On a drawing frame the ground is rebuilt around the rig and
 * drawn first, then come the actors, the afterimage overlay, lines, billboards and sprites. The
 * grid colour and the floor's light ceiling move on afterwards, on every frame, and the next drawn
 * frame picks them up. gStageDraw carries these values between frames, while gSkipColorClear
 * switches the ground between the lit floor and the afterimage look.
 */
#include "game/stage_draw.h"

#include <cstdio>
#include <cstring>

#include "engine/graphics/billboards.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/line_batch.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/text_queue.h"
#include "engine/graphics/texture_cache.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "engine/system/tasks.h"
#include "game/actor.h"
#include "game/camera_rig.h"
#include "game/model_cache.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "game/stage_floor.h"

StageDrawState gStageDraw;
Vec3 gCameraShake;
int32_t gMaxBillboardCount = 0;

namespace {

// DrawStage pushes these states and pops them at its end, so a return in between would leave the
// pair unbalanced. A state newly changed there belongs in this mask too.
constexpr RenderStateMask kStageStates = kMaskShadeMode | kMaskDestBlend | kMaskCullMode | kMaskLighting;
constexpr int32_t kPulseTop = 192;
const char* const kFloorTextures[3] = {"stage1.bmp", "stage2.bmp", "stage3.bmp"};

// The overlay's frame covers the whole screen; it is filled in at the first
// call, when the screen size is known.
AnimFrame gOverlayFrame;
plat::Texture* gFloorTexture = nullptr;

bool IsLastStage() { return gStageIndex == 2; }

// DrawGroundGrid chooses its line count by the same stage index, so a change to this choice has to
// be made there as well.
void BuildStageGrid() {
  if (IsLastStage()) {
    BuildStage3Grid(gStageDraw.gridRed, gStageDraw.gridGreen, gStageDraw.gridBlue);
  } else {
    BuildGroundGrid(gStageDraw.gridRed, gStageDraw.gridGreen, gStageDraw.gridBlue);
  }
}

void SetUpStageDraw() {
  gOverlayFrame = {};
  gOverlayFrame.width = gScreenWidth;
  gOverlayFrame.height = gScreenHeight;
  gOverlayFrame.duration = 0;
  if (IsLastStage()) {
    gStageDraw.gridRed = 0;
    gStageDraw.gridGreen = 0;
    gStageDraw.gridBlue = 255;
  } else {
    gStageDraw.gridRed = 255;
    gStageDraw.gridGreen = 0;
    gStageDraw.gridBlue = 0;
  }
  gStageDraw.pulseDirection = 1;
  BuildStageGrid();
  // An index outside 0 to 2 takes the first texture, which keeps the array access in range.
  const int stage = gStageIndex >= 0 && gStageIndex <= 2 ? gStageIndex : 0;
  gFloorTexture = gTextureCache ? gTextureCache->GetCachedTexture(kFloorTextures[stage]) : nullptr;
  gStageDraw.floorBrightness = 240;
  gStageDraw.floorCeiling = 240;
  if (!IsLastStage()) BuildFloor(240, 240, 240);
  // Stays -1 without a sprite list, and a negative result of SpawnSprite is stored as well;
  // DrawStage tests for that before it uses the index.
  gStageDraw.overlaySprite = -1;
  if (gSpriteList != nullptr) {
    const int overlay = gSpriteList->SpawnSprite(nullptr, &gOverlayFrame, 1, 0, 0);
    if (overlay >= 0) {
      gSpriteList->SetSpriteFrame(overlay, 0);
      // The red is 32 of 255, the same dark red that DrawGround puts into the clear colour.
      gSpriteList->SetSpriteColor(overlay, 32.0f / 255.0f, 0.0f, 0.0f);
      gSpriteList->SendSpriteToBack(overlay);
      gSpriteList->HideSprite(overlay);
      gSpriteList->SetSpriteAlpha(overlay, 0.04f);
    }
    gStageDraw.overlaySprite = overlay;
  }
  gSkipColorClear = 0;
}

void DrawGround() {
  // The builders write vertices in world coordinates, so the world transform has to be the
  // identity here.
  gDevice->SetTransform(plat::kTransformWorld, Matrix::Identity());
  if (gSkipColorClear == 0) {
    gDevice->SetTexture(0, gFloorTexture);
    // The floor light rises to its ceiling by 4 a frame and drops to it at once.
    if (gStageDraw.floorBrightness < gStageDraw.floorCeiling) {
      gStageDraw.floorBrightness += 4;
      // The ceiling falls in fives and the light climbs in fours, so a step can overshoot: with a
      // ceiling of 235, 232 becomes 236 and is cut back to 235.
      if (gStageDraw.floorBrightness > gStageDraw.floorCeiling) gStageDraw.floorBrightness = gStageDraw.floorCeiling;
    } else {
      gStageDraw.floorBrightness = gStageDraw.floorCeiling;
    }
    const int b = gStageDraw.floorBrightness;
    BuildFloor(b, b, b);
    DrawFloor();
    // The grid that follows is drawn in plain vertex colour, so the floor texture must not stay
    // bound.
    gDevice->SetTexture(0, nullptr);
  } else {
    // Afterimage: no floor, and a dark red behind the trails.
    gDevice->SetTexture(0, nullptr);
    gClearColor[0] = 32;
    gClearColor[1] = 0;
    gClearColor[2] = 0;
    // Starting again from 0 makes the floor fade in once the afterimage ends: up to a ceiling of
    // 240 that takes 60 drawn frames.
    gStageDraw.floorBrightness = 0;
  }
  // Both the rig's position and the pulsing colour are baked into the vertices, hence the rebuild
  // before each draw.
  BuildStageGrid();
  DrawGroundGrid();
}

void DrawStage() {
  PushRenderStates(&kStageStates);
  gDevice->SetRenderState(plat::kRsShadeMode, plat::kShadeFlat);
  DrawGround();
  gDevice->SetRenderState(plat::kRsShadeMode, plat::kShadeGouraud);
  DrawActors();
  gDevice->SetRenderState(plat::kRsShadeMode, plat::kShadeFlat);
  gDevice->SetRenderState(plat::kRsLighting, 0);
  gDevice->SetRenderState(plat::kRsCullMode, plat::kCullNone);
  // Comes after the ground and the actors but before the lines, billboards and sprites, so the
  // tint is not laid over those effects.
  if (gSkipColorClear != 0 && gSpriteList != nullptr && gStageDraw.overlaySprite >= 0) {
    gSpriteList->DrawSpriteNow(gStageDraw.overlaySprite);
  }
  if (gLineBatch != nullptr) gLineBatch->DrawLines();
  if (gBillboardList != nullptr) gBillboardList->DrawBillboards();
  if (gSpriteList != nullptr) gSpriteList->DrawSprites();
  PopRenderStates(&kStageStates);
}

// One channel swinging between 0 and 192: up while the direction is
// positive, turning after it is clamped at the top; down while negative,
// turning once it falls below 1.
void Swing(int32_t* value, int32_t step) {
  if (gStageDraw.pulseDirection > 0) {
    *value += step;
    if (*value >= kPulseTop) {
      *value = kPulseTop;
      gStageDraw.pulseDirection = -1;
    }
  } else {
    *value -= step;
    if (*value < 1) gStageDraw.pulseDirection = 1;
  }
}

void PulseGrid() {
  // This narrower case must be tested before the plain last stage, which would otherwise take it.
  // At step 16 a swing is 12 frames up and 12 down, against 48 and 48 at step 4.
  if (IsLastStage() && gLastBossDown == 1 && gStageState == kStageReport) {
    gStageDraw.gridRed = 255;
    gStageDraw.gridBlue = 0;
    Swing(&gStageDraw.gridGreen, 16);
  } else if (IsLastStage()) {
    gStageDraw.gridGreen = 0;
    gStageDraw.gridBlue = 255;
    Swing(&gStageDraw.gridRed, 4);
  } else {
    gStageDraw.gridRed = 255;
    gStageDraw.gridBlue = 0;
    Swing(&gStageDraw.gridGreen, 4);
  }
}

// The evening of the first stage: after frame 7200 the floor ceiling drops
// by 5 every 60th frame, from 240 to 125.
void DimEveningFloor() {
  if (gStageIndex != 0 || gStageClock <= 7200 || gFrameCounter % 60 != 0) return;
  // 130 is still above 128, so the 23rd and last drop lands on 125.
  if (gStageDraw.floorCeiling > 128) gStageDraw.floorCeiling -= 5;
}

// The stage on the frames the frame-rate setting draws (the billboards are
// only culled on the others), then the grid's pulse and the evening floor.
void DrawStageFrame() {
  if (!IsDrawingFrame()) {
    if (gBillboardList != nullptr) gBillboardList->CullBillboards();
  } else if (gDevice->BeginScene()) {
    DrawStage();
    gDevice->EndScene();
    gFrameDrawn = 1;
  }
  PulseGrid();
  DimEveningFloor();
}

// ---- Play camera -------------------------------------------------------------

Vec3 gOrbitOffset;
Vec3 gOrbitAngles;
char gBillboardCountText[16];
char gRandomCountText[16];
char gMaxBillboardText[16];

// The caller must have checked gTextQueue. The buffers passed in are globals, so the pointer given
// to QueueText stays valid after this returns, and their 16 bytes hold any 32-bit number with its
// sign.
void QueueCounter(char* buffer, size_t size, int value, int16_t x, int16_t y, uint8_t r, uint8_t g, uint8_t b) {
  std::snprintf(buffer, size, "%d", value);
  gTextQueue->QueueText(buffer, static_cast<uint16_t>(std::strlen(buffer)), x, y, r, g, b, 0, 255, 0.8f, 0.8f, 255, 0,
                        0);
}

void ShowDeveloperCounters() {
  if (gBillboardList == nullptr) return;
  const int count = gBillboardList->CountBillboards();
  // Updated before the overlay test, so the maximum also covers the time when the counters are not
  // shown.
  if (count > gMaxBillboardCount) gMaxBillboardCount = count;
  if (!gOverlayAllowed || !gDebugOverlay || gTextQueue == nullptr) return;
  QueueCounter(gBillboardCountText, sizeof(gBillboardCountText), count, 512, 32, 255, 255, 255);
  QueueCounter(gRandomCountText, sizeof(gRandomCountText), gRandomCallCount, 544, 240, 255, 255, 128);
  QueueCounter(gMaxBillboardText, sizeof(gMaxBillboardText), gMaxBillboardCount, 544, 32, 255, 160, 160);
}

void SetUpPlayCamera() {
  gOrbitOffset = {};
  gOrbitAngles = {};
  gCameraShake = {};
  SetCamera(0, 0, 0, 0, 0, 0);
  gMaxBillboardCount = 0;
}

void FollowRig() {
  gCameraTarget = gCameraRig->position + gCameraShake;
  // Decays after use, so a new shake moves the camera at full strength first: 10 units, then 9.5,
  // then 9.025.
  gCameraShake *= 0.95f;
  gOrbitOffset = {0.0f, 0.0f, gCameraDistance};
  gOrbitAngles = {-gCameraPitch, 0.0f, 0.0f};
  OrbitCamera(&gOrbitOffset, &gOrbitAngles);
  ApplyCamera();
  ShowDeveloperCounters();
}

}  // namespace

void RunStageDrawTask(Task* task) {
  switch (task->step) {
    case kStageDrawSetUp:
      SetUpStageDraw();
      task->step = kStageDrawRun;
      break;
    case kStageDrawRun:
      DrawStageFrame();
      break;
    default:  // no other step is set
      ReportUnknownTaskStep(task);
      break;
  }
}

void RunPlayCameraTask(Task* task) {
  switch (task->step) {
    case kPlayCameraSetUp:
      SetUpPlayCamera();
      task->step = kPlayCameraWaitForRig;
      break;
    case kPlayCameraWaitForRig:
      // Checked only in this step: once following, FollowRig uses the rig without a test, so the
      // rig has to exist for as long as the task runs. When it appears, the fall-through follows
      // it on the same frame.
      if (gCameraRig == nullptr) break;
      task->step = kPlayCameraFollow;
      [[fallthrough]];
    case kPlayCameraFollow:
      FollowRig();
      break;
    default:  // no other step is set
      ReportUnknownTaskStep(task);
      break;
  }
}
