#include "app/scene_table.h"

constexpr SceneEntry gSceneTable[kSceneCount] = {
    {kSceneLogo, RunLogoScene, 1},
    {kSceneTitle, RunTitleScene, 1},
    {kScenePlay, RunPlayScene, 1},
    {kSceneDemoPlay, RunPlayScene, 1},
    {kSceneDemoRecord, RunPlayScene, 1},
    {kSceneRanking, RunRankingScene, 1},
    {kSceneNameEntry, RunRankingScene, 1},
    {kSceneSettings, RunSettingsScene, 1},
    {kSceneReplayBrowser, RunReplayBrowserScene, 1},
    {kSceneSaveReplay, RunSaveReplayScene, 1},
    {kSceneGameOver, RunGameOverScene, 1},
    {kSceneTestMenu, RunTestMenuScene, 1},
    {kSceneOptionMenu, RunOptionMenuScene, 1},
    {kSceneXFileViewer, RunXFileViewerScene, 1},
    {kSceneButtonConfig, RunButtonConfigScene, 1},
    {kSceneEffectViewer, RunEffectViewerScene, 1},
};

namespace {

// Every row stands at its scene's number: a row left out (the table's end is
// then filled with rows of scene 0), added twice or put out of order stops
// the build.
consteval bool RowsFollowTheScenes() {
  for (int i = 0; i < kSceneCount; ++i) {
    if (gSceneTable[i].scene != i) return false;
  }
  return true;
}
static_assert(RowsFollowTheScenes(), "gSceneTable: row i must be scene i, one row for every scene");

}  // namespace
