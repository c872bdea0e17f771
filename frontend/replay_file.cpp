#include "frontend/replay_file.h"

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/input/demo_stream.h"
#include "engine/input/input.h"
#include "engine/system/error_hook.h"
#include "platform/files.h"
#include "platform/files_atomic.h"

static_assert(std::endian::native == std::endian::little, "replay files are little-endian");

const char kReplayStartMarker[kReplayMarkerSize] = "_REPLAYDATA";
const char kReplayEndMarker[kReplayMarkerSize] = "_REPLAY_END";

int32_t gReplayRunWords[kReplayRunWordCapacity];
uint32_t gReplayRunWordCount = 0;
ReplayHeader gSaveReplayHeader = {};
char gReplayFileName[kReplayFileNameSize] = {};

namespace {

// "KV" and the number in three digits: KV001.REP to KV999.REP.
void FormatReplayName(int number, char* out) {
  std::snprintf(out, kReplayFileNameSize, "KV%03u.REP", static_cast<unsigned>(number) % 1000u);
}

bool WriteAll(std::FILE* file, const void* data, size_t size) { return std::fwrite(data, size, 1, file) == 1; }

}  // namespace

void EncodeInputRuns() {
  uint32_t n = 2;
  gReplayRunWords[0] = gReplayInputs[0];
  gReplayRunWords[1] = 1;
  for (int i = 1; i < kReplayInputCount; ++i) {
    if (gReplayInputs[i] == gReplayRunWords[n - 2]) {
      gReplayRunWords[n - 1] += 1;
    } else {
      // At most one run per frame: the buffer always has room.
      gReplayRunWords[n] = gReplayInputs[i];
      gReplayRunWords[n + 1] = 1;
      n += 2;
    }
  }
  gReplayRunWordCount = n;
}

int DecodeInputRuns() {
  // A count the run buffer cannot hold names runs that are not there.
  if (gReplayRunWordCount > kReplayRunWordCapacity) return 0;
  int32_t written = 0;
  const uint32_t n = gReplayRunWordCount;
  for (uint32_t i = 0; i + 1 < n; i += 2) {
    const InputWord word = gReplayRunWords[i];
    const int32_t count = gReplayRunWords[i + 1];
    for (int32_t k = 0; k < count; ++k) {
      if (written >= kReplayInputCount) return 0;
      gReplayInputs[written++] = word;
    }
  }
  return 1;
}

int FindNextReplayName() {
  int next = 1;
  for (const std::string& name : plat::ListFiles(ReplayFilePath("*.REP").c_str())) {
    if (name.compare(0, 2, "KV") != 0) continue;
    char digits[4] = {};
    name.copy(digits, 3, 2);
    const int number = std::atoi(digits);
    if (number >= next) next = number + 1;
  }
  // A name already standing in the folder, of whatever kind and in whatever
  // case (a link, a FIFO, a folder, kv005.rep for KV005.REP), is taken too.
  while (next <= kHighestReplayNumber) {
    FormatReplayName(next, gReplayFileName);
    if (!plat::FileExists(ReplayFilePath(gReplayFileName).c_str())) return 1;
    next += 1;
  }
  gReplayFileName[0] = '\0';
  return 0;
}

void ReportNoReplayNameLeft() {
  const std::string folder = plat::ResolvePath(kReplayFolder);
  ReportError((folder + ": no replay name is left up to KV999.REP: the replay was not saved").c_str(),
              kHighestReplayNumber);
}

int WriteReplayFile() {
  const std::string shown = ReplayFilePath(gReplayFileName);
  std::string path = shown;
  plat::AtomicFile out(plat::AtomicFile::Target::kNewFile);
  if (!OpenSave(out, path.c_str())) return 0;
  std::FILE* file = out.Stream();
  bool ok = WriteAll(file, kReplayStartMarker, kReplayMarkerSize) &&
            WriteAll(file, &gSaveReplayHeader, sizeof gSaveReplayHeader);
  for (int i = 0; ok && i < kButtonCount; ++i) ok = WriteAll(file, &gButtonMasks.masks[i], 4);
  if (ok) {
    EncodeInputRuns();
    ok = WriteAll(file, &gReplayRunWordCount, 4) &&
         WriteAll(file, gReplayRunWords, 4 * static_cast<size_t>(gReplayRunWordCount)) &&
         WriteAll(file, kReplayEndMarker, kReplayMarkerSize);
  }
  // A saved replay is never written over: a name taken while the player
  // typed (a file copied in, another game's save) passes the replay on to
  // the next free name.
  while (!CommitSave(out, path.c_str())) {
    if (!out.IsOpen()) return 0;  // said
    const std::string taken = path;
    const bool named = FindNextReplayName() != 0;
    path = ReplayFilePath(gReplayFileName);
    if (!named || path == taken) {  // the same name: its folder is not the one written in
      out.Abandon();
      if (named) ReportUnsavedFile(taken.c_str(), EEXIST);
      if (!named) ReportNoReplayNameLeft();
      return 0;
    }
    out.Retarget(path.c_str());
  }
  // The screen named the first name: the player learns where it went.
  if (path != shown) {
    const std::string line = SavePathOnDisc(shown.c_str()) +
                             " was taken while the name was entered: the replay was saved as " +
                             SavePathOnDisc(path.c_str()) + " instead";
    ReportError(line.c_str(), EEXIST);
  }
  return 1;
}

std::string ReplayFilePath(const char* name) { return std::string(kReplayFolder) + name; }

void TerminateReplayTexts(ReplayHeader* header) {
  header->playerName[sizeof header->playerName - 1] = '\0';
  header->date[sizeof header->date - 1] = '\0';
  header->version[sizeof header->version - 1] = '\0';
}

int ReadReplayStart(std::FILE* file, ReplayHeader* header) {
  for (int i = 0; i < kReplayMarkerSize; ++i) {
    const int c = std::fgetc(file);
    if (c == EOF || c == 0xFF || c != static_cast<unsigned char>(kReplayStartMarker[i])) return -1;
  }
  if (std::fread(header, sizeof *header, 1, file) != 1) return -1;
  TerminateReplayTexts(header);
  return 0;
}
