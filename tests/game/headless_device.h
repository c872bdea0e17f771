// One real rendering device for the tests of this folder, made on first use
// in the hidden main window and kept for the whole run.
#pragma once

#include "engine/graphics/device.h"

inline plat::Device* HeadlessDevice() {
  static plat::Device* device = [] {
    plat::GraphicsSystem* system = plat::GraphicsSystem::Create();
    if (system == nullptr) return static_cast<plat::Device*>(nullptr);
    plat::PresentParams params;
    params.backBufferWidth = 640;
    params.backBufferHeight = 480;
    params.backBufferFormat = plat::kFormatX8R8G8B8;
    params.windowed = true;
    params.swapEffect = plat::kSwapCopy;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = plat::kFormatD24S8;
    return system->CreateDevice(params, plat::kSoftwareVertexProcessing);
  }();
  return device;
}
