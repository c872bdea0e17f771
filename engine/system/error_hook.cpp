#include "engine/system/error_hook.h"

#include <iconv.h>

#include <sys/stat.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/escape.h"
#include "platform/files.h"
#include "platform/files_atomic.h"

namespace {

// Whether the text is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    uint32_t min = 0;
    uint32_t value = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, min = 0x80, value = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, min = 0x800, value = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, min = 0x10000, value = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto t = static_cast<unsigned char>(text[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      value = (value << 6) | (t & 0x3F);
    }
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// The game's texts are Shift-JIS (code page 932); a text that already reads
// as UTF-8 is kept as it is. What cannot be converted shows as '?'.
std::string ToUtf8(const char* message) {
  std::string in = message != nullptr ? message : "";
  if (IsUtf8(in)) return in;
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return in;
  std::string out;
  char* src = in.data();
  size_t srcLeft = in.size();
  char buffer[256];
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    const size_t done = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, sizeof buffer - dstLeft);
    if (done == static_cast<size_t>(-1) && dstLeft == sizeof buffer) {
      out += '?';  // a byte no character starts with, or a cut-off pair
      ++src;
      --srcLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

// The game's own text for a failure, ahead of the rest of its line.
std::string GameTextPrefix(const char* gameText) { return gameText != nullptr ? ToUtf8(gameText) + ": " : ""; }

std::string WorkingDirectory() {
  std::error_code error;
  return std::filesystem::current_path(error).string();
}

// The paths on disc that the loads of the files a save replaces found, by
// the working directory and the game name: the save goes to the file its
// load read, and every line about it names that file.
struct LoadedPath {
  std::string key;
  std::string path;
};
std::vector<LoadedPath> gLoadedPaths;

std::string LoadKey(const char* gameName) { return WorkingDirectory() + '\0' + gameName; }

// Finds the game name's file on disc for a load and keeps where it is.
std::string KeepLoadPath(const char* gameName) {
  std::string path = plat::ResolvePath(gameName);
  const std::string key = LoadKey(gameName);
  for (LoadedPath& loaded : gLoadedPaths) {
    if (loaded.key == key) return loaded.path = path;
  }
  gLoadedPaths.push_back({key, path});
  return path;
}

// Where the load of the game name's file found it; false when no load kept it.
bool FindLoadPath(const char* gameName, std::string* path) {
  if (gLoadedPaths.empty()) return false;  // as before any load: no key to work out
  const std::string key = LoadKey(gameName);
  for (const LoadedPath& loaded : gLoadedPaths) {
    if (loaded.key == key) {
      *path = loaded.path;
      return true;
    }
  }
  return false;
}

// The path on disc of the file a save writes, in UTF-8.
std::string PathOnDisc(const char* gameName) { return ToUtf8(SavePathOnDisc(gameName).c_str()); }

// The path on disc of the file a load read, in UTF-8.
std::string ReadPathOnDisc(const char* gameName) {
  std::string path;
  if (!FindLoadPath(gameName, &path)) path = plat::ResolvePath(gameName);
  return ToUtf8(path.c_str());
}

// Why a save, a delete or a listing (`change`) failed, in words: a folder on
// the way that is a link is named, and so is a file that is one.
std::string DescribeChangeFailure(const char* gameName, int error, const char* change) {
  if (error == ELOOP) {
    const std::string path = SavePathOnDisc(gameName);
    const std::string folder = plat::FindLinkedFolder(path.c_str());
    if (!folder.empty())
      return "the folder " + ToUtf8(folder.c_str()) + " is a symbolic link, which " + change + " does not follow";
    if (plat::IsSymbolicLink(path.c_str()))
      return PathOnDisc(gameName) + " is a symbolic link, which " + change + " does not follow";
  }
  return std::strerror(error);
}

// The files of this run that could not be read nor set aside, by their full
// path (the working directory and the path in it), so that no save goes over
// them.
std::vector<std::string> gFilesKeptAsTheyAre;
// The lines about files said this run, each with the working directory or
// the file's full path, that are said once.
std::vector<std::string> gFileLinesSaid;

// False when the line (with where it applies) was said already this run.
bool FirstTimeSaid(std::string said) {
  for (const std::string& before : gFileLinesSaid) {
    if (before == said) return false;
  }
  gFileLinesSaid.push_back(std::move(said));
  return true;
}

std::string FullPath(const char* gameName) { return WorkingDirectory() + "/" + SavePathOnDisc(gameName); }

std::string UnreadLine(const char* gameName, const std::string& why, const char* gameText) {
  // Each part in UTF-8 on its own, so that the line as a whole is.
  return GameTextPrefix(gameText) + ReadPathOnDisc(gameName) + " could not be read: " + ToUtf8(why.c_str());
}

// A save that did not happen, with why in words.
void ReportUnsaved(const char* gameName, int error, const char* gameText, const std::string& why) {
  const std::string line = GameTextPrefix(gameText) + PathOnDisc(gameName) + " was not saved: " + why;
  ReportError(line.c_str(), error);
}

// Why a save through the atomic file failed (`error`), in words: what stands
// in its place when that is no regular file, the temporary file that could
// not be made, or the failure itself.
std::string DescribeSaveFailure(const plat::AtomicFile& file, const char* gameName, int error) {
  if (file.RefusedKind() != nullptr)
    return PathOnDisc(gameName) + " is " + file.RefusedKind() + ", which a save does not replace";
  if (!file.UnmadeTemporary().empty())
    return "its temporary file " + ToUtf8(file.UnmadeTemporary().c_str()) +
           " could not be made: " + std::strerror(error);
  return DescribeChangeFailure(gameName, error, "a save");
}

}  // namespace

void ReportError(const char* message, int code) {
  // A message may carry names from disc, whose control characters would act
  // on the terminal.
  std::fprintf(stderr, "error: %s (%d)\n", plat::EscapeControls(ToUtf8(message)).c_str(), code);
  std::fflush(stderr);
}

void ReportRefusedFile(const char* message, int code) {
  if (FirstTimeSaid(WorkingDirectory() + ": " + message)) ReportError(message, code);
}

void ReportUnsavedFile(const char* gameName, int error, const char* gameText) {
  ReportUnsaved(gameName, error, gameText, DescribeChangeFailure(gameName, error, "a save"));
}

bool OpenSave(plat::AtomicFile& file, const char* gameName, const char* openText) {
  if (RefuseSaveOverUnreadFile(gameName, openText)) return false;
  if (file.Open(SavePathOnDisc(gameName).c_str())) return true;
  const int error = errno;
  ReportUnsaved(gameName, error, openText, DescribeSaveFailure(file, gameName, error));
  return false;
}

bool CommitSave(plat::AtomicFile& file, const char* gameName, const char* writeText) {
  if (!file.IsOpen()) return false;
  const bool written = std::ferror(file.Stream()) == 0;
  if (file.Commit()) return true;
  if (file.IsOpen()) return false;  // a new file's name was taken: not lost yet
  const int error = errno;
  ReportUnsaved(gameName, error, written ? nullptr : writeText, DescribeSaveFailure(file, gameName, error));
  return false;
}

void ReportUndeletedFile(const char* gameName, int error) {
  const std::string line =
      PathOnDisc(gameName) + " was not deleted: " + DescribeChangeFailure(gameName, error, "a delete");
  ReportError(line.c_str(), error);
}

void ReportUnlistedFiles(const char* gamePattern, int error) {
  const std::string line =
      PathOnDisc(gamePattern) + " was not listed: " + DescribeChangeFailure(gamePattern, error, "a listing");
  ReportRefusedFile(line.c_str(), error);
}

void ReportUnreadFile(const char* gameName, const std::string& why, int code, const char* gameText) {
  const std::string line = UnreadLine(gameName, why, gameText);
  if (!FirstTimeSaid(FullPath(gameName) + ": " + line)) return;
  ReportError(line.c_str(), code);
}

void SetUnreadFileAside(const char* gameName, const std::string& why, int code, const char* gameText) {
  if (IsKeptAsItIs(gameName)) return;  // said when it was first found
  const std::string path = SavePathOnDisc(gameName);
  const std::string aside = plat::SetFileAside(path, ".bad");
  const int error = errno;
  std::string line = UnreadLine(gameName, why, gameText);
  if (!aside.empty()) {
    line += ": kept as " + ToUtf8(aside.c_str());
  } else if (error != ENOENT) {  // gone meanwhile: nothing left to keep
    const std::string reason = error == EEXIST ? ToUtf8(path.c_str()) + ".bad to " + ToUtf8(path.c_str()) + ".bad" +
                                                     std::to_string(plat::kMostFilesAside) + " are all taken"
                                               : std::strerror(error);
    line += ": it stays as it is (it could not be set aside: " + reason + "), and no save replaces it";
    gFilesKeptAsTheyAre.push_back(FullPath(gameName));
  }
  ReportError(line.c_str(), code);
}

std::FILE* OpenFileToLoad(const char* gameName, bool leaveInPlace) {
  // A file a save replaces is found once, here: its save and its lines go
  // to the file read, never to another one that differs only in case.
  const std::string path = leaveInPlace ? plat::ResolvePath(gameName) : KeepLoadPath(gameName);
  errno = 0;
  std::FILE* file = plat::OpenPathForRead(path);
  if (file != nullptr) return file;
  const int error = errno;
  // Only a regular file that is there and would not open is said: nothing
  // there is a first start, and what is no regular file was said already.
  if (error == 0 || error == ENOENT || !plat::FileExists(path.c_str())) return nullptr;
  if (leaveInPlace) {
    ReportUnreadFile(gameName, std::strerror(error), error);
  } else {
    SetUnreadFileAside(gameName, std::strerror(error), error);
  }
  return nullptr;
}

std::string DescribeShortRead(std::FILE* file, long wanted) {
  const int error = errno;
  if (std::ferror(file) != 0) return std::strerror(error);
  struct stat info {};
  const long size = fstat(fileno(file), &info) == 0 ? static_cast<long>(info.st_size) : 0;
  return "it ends after " + std::to_string(size) + " of the " + std::to_string(wanted) + " bytes it should hold";
}

std::string SavePathOnDisc(const char* gameName) {
  std::string path;
  return FindLoadPath(gameName, &path) ? path : plat::ResolveSavePath(gameName);
}

bool IsKeptAsItIs(const char* gameName) {
  if (gFilesKeptAsTheyAre.empty()) return false;  // as nearly always: no path to work out
  const std::string path = FullPath(gameName);
  for (const std::string& kept : gFilesKeptAsTheyAre) {
    if (kept == path) return true;
  }
  return false;
}

bool RefuseSaveOverUnreadFile(const char* gameName, const char* gameText) {
  if (!IsKeptAsItIs(gameName)) return false;
  const std::string line = GameTextPrefix(gameText) + PathOnDisc(gameName) +
                           " was not saved: the file there could not be read, and it is kept as it is";
  ReportError(line.c_str(), -1);
  return true;
}
