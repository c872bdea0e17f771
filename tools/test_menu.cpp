// The test menu and the option menu.
#include "tools/test_menu.h"

#include <cstring>

#include "engine/graphics/billboards.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/text_queue.h"
#include "engine/system/frame_state.h"
#include "engine/system/tasks.h"
#include "frontend/menu_cursor.h"
#include "game/model_cache.h"
#include "platform/video.h"
#include "platform/window.h"

// Runs two text menus as scenes that each own a single task. The scene function steps through
// set-up, running and leaving by gSceneStep; while running, RunMenuFrame stores the repeated input
// in gTestMenuInput and then runs the task, which moves the cursor and queues the rows. The test
// menu's task hands its choice back through gTestMenuChoice and gSceneStep, while the option
// menu's scene watches for the leaving button itself. Rows marked "..." name the test menu's own
// scene, which makes them do nothing when picked.
const SceneMenuEntry gTestMenu[kTestMenuRows] = {
    {"Start Game", kScenePlay},    {"X File Viewer", kSceneXFileViewer},
    {"Play Demo", kSceneDemoPlay}, {"Recoading Demo", kSceneDemoRecord},
    {"...", kSceneTestMenu},       {"...", kSceneTestMenu},
    {"...", kSceneTestMenu},       {"...", kSceneTestMenu},
    {"...", kSceneTestMenu},       {"...", kSceneTestMenu},
    {"...", kSceneTestMenu},       {"...", kSceneTestMenu},
    {"...", kSceneTestMenu},       {"...", kSceneTestMenu},
    {"...", kSceneTestMenu},       {"...", kSceneTestMenu},
    {"...", kSceneTestMenu},       {"Make KEY MAP File", kSceneButtonConfig},
    {"Option", kSceneOptionMenu},  {"Exit", kSceneLogo},
};

const char* const gOptionMenuLabels[kTestMenuRows] = {
    "Task Bar", "...", "...", "...", "...", "...", "...", "...", "...", "...",
    "...",      "...", "...", "...", "...", "...", "...", "...", "...", "...",
};

int32_t gTestMenuCursor = 0;
SceneId gTestMenuChoice = kSceneTestMenu;
InputWord gTestMenuInput = 0;

namespace {

// The option menu sets up, runs until B, then goes back to the test menu.
enum OptionMenuPhase : int32_t {
  kOptionMenuEnter = 0,
  kOptionMenuRun = 1,
  kOptionMenuLeave = 2,
};

// Either menu's task starts its blink, runs the menu, and (the test menu's)
// waits once a row is chosen.
enum MenuTaskStep : uint8_t {
  kMenuTaskStart = 0,
  kMenuTaskRun = 1,
  kMenuTaskChosen = 2,
};

// Names the states DrawTestMenu changes, so that the push and the pop around its drawing cover
// both of them.
constexpr RenderStateMask kMenuDrawStates = kMaskCullMode | kMaskLighting;
constexpr char kNowLoading[] = "Now Loading...";

// Kept in the task's local storage and reset when the task starts, unlike gTestMenuCursor, which
// outlives a visit.
struct OptionMenuLocal {
  int32_t cursor;
};

uint16_t Length(const char* text) { return static_cast<uint16_t>(std::strlen(text)); }

// The rows, the cursor row in yellow, and the blinking ">" marker.
void QueueMenuRows(const char* (*labelOf)(int row), int32_t cursor, int32_t* blink) {
  for (int row = 0; row < kTestMenuRows; ++row) {
    const char* label = labelOf(row);
    // Rows are 20 pixels apart from 48 down, so the last, row 19, sits at 428. DrawOptionOnOff
    // repeats this formula to line up with its label.
    const int y = 48 + 20 * row;
    if (row == cursor)
      QueueTextLine(label, 112, y, 255, 255, 0, 0, 1.0f, 1.0f);
    else
      QueueTextLine(label, 112, y, 192, 192, 192, 0, 1.0f, 1.0f);
  }
  // The blink counter belongs to the calling task, which loads it with the period before the first
  // row is drawn.
  if (MenuMarkerShown(blink, kMenuMarkerPeriod)) QueueTextLine(">", 96, 48 + 20 * cursor, 255, 255, 255, 0, 1.0f, 1.0f);
}

// Accepts the configured button or the fixed kInputButton10, so the latter picks a row in the test
// menu and leaves the option menu.
bool PressedSelect(int logicalButton) {
  return (gInputPressed & (gButtonMasks.masks[logicalButton] | kInputButton10)) != 0;
}

// Both menus' set-up: an empty sprite and billboard list, the menu camera,
// the menu's one task and fresh input.
void StartMenuTask(TaskRoutine routine) {
  gSpriteList->ResetSprites();
  gBillboardList->ResetBillboards();
  SetupMenuCamera();
  // Clearing the list before adding leaves the menu's task as the only one from the previous
  // scene's set.
  ResetTasks();
  AddTask(routine);
  ResetInputRepeat();
  gInputEnabled = 1;
}

// ---- Test menu ---------------------------------------------------------------

void StartTestMenuScene() {
  gClearColor[0] = gClearColor[1] = gClearColor[2] = 0;
  SetScreenBrightness(0, 0, 0);
  if (gModelsLoaded == 0) {
    // Right-aligns the text 32 pixels from the edge: on a 640-pixel screen a text 120 wide starts
    // at 488.
    const int x = static_cast<int>(gScreenWidth) - MeasureText(kNowLoading, Length(kNowLoading), 0, 1.0f) - 32;
    QueueTextLine(kNowLoading, x, static_cast<int>(gScreenHeight) - 32, 255, 255, 255, 0, 1.0f, 1.0f);
  }
  // Loading waits for the next call, so the queued message has a frame in which to appear before
  // the load holds things up.
  gSceneStep = kTestMenuEnter;
}

void EnterTestMenu() {
  if (gModelsLoaded == 0) {
    LoadModelCache(kModelPreloadList);
    gModelsLoaded = 1;  // a failed load is not tried again
  }
  gClearColor[0] = gClearColor[1] = gClearColor[2] = 0;
  StartMenuTask(RunTestMenuTask);
  // Drops a request left from before, which would otherwise close the window on the menu's first
  // running frame.
  gEscapeRequest = 0;
  gSceneStep = kTestMenuRun;
}

// The input word must be fetched before the tasks run, since both menu tasks read it from
// gTestMenuInput.
void RunMenuFrame() {
  gTestMenuInput = GetRepeatedInput(0, 20, 3);
  RunTasks();
}

void LeaveTestMenu() {
  gClearColor[0] = gClearColor[1] = gClearColor[2] = 0;
  gCurrentScene = gTestMenuChoice;
  // The scene and its step change together, so the chosen scene begins at its set-up and not at a
  // step number left by this menu.
  gSceneStep = kSceneSetUp;
}

// Leaves as the last row, "Exit", does.
void ExitTestMenu() {
  gTestMenuChoice = static_cast<SceneId>(gTestMenu[kTestMenuRows - 1].scene);
  LeaveTestMenu();
}

void StartTestMenuTask(Task* task) {
  task->counter = kMenuMarkerPeriod;
  task->step = kMenuTaskRun;
}

void DrawTestMenu() {
  // Returning before the push keeps the render state stack balanced, and gFrameDrawn is left
  // untouched when nothing was drawn.
  if (!gDevice->BeginScene()) return;
  PushRenderStates(&kMenuDrawStates);
  gDevice->SetRenderState(plat::kRsCullMode, plat::kCullNone);
  gDevice->SetRenderState(plat::kRsLighting, 0);
  gBillboardList->DrawBillboards();
  gSpriteList->DrawSprites();
  PopRenderStates(&kMenuDrawStates);
  gDevice->EndScene();
  gFrameDrawn = 1;
}

void RunTestMenuFrame(Task* task) {
  // The cursor moves before the button is tested, so a press in the same frame picks the row just
  // moved to.
  MoveMenuCursor(&gTestMenuCursor, gTestMenuInput, kTestMenuRows);
  if (PressedSelect(kButtonA)) {
    gTestMenuChoice = static_cast<SceneId>(gTestMenu[gTestMenuCursor].scene);
    // A "..." row leads back to the current scene, so it is ignored and the menu keeps running.
    if (gTestMenuChoice != gCurrentScene) {
      gSceneStep = kTestMenuLeave;
      // Parks the task so that it cannot choose again; the rest of this frame is still drawn, and
      // the scene leaves on its next call.
      task->step = kMenuTaskChosen;
    }
  }
  if (gEscapeRequest != 0) plat::RequestClose(gWindow);
  QueueTextLine("Test Menu", 265, 17, 255, 64, 48, 0, 1.0f, 1.0f);
  QueueTextLine("Version 1.05", 448, 32, 192, 192, 192, 2, 0.8f, 0.8f);
  QueueMenuRows([](int row) { return gTestMenu[row].label; }, gTestMenuCursor, &task->counter);
  DrawTestMenu();
}

// ---- Option menu ---------------------------------------------------------------

void EnterOptionMenu() {
  gClearColor[0] = gClearColor[1] = gClearColor[2] = 40;
  StartMenuTask(RunOptionMenuTask);
  gSceneStep = kOptionMenuRun;
}

void RunOptionMenuFrame(Task* task) {
  OptionMenuLocal* local = TaskLocal<OptionMenuLocal>(task);
  MoveMenuCursor(&local->cursor, gTestMenuInput, kTestMenuRows);
  // Only the first row has a setting behind it; on the others left and right change nothing.
  if (local->cursor == 0) {
    // The directions match the screen, where ON stands left of OFF. Right is tested first and wins
    // if both are held, and holding a direction merely stores the same value again.
    if ((gInputHeld & kInputRight) != 0)
      gDebugOverlay = 0;
    else if ((gInputHeld & kInputLeft) != 0)
      gDebugOverlay = 1;
  }
  QueueMenuRows([](int row) { return gOptionMenuLabels[row]; }, local->cursor, &task->counter);
  DrawTaskBarOption();
}

// The option menu's first frame starts on its first row and runs.
void StartOptionMenuTask(Task* task) {
  TaskLocal<OptionMenuLocal>(task)->cursor = 0;
  task->counter = kMenuMarkerPeriod;
  task->step = kMenuTaskRun;
  RunOptionMenuFrame(task);
}

void RunOptionMenuSceneFrame() {
  RunMenuFrame();
  // Tested after the tasks, so the menu still handles this frame fully and leaves on the next
  // call.
  if (PressedSelect(kButtonB)) gSceneStep = kOptionMenuLeave;
}

void LeaveOptionMenu() {
  gCurrentScene = kSceneTestMenu;
  // Goes back to the test menu's first phase, which sets its task and camera up again; the cursor
  // there still stands on the row that was picked.
  gSceneStep = kTestMenuStart;
}

}  // namespace

void RunTestMenuScene() {
  switch (gSceneStep) {
    case kTestMenuStart:
      StartTestMenuScene();
      break;
    case kTestMenuEnter:
      EnterTestMenu();
      break;
    case kTestMenuRun:
      RunMenuFrame();
      break;
    case kTestMenuLeave:
      LeaveTestMenu();
      break;
    default:  // no other phase is set; a release build leaves as Exit does
      ReportUnknownSceneStep();
      ExitTestMenu();
      break;
  }
}

void RunTestMenuTask(Task* task) {
  switch (task->step) {
    case kMenuTaskStart:
      StartTestMenuTask(task);
      break;
    case kMenuTaskRun:
      RunTestMenuFrame(task);
      break;
    case kMenuTaskChosen:  // a row was chosen: the scene leaves, the task waits
      break;
    default:  // no other step is set
      ReportUnknownTaskStep(task);
      break;
  }
}

void RunOptionMenuScene() {
  switch (gSceneStep) {
    case kOptionMenuEnter:
      EnterOptionMenu();
      break;
    case kOptionMenuRun:
      RunOptionMenuSceneFrame();
      break;
    case kOptionMenuLeave:
      LeaveOptionMenu();
      break;
    default:  // no other phase is set; a release build leaves
      ReportUnknownSceneStep();
      LeaveOptionMenu();
      break;
  }
}

void RunOptionMenuTask(Task* task) {
  switch (task->step) {
    case kMenuTaskStart:
      StartOptionMenuTask(task);
      break;
    case kMenuTaskRun:
      RunOptionMenuFrame(task);
      break;
    default:  // no other step is set
      ReportUnknownTaskStep(task);
      break;
  }
}

// Calls gDevice directly, so the device must exist before either menu is entered. The result is 1
// in every case, and StartMenuTask ignores it.
int SetupMenuCamera() {
  SetCamera(0.0f, 0.0f, 150.0f, 0.0f, 0.0f, 0.0f);
  gDevice->SetMaterial(gDefaultMaterial);
  return 1;
}

// Row 0 here has to agree with the "Task Bar" label's place and with the cursor test in
// RunOptionMenuFrame.
void DrawTaskBarOption() { DrawOptionOnOff(gDebugOverlay, 0); }

void DrawOptionOnOff(int value, int row) {
  const int y = 48 + 20 * row;
  // The setting in force is bright and the other dim: 0 gives ON 96 and OFF 240, and any nonzero
  // value swaps them.
  const uint8_t on = value != 0 ? 240 : 96;
  const uint8_t off = value != 0 ? 96 : 240;
  QueueTextLine("ON", 448, y, on, on, on, 0, 1.0f, 1.0f);
  QueueTextLine("OFF", 496, y, off, off, off, 0, 1.0f, 1.0f);
}
