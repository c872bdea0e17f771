// One real rendering device for the tests of this folder, made on first use
// in the hidden main window. It is kept to the end of the run: tearing the
// GL driver down while the process exits races the leak checker's scan of
// the driver's threads.
#pragma once

#include "engine/graphics/device.h"
#include "tests/harness/harness.h"

// A windowed 640x480 back buffer that keeps its picture between presents.
inline plat::PresentParams HeadlessPresentParams() {
  plat::PresentParams params;
  params.backBufferWidth = 640;
  params.backBufferHeight = 480;
  params.backBufferFormat = plat::kFormatX8R8G8B8;
  params.windowed = true;
  params.swapEffect = plat::kSwapCopy;
  params.enableAutoDepthStencil = true;
  params.autoDepthStencilFormat = plat::kFormatD24S8;
  return params;
}

inline plat::Device* HeadlessDevice() {
  static plat::GraphicsSystem* system = nullptr;
  static plat::Device* device = nullptr;
  static bool made = false;
  if (!made) {
    made = true;
    if (!harness::OpenTestWindow()) return nullptr;
    system = plat::GraphicsSystem::Create();
    if (system == nullptr) return nullptr;
    device = system->CreateDevice(HeadlessPresentParams(), plat::kSoftwareVertexProcessing);
  }
  return device;
}
