// Controller axes scale linearly onto the range the game sets.
#include "platform/input.h"

#include <gtest/gtest.h>

TEST(PadAxis, ScalesTheWholeRawRangeOntoTheGivenRange) {
  struct Case {
    int32_t raw, expected;
  };
  const Case cases[] = {{-32768, -1000}, {32767, 1000}, {0, 0}, {-1, 0}, {-40000, -1000}, {40000, 1000}};
  for (const Case& c : cases) EXPECT_EQ(plat::ScalePadAxis(c.raw, -1000, 1000), c.expected) << c.raw;
  // Monotonic, in steps of at most one.
  int32_t last = plat::ScalePadAxis(-32768, -1000, 1000);
  for (int32_t raw = -32767; raw <= 32767; ++raw) {
    const int32_t v = plat::ScalePadAxis(raw, -1000, 1000);
    ASSERT_GE(v, last);
    ASSERT_LE(v - last, 1);
    last = v;
  }
}
