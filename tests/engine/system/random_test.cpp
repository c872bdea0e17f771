/*
 * Pins the exact numbers the main and effect random streams give after a reseed, and which draws
 * the call count includes.
 */
#include "engine/system/random.h"

#include <gtest/gtest.h>

TEST(RandomStreams, CountedStreamFromReseed) {
  for (int pass = 0; pass < 2; ++pass) {  // a reseed restarts the same sequence
    ReseedRandom();
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected) EXPECT_EQ(NextRandom(), value);
    // Still 5 on the second pass, so the reseed must also zero the count.
    EXPECT_EQ(gRandomCallCount, 5);
  }
}

TEST(RandomStreams, UncountedDrawsShareTheStateButNotTheCount) {
  ReseedRandom();
  EXPECT_EQ(NextRandom(), 41);
  EXPECT_EQ(DrawRandomUncounted(), 18467);
  EXPECT_EQ(DrawRandomUncounted(), 6334);
  EXPECT_EQ(NextRandom(), 26500);
  EXPECT_EQ(gRandomCallCount, 2);
}

TEST(RandomStreams, EffectStreamIsIndependentOfTheMainOne) {
  ReseedEffectRandom();
  ReseedRandom();
  EXPECT_EQ(NextEffectRandom(), 2438);
  // A main draw between effect draws: 4619 must still follow 2438.
  NextRandom();
  EXPECT_EQ(NextEffectRandom(), 4619);
  EXPECT_EQ(NextEffectRandom(), 12972);
  EXPECT_EQ(gRandomCallCount, 1);
  SetEffectRandomSeed(32767);  // stays within 15 bits
  // 3572624 masked to 15 bits gives 912.
  EXPECT_EQ(StepEffectRandom(), static_cast<int>((32767u * 109u + 1021u) & 0x7FFFu));
}
