// The message loop on a set clock: between frames it sleeps until a message
// comes or the next frame falls due (on the set clock a wait advances the
// clock), and the frames keep their 16 ms pacing.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "app/app.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "tests/harness/harness.h"

namespace {

using harness::GameTest;

constexpr int kFrames = 40;
constexpr int kMessageFrame = 10;  // a message arrives after this frame
constexpr intptr_t kWatchdogCode = 99;

std::vector<uint32_t> gFrameTimes;
uint64_t gPollsAtFirstFrame = 0;

void RecordFrame() {
  if (gFrameTimes.empty()) gPollsAtFirstFrame = plat::CountQueuePolls();
  gFrameTimes.push_back(gLastFrameTime);
  if (gFrameTimes.size() == kMessageFrame) plat::PostMessage(gWindow, plat::kMsgMoving);
  if (gFrameTimes.size() == kFrames) plat::PostQuitMessage(0);
}

// Ends a loop that never sleeps (the set clock would then never move) with a
// code of its own, so that the test fails instead of hanging.
class Watchdog {
 public:
  Watchdog()
      : thread_([this] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_.wait_for(lock, std::chrono::seconds(60), [this] { return stopped_; })) {
            plat::PostQuitMessage(static_cast<int>(kWatchdogCode));
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    done_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool stopped_ = false;
  std::thread thread_;
};

class MessageLoopTest : public GameTest {
 protected:
  void TearDown() override {
    gFrameEndHook = nullptr;
    GameTest::TearDown();
  }
};

TEST_F(MessageLoopTest, SleepsUntilTheFrameIsDueAndKeepsThePacing) {
  gFrameTimes.clear();
  gFrameEndHook = RecordFrame;
  const uint32_t start = plat::GetClockMs();
  int code = -1;
  {
    Watchdog watchdog;
    code = RunMessageLoop();
  }
  ASSERT_EQ(code, 0) << "the loop never slept";
  ASSERT_EQ(gFrameTimes.size(), static_cast<size_t>(kFrames));
  // The first frame is due at once; every later one 16 ms after the last,
  // the message in between notwithstanding.
  EXPECT_EQ(gFrameTimes[0], start);
  for (size_t i = 1; i < gFrameTimes.size(); ++i) {
    EXPECT_EQ(gFrameTimes[i] - gFrameTimes[i - 1], gFrameIntervalMs) << "frame " << i;
  }
  // Time passed only in the waits, and each frame took one look at the queue
  // and one wait (the message and the quit took one more look each).
  EXPECT_EQ(plat::GetClockMs(), gFrameTimes.back());
  const uint64_t polls = plat::CountQueuePolls() - gPollsAtFirstFrame;
  EXPECT_LE(polls, 2u * (kFrames - 1) + 4u);
}

TEST_F(MessageLoopTest, WaitsAFrameIntervalWhileFramesCannotRun) {
  harness::RunFrames(1);
  ASSERT_EQ(gFrameCounter, 1u);
  const uint32_t now = plat::GetClockMs();
  gLastFrameTime = now - 5;
  EXPECT_EQ(MsUntilFrameDue(), 11u);
  gLastFrameTime = now - 16;
  EXPECT_EQ(MsUntilFrameDue(), 0u);
  gLastFrameTime = now - 300;  // late: due at once
  EXPECT_EQ(MsUntilFrameDue(), 0u);
  for (int32_t* flag : {&gHalted, &gMinimized, &gDeviceLost}) {
    *flag = 1;
    EXPECT_EQ(MsUntilFrameDue(), gFrameIntervalMs);
    *flag = 0;
  }
  // Across the clock's wrap.
  plat::SetClockMs(3);
  gLastFrameTime = 0xFFFFFFFEu;
  EXPECT_EQ(MsUntilFrameDue(), 11u);
}

}  // namespace
