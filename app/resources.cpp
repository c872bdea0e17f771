// The render-side objects: created after the device, rebuilt with it after a
// screen-mode change, destroyed at shutdown.
#include "app/app.h"
#include "engine/audio/sound.h"
#include "engine/graphics/billboards.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/line_batch.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/system_font.h"
#include "engine/graphics/text_queue.h"
#include "engine/graphics/texture_cache.h"
#include "engine/resources/archives.h"
#include "engine/resources/pack_stream.h"
#include "engine/system/error_hook.h"
#include "frontend/ranking.h"
#include "frontend/settings.h"
#include "frontend/title.h"
#include "game/actor.h"
#include "game/model_cache.h"
#include "game/stage_floor.h"
#include "platform/video.h"
#include "platform/window.h"
#include "tools/model_viewer.h"

namespace {

// Takes the pointer by reference so that the caller's own variable becomes null. Releasing twice
// then does nothing, and StepFrame can tell from a null gTextQueue that the managers are gone.
template <typename T>
void DeleteAndClear(T*& object) {
  delete object;
  object = nullptr;
}

// The managers that live and die with the device, in their order of
// creation; the system font object is made once, at start-up.
void CreateDeviceManagers(bool withSystemFont) {
  // The pointers are overwritten without a delete, so a rebuild has to release the old managers
  // first.
  gTextureCache = new TextureCache;
  if (withSystemFont) gSystemFont = new SystemFont;
  gTextQueue = new TextQueue;
  gSpriteList = new SpriteList;
  gBillboardList = new BillboardList;
  gLineBatch = new LineBatch;
  gTextureCache->GetCachedTexture("gray.bmp");
}

// Runs in reverse order of creation and leaves the texture cache and the system font to the
// caller: RebuildDevice deletes the cache but keeps the font.
void DeleteDeviceManagers() {
  DeleteAndClear(gLineBatch);
  DeleteAndClear(gBillboardList);
  DeleteAndClear(gSpriteList);
  DeleteAndClear(gTextQueue);
}

}  // namespace

int InitResources() {
  OpenPackFile();
  MountTextureArchive("data\\tex.dat");
  MountModelArchive("data\\mdl.dat");
  gModelsLoaded = 0;
  ForgetModelFailures();
  MountSoundArchive("data\\snd.dat");

  gPreviousScene = gSceneThisFrame = gCurrentScene = kSceneLogo;
  gDebugOverlay = 0;
  gSceneStep = kSceneSetUp;
  gOverlayAllowed = 0;
  gFramesPerSecond = 0;
  gFramesThisSecond = 0;
  gFrameCounter = 0;
  gInstantFps = 0;
  gFrameDeltaMs = 0;
  gFrameWorkMs = 0;
  // With the clock at 5000, a last frame at 0 makes the first frame due at once; CountFrame then
  // gets a delta of 5000 ms and a rate of 1000 / 5000 = 0.
  gLastFrameTime = 0;
  gScreenWidth = 640.0f;
  gScreenHeight = 480.0f;
  gScaleX = 1.0f;
  gScaleY = 1.0f;
  gLogicRate = 60;
  // Whole-number division: 1000 / 60 gives 16 ms, a little short of a true sixtieth of a second.
  gFrameIntervalMs = 1000u / static_cast<uint32_t>(gLogicRate);
  gMotionDamping = 0.94f;
  gFrameDrawn = 0;
  gExplosionScale = 1.0f;
  gFragmentScale = 1.0f;
  gClearColor[0] = gClearColor[1] = gClearColor[2] = 0;
  ResetCamera();

  CreateDeviceManagers(true);
  LoadSounds();
  return 1;
}

// RunShutdown calls this even when start-up ended before InitResources, so each step has to cope
// with nothing loaded.
void ReleaseResources() {
  ReleaseTitleShip();
  ReleaseRankingShip();
  // The model viewer's model, when the game closes while it is shown.
  ReleaseXFileMesh();
  FreeAllActors();
  ReleaseModelCache();
  DeleteAndClear(gEnvCubeTexture);
  DeleteAndClear(gGridVertexBuffer);
  DeleteAndClear(gFloorVertexBuffer);
  while (UnmountSoundArchive() != 0) {
  }
  while (UnmountModelArchive() != 0) {
  }
  while (UnmountTextureArchive() != 0) {
  }
  DeleteDeviceManagers();
  DeleteAndClear(gSystemFont);
  DeleteAndClear(gTextureCache);
  DeleteAndClear(gPackStream);
}

// The model cache, managers and textures go before CloseGraphics, while their device still exists.
// If no new device can be made the managers stay null, and StepFrame stops before drawing text.
int RebuildDevice() {
  ReleaseModelCache();
  DeleteDeviceManagers();
  DeleteAndClear(gTextureCache);
  CloseGraphics();
  if (OpenGraphics() == 0) {
    ReportError("the graphics device could not be made again: the game ends", 0);
    gHalted = 1;
    plat::RequestClose(gWindow);
    return -1;
  }
  CreateDeviceManagers(false);
  if (gWindowed != 0) {
    // The screen size may have changed, and both the resize and the centring use the outer size
    // worked out here.
    ComputeOuterWindowSize();
    plat::ResizeWindow(gWindow, gWindowOuterWidth, gWindowOuterHeight);
    CentreMainWindow();
    plat::ShowWindow(gWindow, true);
  }
  return 0;
}
