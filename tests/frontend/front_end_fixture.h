// The whole game, headless, for the front-end screens: the texts each frame
// queued, the brightness offsets in force and the back buffer's pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/device.h"
#include "engine/graphics/text_queue.h"
#include "tests/harness/harness.h"

struct FrameText {
  std::string text;
  int x, y;
  uint8_t r, g, b, alpha;
  float scaleX, scaleY;
};

// One frame, returning the texts it queued. The flush empties the queue by
// its count only, so the items cleared before the frame are exactly the ones
// the frame filled.
inline std::vector<FrameText> RunFrameTexts() {
  for (TextItem& item : gTextQueue->items) item = TextItem{};
  harness::RunFrames(1);
  std::vector<FrameText> texts;
  for (const TextItem& t : gTextQueue->items) {
    if (t.text == nullptr) continue;
    texts.push_back({std::string(t.text, t.length), t.x, t.y, t.r, t.g, t.b, t.alpha, t.scaleX, t.scaleY});
  }
  return texts;
}

inline const FrameText* FindText(const std::vector<FrameText>& texts, const std::string& text) {
  for (const FrameText& t : texts) {
    if (t.text == text) return &t;
  }
  return nullptr;
}

// The offset one channel of the brightness ramp adds, -255 to 255.
inline int RampOffset(const uint16_t* ramp) {
  if (ramp[0] > 0) return ramp[0] / 255;
  return ramp[255] / 255 - 255;
}
inline int RedOffset() { return RampOffset(gGammaRamp.red); }
inline int GreenOffset() { return RampOffset(gGammaRamp.green); }
inline int BlueOffset() { return RampOffset(gGammaRamp.blue); }

inline uint8_t Red(uint32_t p) { return static_cast<uint8_t>(p >> 16); }
inline uint8_t Green(uint32_t p) { return static_cast<uint8_t>(p >> 8); }
inline uint8_t Blue(uint32_t p) { return static_cast<uint8_t>(p); }

// Pixels of the back buffer in [x0, x1) by [y0, y1) that differ from
// `colour` by more than `tolerance` in some channel.
inline int PixelsUnlike(const std::vector<uint32_t>& pixels, int x0, int y0, int x1, int y1, uint32_t colour,
                        int tolerance = 8) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = harness::Pixel(pixels, x, y);
      const int dr = Red(p) - Red(colour), dg = Green(p) - Green(colour), db = Blue(p) - Blue(colour);
      if (dr > tolerance || dr < -tolerance || dg > tolerance || dg < -tolerance || db > tolerance || db < -tolerance) {
        ++n;
      }
    }
  }
  return n;
}
