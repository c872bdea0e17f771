// Stand-ins for the scenes that are not written yet. Each one is only enough
// to move between the logo, the title and play; the real scene replaces it.
#include "app/app.h"
#include "app/scene_table.h"

namespace {
void GoToScene(SceneId scene) {
  gCurrentScene = scene;
  gSceneStep = 0;
}
}  // namespace

// Stand-in: the logo goes straight to the title.
void RunLogoScene() { GoToScene(kSceneTitle); }

// Stand-in: the title clears the cancel request on entry.
void RunTitleScene() {
  if (gSceneStep == 0) {
    gEscapeRequest = 0;
    gSceneStep = 1;
  }
}

// Stand-ins: the other scenes return to the title.
void RunRankingScene() { GoToScene(kSceneTitle); }
void RunSettingsScene() { GoToScene(kSceneTitle); }
void RunReplayBrowserScene() { GoToScene(kSceneTitle); }
void RunSaveReplayScene() { GoToScene(kSceneTitle); }
void RunGameOverScene() { GoToScene(kSceneTitle); }
void RunTestMenuScene() { GoToScene(kSceneTitle); }
void RunOptionMenuScene() { GoToScene(kSceneTitle); }
void RunXFileViewerScene() { GoToScene(kSceneTitle); }
void RunButtonConfigScene() { GoToScene(kSceneTitle); }
void RunEffectViewerScene() { GoToScene(kSceneTitle); }
