#include "platform/files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace plat {
namespace {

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

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The directory's entries, sorted by bytes so that a choice among names that
// differ only in case is always the same.
std::vector<std::string> ReadDirectory(const std::string& dir) {
  std::vector<std::string> names;
  DIR* handle = opendir(dir.c_str());
  if (handle == nullptr) return names;
  while (dirent* entry = readdir(handle)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(handle);
  std::sort(names.begin(), names.end());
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
  for (const std::string& name : ReadDirectory(dir)) {
    if (WildcardMatch(pattern.c_str(), name.c_str()) && IsRegularFile(dir + "/" + name)) {
      matches.push_back(name);
    }
  }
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

std::FILE* OpenFileForRead(const char* gameName) {
  std::string path = ResolvePath(gameName);
  if (IsDirectory(path)) return nullptr;
  return std::fopen(path.c_str(), "rb");
}

bool RemoveFile(const char* gameName) { return std::remove(ResolvePath(gameName).c_str()) == 0; }

bool FileExists(const char* gameName) { return IsRegularFile(ResolvePath(gameName)); }

}  // namespace plat
