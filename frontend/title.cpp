// The title scene: the rolling fighter and drifting smoke behind the logo,
// the subtitle, version and resolution mode, the blinking prompt and, once a
// button has been answered, the main menu. Left alone at the prompt at 640 by
// 480, it fades to white and starts the attract demo.
#include <cstring>

#include "engine/audio/sound.h"
#include "engine/graphics/billboards.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/text_queue.h"
#include "engine/input/input.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "engine/system/tasks.h"
#include "frontend/menu_cursor.h"
#include "frontend/settings.h"
#include "frontend/title.h"
#include "game/actor.h"
#include "game/actor_types.h"
#include "game/effects/explosions.h"
#include "platform/window.h"

const SceneMenuEntry gTitleMenu[kTitleMenuRows] = {
    {"Play", kScenePlay},        {"Replay", kSceneReplayBrowser}, {"Ranking", kSceneRanking},
    {"Setting", kSceneSettings}, {"Button", kSceneButtonConfig},  {"Quit", kSceneTitle},
};

SceneId gTitleNextScene = kSceneTitle;
int32_t gTitleIdleFrames = 0;
int32_t gTitleFade = 0;
int32_t gTitleMenuCursor = 0;
InputWord gTitleRepeatInput = 0;

namespace {

constexpr int32_t kFadeStep = 8;
constexpr int32_t kFadeEnd = 375;
constexpr int kMenuMoveSound = kSoundBang01;

// The smoke actor's steps.
enum SmokeStep : uint8_t {
  kSmokeTakeSet = 0,
  kSmokeEmit = 1,
};

// The menu task shows the prompt until a button is pressed (straight to the
// open menu when it was open before), then the menu until a row is chosen.
enum MenuStep : uint8_t {
  kMenuStart = 0,
  kMenuPrompt = 1,
  kMenuOpen = 2,
  kMenuChosen = 3,
};

// ---- Texts ---------------------------------------------------------------------

void QueueTitleTexts() {
  QueueTextLine("A NIMBLE SKY RAIDER", 320, 118, 255, 255, 192, 1, 1.2f, 1.0f);
  if (gResolution == kResolution320x240) QueueTextLine("Low Resolution Mode", 438, 160, 128, 128, 255, 1, 1.0f, 1.0f);
  if (gResolution == kResolution1280x960) {
    QueueTextLine("High Resolution Mode", 434, 160, 255, 96, 96, 1, 1.0f, 1.0f);
  }
  QueueTextLine("Version 1.05", 510, 140, 255, 255, 192, 1, 1.0f, 1.0f);
}

bool MenuButtonPressed() { return (gInputPressed & ButtonsAbcMask()) != 0; }

// ---- Phases --------------------------------------------------------------------

void ClearTitle() {
  gClearColor[0] = gClearColor[1] = gClearColor[2] = 0;
  gTitleFade = 0;
  SetScreenBrightness(0, 0, 0);
  gEscapeRequest = 0;
  gSceneStep = kTitleSetUp;
}

void SetUpTitle() {
  ReseedRandom();
  ReseedEffectRandom();
  gClearColor[0] = 208;
  gClearColor[1] = 112;
  gClearColor[2] = 64;
  gSpriteList->ResetSprites();
  gBillboardList->ResetBillboards();
  LoadSkyCube("tex\\side.bmp", "tex\\side.bmp", "tex\\sky.bmp", "tex\\sky.bmp", "tex\\side.bmp", "tex\\side.bmp");
  gDevice->SetMaterial(gDefaultMaterial);
  EnableEnvironmentMap();
  // Marked empty; the ship task loads the model on its first call.
  gTitleShip.mesh = nullptr;
  gTitleShip.materialCount = 0;
  SetCamera(-2.5f, 1.0f, 9.5f, 0.0f, 0.0f, 5.0f);
  gFarDistance = 5000.0f;
  gHeadlight = 1;
  ResetActors(nullptr);
  ResetParticleSets();
  ResetTasks();
  AddTask(RunActorTask);
  AddTask(RunTitleShipTask);
  AddTask(RunTitleMenuTask);
  SpawnActor(&TitleParticlesType, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
  ResetInputRepeat();
  gInputEnabled = 1;
  gTitleIdleFrames = 0;
  gSceneStep = kTitleRunning;
}

// Left alone at the prompt at 640 by 480 for more than 1080 frames, the
// title fades to white over 47 frames and then starts the demo.
void CountIdleFrames() {
  if (gTitleMenuOpen == 1) {
    gTitleIdleFrames = 0;
    return;
  }
  gTitleIdleFrames += 1;
  if (gTitleIdleFrames <= kTitleIdleLimit || gResolution != kResolution640x480) return;
  if (gTitleFade < kFadeEnd) {
    gTitleFade += kFadeStep;
    SetScreenBrightness(gTitleFade, gTitleFade - 80 > 0 ? gTitleFade - 80 : 0,
                        gTitleFade - 120 > 0 ? gTitleFade - 120 : 0);
  } else {
    gTitleNextScene = kSceneDemoPlay;
    gSceneStep = kTitleLeave;
  }
}

void RunTitleFrame() {
  gTitleRepeatInput = GetRepeatedInput(0, 20, 3);
  RunTasks();
  QueueTitleTexts();
  CountIdleFrames();
}

void LeaveTitle() {
  delete gEnvCubeTexture;
  gEnvCubeTexture = nullptr;
  ReleaseTitleShip();
  gDevice->LightEnable(2, false);
  gFarDistance = 500.0f;
  DisableEnvironmentMap();
  gSkipColorClear = 0;
  gClearColor[0] = gClearColor[1] = gClearColor[2] = 0;
  gCurrentScene = gTitleNextScene;
  gSceneStep = kSceneSetUp;
}

// ---- Menu ----------------------------------------------------------------------

void ShowPrompt(Task* task) {
  static const char kPrompt[] = "Press Any Button";
  if (gTitleIdleFrames % 20 < 10) {
    const uint16_t length = sizeof kPrompt - 1;
    const int x = static_cast<int>(gScreenWidth / 2.0f) - MeasureText(kPrompt, length, 1, 1.0f) / 2;
    gTextQueue->QueueText(kPrompt, length, static_cast<int16_t>(x), 360, 255, 255, 255, 1, 255, 1.0f, 1.0f, 255, 0, 1);
  }
  if (MenuButtonPressed()) {
    gTitleMenuOpen = 1;
    SetScreenBrightness(0, 0, 0);
    task->step = kMenuOpen;
  }
}

void MoveTitleCursor() {
  if (MoveMenuCursor(&gTitleMenuCursor, gTitleRepeatInput, kTitleMenuRows)) PlaySoundEffect(kMenuMoveSound);
}

void ChooseMenuRow(Task* task) {
  if (!MenuButtonPressed()) return;
  gTitleNextScene = static_cast<SceneId>(gTitleMenu[gTitleMenuCursor].scene);
  if (gTitleNextScene != gCurrentScene) {
    gClearColor[0] = gClearColor[1] = gClearColor[2] = 0;
    gSceneStep = kTitleLeave;  // the menu runs in kTitleRunning only
    task->step = kMenuChosen;
  }
  // Quit stays on the title; the window closes the program.
  if (gTitleMenuCursor == kTitleQuitRow) plat::RequestClose(gWindow);
}

void QueueMenuRows() {
  for (int row = 0; row < kTitleMenuRows; ++row) {
    const bool current = row == gTitleMenuCursor;
    QueueTextLine(gTitleMenu[row].label, 267, 320 + 20 * row, current ? 255 : 208, current ? 255 : 208,
                  current ? 0 : 208, 1, 1.2f, 1.0f);
  }
}

void BlinkMarker(Task* task) {
  if (!MenuMarkerShown(&TaskLocal<int32_t>(task)[1], kMenuMarkerPeriod)) return;
  gTextQueue->QueueText(">", 1, 250, static_cast<int16_t>(320 + 20 * gTitleMenuCursor), 255, 255, 255, 0, 255, 2.5f,
                        1.0f, 255, 0, 1);
}

// The menu opens at once when it was open before, else the prompt shows.
void StartTitleMenu(Task* task) {
  TaskLocal<int32_t>(task)[1] = kMenuMarkerPeriod;
  task->step = gTitleMenuOpen == 1 ? kMenuOpen : kMenuPrompt;
}

void RunMenu(Task* task) {
  MoveTitleCursor();
  ChooseMenuRow(task);
  QueueMenuRows();
  BlinkMarker(task);
}

// ---- Particles -----------------------------------------------------------------

constexpr float kParticleStartZ = 100.0f;
constexpr float kParticleEndZ = -2000.0f;

// A draw taken 20 further from zero.
float AwayFromZero(int value) { return static_cast<float>(value < 0 ? value - 20 : value + 20); }

void AddTitleParticle(ParticleSet& set) {
  int slot = 0;
  while (slot < kParticlesPerSet && set.billboards[slot] != -1) ++slot;
  if (slot == kParticlesPerSet) return;
  const EffectSprite& smoke = gEffectSprites[kSpriteSmoke];
  const int billboard = gBillboardList->SpawnBillboard(smoke.texture, smoke.frames, smoke.frameCount, smoke.loop);
  if (billboard == -1) return;
  NextRandom();  // drawn, not used
  const float speed = static_cast<float>(NextRandom() % 100) / 10.0f + 30.0f;
  const float x = AwayFromZero(NextRandom() % 400 - 100);
  const float y = AwayFromZero(NextRandom() % 400 - 300);
  gBillboardList->SetBillboardPosition(billboard, x, y, kParticleStartZ);
  gBillboardList->SetBillboardColor(billboard, 1.0f, 1.0f, 1.0f);
  gBillboardList->SetBillboardAlpha(billboard, 0.02f);
  gBillboardList->SetBillboardBlend(billboard, plat::kBlendOne);
  gBillboardList->SetBillboardScale(billboard, 80.0f);
  set.billboards[slot] = billboard;
  set.valuesA[slot] = 1.0f;   // colour
  set.valuesB[slot] = 0.02f;  // alpha
  set.valuesC[slot] = 80.0f;  // size
  set.valuesD[slot] = speed;
  set.owners[slot] = reinterpret_cast<intptr_t>(gCurrentActor);
}

void DriftTitleParticles(ParticleSet& set) {
  for (int slot = 0; slot < kParticlesPerSet; ++slot) {
    const int billboard = set.billboards[slot];
    if (billboard == -1) continue;
    gBillboardList->MoveBillboard(billboard, 0.0f, 0.0f, -set.valuesD[slot]);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    gBillboardList->GetBillboardPosition(billboard, &x, &y, &z);
    if (z < kParticleEndZ) {
      gBillboardList->FreeBillboard(billboard);
      set.billboards[slot] = -1;
      set.owners[slot] = 0;
    } else {
      gBillboardList->AnimateBillboard(billboard);
    }
  }
}

void TakeParticleSet(Actor* a) {
  a->Word(title_words::kWordTitleParticleSet) = AllocParticleSet();
  if (a->Word(title_words::kWordTitleParticleSet) == -1) {
    a->state = kActorRelease;
  } else {
    a->step = kSmokeEmit;
  }
}

void EmitTitleParticles(Actor* a) {
  ParticleSet& set = gParticleSets[a->Word(title_words::kWordTitleParticleSet)];
  if ((NextRandom() & 1) != 0) AddTitleParticle(set);
  DriftTitleParticles(set);
}

void UpdateTitleParticles() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kSmokeTakeSet:
      TakeParticleSet(a);
      break;
    case kSmokeEmit:
      EmitTitleParticles(a);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}

}  // namespace

// clang-format off
const ActorType TitleParticlesType = {.name = "TitleParticlesType", .category = kCategoryNone, .handler = UpdateTitleParticles};
// clang-format on

// ---- Scene and tasks -----------------------------------------------------------

void RunTitleScene() {
  switch (gSceneStep) {
    case kTitleClear:
      ClearTitle();
      break;
    case kTitleSetUp:
      SetUpTitle();
      break;
    case kTitleRunning:
      RunTitleFrame();
      break;
    case kTitleLeave:
      LeaveTitle();
      break;
    default:  // no other phase is set; a release build leaves
      ReportUnknownSceneStep();
      LeaveTitle();
      break;
  }
}

void RunTitleMenuTask(Task* task) {
  switch (task->step) {
    case kMenuStart:
      StartTitleMenu(task);
      break;
    case kMenuPrompt:
      ShowPrompt(task);
      break;
    case kMenuOpen:
      RunMenu(task);
      break;
    case kMenuChosen:  // a row was chosen: the scene leaves, the menu waits
      break;
    default:  // no other step is set
      ReportUnknownTaskStep(task);
      break;
  }
}
