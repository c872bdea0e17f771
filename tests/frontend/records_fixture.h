// Files and input for the record screens' tests: the whole game runs
// headless in its temporary working directory, the tests put files there,
// press buttons and read back what the screens wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/app.h"
#include "frontend/ranking.h"
#include "platform/instance_lock.h"
#include "platform/window.h"
#include "tests/harness/harness.h"

namespace records_test {

using Bytes = std::vector<uint8_t>;

constexpr InputWord kA = 0x1;  // the default masks: buttons 1, 2 and 3
constexpr InputWord kB = 0x2;
constexpr InputWord kC = 0x4;

inline std::string InWorkDir(const std::string& name) { return harness::WorkDir() + "/" + name; }

inline Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void PutInt(Bytes& b, size_t at, int32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  std::memcpy(&b[at], &v, 4);
}
inline void AppendInt(Bytes& b, int32_t v) { PutInt(b, b.size(), v); }
inline int32_t GetInt(const Bytes& b, size_t at) {
  int32_t v = 0;
  std::memcpy(&v, &b[at], 4);
  return v;
}
inline void PutText(Bytes& b, size_t at, const char* text) { std::memcpy(&b[at], text, std::strlen(text) + 1); }
inline std::string GetText(const Bytes& b, size_t at, size_t size) {
  const char* p = reinterpret_cast<const char*>(&b[at]);
  return std::string(p, strnlen(p, size));
}

// Every file under the working directory but the sound system's own and the
// lock against a second copy, by path (a link as where it leads), with its
// bytes.
inline std::map<std::string, Bytes> FilesOnDisc() {
  std::map<std::string, Bytes> files;
  const std::filesystem::path root = harness::WorkDir();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string path = std::filesystem::relative(entry.path(), root).string();
    if (path.rfind("run", 0) == 0 || path == plat::DataFolderLockName("Korvand Window")) continue;
    if (entry.is_symlink()) {
      const std::string to = std::filesystem::read_symlink(entry.path()).string();
      files[path] = Bytes(to.begin(), to.end());
    } else if (entry.is_regular_file()) {
      Bytes& bytes = files[path];
      bytes.resize(entry.file_size());
      std::ifstream(entry.path(), std::ios::binary)
          .read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
  }
  return files;
}

// One press of a button: the pressed word, then a frame with nothing held.
inline void Press(InputWord word, int framesAfter = 1) {
  harness::QueueInput({word});
  harness::RunFrames(1 + framesAfter);
}

// Frames until the scene changes or `limit` frames have run; the count run.
inline int RunUntilScene(SceneId scene, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (gCurrentScene == scene) return i;
    harness::RunFrames(1);
  }
  return limit;
}

// rank.dat: 20 rows of 44 bytes.
constexpr int kRowSize = 44;
constexpr size_t kRankFileSize = kRankRowCount * kRowSize;

// The table the ranking starts from when it has none.
inline Bytes DefaultTableBytes() {
  Bytes b(kRankFileSize, 0);
  for (int i = 0; i < kRankRowCount; ++i) {
    PutInt(b, i * kRowSize, i + 1);
    PutText(b, i * kRowSize + 16, "__________");
    PutText(b, i * kRowSize + 27, "--/--/-- --:--");
  }
  return b;
}

// A table with the given scores (best first) and ranks 1 and on.
inline Bytes TableWithScores(const std::vector<int32_t>& scores) {
  Bytes b = DefaultTableBytes();
  for (size_t i = 0; i < scores.size(); ++i) PutInt(b, i * kRowSize + 4, scores[i]);
  return b;
}

}  // namespace records_test

namespace records_test {

struct ReplayContents {
  int32_t score = 1000;
  int32_t stageReached = 0;
  int32_t shieldDamage = 2;
  int32_t resolution = 1;
  int32_t shipColor = 0;
  const char* name = "ACE";
  const char* date = "2026/1/2 3:4";
  const char* version = "1.050";
  std::vector<int32_t> runWords = {0x10, 100000};  // one run covers the record
};

// A replay file as the game writes it.
inline Bytes MakeReplay(const ReplayContents& s) {
  Bytes b(12 + 56, 0);
  PutText(b, 0, "_REPLAYDATA");
  PutInt(b, 12, s.score);
  PutInt(b, 16, s.stageReached);
  PutInt(b, 20, s.shieldDamage);
  PutInt(b, 24, s.resolution);
  PutInt(b, 28, s.shipColor);
  PutText(b, 32, s.name);
  PutText(b, 43, s.date);
  PutText(b, 60, s.version);
  for (int i = 0; i < 8; ++i) AppendInt(b, 0x100 << i);  // masks other than the defaults
  AppendInt(b, static_cast<int32_t>(s.runWords.size()));
  for (int32_t w : s.runWords) AppendInt(b, w);
  const size_t end = b.size();
  b.resize(end + 12, 0);
  PutText(b, end, "_REPLAY_END");
  return b;
}

inline std::string ReplayDir() { return InWorkDir("REPLAY"); }
inline void MakeReplayDir() { std::filesystem::create_directories(ReplayDir()); }
inline void PutReplay(const std::string& name, const Bytes& bytes) {
  MakeReplayDir();
  WriteBytes(ReplayDir() + "/" + name, bytes);
}

}  // namespace records_test
