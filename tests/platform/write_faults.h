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
// A read-only folder: write_faults::ReadOnlyFolder readOnly(folder); the
// thread as a user who is not root: write_faults::AsOrdinaryUser user;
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

// Takes the capabilities of `mask` (bits 1 << CAP_...) into the calling
// thread's effective set or out of it; they stay permitted, so they can be
// taken up again.
inline void SetEffectiveCapabilities(uint32_t mask, bool on) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return;
  if (on) {
    data[0].effective |= data[0].permitted & mask;
  } else {
    data[0].effective &= ~mask;
  }
  syscall(SYS_capset, &header, data);
}

// The powers by which root passes over file modes.
constexpr uint32_t kModeOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// While this lives, the calling thread keeps to the file modes as a player
// who is not root does: it sets aside the powers to override them
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH), which stay permitted and are taken
// up again when it ends. The game runs on that thread.
class WithoutModeOverride {
 public:
  WithoutModeOverride() { SetEffectiveCapabilities(kModeOverrides, false); }
  ~WithoutModeOverride() { SetEffectiveCapabilities(kModeOverrides, true); }
  WithoutModeOverride(const WithoutModeOverride&) = delete;
  WithoutModeOverride& operator=(const WithoutModeOverride&) = delete;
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

// The calling thread as an ordinary user while this lives: without root's
// powers to pass over file modes and to remove or change other users' files
// (a sticky folder's files then belong to their owners alone).
class AsOrdinaryUser {
 public:
  AsOrdinaryUser() { SetEffectiveCapabilities(kPowers, false); }
  ~AsOrdinaryUser() { SetEffectiveCapabilities(kPowers, true); }
  AsOrdinaryUser(const AsOrdinaryUser&) = delete;
  AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

 private:
  static constexpr uint32_t kPowers = kModeOverrides | (1u << CAP_FOWNER);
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
