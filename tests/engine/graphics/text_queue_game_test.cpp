// The text queue in the running game: made by the start-up with the glyph
// sheet of the data set, flushed and drawn by the frame step.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/graphics/device.h"
#include "engine/graphics/text_queue.h"
#include "tests/harness/harness.h"

namespace {

class TextQueueGameTest : public harness::GameTest {
 protected:
  // Pixels of the back buffer in the rectangle that are yellow.
  int YellowPixels(int x0, int y0, int x1, int y1) {
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;
    EXPECT_TRUE(gDevice->ReadBackBuffer(&pixels, &w, &h));
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const uint32_t p = pixels[static_cast<size_t>(y) * w + static_cast<size_t>(x)];
        n += ((p >> 16) & 0xFF) > 0x80 && ((p >> 8) & 0xFF) > 0x80 && (p & 0xFF) < 0x40 ? 1 : 0;
      }
    }
    return n;
  }
};

TEST_F(TextQueueGameTest, QueuedTextIsDrawnFromTheGlyphSheetAtTheFrameEnd) {
  harness::RunFrames(2);
  ASSERT_NE(gTextQueue, nullptr);
  ASSERT_NE(gTextQueue->fontTexture, nullptr);
  EXPECT_EQ(YellowPixels(300, 300, 420, 320), 0);

  static const char kText[] = "HMW8";
  const int16_t width = MeasureText(kText, 4, 0, 1.0f);
  gTextQueue->QueueText(kText, 4, 300, 300, 255, 255, 0, 0, 255, 1.0f, 1.0f, 0, 0, 1);
  harness::RunFrames(1);
  EXPECT_EQ(gTextQueue->count, 0);
  // Glyph strokes inside the text's box (not solid cells), and nothing
  // yellow beside it.
  const int strokes = YellowPixels(300, 300, 300 + width, 315);
  EXPECT_GT(strokes, 4 * 15);
  EXPECT_LT(strokes, width * 15 * 3 / 4);
  EXPECT_EQ(YellowPixels(300 + width + 16, 300, 420, 320), 0);
  // The next frame clears it and draws nothing new.
  harness::RunFrames(1);
  EXPECT_EQ(YellowPixels(300, 300, 420, 320), 0);
}

}  // namespace
