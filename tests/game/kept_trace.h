// The traces of play kept in tests/game/golden_runs/: one line of text for
// each frame of a stage, written anew when KORVAN_WRITE_GOLDEN_RUNS=1.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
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

// The columns of line `frame` that differ, by the names in `columns`, and
// both lines.
inline std::string FirstDifference(size_t frame, const std::string& kept, const std::string& run,
                                   const std::string& columns) {
  std::istringstream names(columns), keptColumns(kept), runColumns(run);
  std::string differing;
  for (std::string name, k, r; names >> name;) {
    k.clear();
    r.clear();
    keptColumns >> k;
    runColumns >> r;
    if (k != r) differing += (differing.empty() ? "" : ", ") + name + " (kept " + k + ", now " + r + ")";
  }
  return " first differs at frame " + std::to_string(frame) + " in " + differing + "\n  kept: " + kept +
         "\n  run:  " + run + "\n  (" + columns + ")";
}

// A failure when the run and the kept trace are not of one length.
inline ::testing::AssertionResult SameLength(const std::string& what, const std::vector<std::string>& run,
                                             const std::vector<std::string>& kept, const std::string& columns) {
  if (run.size() == kept.size()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << " runs " << run.size() << " frames, the kept trace " << kept.size()
                                       << " (" << columns << "); the last kept: " << (kept.empty() ? "" : kept.back());
}

// A run of stage `stage` (from 0) against its kept trace, line i being frame
// i: the failure names the stage, the first frame that differs and its
// columns that do, with both lines (whose columns `columns` names).
inline ::testing::AssertionResult SameAsKept(int stage, const std::vector<std::string>& run,
                                             const std::vector<std::string>& kept, const std::string& columns) {
  const std::string what = "stage " + std::to_string(stage + 1);
  const size_t n = std::min(run.size(), kept.size());
  for (size_t i = 0; i < n; ++i) {
    if (run[i] != kept[i]) return ::testing::AssertionFailure() << what << FirstDifference(i, kept[i], run[i], columns);
  }
  return SameLength(what, run, kept, columns);
}

}  // namespace kept_trace
