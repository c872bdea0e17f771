// Saves under faults: the atomic writer's test seam makes the n-th write of
// a save and every later one fail, as a disc that fills up part-way would.
//
//   for (int n = 1;; ++n) {
//     write_faults::FailFrom(n);
//     Save();
//     if (!write_faults::Reached()) break;   // the save made fewer writes: it ran whole
//     ... the old file is whole, no temporary file is left ...
//   }
//   write_faults::Clear();
//
// A read-only folder: write_faults::ReadOnlyFolder readOnly(folder);
#pragma once

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/files_atomic.h"

namespace write_faults {

inline int gFailFrom = 0;
inline bool gReached = false;

inline bool Hook(int writeNumber, size_t) {
  if (writeNumber < gFailFrom) return true;
  gReached = true;
  return false;
}

// From the n-th write on (counted from now), every write fails.
inline void FailFrom(int n) {
  gFailFrom = n;
  gReached = false;
  plat::SetAtomicWriteHook(&Hook);
}
// Whether the failing write was reached since FailFrom.
inline bool Reached() { return gReached; }
inline void Clear() { plat::SetAtomicWriteHook(nullptr); }

// A folder nothing can be created in while this lives, as on a read-only
// disc: its write permission is taken away, and for root (who would write
// all the same) the calling thread sets aside its power to override file
// permissions. The saves run on that thread.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::string& folder) : folder_(folder) {
    struct stat info {};
    stat(folder_.c_str(), &info);
    mode_ = info.st_mode & 07777;
    chmod(folder_.c_str(), 0555);
    SetOverride(false);
  }
  ~ReadOnlyFolder() {
    SetOverride(true);
    chmod(folder_.c_str(), mode_);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

 private:
  // CAP_DAC_OVERRIDE in the thread's effective set; it stays permitted, so
  // it can be taken up again.
  static void SetOverride(bool on) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return;
    if (on) {
      data[0].effective |= data[0].permitted & (1u << CAP_DAC_OVERRIDE);
    } else {
      data[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    }
    syscall(SYS_capset, &header, data);
  }
  std::string folder_;
  mode_t mode_ = 0755;
};

// Temporary files of the atomic writer under the folder, by path.
inline std::string TemporaryFilesIn(const std::string& folder) {
  std::string found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().extension() == ".tmp") found += entry.path().string() + " ";
  }
  return found;
}

}  // namespace write_faults
