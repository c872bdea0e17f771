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

// One of the drawing managers the game makes at start-up (the text queue,
// the sprite and billboard lists, the line batch), for a test that runs
// without the game: Make() puts one in place when none is there, Drop() (or
// the destructor) deletes the one it made, so that none outlives the test.
template <typename Manager>
class ManagerStandIn {
 public:
  ManagerStandIn() = default;
  ManagerStandIn(const ManagerStandIn&) = delete;
  ManagerStandIn& operator=(const ManagerStandIn&) = delete;
  ~ManagerStandIn() { Drop(); }

  void Make(Manager** global) {
    if (*global != nullptr) return;
    *global = new Manager();
    global_ = global;
  }
  void Drop() {
    if (global_ == nullptr) return;
    delete *global_;
    *global_ = nullptr;
    global_ = nullptr;
  }

 private:
  Manager** global_ = nullptr;
};

}  // namespace harness
