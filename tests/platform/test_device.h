// A rendering device of its own for one test, in the harness's hidden test
// window: made in the constructor, released with the window in the destructor.
// Nothing outlives the test, so the next one (in the same process) can open
// the window or start the whole game.
#pragma once

#include <memory>

#include "platform/video.h"
#include "tests/harness/harness.h"

class TestDevice {
 public:
  explicit TestDevice(uint32_t width = 160, uint32_t height = 120)
      : TestDevice(Params(width, height), plat::kHardwareVertexProcessing) {}
  TestDevice(const plat::PresentParams& params, plat::VertexProcessing processing) {
    if (!harness::OpenTestWindow()) return;
    windowOpen_ = true;
    system_.reset(plat::GraphicsSystem::Create());
    if (!system_) return;
    device_.reset(system_->CreateDevice(params, processing));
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

  // A windowed back buffer of the given size, with depth and stencil.
  static plat::PresentParams Params(uint32_t width, uint32_t height) {
    plat::PresentParams params;
    params.backBufferWidth = width;
    params.backBufferHeight = height;
    params.backBufferFormat = plat::kFormatX8R8G8B8;
    params.backBufferCount = 1;
    params.windowed = true;
    params.swapEffect = plat::kSwapCopy;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = plat::kFormatD24S8;
    return params;
  }

 private:
  bool windowOpen_ = false;
  std::unique_ptr<plat::GraphicsSystem> system_;
  std::unique_ptr<plat::Device> device_;
};

// The device the game's drawing runs on in the play and model tests: 640 by
// 480 with software vertex processing.
inline std::unique_ptr<TestDevice> MakePlayTestDevice() {
  return std::make_unique<TestDevice>(TestDevice::Params(640, 480), plat::kSoftwareVertexProcessing);
}
