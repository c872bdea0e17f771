// A rendering device of its own for one test, in the harness's hidden test
// window: made in the constructor, released with the window in the destructor.
#pragma once

#include <memory>

#include "platform/video.h"
#include "tests/harness/harness.h"

class TestDevice {
 public:
  explicit TestDevice(uint32_t width = 160, uint32_t height = 120) {
    if (!harness::OpenTestWindow()) return;
    windowOpen_ = true;
    system_.reset(plat::GraphicsSystem::Create());
    if (!system_) return;
    plat::PresentParams params;
    params.backBufferWidth = width;
    params.backBufferHeight = height;
    params.backBufferFormat = plat::kFormatX8R8G8B8;
    params.backBufferCount = 1;
    params.windowed = true;
    params.swapEffect = plat::kSwapCopy;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = plat::kFormatD24S8;
    device_.reset(system_->CreateDevice(params, plat::kHardwareVertexProcessing));
  }
  ~TestDevice() {
    device_.reset();
    system_.reset();
    if (windowOpen_) harness::CloseTestWindow();
  }
  TestDevice(const TestDevice&) = delete;
  TestDevice& operator=(const TestDevice&) = delete;

  plat::Device* Get() const { return device_.get(); }
  plat::Device* operator->() const { return device_.get(); }

 private:
  bool windowOpen_ = false;
  std::unique_ptr<plat::GraphicsSystem> system_;
  std::unique_ptr<plat::Device> device_;
};
