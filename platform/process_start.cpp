/*
 * Compares the process's open descriptors at two moments. TakeProcessStart fills a static list
 * with those above 2; CloseOpenedDescriptorsAtExec lists them again and marks close-on-exec
 * whatever the first list lacks. Without the first call that list is empty, and inherited
 * descriptors would be marked too.
 */
#include "platform/process_start.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace plat {

namespace {

// The descriptors above the standard three the program was given.
std::vector<int>& GivenDescriptors() {
  static std::vector<int> given;
  return given;
}

// The descriptors open now above the standard three, each once.
std::vector<int> OpenDescriptors() {
  std::vector<int> open;
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return open;
  const int own = dirfd(folder);
  while (const dirent* entry = readdir(folder)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    // Skips "." and "..", which are no numbers, and the descriptor this walk itself reads through,
    // which closedir ends.
    if (end == entry->d_name || *end != '\0' || fd <= STDERR_FILENO || fd == own) continue;
    open.push_back(static_cast<int>(fd));
  }
  closedir(folder);
  // The binary search at the exec needs this order.
  std::sort(open.begin(), open.end());
  return open;
}

}  // namespace

void TakeProcessStart() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    // The lowest free number is this one, the lower ones being open.
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) close(null);
  }
  GivenDescriptors() = OpenDescriptors();
}

void CloseOpenedDescriptorsAtExec() {
  const std::vector<int>& given = GivenDescriptors();
  for (const int fd : OpenDescriptors()) {
    if (std::binary_search(given.begin(), given.end(), fd)) continue;
    const int flags = fcntl(fd, F_GETFD);
    // Until an exec succeeds, the descriptor stays usable.
    if (flags != -1) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
}

std::string OwnProgramPath() {
  const std::string running = "/proc/self/exe";
  std::vector<char> path(4096);
  const ssize_t length = readlink(running.c_str(), path.data(), path.size());
  // readlink cuts a long path without an error, so a filled buffer (4096 bytes) counts as cut.
  if (length <= 0 || static_cast<size_t>(length) >= path.size()) return running;
  const std::string named(path.data(), static_cast<size_t>(length));
  struct stat that {};
  struct stat self {};
  if (stat(named.c_str(), &that) != 0 || stat(running.c_str(), &self) != 0) return running;
  // /proc/self/exe leads to the running file even after a rename or replacement, so differing
  // inodes show the name has passed to another.
  if (that.st_dev != self.st_dev || that.st_ino != self.st_ino) return running;
  return named;
}

}  // namespace plat
