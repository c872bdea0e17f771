// The application frame's globals.
#pragma once

#include <cstdint>

enum SceneId : uint8_t {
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

extern SceneId gCurrentScene;
