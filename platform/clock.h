// The millisecond clock and a periodic timer.
#pragma once

#include <cstdint>

namespace plat {

inline constexpr uint64_t kNsPerMs = 1000000;

// Milliseconds since the clock started, wrapping at 2^32.
uint32_t GetClockMs();
// Nanoseconds from now until GetClockMs turns to ms; 0 when it reads ms
// already or has passed it (values up to 2^31 behind count as passed), and
// always 0 on a set clock.
uint64_t NsUntilClockReads(uint32_t ms);
// Sleeps the calling thread for the given real time.
void SleepNs(uint64_t ns);

// Tests drive time themselves: while a set clock is in force GetClockMs
// returns the value last set. UseSystemClock returns to real time.
void SetClockMs(uint32_t ms);
void AdvanceClockMs(uint32_t ms);
void UseSystemClock();
// True while a set clock is in force.
bool IsClockSet();

// A date and time of day on the local calendar.
struct LocalDate {
  int32_t year;    // such as 2026
  int32_t month;   // 1 to 12
  int32_t day;     // 1 to 31
  int32_t hour;    // 0 to 23
  int32_t minute;  // 0 to 59
};

// The local date and time now, or the date last set while a set date is in
// force. False when the system gives none.
bool GetLocalDate(LocalDate* out);
// Tests fix the date the game reads; UseSystemDate returns to the system's.
void SetLocalDate(const LocalDate& date);
void UseSystemDate();

using TimerCallback = void (*)(void* user);

// Calls callback every periodMs on the timer thread until stopped. Returns an
// id, or 0 when the timer cannot be started: where the system makes no
// thread for the timers, that is said in one line, once a run.
uint32_t StartPeriodicTimer(uint32_t periodMs, TimerCallback callback, void* user);
void StopPeriodicTimer(uint32_t id);

}  // namespace plat
