#include "tests/harness/headless.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>

#include "app/app.h"
#include "engine/audio/sound.h"
#include "engine/graphics/billboards.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/system/random.h"
#include "engine/system/tasks.h"
#include "frontend/settings.h"
#include "game/actor.h"
#include "game/camera_rig.h"
#include "game/effects/attached_effects.h"
#include "game/effects/sparks.h"
#include "game/model_cache.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "game/player.h"
#include "game/scoring.h"
#include "game/stage_draw.h"
#include "game/stage_script.h"
#include "platform/clock.h"
#include "platform/video.h"
#include "platform/window.h"

namespace harness {
namespace {

namespace fs = std::filesystem;

bool gStarted = false;
bool gQuit = false;
std::string gWorkDir;
std::string gOldDir;
std::string gOldRuntimeDir;
bool gHadRuntimeDir = false;
std::deque<InputWord> gQueuedInput;
InputWord gHeldInput = 0;
plat::Window* gTestWindow = nullptr;

InputWord NextInputWord() {
  if (gQueuedInput.empty()) return gHeldInput;
  InputWord word = gQueuedInput.front();
  gQueuedInput.pop_front();
  return word;
}

// Folders become real folders, files copies of the data set.
void CopyTree(const fs::path& from, const fs::path& to) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(from, error)) {
    fs::path target = to / entry.path().filename();
    if (entry.is_directory()) {
      fs::create_directory(target, error);
      CopyTree(entry.path(), target);
    } else {
      // A copy, not a link: tests write files of the same names (fixtures,
      // settings) and must never change the build's data set.
      fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, error);
    }
  }
}

// The values the frame globals have when the program starts.
void ResetProgramState() {
  gWindow = nullptr;
  gAppActive = 0;
  gMinimized = 0;
  gHalted = 0;
  gEscapeRequest = 0;
  gEscapeReleased = 1;
  gCurrentScene = gSceneThisFrame = gPreviousScene = kSceneLogo;
  gSceneStep = kSceneSetUp;
  gDeviceLost = 0;
  gFrameDrawn = 0;
  gSkipColorClear = 0;
  gClearColor[0] = gClearColor[1] = gClearColor[2] = 0;
  gOverlayAllowed = 0;
  gDebugOverlay = 0;
  gFramesThisSecond = 0;
  gFramesPerSecond = 0;
  gInstantFps = 0;
  gFrameDeltaMs = 0;
  gLastFrameTime = 0;
  gFrameWorkMs = 0;
  gMotionDamping = 0.94f;
  gExplosionScale = gFragmentScale = 1.0f;
  gFpsTimerId = 0;
  // The title opens at its prompt, as at program start.
  gTitleMenuOpen = 0;
  // A missing or short setting.dat keeps the resolution and the fighter's
  // colour the program holds, so they start where the program's do.
  gResolution = kResolution640x480;
  gShipColor = kShipRedBlue;
  // The device is made at 640 by 480 before the resources set the size
  // again; a run stopped at another resolution must not leave its size behind.
  ResetPlayState();
  gReplayCursor = gReplayInputs;
  gQueuedInput.clear();
  gHeldInput = 0;
  gQuit = false;
}

void LeaveWorkDir() {
  if (gWorkDir.empty()) return;
  std::error_code error;
  fs::current_path(gOldDir, error);
  fs::remove_all(gWorkDir, error);
  gWorkDir.clear();
  if (gHadRuntimeDir) {
    setenv("XDG_RUNTIME_DIR", gOldRuntimeDir.c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
}

// Undoes a start-up that stopped half-way.
void CloseAfterFailedStart() {
  CloseGraphics();
  CloseInput();
  CloseAudio();
  if (gWindow != nullptr) plat::CloseWindow(gWindow);
  gWindow = nullptr;
}

}  // namespace

bool EnterFreshWorkDir() {
  char pattern[] = "/tmp/korvan-test-XXXXXX";
  const char* made = mkdtemp(pattern);
  gWorkDir = made != nullptr ? made : "";
  if (gWorkDir.empty()) return false;
  fs::create_directory(gWorkDir + "/run");
  CopyTree(KORVAN_TEST_DATA_DIR, gWorkDir);
  gOldDir = fs::current_path().string();
  fs::current_path(gWorkDir);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  gHadRuntimeDir = runtime != nullptr;
  gOldRuntimeDir = runtime != nullptr ? runtime : "";
  setenv("XDG_RUNTIME_DIR", (gWorkDir + "/run").c_str(), 1);
  return true;
}

bool StartGame() { return EnterFreshWorkDir() && BootGame(); }

bool WriteScreenMode(int32_t windowed) {
  // The settings of a first start, whatever an earlier test left in them.
  for (const SettingsFileField& field : kSettingsFileFields) *field.value = field.defaultValue;
  gResolution = kResolution640x480;
  gWindowed = windowed;
  std::FILE* f = std::fopen("setting.dat", "wb");
  if (f == nullptr) return false;
  WriteSettingsFile(f);
  return std::fclose(f) == 0;
}

bool BootGame() {
  ResetProgramState();
  plat::SetClockMs(kStartClockMs);
  SetRawInputSource(NextInputWord);
  gStarted = RunStartup() != 0;
  if (!gStarted) {
    CloseAfterFailedStart();
    return false;
  }
  Pump();
  return true;
}

void StopGame() {
  if (gStarted) RunShutdown();
  gStarted = false;
  DrawAgain();
  SetRawInputSource(nullptr);
  plat::UseSystemClock();
  plat::UseSystemDate();
  LeaveWorkDir();
}

void EnterScene(SceneId scene, SceneId previous) {
  gCurrentScene = scene;
  gSceneThisFrame = scene;
  gPreviousScene = previous;
  gSceneStep = kSceneSetUp;
}

void Pump() {
  plat::Message message;
  while (!gQuit && plat::PeekMessage(&message, true)) {
    if (message.kind == plat::kMsgQuit) {
      gQuit = true;
      break;
    }
    plat::DispatchMessage(message);
  }
}

void RunFrames(int count) {
  for (int i = 0; i < count && !gQuit; ++i) {
    Pump();
    if (gQuit) break;
    plat::AdvanceClockMs(kFrameMs);
    if (gAppActive != 0) StepFrame();
  }
  Pump();
}

void QueueInput(std::initializer_list<InputWord> words) {
  gQueuedInput.insert(gQueuedInput.end(), words.begin(), words.end());
}

void HoldInput(InputWord word) { gHeldInput = word; }

void PressEscape() { plat::PostMessage(gWindow, plat::kMsgKeyDown, plat::kKeyEscape); }

void ReleaseEscape() { plat::PostMessage(gWindow, plat::kMsgKeyUp, plat::kKeyEscape); }

bool QuitReceived() { return gQuit; }

const std::string& WorkDir() { return gWorkDir; }

std::vector<uint32_t> ReadPixels(uint32_t* width, uint32_t* height) {
  std::vector<uint32_t> pixels;
  uint32_t w = 0, h = 0;
  if (gDevice == nullptr || !gDevice->ReadBackBuffer(&pixels, &w, &h)) pixels.clear();
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  return pixels;
}

void LogicWithoutDrawing() { plat::SkipDrawWork(true); }

void DrawAgain() { plat::SkipDrawWork(false); }

uint32_t Pixel(const std::vector<uint32_t>& pixels, int x, int y) {
  uint32_t w = gDevice != nullptr ? gDevice->BackBufferWidth() : 0;
  size_t index = static_cast<size_t>(y) * w + static_cast<size_t>(x);
  return index < pixels.size() ? pixels[index] : 0;
}

bool OpenTestWindow() {
  if (plat::GetMainWindow() != nullptr) return true;
  gTestWindow = plat::OpenWindow("Korvand Test Window", "Korvandrake", 640, 480, plat::DefaultWindowProc);
  return gTestWindow != nullptr;
}

void CloseTestWindow() {
  if (gTestWindow != nullptr) plat::CloseWindow(gTestWindow);
  gTestWindow = nullptr;
}

void ResetPlayState() {
  // The model cache and the pools: actors and cache entries are forgotten,
  // not released (a test's stand-in meshes are no meshes), then the effects'
  // pieces, the tasks and both random streams.
  for (ModelCacheEntry& e : gModelCache) e = ModelCacheEntry{};
  gModelsLoaded = 0;
  ForgetModelFailures();
  ResetActors(nullptr);
  ResetParticleSets();
  ResetSparkBlocks();
  ResetFlameArcBlocks();
  ResetTrailPool();
  ResetTasks();
  ReseedRandom();
  ReseedEffectRandom();
  // No replay or demo runs, and the buttons have their default masks (a
  // playback stopped half-way leaves the file's).
  gReplayPlayback = 0;
  gDemoMode = kDemoOff;
  SetDefaultButtonMasks();
  // The run's results and the stage's state.
  gTotalScore = gStageScore = gShieldDamage = gChargeBombsUsed = gKills = gTimeBonus = 0;
  gStageReached = gStageIndex = gStartedLater = gStartStage = 0;
  gReplayResult = kReplayResultNone;
  std::memset(gFinishDate, 0, sizeof gFinishDate);
  gStageState = kStagePlaying;
  gStageClock = gStageEndClock = 0;
  gPlayerDestroyed = gStageBossDown = gLastBossDown = 0;
  gCaptionAlpha = 0;
  gWaveHold = 0;
  // The colour clear on again: a game stopped in a salvo with the afterimage
  // on leaves it off, and every actor drawn after would be drawn as one.
  gSkipColorClear = 0;
  std::memset(static_cast<void*>(gScorePopups), 0, sizeof gScorePopups);
  gScoreThisFrame = gScorePending = gScoreStep = 0;
  gScoreCountDone = 1;
  gBombCooldown = 0;
  // No camera rig, fighter or gauge; the playfield and the scroll at rest.
  gCameraRig = gPlayerActor = gShieldGauge = nullptr;
  gRigSpeed = 0.0f;
  gScrollSpeedMode = 0;
  gScrollDelta = {};
  for (Vec4& c : gPlayfieldCorners) c = {};
  gCameraShake = {};
  // The view as at program start: what is on screen (missiles, bullets, the
  // popups) is judged through it, and a scene run by an earlier test leaves
  // its own.
  ResetCamera();
  // The frame counter and rates, the screen at 640 by 480.
  gFrameCounter = 0;
  gLogicRate = 60;
  gFrameIntervalMs = 16;
  gFrameRate = 60;
  gScreenWidth = 640.0f;
  gScreenHeight = 480.0f;
  gScaleX = gScaleY = 1.0f;
  DrawAgain();
}

}  // namespace harness
