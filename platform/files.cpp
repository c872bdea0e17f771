#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace plat {

const char* DescribeFileType(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

namespace {

FileReportHook gFileReportHook = nullptr;
constexpr int kMostFilesAside = 999;  // names tried by SetFileAside

void ReportFileProblem(const std::string& message, int code) {
  if (gFileReportHook != nullptr) gFileReportHook(message.c_str(), code);
}

std::vector<std::string> SplitComponents(const char* name, bool* absolute) {
  std::vector<std::string> parts;
  *absolute = name[0] == '/' || name[0] == '\\';
  std::string current;
  for (const char* c = name;; ++c) {
    if (*c == '\\' || *c == '/' || *c == '\0') {
      if (!current.empty() && current != ".") parts.push_back(current);
      current.clear();
      if (*c == '\0') break;
    } else {
      current += *c;
    }
  }
  return parts;
}

// The entries of an open folder, sorted by bytes so that a choice among names
// that differ only in case is always the same. The descriptor stays open.
std::vector<std::string> ReadDirectory(int folder) {
  std::vector<std::string> names;
  const int own = fcntl(folder, F_DUPFD_CLOEXEC, 0);  // closedir closes its own
  DIR* handle = own < 0 ? nullptr : fdopendir(own);
  if (handle == nullptr) {
    if (own >= 0) close(own);
    return names;
  }
  while (dirent* entry = readdir(handle)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(handle);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> ReadDirectory(const std::string& dir) {
  const int folder = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return {};
  std::vector<std::string> names = ReadDirectory(folder);
  close(folder);
  return names;
}

// Finds `part` in `dir`: the exact name, else the first that differs only in case.
bool MatchComponent(const std::string& dir, const std::string& part, std::string* found) {
  std::string exact = dir.empty() ? part : (dir.back() == '/' ? dir + part : dir + "/" + part);
  struct stat info;
  if (lstat(exact.c_str(), &info) == 0) {
    *found = part;
    return true;
  }
  for (const std::string& name : ReadDirectory(dir.empty() ? "." : dir)) {
    if (strcasecmp(name.c_str(), part.c_str()) == 0) {
      *found = name;
      return true;
    }
  }
  return false;
}

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool WildcardMatch(const char* pattern, const char* name) {
  while (*pattern != '\0') {
    if (*pattern == '*') {
      while (*pattern == '*') ++pattern;
      if (*pattern == '\0') return true;
      for (const char* rest = name; *rest != '\0'; ++rest) {
        if (WildcardMatch(pattern, rest)) return true;
      }
      return false;
    }
    if (*name == '\0') return false;
    if (*pattern != '?' && Lower(*pattern) != Lower(*name)) return false;
    ++pattern;
    ++name;
  }
  return *name == '\0';
}

}  // namespace

std::string ResolvePath(const char* gameName) {
  bool absolute = false;
  std::vector<std::string> parts = SplitComponents(gameName, &absolute);
  std::string path = absolute ? "/" : "";
  bool searching = true;  // once a component is missing, the rest cannot exist
  for (const std::string& part : parts) {
    std::string component = part;
    if (searching && part != "..") searching = MatchComponent(path, part, &component);
    if (!path.empty() && path.back() != '/') path += '/';
    path += component;
  }
  return path.empty() ? "." : path;
}

std::vector<std::string> ListFiles(const char* gamePattern) {
  std::string full = gamePattern;
  std::replace(full.begin(), full.end(), '\\', '/');
  size_t slash = full.rfind('/');
  std::string dirName = slash == std::string::npos ? "" : full.substr(0, slash);
  std::string pattern = slash == std::string::npos ? full : full.substr(slash + 1);
  std::string dir = dirName.empty() ? "." : ResolvePath(dirName.c_str());
  std::vector<std::string> matches;
  const int folder = OpenFolder(dir);
  if (folder < 0) return matches;
  for (const std::string& name : ReadDirectory(folder)) {
    struct stat info;
    if (WildcardMatch(pattern.c_str(), name.c_str()) &&
        fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
      matches.push_back(name);
    }
  }
  close(folder);
  std::stable_sort(matches.begin(), matches.end(),
                   [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  return matches;
}

std::string StripDirectories(const char* name) {
  std::string base = name;
  size_t cut = base.find_last_of("\\/");
  if (cut != std::string::npos) base = base.substr(cut + 1);
  if (base == "." || base == "..") base.clear();
  return base;
}

std::FILE* OpenFileForRead(const char* gameName) { return OpenPathForRead(ResolvePath(gameName)); }

std::FILE* OpenPathForRead(const std::string& path) {
  // Without O_NONBLOCK the open of a FIFO waits for a writer; the flag is
  // cleared again once the file is known to be a regular one.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  struct stat info {};
  // A socket, or a device with nothing behind it, does not open at all.
  if (fd < 0 && !(errno == ENXIO && stat(path.c_str(), &info) == 0)) return nullptr;
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (fd >= 0) close(fd);
    ReportFileProblem(path + " is " + DescribeFileType(info.st_mode) + ", not a regular file: taken as missing", -1);
    errno = 0;  // said: nothing is left to say about it
    return nullptr;
  }
  const int flags = fcntl(fd, F_GETFL);
  std::FILE* file = flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? nullptr : fdopen(fd, "rb");
  if (file == nullptr) close(fd);
  return file;
}

bool RemoveFile(const char* gameName) {
  std::string leaf;
  const int folder = OpenFolderOf(ResolvePath(gameName), &leaf);
  if (folder < 0) return false;
  const bool removed = unlinkat(folder, leaf.c_str(), 0) == 0;
  const int error = errno;
  close(folder);
  errno = error;
  return removed;
}

bool FileExists(const char* gameName) {
  std::string leaf;
  const int folder = OpenFolderOf(ResolvePath(gameName), &leaf);
  if (folder < 0) return false;
  struct stat info;
  const bool found = fstatat(folder, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
  close(folder);
  return found;
}

bool IsSymbolicLink(const char* gameName) {
  struct stat info;
  return lstat(ResolvePath(gameName).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::string SetFileAside(const char* gameName, const char* suffix) {
  const std::string path = ResolvePath(gameName);
  std::string leaf;
  const int folder = OpenFolderOf(path, &leaf);
  if (folder < 0) return "";
  std::string moved;
  int error = EEXIST;
  struct stat info;
  if (fstatat(folder, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    error = errno;
  } else {
    for (int number = 1; number <= kMostFilesAside; ++number) {
      std::string aside = leaf + suffix;
      if (number > 1) aside += std::to_string(number);
      if (fstatat(folder, aside.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) continue;
      if (renameat(folder, leaf.c_str(), folder, aside.c_str()) == 0) {
        moved = path.substr(0, path.size() - leaf.size()) + aside;
      } else {
        error = errno;
      }
      break;
    }
  }
  close(folder);
  if (moved.empty()) errno = error;
  return moved;
}

int OpenFolder(const std::string& folder) {
  bool absolute = false;
  const std::vector<std::string> parts = SplitComponents(folder.c_str(), &absolute);
  int at = open(absolute ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (size_t i = 0; at >= 0 && i < parts.size(); ++i) {
    const int next = openat(at, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int error = errno;
    struct stat info;
    // A link to a folder shows as "not a folder": said as the link it is.
    if (next < 0 && error == ENOTDIR && fstatat(at, parts[i].c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(info.st_mode)) {
      error = ELOOP;
    }
    close(at);
    at = next;
    errno = error;
  }
  return at;
}

int OpenFolderOf(const std::string& path, std::string* leaf) {
  const size_t slash = path.rfind('/');
  *leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  return OpenFolder(slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash)));
}

std::string FindLinkedFolder(const char* gameName) {
  const std::string path = ResolvePath(gameName);
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    struct stat info;
    if (lstat(folder.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return folder;
  }
  return "";
}

void SetFileReportHook(FileReportHook hook) { gFileReportHook = hook; }

}  // namespace plat
