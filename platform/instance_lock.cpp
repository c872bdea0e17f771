#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "platform/files.h"
#include "platform/sdl_internal.h"

namespace plat {

namespace {

// The lock files this process holds, by device and inode (a file reached
// again by another name, or in a folder since removed, is still the one
// held): their descriptors are kept open for life.
std::map<std::pair<dev_t, ino_t>, int>& HeldLocks() {
  static std::map<std::pair<dev_t, ino_t>, int> locks;
  return locks;
}

// Opens the lock file under the name in the folder and takes the lock on
// it, or says why it cannot be had. What stands there is looked at before
// it is opened: only the user's own regular file is, or a new one.
InstanceLockResult HoldLockFile(int folder, const std::string& name, std::string* problem) {
  struct stat info {};
  const int fd = OpenOwnFileToLock(folder, name, &info);
  if (fd < 0) {
    if (info.st_mode != 0 && !S_ISREG(info.st_mode)) {
      *problem = std::string(DescribeFileType(info.st_mode)) + ", not a regular file";
    } else if (info.st_mode != 0 && info.st_uid != geteuid()) {
      *problem = "another user's file";
    } else {
      *problem = std::strerror(errno);  // nothing there, or the player's own file
    }
    return kLockUnusable;
  }
  const std::pair<dev_t, ino_t> file(info.st_dev, info.st_ino);
  if (HeldLocks().count(file) != 0) {  // this process holds it already
    close(fd);
    return kLockTaken;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return kLockHeldElsewhere;
    *problem = std::strerror(error);
    return kLockUnusable;
  }
  HeldLocks()[file] = fd;
  return kLockTaken;
}

// The lock's file name: the window class with no slash or space.
std::string LockFileName(const char* className) {
  std::string name;
  for (const char* c = className; *c != '\0'; ++c) name += (*c == '/' || *c == ' ') ? '_' : *c;
  return name;
}

}  // namespace

void CloseHeldLocks() {
  for (const auto& held : HeldLocks()) close(held.second);
}

std::string InstanceLockPath(const char* className) {
  // The lock is the user's own: in the user's runtime directory, or else in
  // the shared temporary folder under a name that carries the user id, so
  // that another user's game never stops this one.
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  const bool ownDir = dir != nullptr && dir[0] != '\0';
  std::string path = ownDir ? dir : "/tmp";
  path += '/';
  path += LockFileName(className);
  if (!ownDir) {
    char uid[24];
    std::snprintf(uid, sizeof uid, "-%lu", static_cast<unsigned long>(getuid()));
    path += uid;
  }
  path += ".lock";
  return path;
}

InstanceLockResult AcquireInstanceLock(const char* className, std::string* problem) {
  return HoldLockFile(AT_FDCWD, InstanceLockPath(className), problem);
}

std::string DataFolderLockName(const char* className) { return LockFileName(className) + ".lock"; }

InstanceLockResult AcquireDataFolderLock(const char* className, std::string* problem) {
  const int folder = OpenFolder("");
  if (folder < 0) {
    *problem = std::strerror(errno);
    return kLockUnusable;
  }
  const InstanceLockResult result = HoldLockFile(folder, DataFolderLockName(className), problem);
  close(folder);
  return result;
}

}  // namespace plat
