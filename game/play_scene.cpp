/*
 * Runs a stage of play as a step machine that moves on through gSceneStep: prepare the run, set up
 * the stage, play frames, hold a black screen, tear down. Inside the play frames a second machine,
 * gStageState, goes from playing through ending to the report, while a destroyed fighter diverts
 * it to game over. Both machines share gStageClock, gCaptionAlpha and gPlayFade, and the black
 * pause is normally entered once the fade has reached -255. Tear-down frees the stage's actors and
 * rendering before it picks the next scene, so each further stage goes through the whole set-up
 * again.
 */
#include "game/play_scene.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/audio/cd_audio.h"
#include "engine/audio/sound.h"
#include "engine/graphics/billboards.h"
#include "engine/graphics/device.h"
#include "engine/graphics/line_batch.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/system_font.h"
#include "engine/graphics/text_queue.h"
#include "engine/graphics/texture_cache.h"
#include "engine/input/demo_stream.h"
#include "engine/input/input.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "engine/system/settings_values.h"
#include "engine/system/tasks.h"
#include "game/actor.h"
#include "game/actor_types.h"
#include "game/bosses/battleship.h"
#include "game/bosses/big_helicopter.h"
#include "game/bosses/last_boss.h"
#include "game/bosses/mid_boss1.h"
#include "game/bosses/mid_boss2.h"
#include "game/bosses/stage1_boss.h"
#include "game/camera_rig.h"
#include "game/demo_logo.h"
#include "game/effects/attached_effects.h"
#include "game/effects/effect_textures.h"
#include "game/effects/sparks.h"
#include "game/model_cache.h"
#include "game/play_results.h"
#include "game/player.h"
#include "game/replay_header.h"
#include "game/scoring.h"
#include "game/stage_draw.h"
#include "game/stage_floor.h"
#include "game/stage_script.h"
#include "platform/window.h"

// Counted in frames, 60 to the second shown on the HUD: 12600 is 210 seconds and 23400 is 390.
const int32_t gStageTimeLimits[kStageCount] = {12600, 12600, 23400};

int32_t gStageState = kStagePlaying;
// Counts stage time while playing; EndStage zeroes it and the report then uses it as its own
// timer. gStageEndClock keeps the stage time for the HUD.
int32_t gStageClock = 0;
int32_t gStageEndClock = 0;
int32_t gPlayerDestroyed = 0;
int32_t gStageBossDown = 0;
int32_t gLastBossDown = 0;
// Shared by the opening caption, which fades it from 255 to 0, and the report, which raises it
// again. The HUD draws with 255 minus this value, so it appears as the caption goes and disappears
// as the report comes.
int32_t gCaptionAlpha = 0;
// 0 is the resting value. A stage fades in from -255 and out to -255, while demo play starts at
// 375 and falls to 0. The exits of the report and of game over test for exactly -255, so the
// clamps in Fade are needed for the scene to end.
int32_t gPlayFade = 0;
int32_t gGameOverDelay = 120;
int32_t gTearDownCount = 8;
int32_t gDemoEndedByUser = 0;
int32_t gStageSong = -1;
int32_t gReportPanelSprite = -1;
Actor* gPlayerActor = nullptr;
Actor* gShieldGauge = nullptr;

namespace {

constexpr int kSoundTimeWarning = kSoundBubu;
constexpr int kSoundReportPanel = kSoundWin;
constexpr int kFirstStageSong = 21;
constexpr int kFirstMidiSong = 27;
constexpr int kTimeBonusPerSecond = 25000;
constexpr InputWord kDirectionBits = kInputUp | kInputDown | kInputLeft | kInputRight;

struct StageCaption {
  const char* lines[3];
};
constexpr StageCaption kStageCaptions[kStageCount] = {
    {{"STAGE 1", "\"Moorland\"", "Counteroffensive beginning."}},
    {{"STAGE 2", "\"Rock zone\"", "Surpass the vigorous attack!"}},
    {{"STAGE 3", "\"Abyss\"", "Annihilate!"}},
};

struct ReportRow {
  const char* label;
  int16_t y;
  uint8_t labelColor[3];
  uint8_t valueColor[3];
};
constexpr ReportRow kReportRows[6] = {
    {"Total Score", 160, {240, 255, 192}, {255, 255, 192}},
    {"Stage Score", 180, {128, 255, 128}, {128, 255, 128}},
    {"Stage Time Bonus", 200, {208, 208, 208}, {208, 208, 208}},
    {"Total Shield Damage", 240, {255, 64, 64}, {255, 64, 64}},
    {"Total Number of CHARGE BOMB use", 260, {208, 208, 208}, {208, 208, 208}},
    {"Total Number of shooting down", 280, {208, 208, 208}, {208, 208, 208}},
};

const char kTooBad[] = "Too Bad!  Challenge again.";

// Queued texts keep only a pointer, so every number has its own buffer.
char gReportValues[6][12];
char gTimeDigits[8];

AnimFrame gAngleFrames[2];
AnimFrame gPanelFrame;
int gAngleSprite = -1;
// Exactly 0 also means that the panel has not begun to open, which RunReport uses to play its
// sound once.
float gPanelScaleY = 0.0f;

void SetClearColor(uint8_t r, uint8_t g, uint8_t b) {
  gClearColor[0] = r;
  gClearColor[1] = g;
  gClearColor[2] = b;
}

uint16_t Length(const char* text) { return static_cast<uint16_t>(std::strlen(text)); }

void QueueCentred(const char* text, int16_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t spacing, uint8_t alpha,
                  float scale) {
  const uint16_t length = Length(text);
  // Text positions are laid out for a width of 640, whatever the back buffer: a text 100 wide
  // starts at 320 - 50 = 270.
  const int16_t x = static_cast<int16_t>(320 - MeasureText(text, length, spacing, scale) / 2);
  gTextQueue->QueueText(text, length, x, y, r, g, b, spacing, alpha, scale, scale, 0, 0, 1);
}

int StageTimeLimit() { return gStageTimeLimits[gStageIndex]; }

bool IsFirstStageOfRun() { return gStageIndex == 0 || gStageIndex == gStartStage; }

bool EnteredFromTitle() { return gPreviousScene == kSceneTitle; }

float ScreenWidthFor(int resolution) {
  if (resolution == 0) return 320.0f;
  if (resolution == 2) return 1280.0f;
  return 640.0f;
}

// Re-creates the device for a new back-buffer size, with the system font
// released around it and the cursor shown in a window, hidden full screen.
void SwitchScreenSize(float width) {
  gScreenWidth = width;
  gScreenHeight = width * 0.75f;
  // Sprite positions and sizes are multiplied by these factors. A width of 1280 gives a height of
  // 960 and a scale of 2 both ways; 320 gives 240 and 0.5.
  gScaleX = width == 640.0f ? 1.0f : gScreenWidth / 640.0f;
  gScaleY = width == 640.0f ? 1.0f : gScreenHeight / 480.0f;
  if (gSystemFont != nullptr) gSystemFont->ReleaseSystemFont();
  if (RecreateDevice() != 0) return;
  if (gSystemFont != nullptr) gSystemFont->CreateSystemFont(gDevice, 8, 16);
  if (gWindowed) {
    // ShowCursor works on a display count, not a switch, so the call is repeated until the count
    // crosses to the wanted side.
    while (plat::ShowCursor(true) <= 0) {
    }
  } else {
    while (plat::ShowCursor(false) > 0) {
    }
  }
  UpdateMainWindow();
}

// ---- kPlayRunStart ---------------------------------------------------------
void StartRun() {
  // The index selects from tables of kStageCount entries, such as the time limits and captions, so
  // it is forced into range before anything reads them.
  if (gStageIndex < 0) gStageIndex = 0;
  if (gStageIndex >= kStageCount) gStageIndex = kStageCount - 1;
  const int resolution = ResolutionIndex();
  if (resolution != 1 && IsFirstStageOfRun()) SwitchScreenSize(ScreenWidthFor(resolution));
  // The flag outlives the stage, so later stages and runs reuse the loaded models until
  // ReleaseModelCache clears it.
  if (!gModelsLoaded) {
    LoadModelCache(kModelPreloadList);
    gModelsLoaded = 1;
  }
  SetClearColor(0, 0, 0);
  // Fade moves this by 8 a frame: play needs 32 frames to come up from -255, demo play 47 to come
  // down from 375.
  gPlayFade = gCurrentScene == kSceneDemoPlay ? 375 : -255;
  SetScreenBrightness(gPlayFade, gPlayFade, gPlayFade);
  gSceneStep = kPlayStageSetUp;
}

// ---- kPlayStageSetUp -------------------------------------------------------
void ZeroFrameTiming() {
  gFramesThisSecond = 0;
  gInstantFps = 0;
  gFrameCounter = 0;
  gFrameDeltaMs = 0;
  gFrameWorkMs = 0;
  gLastFrameTime = 0;
}

const ActorType* FighterType() {
  if (gShipColor == kShipBlackYellow) return &PlayerShip2Type;
  if (gShipColor == kShipGreenOrange) return &PlayerShip3Type;
  return &PlayerShip1Type;  // also for a colour no fighter has
}

void StartStageMusic() {
  // A positive choice is itself the CD track number, and gStageSong then stays -1. The two named
  // choices pick one song per stage, so the third stage plays 23 by default or 29 for MIDI. Any
  // other value plays nothing.
  const int choice = gMusicChoice[gStageIndex];
  if (choice > 0) {
    PlayCdTrack(choice);
  } else if (choice == kMusicMidi) {
    gStageSong = kFirstMidiSong + gStageIndex;
    PlayMusic(gStageSong);
  } else if (choice == kMusicDefault) {
    gStageSong = kFirstStageSong + gStageIndex;
    PlayMusic(gStageSong);
  }
}

void SpawnAngleSprite() {
  for (int i = 0; i < 2; ++i) {
    AnimFrame& f = gAngleFrames[i];
    f = {};
    // The two frames are the left and right halves of the picture's upper half; QueueHud picks one
    // by gBombAngleMode.
    f.uLeft = 0.5f * static_cast<float>(i);
    f.vTop = 0.0f;
    f.uRight = 0.5f + 0.5f * static_cast<float>(i);
    f.vBottom = 0.5f;
    f.width = 64.0f;
    f.height = 64.0f;
    f.duration = 0;
  }
  gAngleSprite = gSpriteList->SpawnSprite("angle.bmp", gAngleFrames, 2, 0, 0);
  if (gAngleSprite < 0) return;
  gSpriteList->SetSpritePosition(gAngleSprite, 14.0f * gScaleX, 118.0f * gScaleY);
  // Starts invisible; QueueHud raises the alpha as the caption fades.
  gSpriteList->SetSpriteAlpha(gAngleSprite, 0.0f);
  gSpriteList->SetSpriteScaleX(gAngleSprite, gScaleX);
  gSpriteList->SetSpriteScaleY(gAngleSprite, gScaleY);
}

// Every picture the effects may need is in the cache before the stage runs:
// a picture loaded on its first use would cost that frame its loading time.
void LoadEffectTextures() {
  if (gTextureCache == nullptr) return;
  for (const char* name : kEffectTextures) gTextureCache->GetCachedTexture(name);
}

void SetUpStage() {
  // Both random streams are reseeded before anything is spawned, so that whatever the new actors
  // draw comes from the restarted streams. A replay is judged by its final score and damage, which
  // a different sequence could change.
  ReseedRandom();
  ReseedEffectRandom();
  ZeroFrameTiming();

  SetClearColor(32, 0, 0);
  gSpriteList->ResetSprites();
  gBillboardList->ResetBillboards();
  gLineBatch->ResetLines();
  LoadEffectTextures();
  LoadSkyCube("tex\\side.bmp", "tex\\side.bmp", "tex\\sky.bmp", "tex\\sky.bmp", "tex\\side.bmp", "tex\\side.bmp");
  SetupStageRendering();
  DisableEnvironmentMap();

  ResetActors(StageScriptFor(gStageIndex));
  ResetParticleSets();
  ResetSparkBlocks();
  ResetFlameArcBlocks();
  ResetTrailPool();
  // What the boss modules keep beside their actors.
  ResetMidBoss1();
  ResetMidBoss2();
  ResetBattleship();
  ResetStage1Boss();
  ResetLastBoss();
  ResetBigHelicopters();

  // These three pointers are set after ResetActors and hold until TearDownStage, which nulls them
  // once the actors are freed.
  gCameraRig = SpawnActor(&CameraRigType, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
  gPlayerActor = SpawnActor(FighterType(), 0.0f, 0.0f, 0.0f, nullptr, nullptr);
  gShieldGauge = SpawnActor(&ShieldGaugeType, 0.0f, 0.0f, 0.0f, nullptr, nullptr);

  gPlayerDestroyed = 0;
  gGameOverDelay = 120;

  ResetTasks();
  AddTask(RunActorTask);
  AddTask(RunPlayCameraTask);
  if (gCurrentScene == kSceneDemoPlay) AddTask(RunDemoLogoTask);
  AddTask(RunStageDrawTask);
  AddTask(RunScoreTask);
  AddTask(RunScorePopupTask);

  // Playback keeps the button masks and map it was given. EndReplay reloads the player's own map
  // when playback is over.
  if (!gReplayPlayback) SetDefaultButtonMasks();
  if (gCurrentScene == kScenePlay) {
    gDemoMode = kDemoOff;
    if (!gReplayPlayback) LoadButtonMap();
  } else if (gCurrentScene == kSceneDemoPlay) {
    gDemoMode = kDemoPlayback;
    OpenDemoStream();
  } else {
    gDemoMode = kDemoRecording;
    OpenDemoStream();
  }

  ResetInputRepeat();
  gInputEnabled = 1;
  gStageSong = -1;
  // Demo play and demo recording start no stage music here, and gStageSong stays -1 for them.
  if (gCurrentScene == kScenePlay) StartStageMusic();

  gStageState = kStagePlaying;
  gStageClock = 0;
  gStageBossDown = 0;
  // Set again only by the last boss: nothing from an earlier run counts.
  gLastBossDown = 0;
  gStageEndClock = 0;
  gCaptionAlpha = 255;
  gWaveHold = 0;

  SpawnAngleSprite();
  gReportPanelSprite = -1;
  gPanelScaleY = 0.0f;

  gFramesPerSecond = 0;
  ZeroFrameTiming();
  gTearDownCount = 8;
  gDemoEndedByUser = 0;
  gSceneStep = kPlayFrame;
}

// ---- kPlayFrame ------------------------------------------------------------
void Fade() {
  if (gCurrentScene == kSceneDemoPlay) {
    if (gPlayFade > 0) {
      gPlayFade -= 8;
      if (gPlayFade < 0) gPlayFade = 0;
      const int f = gPlayFade;
      // Green and blue run 80 and 120 behind red, so the flash dies away through red: at 103 the
      // three values are 103, 23 and 0.
      SetScreenBrightness(f, f - 80 > 0 ? f - 80 : 0, f - 120 > 0 ? f - 120 : 0);
    }
    return;
  }
  if (gStageState == kStagePlaying) {
    if (gPlayFade < 0) {
      gPlayFade += 8;
      if (gPlayFade > 0) gPlayFade = 0;
      SetScreenBrightness(gPlayFade, gPlayFade, gPlayFade);
    }
  } else if ((gStageState == kStageReport && gStageClock >= 600) || gStageState == kStageGameOver) {
    // Leaving takes 64 frames at 4 a frame. The volume follows the picture from 255 down to 0 and
    // is put back by RestoreMasterVolume in TearDownStage.
    if (gPlayFade > -255) {
      gPlayFade -= 4;
      if (gPlayFade < -255) gPlayFade = -255;
      SetScreenBrightness(gPlayFade, gPlayFade, gPlayFade);
      SetMasterVolume(gPlayFade + 255);
    }
  }
}

void EnterBlackPause() {
  SetClearColor(0, 0, 0);
  gSceneStep = kPlayBlackPause;
}

// Returns false when the scene left for the black pause.
bool RunGameOverDelay() {
  // The value before the decrement is tested, so the 120 frames of delay run out on the 121st
  // call. Later calls stay in the game-over state, which lets Fade darken the screen, until the
  // score has finished counting and the picture is black.
  const int taken = gGameOverDelay;
  gGameOverDelay -= 1;
  if (taken <= 0) {
    gStageState = kStageGameOver;
    gStageEndClock = gStageClock;
    gSkipColorClear = 0;
  }
  if (gScoreCountDone == 1 && gPlayFade == -255) {
    EnterBlackPause();
    return false;
  }
  return true;
}

void QueueCaption() {
  if (gCaptionAlpha <= 0) return;
  // Demo play shows no caption, but the alpha below must still run down, because the HUD fades in
  // from it.
  if (gCurrentScene != kSceneDemoPlay) {
    const StageCaption& c = kStageCaptions[gStageIndex];
    const uint8_t alpha = static_cast<uint8_t>(gCaptionAlpha);
    QueueCentred(c.lines[0], 200, 255, 255, 255, 0, alpha, 1.2f);
    QueueCentred(c.lines[1], 230, 255, 63, 63, 0, alpha, 1.8f);
    QueueCentred(c.lines[2], 260, 255, 192, 32, 0, alpha, 1.2f);
  }
  // The caption stays at full strength until the clock reaches 11, then takes 64 frames to vanish.
  if (gStageClock >= 11) {
    gCaptionAlpha -= 4;
    if (gCaptionAlpha < 0) gCaptionAlpha = 0;
  }
}

void RunStageClock() {
  if (gStageClock < StageTimeLimit()) {
    // A beaten boss stops the clock, which freezes the time left that EndStage turns into the
    // bonus. When time runs out instead, nothing is left and the bonus is 0.
    if (!gStageBossDown) gStageClock += 1;
  } else {
    gStageEndClock = gStageClock;
    gStageState = kStageEnding;  // time up
  }
  QueueCaption();
}

void SpawnReportPanel() {
  gPanelFrame = {};
  gPanelFrame.uRight = 1.0f;
  gPanelFrame.vBottom = 1.0f;
  gPanelFrame.width = 432.0f * gScaleX;
  gPanelFrame.height = 200.0f * gScaleY;
  gPanelFrame.offsetX = 0.0f;
  gPanelFrame.offsetY = -90.0f * gScaleY;
  gPanelFrame.duration = 0;
  gReportPanelSprite = gSpriteList->SpawnSprite(nullptr, &gPanelFrame, 1, 0, 0);
  gPanelScaleY = 0.0f;
  if (gReportPanelSprite < 0) return;
  // A spawned sprite is hidden until it is given a frame.
  gSpriteList->SetSpriteFrame(gReportPanelSprite, 0);
  gSpriteList->SetSpriteColor(gReportPanelSprite, 0.6f, 0.2f, 0.0f);
  gSpriteList->SetSpritePosition(gReportPanelSprite, 104.0f * gScaleX, 202.0f * gScaleY);
  // Flat at first: RunReport opens the panel by a tenth of its height each frame.
  gSpriteList->SetSpriteScaleY(gReportPanelSprite, 0.0f);
  gSpriteList->SetSpriteAlpha(gReportPanelSprite, gStageScore >= 0 ? 0.55f : 0.0f);
}

// The frame after the stage ended: the time bonus and the report panel.
void EndStage() {
  // Part seconds count as whole ones: 61 frames left give (61 + 59) / 60 = 2. A first stage ended
  // at clock 9000 has 3600 frames left, so 60 seconds and a bonus of 1,500,000.
  const int seconds = (StageTimeLimit() - gStageClock + 59) / 60;
  if (seconds > 0) {
    gTimeBonus = seconds * kTimeBonusPerSecond;
    const Vec3 rig = gCameraRig != nullptr ? gCameraRig->position : Vec3{};
    const Vec3 at = rig + Vec3{1000.0f, 0.0f, 1000.0f};
    AwardScore(gTimeBonus, &at, nullptr, 1);
  } else {
    gTimeBonus = 0;
  }
  // The end time must be saved before the clock is zeroed for the report, since the HUD goes on
  // showing the time left from it.
  gStageEndClock = gStageClock;
  gStageClock = 0;
  gCaptionAlpha = 0;
  SpawnReportPanel();
  gStageState = kStageReport;
}

void SetPanelAlpha(float alpha) {
  if (gReportPanelSprite >= 0) gSpriteList->SetSpriteAlpha(gReportPanelSprite, alpha);
}

void QueueReport() {
  const uint8_t alpha = static_cast<uint8_t>(gCaptionAlpha);
  // A negative total replaces the whole table with one line and hides the panel.
  if (gTotalScore < 0) {
    SetPanelAlpha(0.0f);
    QueueCentred(kTooBad, 200, 255, 48, 48, 0, alpha, 1.2f);
    return;
  }
  SetPanelAlpha(0.55f);
  const bool last = gStageIndex == 2;
  QueueCentred(last ? "Last report" : "Interim report", 120, 255, 255, 255, 0, alpha, 1.4f);
  // This runs on every report frame, so the search by type keeps a second barrage from being
  // spawned while one is alive.
  if (last && gLastBossDown == 1 && FindActorByType(&EndingBarrageType) == nullptr) {
    SpawnActor(&EndingBarrageType, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
  }
  // The scores may be negative while FormatNumber is given unsigned values, so their size is shown
  // without the sign. The limit of 99999999 fits the eight places.
  const int32_t values[6] = {std::abs(gTotalScore), std::abs(gStageScore), gTimeBonus,
                             gShieldDamage,         gChargeBombsUsed,      gKills};
  for (int i = 0; i < 6; ++i) {
    const ReportRow& row = kReportRows[i];
    gTextQueue->QueueText(row.label, Length(row.label), 120, row.y, row.labelColor[0], row.labelColor[1],
                          row.labelColor[2], 0, alpha, 1.2f, 1.2f, 0, 0, 1);
    FormatNumber(static_cast<uint32_t>(values[i]), gReportValues[i], 8, ' ');
    gTextQueue->QueueText(gReportValues[i], 8, 400, row.y, row.valueColor[0], row.valueColor[1], row.valueColor[2], 2,
                          alpha, 1.2f, 1.2f, 0, 1, 1);
  }
}

// Returns false when the scene left for the black pause.
bool RunReport() {
  // The first 121 frames of the report show nothing new, then the text fades in and the panel
  // opens. The way out needs the clock past 600, the score counted and a black picture; as Fade
  // starts at 600 and takes 64 frames, that is clock 663 at the earliest.
  if (gStageClock >= 121) {
    QueueReport();
    gCaptionAlpha += 4;
    if (gCaptionAlpha > 255) gCaptionAlpha = 255;
    if (gStageClock > 600 && gScoreCountDone == 1 && gPlayFade == -255) {
      EnterBlackPause();
      return false;
    }
    if (gPanelScaleY == 0.0f) PlaySoundEffect(kSoundReportPanel);
    gPanelScaleY += 0.1f;
    if (gPanelScaleY > 1.0f) gPanelScaleY = 1.0f;
    if (gReportPanelSprite >= 0) gSpriteList->SetSpriteScaleY(gReportPanelSprite, gPanelScaleY);
  }
  gStageClock += 1;
  return true;
}

// Returns false when the scene left for the black pause.
bool RunStageLogic() {
  // A destroyed fighter overrides whatever state the stage is in: the stage clock and the report
  // stand still while the delay runs.
  if (gPlayerDestroyed) return RunGameOverDelay();
  switch (gStageState) {
    case kStagePlaying:
      RunStageClock();
      break;
    case kStageEnding:
      EndStage();
      break;
    case kStageReport:
      return RunReport();
    case kStageGameOver:  // set only by the game-over delay above, which runs instead
      break;
  }
  return true;
}

void QueueTimeLimit() {
  const uint8_t alpha = static_cast<uint8_t>(255 - gCaptionAlpha);
  gTextQueue->QueueText("TIME LIMIT", 10, 536, 8, 192, 192, 192, 0, alpha, 1.0f, 1.0f, 0, 0, 1);
  // After the stage has ended gStageClock no longer holds stage time, so the saved end time is
  // used.
  const int clock = gStageState == kStagePlaying ? gStageClock : gStageEndClock;
  const int seconds = (StageTimeLimit() - clock + 59) / 60;
  FormatNumber(static_cast<uint32_t>(seconds), gTimeDigits, 3, '0');
  // From 30 seconds down the digits are red for four frames of every eight.
  const bool red = seconds <= 30 && gFrameCounter % 8 > 3;
  gTextQueue->QueueText(gTimeDigits, 3, 552, 24, 255, red ? 0 : 255, 0, 2, alpha, 2.4f, 3.2f, 0, 1, 1);
  if (gStageState == kStagePlaying && seconds >= 1 && seconds <= 10 && gFrameCounter % 40 == 0) {
    PlaySoundEffect(kSoundTimeWarning);
  }
}

void QueueHud() {
  const uint8_t alpha = static_cast<uint8_t>(255 - gCaptionAlpha);
  if (!gDebugOverlay) QueueTimeLimit();
  gTextQueue->QueueText("SHIELD", 6, 8, 60, 192, 192, 192, 0, alpha, 1.0f, 1.0f, 0, 0, 1);
  gTextQueue->QueueText("BOMB", 4, 10, 98, 192, 192, 192, 0, alpha, 1.0f, 1.0f, 0, 0, 1);
  gTextQueue->QueueText(" ANGLE", 6, 10, 110, 192, 192, 192, 0, alpha, 1.0f, 1.0f, 0, 0, 1);
  if (gAngleSprite >= 0) {
    gSpriteList->SetSpriteFrame(gAngleSprite, gBombAngleMode);
    // The icon comes in later than the texts: it stays invisible until the caption alpha falls to
    // 165, and ends at 0.65.
    const float a = 0.65f - static_cast<float>(gCaptionAlpha) / 255.0f;
    gSpriteList->SetSpriteAlpha(gAngleSprite, a > 0.0f ? a : 0.0f);
  }
  if (gDemoMode == kDemoPlayback && EnteredFromTitle()) {
    if (gFrameCounter % 80 < 40) {
      QueueCentred("Press Any Button", 360, 255, 255, 255, 1, 255, 1.0f);
    } else {
      QueueCentred("GAME OVER", 360, 255, 64, 64, 1, 255, 1.0f);
    }
  }
  if (gReplayPlayback && gFrameCounter % 60 < 30) {
    gTextQueue->QueueText("REPLAY", 6, 560, 440, 191, 191, 255, 0, 255, 1.0f, 1.5f, 0, 0, 1);
  }
}

void CheckEarlyExit() {
  // Escape leaves any kind of play, the button chord just a demo being played or recorded. The
  // chord does not mark a demo as ended by the user, so ChooseNextScene can still go on to the
  // ranking.
  if (gEscapeRequest || (gDemoMode != kDemoOff && gInputHeld == ButtonsAbcMask())) {
    if (gDemoMode == kDemoPlayback && gEscapeRequest) gDemoEndedByUser = 1;
    // In demo playback, any button other than a direction ends the demo.
    EnterBlackPause();
  } else if (gDemoMode == kDemoPlayback && (gInputRaw & ~kDirectionBits) != 0) {
    gDemoEndedByUser = 1;
    if (EnteredFromTitle()) gTitleMenuOpen = 1;
    EnterBlackPause();
  }
}

// One frame of play: the fade, the tasks (actors, camera, drawing, score),
// then the stage's own logic and, unless that left for the black pause, the
// HUD texts and the check for a player leaving early.
void RunPlayFrame() {
  Fade();
  RunTasks();
  if (!RunStageLogic()) return;
  QueueHud();
  CheckEarlyExit();
}

// ---- kPlayBlackPause -------------------------------------------------------
void RunBlackPause() {
  gFrameDrawn = 1;
  StopAllSounds();
  // The black screen is held for eight calls, with all sounds stopped on each, before anything is
  // freed.
  gTearDownCount -= 1;
  if (gTearDownCount <= 0) gSceneStep = kPlayTearDown;
}

// ---- kPlayTearDown ---------------------------------------------------------
void WriteFinishDate() {
  plat::LocalDate now{};
  SetFinishDate(plat::GetLocalDate(&now) ? &now : nullptr);
}

void EndReplay(int32_t result) {
  gReplayResult = result;
  gReplayPlayback = 0;
  LoadButtonMap();
  gCurrentScene = kSceneReplayBrowser;
}

bool GoesOnToNextStage() {
  // The total must be above zero, so a run with exactly 0 points ends here, even though its report
  // is shown in full.
  return gStageState == kStageReport && !gPlayerDestroyed && gTotalScore > 0 && gStageIndex < 2;
}

void ChooseNextScene() {
  const bool escape = gEscapeRequest != 0;
  const bool view3D = gViewMode == kView3D;
  const int scene = gCurrentScene;
  if (scene == kScenePlay && gReplayPlayback) {
    // A replay either goes on to its next stage or ends with a verdict back
    // in the replay browser; it never leaves playback running.
    if (escape) {
      EndReplay(kReplayResultAborted);
      gEscapeRequest = 0;
    } else if (GoesOnToNextStage()) {
      // The scene stays kScenePlay, so raising the index is enough to make the next set-up build
      // the following stage.
      gStageIndex += 1;
    } else {
      // Both the score and the shield damage must equal the recorded header for the replay to
      // count as a match.
      const bool match =
          gSelectedReplayHeader.score == gTotalScore && gSelectedReplayHeader.shieldDamage == gShieldDamage;
      EndReplay(match ? kReplayResultMatch : kReplayResultMismatch);
    }
    StopCdAudio();
    return;
  }
  if (scene == kScenePlay) {
    // The game-over scene takes a run that reached the last report or lost its fighter, but just
    // in the 3D view. In other views the last report leads to the title and a lost fighter to the
    // previous scene.
    if (!escape && view3D &&
        ((gStageState == kStageReport && !gPlayerDestroyed && gStageIndex == 2) ||
         (gStageState == kStageGameOver && gPlayerDestroyed))) {
      WriteFinishDate();
      gCurrentScene = kSceneGameOver;
    } else if (escape) {
      gCurrentScene = kSceneTitle;
      gTitleMenuOpen = 0;
    } else if (gStageState == kStageReport) {
      if (GoesOnToNextStage()) {
        gStageIndex += 1;
      } else {
        gCurrentScene = kSceneTitle;
      }
    } else {
      gCurrentScene = gPreviousScene;
    }
    StopCdAudio();
    return;
  }
  if (scene == kSceneDemoPlay) {
    // A demo the user ended opens the title menu. One that ran out after starting from the title
    // goes to the ranking if the menu is closed, and otherwise back to where it came from.
    if (gDemoEndedByUser) {
      gCurrentScene = kSceneTitle;
      gTitleMenuOpen = 1;
    } else if (EnteredFromTitle() && gTitleMenuOpen == 0) {
      gCurrentScene = kSceneRanking;
    } else {
      gCurrentScene = gPreviousScene;
    }
    return;
  }
  gCurrentScene = gPreviousScene;
}

void TearDownStage() {
  // Tests the scene being left, so it must come before ChooseNextScene changes gCurrentScene.
  if (gCurrentScene == kSceneDemoPlay || gCurrentScene == kSceneDemoRecord) LoadButtonMap();
  DisableEnvironmentMap();
  if (gEnvCubeTexture != nullptr) {
    delete gEnvCubeTexture;
    gEnvCubeTexture = nullptr;
  }
  ReleaseStageRendering();
  FreeAllActors();
  // The slots are free now: nothing may reach this stage's actors any more.
  gPlayerActor = nullptr;
  gCameraRig = nullptr;
  gShieldGauge = nullptr;
  CloseDemoStream();

  // Must be taken before ChooseNextScene, which may raise gStageIndex. The value 3 asks for a
  // start from the first stage, a surviving fighter, the last boss beaten and a stage score that
  // is not negative.
  gStageReached = gStageIndex;
  if (gStageIndex == 2 && gStartStage == 0 && !gPlayerDestroyed && gLastBossDown == 1 && gStageScore >= 0) {
    gStageReached = 3;
  }
  ChooseNextScene();
  RestoreMasterVolume();
  gSkipColorClear = 0;
  gSceneStep = kSceneSetUp;
  // Outside play the screen is 640 wide. Going on to the next stage keeps the chosen size, so the
  // device is not re-created between stages.
  if (ResolutionIndex() != 1 && gCurrentScene != kScenePlay) SwitchScreenSize(640.0f);
}

}  // namespace

int ResolutionIndex() {
  if (gResolution == kResolution320x240) return 0;
  if (gResolution == kResolution1280x960) return 2;
  // Any other setting counts as 640 by 480, the size that needs no switch.
  return 1;
}

void RunPlayScene() {
  switch (gSceneStep) {
    case kPlayRunStart:
      StartRun();
      break;
    case kPlayStageSetUp:
      SetUpStage();
      // Falls through so that the first frame of the stage runs in the same call as its set-up.
      [[fallthrough]];
    case kPlayFrame:
      RunPlayFrame();
      break;
    case kPlayBlackPause:
      RunBlackPause();
      break;
    case kPlayTearDown:
      TearDownStage();
      break;
    default:  // no other step is set; a release build tears down
      ReportUnknownSceneStep();
      TearDownStage();
      break;
  }
}
