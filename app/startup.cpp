// Start-up, the message loop and shutdown.
#include "app/app.h"
#include "engine/audio/cd_audio.h"
#include "engine/audio/sound.h"
#include "engine/graphics/device.h"
#include "engine/input/input.h"
#include "engine/system/error_hook.h"
#include "frontend/settings.h"
#include "platform/end_requests.h"
#include "platform/files.h"
#include "platform/video.h"
#include "platform/window.h"

void InstallAppServices() {
  gRecreateDeviceHook = RebuildDevice;
  gUpdateMainWindowHook = RefreshMainWindow;
  plat::SetFileReportHook(ReportRefusedFile);
}

int RunStartup() {
  InstallAppServices();
  if (IsFirstInstance() == 0) return 0;
  LoadSettings();
  // A request to end before there is a window ends the start-up here; one
  // that comes later closes the window from the message loop.
  if (plat::EndRequested()) return 0;
  if (CreateMainWindow() == 0) {
    plat::ShowMessageBox(nullptr, "ウィンドウの初期化に失敗しました", plat::WhyNoWindow());
    return 0;
  }
  // Without sound, input devices, mixer or CD the game still runs.
  OpenAudio();
  OpenInput();
  OpenMixer();
  OpenCdAudio();
  if (OpenGraphics() == 0) {
    if (gDeviceErrorShown == 0 && !plat::DeviceGivenUpForEnd()) {
      plat::ShowMessageBox(gWindow, "DirectX の初期化に失敗しました");
    }
    return 0;
  }
  InitResources();
  StartFpsTimer();
  plat::ShowWindow(gWindow, true);
  UpdateMainWindow();
  return 1;
}

// While active, an empty queue runs a frame once one is due; until then the
// loop sleeps, woken by the next message or when the frame falls due.
int RunMessageLoop() {
  plat::Message message{nullptr, plat::kMsgNone, 0, 0};
  plat::PeekMessage(&message, false);
  while (message.kind != plat::kMsgQuit) {
    bool taken = true;
    if (gAppActive != 0) {
      taken = plat::PeekMessage(&message, true);
      if (!taken) {
        if (MsUntilFrameDue() > 0) taken = plat::WaitMessageUntil(&message, FrameDueTime());
      }
    } else {
      plat::WaitMessage(&message);
    }
    if (!taken) {
      StepFrame();
      continue;
    }
    if (message.kind == plat::kMsgQuit) break;
    plat::DispatchMessage(message);
  }
  return static_cast<int>(message.wParam);
}

void RunShutdown() {
  StopFpsTimer();
  ReleaseResources();
  CloseCdAudio();
  RestoreMasterVolume();
  CloseGraphics();
  CloseInput();
  CloseAudio();
  plat::CloseWindow(gWindow);
  gWindow = nullptr;
}

// A start-up that ended early closes what it had opened as the loop's end
// does: the sound's threads must not outlive the program's data.
int RunGame() {
  plat::CatchEndRequests();
  if (RunStartup() == 0) {
    RunShutdown();
    return 0;
  }
  int exitCode = RunMessageLoop();
  RunShutdown();
  return exitCode;
}
