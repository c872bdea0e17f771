#include "app/scene_table.h"

const SceneEntry gSceneTable[kSceneCount] = {
    {RunLogoScene, 1},          {RunTitleScene, 1},       {RunPlayScene, 1},         {RunPlayScene, 1},
    {RunPlayScene, 1},          {RunRankingScene, 1},     {RunRankingScene, 1},      {RunSettingsScene, 1},
    {RunReplayBrowserScene, 1}, {RunSaveReplayScene, 1},  {RunGameOverScene, 1},     {RunTestMenuScene, 1},
    {RunOptionMenuScene, 1},    {RunXFileViewerScene, 1}, {RunButtonConfigScene, 1}, {RunEffectViewerScene, 1},
};
