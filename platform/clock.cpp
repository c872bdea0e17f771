#include "platform/clock.h"

#include <SDL.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>

#include "platform/escape.h"

namespace plat {
namespace {

std::atomic<bool> gClockIsSet{false};
std::atomic<uint32_t> gSetClockMs{0};

// The date tests fix; only the window thread reads or sets it.
bool gDateIsSet = false;
LocalDate gSetDate{};

uint64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

// The real clock counts whole milliseconds from its first reading, so that the
// instant at which it turns to a given value is known to the nanosecond.
uint64_t ClockOriginNs() {
  static const uint64_t origin = MonotonicNs();
  return origin;
}

// Timers live in a fixed table so that a callback already under way on the
// timer thread never reads a record that has been freed.
struct PeriodicTimer {
  std::atomic<bool> inUse{false};
  SDL_TimerID sdlId = 0;
  std::atomic<TimerCallback> callback{nullptr};
  std::atomic<void*> user{nullptr};
};

constexpr int kTimerSlots = 8;
PeriodicTimer gTimers[kTimerSlots];
std::mutex gTimerMutex;

Uint32 OnSdlTimer(Uint32 interval, void* param) {
  PeriodicTimer& timer = gTimers[reinterpret_cast<intptr_t>(param)];
  TimerCallback callback = timer.callback.load();
  if (callback != nullptr) callback(timer.user.load());
  return interval;
}

// SDL's timers run on a thread of their own, made with the first; where the
// system makes no more threads (a limit on the user's processes, say), no
// timer starts, which is said once a run. gTimerMutex held.
void ReportNoTimerThread() {
  static bool said = false;
  if (said) return;
  said = true;
  std::fprintf(stderr, "clock: no thread to run timers on (%s): they do not run\n",
               EscapeControls(SDL_GetError()).c_str());
}

}  // namespace

uint32_t GetClockMs() {
  if (gClockIsSet.load()) return gSetClockMs.load();
  const uint64_t origin = ClockOriginNs();
  return static_cast<uint32_t>((MonotonicNs() - origin) / kNsPerMs);
}

uint64_t NsUntilClockReads(uint32_t ms) {
  if (gClockIsSet.load()) return 0;
  const uint64_t origin = ClockOriginNs();
  const uint64_t elapsed = MonotonicNs() - origin;
  const auto ahead = static_cast<uint32_t>(ms - static_cast<uint32_t>(elapsed / kNsPerMs));
  // A value behind the clock (in wrapping order) has been reached.
  if (ahead == 0 || ahead > 0x7FFFFFFFu) return 0;
  return (elapsed / kNsPerMs + ahead) * kNsPerMs - elapsed;
}

void SleepNs(uint64_t ns) {
  timespec left{static_cast<time_t>(ns / 1000000000u), static_cast<long>(ns % 1000000000u)};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void SetClockMs(uint32_t ms) {
  gSetClockMs.store(ms);
  gClockIsSet.store(true);
}

void AdvanceClockMs(uint32_t ms) { SetClockMs(gSetClockMs.load() + ms); }

void UseSystemClock() { gClockIsSet.store(false); }

bool IsClockSet() { return gClockIsSet.load(); }

bool GetLocalDate(LocalDate* out) {
  if (gDateIsSet) {
    *out = gSetDate;
    return true;
  }
  const time_t now = time(nullptr);
  tm local{};
  if (now == static_cast<time_t>(-1) || localtime_r(&now, &local) == nullptr) return false;
  *out = LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
  return true;
}

void SetLocalDate(const LocalDate& date) {
  gSetDate = date;
  gDateIsSet = true;
}

void UseSystemDate() { gDateIsSet = false; }

uint32_t StartPeriodicTimer(uint32_t periodMs, TimerCallback callback, void* user) {
  if (callback == nullptr || periodMs == 0) return 0;
  std::lock_guard<std::mutex> lock(gTimerMutex);
  intptr_t slot = 0;
  while (slot < kTimerSlots && gTimers[slot].inUse.load()) ++slot;
  if (slot == kTimerSlots) return 0;
  if (SDL_InitSubSystem(SDL_INIT_TIMER) != 0) {
    ReportNoTimerThread();
    return 0;
  }
  PeriodicTimer& timer = gTimers[slot];
  timer.user.store(user);
  timer.callback.store(callback);
  timer.sdlId = SDL_AddTimer(periodMs, OnSdlTimer, reinterpret_cast<void*>(slot));
  if (timer.sdlId == 0) {
    ReportNoTimerThread();
    timer.callback.store(nullptr);
    SDL_QuitSubSystem(SDL_INIT_TIMER);
    return 0;
  }
  timer.inUse.store(true);
  return static_cast<uint32_t>(timer.sdlId);
}

void StopPeriodicTimer(uint32_t id) {
  if (id == 0) return;
  std::lock_guard<std::mutex> lock(gTimerMutex);
  for (PeriodicTimer& timer : gTimers) {
    if (!timer.inUse.load() || static_cast<uint32_t>(timer.sdlId) != id) continue;
    SDL_RemoveTimer(timer.sdlId);
    timer.callback.store(nullptr);
    timer.sdlId = 0;
    timer.inUse.store(false);
    SDL_QuitSubSystem(SDL_INIT_TIMER);
    return;
  }
}

}  // namespace plat
