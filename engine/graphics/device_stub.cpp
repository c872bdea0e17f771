// Stand-in for the render-state stack until the device module lands.
#include "engine/graphics/device.h"

// Creates and releases a plain device while leaving out most of the state handling around it. The
// render-state stack reports success without saving or restoring anything, so a state changed
// between push and pop stays changed. The environment map switches do alter the device and have to
// be called in pairs.
int PushRenderStates(const RenderStateMask*) { return 1; }
int PopRenderStates(const RenderStateMask*) { return 1; }

// Stand-in for the environment cube's switches until the device module lands.
#include "frontend/settings.h"

void EnableEnvironmentMap() {
  if (gEnvironmentMapping == 0) return;
  gDevice->SetTexture(0, gEnvCubeTexture);
  gDevice->SetTextureStageState(0, plat::kTssColorOp, plat::kTopModulate2x);
  gDevice->SetTextureStageState(0, plat::kTssAlphaOp, plat::kTopModulate2x);
  gDevice->SetTextureStageState(0, plat::kTssTexCoordIndex, plat::kTciCameraSpaceReflectionVector);
  gDevice->SetTextureStageState(0, plat::kTssTextureTransformFlags, plat::kTtffCount3);
  gDevice->SetRenderState(plat::kRsNormalizeNormals, 1);
}

void DisableEnvironmentMap() {
  // Reads the same setting as the enabling call, so a change between the two would leave the
  // cube's states set.
  if (gEnvironmentMapping == 0) return;
  gDevice->SetTexture(0, nullptr);
  gDevice->SetTextureStageState(0, plat::kTssColorOp, plat::kTopModulate);
  gDevice->SetTextureStageState(0, plat::kTssAlphaOp, plat::kTopModulate);
  gDevice->SetTextureStageState(0, plat::kTssTexCoordIndex, 0);
  gDevice->SetTextureStageState(0, plat::kTssTextureTransformFlags, plat::kTtffDisable);
  gDevice->SetRenderState(plat::kRsNormalizeNormals, 0);
}
void SetScreenBrightness(int, int, int) {}
// Reports success without creating a cube, so gEnvCubeTexture keeps its value.
int LoadSkyCube(const char*, const char*, const char*, const char*, const char*, const char*) { return 1; }

// Stand-in for the device's creation: a device for the main window at the
// back-buffer size, and no state of our own applied.
#include "app/app.h"
#include "frontend/settings.h"

int OpenGraphics() {
  gDirect3D = plat::GraphicsSystem::Create();
  if (gDirect3D == nullptr) return 0;
  gPresentParams = plat::PresentParams{};
  gPresentParams.backBufferCount = 1;
  gPresentParams.swapEffect = plat::kSwapCopy;
  gPresentParams.windowed = gWindowed != 0;
  // In a window, a size of 0 makes Direct3D take the window's client area; full screen needs the
  // explicit resolution.
  gPresentParams.backBufferWidth = gWindowed != 0 ? 0 : static_cast<uint32_t>(gScreenWidth);
  gPresentParams.backBufferHeight = gWindowed != 0 ? 0 : static_cast<uint32_t>(gScreenHeight);
  gPresentParams.backBufferFormat = plat::kFormatX8R8G8B8;
  gPresentParams.enableAutoDepthStencil = true;
  gPresentParams.autoDepthStencilFormat = plat::kFormatD24S8;
  gDevice = gDirect3D->CreateDevice(gPresentParams, plat::kHardwareVertexProcessing);
  if (gDevice == nullptr) {
    // The device pointer is null here, and deleting null does nothing, so this releases just the
    // graphics system.
    CloseGraphics();
    return 0;
  }
  return 1;
}

int CloseGraphics() {
  // The device is deleted before the system that created it, and nulling both makes a second call
  // harmless.
  delete gDevice;
  gDevice = nullptr;
  delete gDirect3D;
  gDirect3D = nullptr;
  return 1;
}

// The device keeps the states it was created with.
void InitDeviceState() {}
