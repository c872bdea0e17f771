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
#include <cstdint>
#include <filesystem>
#include <optional>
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

// While this lives, the calling thread keeps to the file modes as a player
// who is not root does: it sets aside the powers to override them
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH), which stay permitted and are taken
// up again when it ends. The game runs on that thread.
class WithoutModeOverride {
 public:
  WithoutModeOverride() { SetOverride(false); }
  ~WithoutModeOverride() { SetOverride(true); }
  WithoutModeOverride(const WithoutModeOverride&) = delete;
  WithoutModeOverride& operator=(const WithoutModeOverride&) = delete;

 private:
  static void SetOverride(bool on) {
    constexpr uint32_t kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return;
    if (on) {
      data[0].effective |= data[0].permitted & kOverrides;
    } else {
      data[0].effective &= ~kOverrides;
    }
    syscall(SYS_capset, &header, data);
  }
};

// A folder nothing can be created in while this lives, as on a read-only
// disc: its write permission is taken away, and for root (who would write
// all the same) the calling thread keeps to the file modes. The saves run on
// that thread.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::string& folder) : folder_(folder) {
    struct stat info {};
    stat(folder_.c_str(), &info);
    mode_ = info.st_mode & 07777;
    chmod(folder_.c_str(), 0555);
    modes_.emplace();
  }
  ~ReadOnlyFolder() {
    modes_.reset();
    chmod(folder_.c_str(), mode_);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

 private:
  std::string folder_;
  mode_t mode_ = 0755;
  std::optional<WithoutModeOverride> modes_;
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
