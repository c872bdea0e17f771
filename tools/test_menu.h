// The developer menus: the test menu (scene 11), which starts a game, the
// model viewer, the demo in playback or recording, the button configuration,
// the option menu or a restart at the logo, and the option menu (scene 12)
// with the "Task Bar" switch.
#pragma once

#include <cstdint>

#include "engine/input/input.h"
#include "engine/system/frame_state.h"

struct Task;

constexpr int kTestMenuRows = 20;

extern const SceneMenuEntry gTestMenu[kTestMenuRows];
extern const char* const gOptionMenuLabels[kTestMenuRows];

extern int32_t gTestMenuCursor;   // 0..19, kept between visits
extern SceneId gTestMenuChoice;   // the scene of the picked row
extern InputWord gTestMenuInput;  // the frame's repeated input of both menus

// The test menu shows "Now Loading..." for a frame, loads the models and
// sets up, runs until a row is chosen, then leaves for the chosen scene.
enum TestMenuPhase : int32_t {
  kTestMenuStart = 0,
  kTestMenuEnter = 1,
  kTestMenuRun = 2,
  kTestMenuLeave = 3,
};

void RunTestMenuScene();
void RunOptionMenuScene();
void RunTestMenuTask(Task* task);
void RunOptionMenuTask(Task* task);
int SetupMenuCamera();
void DrawTaskBarOption();
void DrawOptionOnOff(int value, int row);
