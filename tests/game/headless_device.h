// One real rendering device for the tests of this folder, made on first use
// in the hidden main window and released at exit.
#pragma once

#include <memory>

#include "engine/graphics/device.h"
#include "tests/harness/harness.h"

struct HeadlessGraphics {
  std::unique_ptr<plat::GraphicsSystem> system;
  std::unique_ptr<plat::Device> device;
  ~HeadlessGraphics() {
    if (gDevice == device.get()) gDevice = nullptr;
    device.reset();
    system.reset();
  }
};

inline plat::Device* HeadlessDevice() {
  static HeadlessGraphics graphics;
  static bool made = false;
  if (!made) {
    made = true;
    HeadlessGraphics& g = graphics;
    if (!harness::OpenTestWindow()) return nullptr;
    g.system.reset(plat::GraphicsSystem::Create());
    if (g.system == nullptr) return nullptr;
    plat::PresentParams params;
    params.backBufferWidth = 640;
    params.backBufferHeight = 480;
    params.backBufferFormat = plat::kFormatX8R8G8B8;
    params.windowed = true;
    params.swapEffect = plat::kSwapCopy;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = plat::kFormatD24S8;
    g.device.reset(g.system->CreateDevice(params, plat::kSoftwareVertexProcessing));
  }
  return graphics.device.get();
}
