#include "platform/clock.h"

#include <SDL.h>

#include <atomic>
#include <mutex>

namespace plat {
namespace {

std::atomic<bool> gClockIsSet{false};
std::atomic<uint32_t> gSetClockMs{0};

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

}  // namespace

uint32_t GetClockMs() {
  if (gClockIsSet.load()) return gSetClockMs.load();
  return SDL_GetTicks();
}

void SetClockMs(uint32_t ms) {
  gSetClockMs.store(ms);
  gClockIsSet.store(true);
}

void AdvanceClockMs(uint32_t ms) { SetClockMs(gSetClockMs.load() + ms); }

void UseSystemClock() { gClockIsSet.store(false); }

bool IsClockSet() { return gClockIsSet.load(); }

uint32_t StartPeriodicTimer(uint32_t periodMs, TimerCallback callback, void* user) {
  if (callback == nullptr || periodMs == 0) return 0;
  std::lock_guard<std::mutex> lock(gTimerMutex);
  intptr_t slot = 0;
  while (slot < kTimerSlots && gTimers[slot].inUse.load()) ++slot;
  if (slot == kTimerSlots) return 0;
  if (SDL_InitSubSystem(SDL_INIT_TIMER) != 0) return 0;
  PeriodicTimer& timer = gTimers[slot];
  timer.user.store(user);
  timer.callback.store(callback);
  timer.sdlId = SDL_AddTimer(periodMs, OnSdlTimer, reinterpret_cast<void*>(slot));
  if (timer.sdlId == 0) {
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
