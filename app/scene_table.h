// The scene table: one row per scene number, the function that runs the scene
// each frame and whether the developer frame-rate overlay may show.
#pragma once

#include <cstdint>

using SceneId = uint8_t;

enum : SceneId {
  kSceneLogo = 0,
  kSceneTitle = 1,
  kScenePlay = 2,
  kSceneDemoPlay = 3,
  kSceneDemoRecord = 4,
  kSceneRanking = 5,
  kSceneNameEntry = 6,
  kSceneSettings = 7,
  kSceneReplayBrowser = 8,
  kSceneSaveReplay = 9,
  kSceneGameOver = 10,
  kSceneTestMenu = 11,
  kSceneOptionMenu = 12,
  kSceneXFileViewer = 13,
  kSceneButtonConfig = 14,
  kSceneEffectViewer = 15,
};

constexpr int kSceneCount = 16;

using SceneFunction = void (*)();

struct SceneEntry {
  SceneFunction function;
  int32_t overlayAllowed;
};

extern const SceneEntry gSceneTable[kSceneCount];

// The scene functions named by the table.
void RunLogoScene();
void RunTitleScene();
void RunPlayScene();
void RunRankingScene();
void RunSettingsScene();
void RunReplayBrowserScene();
void RunSaveReplayScene();
void RunGameOverScene();
void RunTestMenuScene();
void RunOptionMenuScene();
void RunXFileViewerScene();
void RunButtonConfigScene();
void RunEffectViewerScene();
