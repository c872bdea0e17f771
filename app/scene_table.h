// The scene table: one row per scene number, the function that runs the scene
// each frame and whether the developer frame-rate overlay may show.
#pragma once

#include <cstdint>

#include "engine/system/frame_state.h"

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
