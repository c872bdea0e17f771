// The load bar, read back from the back buffer: its colour by the share of
// the frame budget used, its height and its column at the right edge.
#include <gtest/gtest.h>

#include <vector>

#include "app/app.h"
#include "engine/graphics/device.h"
#include "engine/system/tasks.h"
#include "tests/harness/harness.h"

namespace {

class TaskBarTest : public harness::GameTest {
 protected:
  std::vector<uint32_t> Draw(int32_t instantFps, uint32_t frameMs) {
    gInstantFps = instantFps;
    gDevice->Clear(plat::kClearTarget | plat::kClearZBuffer, kBackground, 1.0f, 0);
    DrawTaskBar(frameMs);
    uint32_t w = 0;
    std::vector<uint32_t> pixels = harness::ReadPixels(&w);
    EXPECT_EQ(w, 640u);
    return pixels;
  }
  static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) { return harness::Pixel(pixels, x, y); }

  static constexpr uint32_t kBackground = 0xFF208020u;
};

TEST_F(TaskBarTest, ColourAndHeightFollowTheShareOfTheBudget) {
  struct Case {
    int32_t fps;
    uint32_t ms;
    int height;  // rows of colour from the top
    uint32_t colour;
  } cases[] = {
      {50, 5, 120, 0xFF4040FFu},   // a quarter of 20 ms: blue
      {50, 10, 240, 0xFFFFFF40u},  // exactly half: yellow
      {50, 20, 480, 0xFFFFFF40u},  // the whole budget: still yellow
      {50, 25, 480, 0xFFFF4040u},  // over: red, full height
      {0, 500, 0, 0},              // no rate: no budget, no bar
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fps << " fps, " << c.ms << " ms");
    std::vector<uint32_t> pixels = Draw(c.fps, c.ms);
    if (c.height > 0) {
      EXPECT_EQ(At(pixels, 624, 0), c.colour);
      EXPECT_EQ(At(pixels, 627, c.height - 1), c.colour);
    }
    if (c.height < 480) {
      EXPECT_EQ(At(pixels, 625, c.height + 1), 0xFF000000u);  // the rest of the column is black
      EXPECT_EQ(At(pixels, 625, 479), 0xFF000000u);
    }
    EXPECT_EQ(At(pixels, 623, 100), kBackground);  // four pixels wide, 624 to 627
    EXPECT_EQ(At(pixels, 628, 100), kBackground);
  }
}

}  // namespace
