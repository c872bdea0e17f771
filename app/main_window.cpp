// The main window, its window procedure and the cursor.
#include <string>
#include <vector>

#include "app/app.h"
#include "engine/audio/cd_audio.h"
#include "engine/input/input.h"
#include "engine/system/error_hook.h"
#include "frontend/settings.h"
#include "platform/input.h"
#include "platform/instance_lock.h"
#include "platform/window.h"

namespace {

constexpr const char* kWindowClassName = "Korvand Window";
constexpr const char* kWindowTitle = "Korvandrake";

// Losing activation halts frames and minimises the window, and gAppActive at 0 makes
// RunMessageLoop block on WaitMessage instead of pacing frames. The pad is released and taken back
// with the same message, and passed over when gPadDevice is null.
void OnActivate(intptr_t state) {
  if (state == plat::kActivateInactive) {
    gAppActive = 0;
    gHalted = 1;
    gMinimized = 1;
    plat::MinimizeWindow(gWindow);
  } else if (state == plat::kActivateActive || state == plat::kActivateClickActive) {
    gAppActive = 1;
    gHalted = 0;
    gMinimized = 0;
  }
  if (gPadDevice != nullptr) {
    if (state == plat::kActivateInactive) {
      gPadDevice->Unacquire();
    } else {
      gPadDevice->Acquire();
    }
  }
}

// The first key-down clears gEscapeReleased and the key-up in MainWindowProc sets it again, so the
// repeated key-downs of a held key do nothing. On the title Escape ends the game; in other scenes
// it leaves a request in gEscapeRequest.
void OnEscapeDown() {
  if (gEscapeReleased == 0) return;
  if (gCurrentScene == kSceneTitle) {
    gHalted = 1;
    plat::RequestClose(gWindow);
  } else {
    gEscapeRequest = 1;
  }
  gEscapeReleased = 0;
}

}  // namespace

plat::Cursor* gArrowCursor = nullptr;

// The session's lock stands for one game window on the desktop; the data
// folder's keeps two copies from saving over one folder's files, whatever
// session or machine each runs in. Either held elsewhere ends this copy; one
// that cannot be had is said, a line for each, and the game starts without it.
int IsFirstInstance() {
  struct Lock {
    plat::InstanceLockResult (*acquire)(const char* className, std::string* problem);
    std::string path;
  };
  const Lock locks[] = {{plat::AcquireInstanceLock, plat::InstanceLockPath(kWindowClassName)},
                        {plat::AcquireDataFolderLock, plat::DataFolderLockName(kWindowClassName)}};
  // The lines wait here until both locks have been tried. If the first is unusable and the second
  // is held elsewhere, the early return drops the first's line and the message about the running
  // copy stands alone.
  std::vector<std::string> unusable;
  for (const Lock& lock : locks) {
    std::string problem;
    switch (lock.acquire(kWindowClassName, &problem)) {
      case plat::kLockHeldElsewhere:
        ReportError("Korvandrake is already running: this copy ends", 0);
        return 0;
      case plat::kLockUnusable:
        unusable.push_back("the lock against a second copy, " + lock.path + ", cannot be used (" + problem +
                           "): the game starts without it");
        break;
      default:
        break;
    }
  }
  for (const std::string& line : unusable) ReportError(line.c_str(), -1);
  return 1;
}

// The frame counts on both sides, the caption once. A client area of 640 by 480 with a frame 3
// thick and a caption of 20 gives 646 by 506.
void ComputeOuterWindowSize() {
  gWindowOuterWidth = static_cast<int32_t>(gScreenWidth) + 2 * plat::GetDialogFrameWidth();
  gWindowOuterHeight =
      static_cast<int32_t>(gScreenHeight) + 2 * plat::GetDialogFrameHeight() + plat::GetCaptionHeight();
}

// Uses the sizes ComputeOuterWindowSize left behind, so that has to run first. On a screen 1920
// wide, a window 646 wide goes to 960 - 323 = 637.
void CentreMainWindow() {
  plat::MoveWindow(gWindow, plat::GetScreenWidth() / 2 - gWindowOuterWidth / 2,
                   plat::GetScreenHeight() / 2 - gWindowOuterHeight / 2);
}

int CreateMainWindow() {
  ComputeOuterWindowSize();
  gWindow = plat::OpenWindow(kWindowClassName, kWindowTitle, gWindowOuterWidth, gWindowOuterHeight, MainWindowProc);
  if (gWindow == nullptr) return 0;
  gArrowCursor = plat::GetArrowCursor();
  // A full-screen window is not shown yet; RunStartup does that after the device and resources are
  // made.
  if (gWindowed != 0) {
    CentreMainWindow();
    plat::ShowWindow(gWindow, true);
  }
  plat::RemoveMaximizeBox(gWindow);
  return 1;
}

intptr_t MainWindowProc(const plat::Message& message) {
  switch (message.kind) {
    case plat::kMsgActivate:
      OnActivate(message.wParam);
      return 0;
    case plat::kMsgSize:
      if (message.wParam == plat::kSizeMinimized) gMinimized = 1;
      if (message.wParam == plat::kSizeRestored) gMinimized = 0;
      return 0;
    case plat::kMsgPaint:
      return 0;  // nothing is drawn here
    case plat::kMsgClose:
      // Closing takes two messages: this one posts kMsgDestroy, which posts the quit message that
      // ends RunMessageLoop. CloseInput runs for both and again in RunShutdown, so it has to stand
      // repeated calls.
      gHalted = 1;
      CloseInput();
      plat::PostMessage(message.window, plat::kMsgDestroy);
      return 0;
    case plat::kMsgDestroy:
      CloseInput();
      plat::PostQuitMessage(0);
      return 0;
    case plat::kMsgSetCursor:
      if (gWindowed != 0 || gHalted != 0) {
        plat::SetCursor(gArrowCursor);
      } else {
        plat::SetCursor(nullptr);
      }
      return 1;
    case plat::kMsgGetMinMaxInfo: {
      // lParam carries the address of a structure to fill in; these limits keep the window from
      // being dragged larger than its outer size.
      auto* info = reinterpret_cast<plat::MinMaxInfo*>(message.lParam);
      info->maxTrackWidth = gWindowOuterWidth;
      info->maxTrackHeight = gWindowOuterHeight;
      return 0;
    }
    case plat::kMsgKeyDown:
      if (message.wParam == plat::kKeyEscape) OnEscapeDown();
      return 0;
    case plat::kMsgKeyUp:
      if (message.wParam == plat::kKeyEscape) gEscapeReleased = 1;
      return 0;
    case plat::kMsgMoving:
      return 0;
    case plat::kMsgCdNotify:
      // A track that played to its end is started again, so the music loops.
      if (message.wParam == plat::kCdNotifySuccessful) PlayCdTrack(gCurrentCdTrack);
      return 0;
    default:
      return plat::DefaultWindowProc(message);
  }
}

void RefreshMainWindow() {
  plat::UpdateWindow(gWindow);
  HideCursorInFullScreen();
}

void HideCursorInFullScreen() {
  // A windowed game keeps its focus and pointer untouched, even when a device reset calls this.
  if (gWindowed != 0) return;
  plat::SetFocus(gWindow);
  plat::SetCursorPos(gWindow, static_cast<int>(gScreenWidth), static_cast<int>(gScreenHeight));
  plat::SetCursor(nullptr);
  while (plat::ShowCursor(false) > 0) {
  }
}
