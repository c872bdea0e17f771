// The headless test harness for GoogleTest: the start-up, frames and input of
// headless.h, and a fixture that starts the game for each test.
//
// Whole-game tests:
//   class MyTest : public harness::GameTest {};   // SetUp starts, TearDown stops
//   TEST_F(MyTest, X) { harness::RunFrames(10); ... }
// or call StartGame()/StopGame() yourself.
#pragma once

#include <gtest/gtest.h>

#include "tests/harness/headless.h"

namespace harness {

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(StartGame()); }
  void TearDown() override { StopGame(); }
};

}  // namespace harness
