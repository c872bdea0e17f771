// The button-configuration screen.
#include "frontend/button_config.h"

#include <cstring>

#include "engine/graphics/billboards.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/system_font.h"
#include "engine/graphics/text_queue.h"
#include "engine/system/error_hook.h"
#include "engine/system/frame_state.h"
#include "engine/system/tasks.h"
#include "frontend/title.h"
#include "platform/files_atomic.h"
#include "platform/maths.h"
#include "platform/video.h"

std::FILE* gButtonFile = nullptr;
int32_t gCapturedMasks[kButtonCount] = {};
int32_t gCaptureIndex = 0;
int32_t gButtonPanelSprite = -1;
int32_t gControllerSprites[2] = {-1, -1};

// Indexed by gCaptureIndex, so the order must match gCapturedMasks. Some literals are split after
// \x82 because a hex escape takes in every hex digit that follows it: joined to the next letter a
// or b it would read as one oversized escape instead of two bytes.
const char* const gButtonPrompts[kButtonCount] = {
    // Ａボタンに設定するボタンを押してください, then the same for Ｂ, Ｃ, Ｘ, Ｙ, Ｚ, Ｌ and Ｒ.
    "\x82`\x83{\x83^\x83\x93\x82\xc9\x90\xdd\x92\xe8\x82\xb7\x82\xe9\x83{\x83^"
    "\x83\x93\x82\xf0\x89\x9f\x82\xb5\x82\xc4"
    "\x82\xad\x82\xbe\x82\xb3\x82\xa2",
    "\x82"
    "a\x83{\x83^\x83\x93\x82\xc9\x90\xdd\x92\xe8\x82\xb7\x82\xe9\x83{\x83^"
    "\x83\x93\x82\xf0\x89\x9f\x82\xb5\x82"
    "\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2",
    "\x82"
    "b\x83{\x83^\x83\x93\x82\xc9\x90\xdd\x92\xe8\x82\xb7\x82\xe9\x83{\x83^"
    "\x83\x93\x82\xf0\x89\x9f\x82\xb5\x82"
    "\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2",
    "\x82w\x83{\x83^\x83\x93\x82\xc9\x90\xdd\x92\xe8\x82\xb7\x82\xe9\x83{\x83^"
    "\x83\x93\x82\xf0\x89\x9f\x82\xb5\x82\xc4"
    "\x82\xad\x82\xbe\x82\xb3\x82\xa2",
    "\x82x\x83{\x83^\x83\x93\x82\xc9\x90\xdd\x92\xe8\x82\xb7\x82\xe9\x83{\x83^"
    "\x83\x93\x82\xf0\x89\x9f\x82\xb5\x82\xc4"
    "\x82\xad\x82\xbe\x82\xb3\x82\xa2",
    "\x82y\x83{\x83^\x83\x93\x82\xc9\x90\xdd\x92\xe8\x82\xb7\x82\xe9\x83{\x83^"
    "\x83\x93\x82\xf0\x89\x9f\x82\xb5\x82\xc4"
    "\x82\xad\x82\xbe\x82\xb3\x82\xa2",
    "\x82k\x83{\x83^\x83\x93\x82\xc9\x90\xdd\x92\xe8\x82\xb7\x82\xe9\x83{\x83^"
    "\x83\x93\x82\xf0\x89\x9f\x82\xb5\x82\xc4"
    "\x82\xad\x82\xbe\x82\xb3\x82\xa2",
    "\x82q\x83{\x83^\x83\x93\x82\xc9\x90\xdd\x92\xe8\x82\xb7\x82\xe9\x83{\x83^"
    "\x83\x93\x82\xf0\x89\x9f\x82\xb5\x82\xc4"
    "\x82\xad\x82\xbe\x82\xb3\x82\xa2",
};

namespace {

// The scene sets up, runs until the last button is taken or the tenth
// button is pressed, then goes back to the scene it came from.
enum ButtonConfigPhase : int32_t {
  kPhaseSetUp = 0,
  kPhaseCapture = 1,
  kPhaseLeave = 2,
};

// The task makes the screen's sprites, then takes one button a press.
enum ButtonTaskStep : uint8_t {
  kButtonTaskSetUp = 0,
  kButtonTaskCapture = 1,
};

// Same order as gButtonPrompts. These go through the text queue, the others through the system
// font, so both tables need changing together.
const char* const kBitmapPrompts[kButtonCount] = {
    "Press A Button.", "Press B Button.", "Press C Button.", "Press X Button.",
    "Press Y Button.", "Press Z Button.", "Press L Button.", "Press R Button.",
};

// 初期状態のボタン配置
const char kLayoutTitle[] = "\x8f\x89\x8a\xfa\x8f\xf3\x91\xd4\x82\xcc\x83{\x83^\x83\x93\x94z\x92u";

const AnimFrame kPanelFrame = {.uRight = 1.0f, .vBottom = 1.0f, .width = 344.0f, .height = 32.0f};
const AnimFrame kControllerFrame = {.uRight = 1.0f, .vBottom = 1.0f, .width = 100.0f, .height = 100.0f};

// The corners of the controller halves in strip order: top-left,
// bottom-left, top-right, bottom-right.
const float kControllerCorners[2][4][2] = {
    {{244.0f, 104.0f}, {180.0f, 240.0f}, {436.0f, 104.0f}, {228.0f, 256.0f}},
    {{244.0f, 104.0f}, {452.0f, 256.0f}, {436.0f, 104.0f}, {500.0f, 240.0f}},
};

// The text holds one letter and its terminator, and is queued with a length of 1. The position is
// in the same screen coordinates as the controller's corners, so moving the controller means
// moving the letters.
struct ButtonLetter {
  char text[2];
  int16_t x, y;
  uint8_t r, g, b;
  float scale;
};

const ButtonLetter kButtonLetters[kButtonCount] = {
    {"A", 373, 170, 255, 0, 0, 1.5f},   {"B", 398, 165, 255, 0, 0, 1.5f},   {"C", 423, 160, 255, 0, 0, 1.5f},
    {"X", 368, 150, 255, 128, 0, 1.2f}, {"Y", 393, 145, 255, 128, 0, 1.2f}, {"Z", 418, 140, 255, 128, 0, 1.2f},
    {"L", 248, 104, 255, 255, 0, 1.5f}, {"R", 420, 104, 255, 255, 0, 1.5f},
};

int32_t gCaptureFinished = 0;  // the eighth button was captured this visit

// Spawned with a null first argument and a single frame, so the look comes from the colour set
// here. Returns the slot index for later calls.
int SpawnPlainSprite(const AnimFrame* frame, float r, float g, float b, float x, float y) {
  const int index = gSpriteList->SpawnSprite(nullptr, frame, 1, 0, 0);
  gSpriteList->SetSpriteColor(index, r, g, b);
  gSpriteList->SetSpritePosition(index, x, y);
  gSpriteList->SetSpriteFrame(index, 0);
  return index;
}

// The masks are laid out byte by byte, lowest first, so the file does not depend on the machine's
// byte order: a mask of 0x210 is stored as 10 02 00 00.
void WriteButtonFile() {
  plat::AtomicFile file;
  if (!OpenSave(file, kButtonFileName, "ボタン変更ファイルオープンに失敗")) return;
  // The stream is borrowed from the AtomicFile, so gButtonFile is set back to null before the
  // commit and is not closed here, unlike the handle in ReadButtonFileBack.
  gButtonFile = file.Stream();
  unsigned char bytes[kButtonCount * 4];
  for (int i = 0; i < kButtonCount; ++i) {
    const uint32_t v = static_cast<uint32_t>(gCapturedMasks[i]);
    for (int k = 0; k < 4; ++k) bytes[4 * i + k] = static_cast<unsigned char>(v >> (8 * k));
  }
  std::fwrite(bytes, sizeof bytes, 1, gButtonFile);
  gButtonFile = nullptr;
  CommitSave(file, kButtonFileName, "ボタン変更ファイル書き込みに失敗");  // after a failed write the old file stays
}

// Unlike the start-up load, a file that cannot be opened here gives the
// default masks.
void ReadButtonFileBack() {
  gButtonFile = OpenFileToLoad(kButtonFileName);
  if (gButtonFile == nullptr) {
    SetDefaultButtonMasks();
    return;
  }
  ReadButtonMaskFile(gButtonFile);
  std::fclose(gButtonFile);
  gButtonFile = nullptr;
}

// Runs on the task's first frame and draws nothing; the first press can be taken on the frame
// after. Clearing the masks and the index here makes each visit start again at the first button,
// whatever an earlier visit left behind.
void StartButtonConfig(Task* task) {
  gButtonPanelSprite = SpawnPlainSprite(&kPanelFrame, 0.1f, 0.1f, 0.1f, 112.0f, 376.0f);
  for (int half = 0; half < 2; ++half) {
    const int index = SpawnPlainSprite(&kControllerFrame, 0.3f, 0.3f, 0.6f, 0.0f, 0.0f);
    // The halves are slanted shapes placed by their four corners, so the position they were
    // spawned with is just 0, 0.
    gSpriteList->SetSpriteFlags(index, kSpriteCorners);
    const float(*c)[2] = kControllerCorners[half];
    gSpriteList->SetSpriteCorners(index, c[0], c[1], c[2], c[3]);
    gControllerSprites[half] = index;
  }
  for (int32_t& mask : gCapturedMasks) mask = 0;
  gCaptureIndex = 0;
  task->step = kButtonTaskCapture;
}

// Takes the whole pressed word, so two buttons going down in the same frame become one mask: 0x10
// and 0x20 give 0x30. The index check keeps a press after the last button from writing past the
// array. The eighth press saves the masks and loads them back, which is what puts them in force;
// leaving sooner changes neither the file nor the live masks.
void CaptureButton() {
  if (gInputPressed == 0 || gCaptureIndex >= kButtonCount) return;
  gCapturedMasks[gCaptureIndex] = gInputPressed;
  gCaptureIndex += 1;
  if (gCaptureIndex < kButtonCount) return;
  WriteButtonFile();
  ReadButtonFileBack();
  gCaptureFinished = 1;
}

void DrawButtonConfigScreen() {
  if (!gDevice->BeginScene()) return;
  gBillboardList->DrawBillboards();
  gSpriteList->DrawSprites();
  gSystemFont->DrawSystemText(kLayoutTitle, 260, 80, 0xFF909090u);
  // After the eighth capture the index equals kButtonCount, one past the prompts, so the last
  // frame is drawn without one.
  if (gCaptureIndex < kButtonCount) gSystemFont->DrawSystemText(gButtonPrompts[gCaptureIndex], 120, 384, 0xFFFFC0C0u);
  gDevice->EndScene();
  gFrameDrawn = 1;
}

void RunButtonConfigFrame() {
  for (const ButtonLetter& letter : kButtonLetters) {
    gTextQueue->QueueText(letter.text, 1, letter.x, letter.y, letter.r, letter.g, letter.b, 0, 255, letter.scale,
                          letter.scale, 255, 0, 0);
  }
  // Queued before the press is taken, so on the frame of a press this prompt still names the
  // button just set, while the system-font prompt drawn after CaptureButton already asks for the
  // next.
  if (gCaptureIndex < kButtonCount) {
    const char* prompt = kBitmapPrompts[gCaptureIndex];
    gTextQueue->QueueText(prompt, static_cast<uint16_t>(std::strlen(prompt)), 120, 320, 255, 192, 192, 1, 255, 1.2f,
                          1.2f, 255, 0, 0);
  }
  CaptureButton();
  DrawButtonConfigScreen();
}

void StartButtonConfigScene() {
  gClearColor[0] = gClearColor[1] = gClearColor[2] = 0;
  gSystemFont->CreateSystemFont(gDevice, 8, 16);
  gSpriteList->ResetSprites();
  gBillboardList->ResetBillboards();
  SetupButtonConfigCamera();
  // The reset must come before AddTask, or it would free the new task. The sprites are likewise
  // cleared before the task's first run spawns its own.
  ResetTasks();
  AddTask(RunButtonConfigTask);
  ResetInputRepeat();
  gInputEnabled = 1;
  gCaptureFinished = 0;
  gSceneStep = kPhaseCapture;
}

void RunButtonConfigSceneFrame() {
  RunTasks();
  // Tested after RunTasks, so the flag raised by the eighth press ends the scene in the same
  // frame. The tenth button is seen by the capture task first, but its mask reaches the file just
  // when it was the eighth press.
  if ((gInputPressed & kInputButton10) != 0 || gCaptureFinished != 0) gSceneStep = kPhaseLeave;
}

void LeaveButtonConfigScene() {
  // Pairs with CreateSystemFont in the set-up; a new way out of the scene has to pass through here
  // to release the font.
  gSystemFont->ReleaseSystemFont();
  gCurrentScene = gPreviousScene;
  gTitleMenuOpen = 1;
  gSceneStep = kSceneSetUp;
}

}  // namespace

// One phase runs per call, so the set-up frame runs no task and the leaving frame draws nothing.
void RunButtonConfigScene() {
  switch (gSceneStep) {
    case kPhaseSetUp:
      StartButtonConfigScene();
      break;
    case kPhaseCapture:
      RunButtonConfigSceneFrame();
      break;
    case kPhaseLeave:
      LeaveButtonConfigScene();
      break;
    default:  // no other phase is set; a release build leaves
      ReportUnknownSceneStep();
      LeaveButtonConfigScene();
      break;
  }
}

void RunButtonConfigTask(Task* task) {
  switch (task->step) {
    case kButtonTaskSetUp:
      StartButtonConfig(task);
      break;
    case kButtonTaskCapture:
      RunButtonConfigFrame();
      break;
    default:  // no other step is set
      ReportUnknownTaskStep(task);
      break;
  }
}

// Builds the view from the current camera eye and target with y up, and a 60 degree field of view
// with depths from 0.1 to 500. Both matrices are kept in the globals as well as given to the
// device, so the two agree.
int SetupButtonConfigCamera() {
  gViewMatrix = MatrixLookAtLH(gCameraEye, gCameraTarget, Vec3(0.0f, 1.0f, 0.0f));
  gDevice->SetTransform(plat::kTransformView, gViewMatrix);
  // The client area of the main window is the back buffer's size.
  gProjectionMatrix = MatrixPerspectiveFovLH(kPi / 3.0f, gScreenWidth / gScreenHeight, 0.1f, 500.0f);
  gDevice->SetTransform(plat::kTransformProjection, gProjectionMatrix);
  return 1;
}
