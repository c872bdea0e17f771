// The real millisecond clock and the wait that ends when it turns to a given
// value: never before it, whether a message ends it or not.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include "platform/window.h"
#include "tests/harness/harness.h"

namespace {

using plat::kNsPerMs;

// True when the clock reads target or has gone past it.
bool Reached(uint32_t target) { return static_cast<int32_t>(plat::GetClockMs() - target) >= 0; }

TEST(ClockTest, TimeToAClockValueCountsToItsTurn) {
  plat::UseSystemClock();
  const uint32_t now = plat::GetClockMs();
  // Values the clock reads already, or has passed (also across the wrap).
  for (uint32_t behind : {0u, 1u, 100u, 0x7FFFFFFFu}) {
    EXPECT_EQ(plat::NsUntilClockReads(now - behind), 0u) << behind;
  }
  // A value ahead: at most that many milliseconds away, and once slept
  // through, the clock reads it.
  const uint32_t target = now + 3;
  const uint64_t left = plat::NsUntilClockReads(target);
  EXPECT_GT(left, 0u);
  EXPECT_LE(left, 3 * kNsPerMs);
  plat::SleepNs(left);
  EXPECT_TRUE(Reached(target));
  EXPECT_EQ(plat::NsUntilClockReads(target), 0u);
}

TEST(ClockTest, SetClockNeverWaits) {
  plat::SetClockMs(500);
  EXPECT_EQ(plat::NsUntilClockReads(510), 0u);
  plat::Message message{};
  EXPECT_FALSE(plat::WaitMessageUntil(&message, 510));
  EXPECT_EQ(plat::GetClockMs(), 510u);
  // A value already passed leaves the set clock where it is.
  EXPECT_FALSE(plat::WaitMessageUntil(&message, 505));
  EXPECT_EQ(plat::GetClockMs(), 510u);
  plat::UseSystemClock();
}

using ClockWaitTest = harness::GameTest;

TEST_F(ClockWaitTest, MessageWaitEndsOnTheClocksTurnNotBefore) {
  plat::UseSystemClock();  // the harness's set clock comes back at tear-down
  plat::Message message{};
  while (plat::PeekMessage(&message, true)) {
  }
  // Waits of whole milliseconds, and of less than one.
  for (uint32_t ahead : {1u, 2u, 7u}) {
    const uint32_t target = plat::GetClockMs() + ahead;
    EXPECT_FALSE(plat::WaitMessageUntil(&message, target)) << ahead;
    EXPECT_TRUE(Reached(target)) << ahead;
  }
  // A posted message ends the wait at once and is taken.
  plat::PostQuitMessage(7);
  const uint32_t far = plat::GetClockMs() + 60000;
  ASSERT_TRUE(plat::WaitMessageUntil(&message, far));
  EXPECT_EQ(message.kind, plat::kMsgQuit);
  EXPECT_EQ(message.wParam, 7);
  EXPECT_FALSE(Reached(far));
}

}  // namespace
