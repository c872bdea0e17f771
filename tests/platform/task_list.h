// The threads of this process, as /proc/self/task lists them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

namespace tasks {

inline std::set<pid_t> Threads() {
  std::set<pid_t> ids;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
    ids.insert(static_cast<pid_t>(std::atoi(entry.path().filename().c_str())));
  }
  return ids;
}

// The threads that are not in `before`.
inline std::set<pid_t> ThreadsSince(const std::set<pid_t>& before) {
  std::set<pid_t> added;
  for (pid_t id : Threads()) {
    if (before.count(id) == 0) added.insert(id);
  }
  return added;
}

// The same once the threads that are ending have gone: a joined thread
// leaves the list a moment after the join returns. Waits up to five seconds.
inline std::set<pid_t> ThreadsLeftSince(const std::set<pid_t>& before) {
  std::set<pid_t> added = ThreadsSince(before);
  for (int i = 0; i < 500 && !added.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    added = ThreadsSince(before);
  }
  return added;
}

}  // namespace tasks
