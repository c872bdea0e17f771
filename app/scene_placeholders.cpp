// Stand-ins for the scenes that are not written yet. Each one is only enough
// to move between the logo, the title and play; the real scene replaces it.
#include "app/app.h"
#include "app/scene_table.h"
#include "engine/graphics/text_queue.h"
#include "engine/input/input.h"
#include "engine/system/tasks.h"

namespace {
void GoToScene(SceneId scene) {
  gCurrentScene = scene;
  gSceneStep = 0;
}
}  // namespace

// Stand-in: the logo goes straight to the title.
void RunLogoScene() { GoToScene(kSceneTitle); }

// Stand-in: the title shows the game's name and starts a game when A is
// pressed; Esc on the title closes the program (the window procedure).
void RunTitleScene() {
  static const char kName[] = "Korvandrake";
  if (gSceneStep == 0) {
    gEscapeRequest = 0;
    ResetTasks();
    ResetInputRepeat();
    gInputEnabled = 1;
    gSceneStep = 1;
  }
  if (gTextQueue != nullptr) {
    const uint16_t length = sizeof kName - 1;
    int16_t x = static_cast<int16_t>(320 - MeasureText(kName, length, 1, 2.0f) / 2);
    gTextQueue->QueueText(kName, length, x, 224, 255, 255, 255, 1, 255, 2.0f, 2.0f, 0, 0, 0);
  }
  if ((gInputPressed & gButtonMasks.masks[kButtonA]) != 0) GoToScene(kScenePlay);
}

// Stand-ins: the other scenes return to the title.
void RunGameOverScene() { GoToScene(kSceneTitle); }
void RunTestMenuScene() { GoToScene(kSceneTitle); }
void RunOptionMenuScene() { GoToScene(kSceneTitle); }
void RunXFileViewerScene() { GoToScene(kSceneTitle); }
void RunEffectViewerScene() { GoToScene(kSceneTitle); }
