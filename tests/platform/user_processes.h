// The processes that run as a user, as /proc lists them, and a user of a
// test's own: a test that runs a program as a user of its own with a limit
// on the user's processes needs that no other process counts against the
// limit, and checks that nothing of that user is left running after it.
#pragma once

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tasks {

// The processes with `user` among their user ids (real, effective, saved or
// file-system), by id.
inline std::vector<pid_t> ProcessesOf(uid_t user) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream status(entry.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("Uid:", 0) != 0) continue;
      std::istringstream ids(line.substr(4));
      uid_t id = 0;
      bool theirs = false;
      while (ids >> id) theirs = theirs || id == user;
      if (theirs) found.push_back(static_cast<pid_t>(std::atoi(name.c_str())));
      break;
    }
  }
  return found;
}

// A user id of the test's own for its life: one that no account has and no
// process runs as, which no other test takes meanwhile, in this run or in
// one beside it (a lock on a file in /tmp for each id says which are
// taken). Id() is 0 when none is free.
class OwnUser {
 public:
  OwnUser() {
    for (uid_t id = kFirst; id < kFirst + kCount && fd_ < 0; ++id) {
      if (getpwuid(id) != nullptr) continue;
      const std::string path = "/tmp/korvan-test-user-" + std::to_string(id) + ".lock";
      const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (fd < 0) continue;
      if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !ProcessesOf(id).empty()) {
        close(fd);
        continue;
      }
      fd_ = fd;
      id_ = id;
    }
  }
  ~OwnUser() {
    if (fd_ >= 0) close(fd_);
  }
  OwnUser(const OwnUser&) = delete;
  OwnUser& operator=(const OwnUser&) = delete;
  uid_t Id() const { return id_; }

 private:
  static constexpr uid_t kFirst = 65400;
  static constexpr uid_t kCount = 100;
  int fd_ = -1;
  uid_t id_ = 0;
};

}  // namespace tasks
