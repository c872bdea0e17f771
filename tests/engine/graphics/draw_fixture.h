// A headless device of 640 by 480 for the drawing managers' pixel tests, with
// helpers to clear, read back and look at single pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/app.h"
#include "engine/graphics/device.h"
#include "platform/video.h"
#include "tests/platform/test_device.h"

class DrawFixture : public testing::Test {
 protected:
  void SetUp() override {
    gScreenWidth = 640.0f;
    gScreenHeight = 480.0f;
    gScaleX = gScaleY = 1.0f;
    gFrameCounter = 0;
    gFrameRate = 60;
    gFrameDrawn = 0;
    device_ = std::make_unique<TestDevice>(640, 480);
    gDevice = device_->Get();
    ASSERT_NE(gDevice, nullptr);
    InitDeviceState();
    Clear();
  }
  void TearDown() override {
    gDevice = nullptr;
    device_.reset();
    gScaleX = gScaleY = 1.0f;
    gFrameCounter = 0;
    gFrameDrawn = 0;
  }

  void Clear(uint32_t argb = 0xFF000000u) {
    gDevice->Clear(plat::kClearTarget | plat::kClearZBuffer | plat::kClearStencil, argb, 1.0f, 0);
  }
  void ReadBack() {
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(gDevice->ReadBackBuffer(&pixels_, &w, &h));
    ASSERT_EQ(w, 640u);
    ASSERT_EQ(h, 480u);
  }
  // 0xRRGGBB of a back-buffer pixel after ReadBack.
  uint32_t Pixel(int x, int y) const {
    return pixels_[static_cast<size_t>(y) * 640u + static_cast<size_t>(x)] & 0xFFFFFFu;
  }
  // Pixels in [x0, x1) x [y0, y1) that are not black.
  int LitPixels(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += Pixel(x, y) != 0 ? 1 : 0;
    }
    return n;
  }

  std::unique_ptr<TestDevice> device_;
  std::vector<uint32_t> pixels_;
};
