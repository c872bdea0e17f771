// The processes that run as a user, as /proc lists them: a test that runs a
// program as a user of its own with a limit on the user's processes checks
// that no other process counts against the limit, and that nothing of that
// user is left running after it.
#pragma once

#include <sys/types.h>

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

}  // namespace tasks
