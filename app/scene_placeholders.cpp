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

// Stand-ins: the other scenes return to the title.
void RunTestMenuScene() { GoToScene(kSceneTitle); }
void RunOptionMenuScene() { GoToScene(kSceneTitle); }
