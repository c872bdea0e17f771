// The scene table: one row per scene number, the function that runs the scene
// each frame and whether the developer frame-rate overlay may show.
#pragma once

#include <cstdint>

#include "engine/system/frame_state.h"

using SceneFunction = void (*)();

// A row names its own scene, so that the table is checked against the scene
// numbers when it is built: row i is scene i, and no scene goes without a row.
struct SceneEntry {
  SceneId scene;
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
