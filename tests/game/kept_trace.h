// The traces of play kept in tests/game/golden_runs/: one line of text for
// each frame of a stage, written anew when KORVAN_WRITE_GOLDEN_RUNS=1.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace kept_trace {

inline std::string PathOf(const std::string& name) {
  return std::string(KORVAN_SOURCE_DIR) + "/tests/game/golden_runs/" + name;
}

// The traces are to be written anew instead of checked.
inline bool Writing() {
  const char* write = std::getenv("KORVAN_WRITE_GOLDEN_RUNS");
  return write != nullptr && write[0] == '1';
}

inline bool Write(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path);
  for (const std::string& line : lines) out << line << '\n';
  out.close();
  return out.good();
}

// The kept lines; none when the file cannot be read.
inline std::vector<std::string> Read(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A run of stage `stage` (from 0) against its kept trace, line i being frame
// i: the failure names the stage and the first frame that differs, with both
// lines (whose fields `fields` names).
inline ::testing::AssertionResult SameAsKept(int stage, const std::vector<std::string>& run,
                                             const std::vector<std::string>& kept, const char* fields) {
  const size_t n = std::min(run.size(), kept.size());
  for (size_t i = 0; i < n; ++i) {
    if (run[i] == kept[i]) continue;
    return ::testing::AssertionFailure() << "stage " << stage + 1 << " first differs at frame " << i << " (" << fields
                                         << ")\n  kept: " << kept[i] << "\n  run:  " << run[i];
  }
  if (run.size() != kept.size()) {
    return ::testing::AssertionFailure() << "stage " << stage + 1 << " runs " << run.size()
                                         << " frames, the kept trace " << kept.size() << " (" << fields
                                         << "); the last kept: " << (kept.empty() ? "" : kept.back());
  }
  return ::testing::AssertionSuccess();
}

}  // namespace kept_trace
