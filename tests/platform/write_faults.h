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
#pragma once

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

// Temporary files of the atomic writer under the folder, by path.
inline std::string TemporaryFilesIn(const std::string& folder) {
  std::string found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().extension() == ".tmp") found += entry.path().string() + " ";
  }
  return found;
}

}  // namespace write_faults
