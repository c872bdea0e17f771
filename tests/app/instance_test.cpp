// One running copy of the game at a time: a second start while another
// process holds the instance lock ends at once, without a window, and says
// so. A lock file that is not the user's own is not used.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "platform/window.h"
#include "tests/harness/stderr_capture.h"

namespace {

class InstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/korvan-lock-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    hadOld_ = old != nullptr;
    if (hadOld_) old_ = old;
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (hadOld_) {
      setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    std::filesystem::remove_all(dir_);
  }

  // A child process that holds the lock until told to go.
  pid_t StartHolder(int* release) {
    std::string path = plat::InstanceLockPath("Korvand Window");
    EXPECT_EQ(path, dir_ + "/Korvand_Window.lock");
    int ready[2], go[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(go), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(go[1]);
      close(ready[0]);
      int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
      char ok = (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) ? 1 : 0;
      (void)!write(ready[1], &ok, 1);
      char byte;
      (void)!read(go[0], &byte, 1);
      _exit(0);
    }
    close(ready[1]);
    close(go[0]);
    char ok = 0;
    EXPECT_EQ(read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 1);
    close(ready[0]);
    *release = go[1];
    return pid;
  }

  static void StopHolder(pid_t pid, int release) {
    close(release);
    int status = 0;
    waitpid(pid, &status, 0);
  }

  std::string dir_;
  std::string old_;
  bool hadOld_ = false;
};

TEST_F(InstanceTest, SecondStartEndsAtOnceWhileAnotherHoldsTheLock) {
  int release = -1;
  pid_t holder = StartHolder(&release);
  harness::StderrCapture capture;
  EXPECT_EQ(RunStartup(), 0);
  EXPECT_EQ(gWindow, nullptr);  // no window, no box: it ended before both
  EXPECT_EQ(capture.Text(), "error: Korvandrake is already running: this copy ends (0)\n");
  StopHolder(holder, release);
  EXPECT_EQ(IsFirstInstance(), 1);  // the holder is gone
  EXPECT_EQ(IsFirstInstance(), 1);  // and this process keeps the lock
  // Now another process is refused.
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(plat::InstanceLockPath("Korvand Window").c_str(), O_RDWR);
    _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 ? 0 : 1);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Another user's file (or anything but a regular file) under the lock's name
// is left alone: the game starts without a lock and says why.
TEST_F(InstanceTest, ALockFileThisUserDoesNotOwnIsNotUsed) {
  const std::string path = plat::InstanceLockPath("Korvand Window");
  struct Case {
    const char* what;
    bool folder;
    uid_t owner;
    const char* problem;
  };
  const Case cases[] = {
      {"a folder", true, getuid(), "Is a directory"},
      {"another user's file", false, getuid() + 1, "another user's file"},  // last: it may be skipped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(path);
    if (c.folder) {
      ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    } else {
      close(open(path.c_str(), O_RDWR | O_CREAT, 0600));
      // Only root can give a file away; anyone else meets such a file only
      // when another user made it.
      if (chown(path.c_str(), c.owner, static_cast<gid_t>(-1)) != 0) GTEST_SKIP() << "cannot give a file away";
    }
    // The other user's copy holds its lock, or the file is simply there: this
    // copy starts either way, in a child so that its lock (or none) goes with it.
    int release = -1;
    pid_t holder = c.folder ? -1 : StartHolder(&release);
    harness::StderrCapture capture;
    pid_t pid = fork();
    if (pid == 0) _exit(IsFirstInstance() == 1 ? 0 : 1);
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(capture.Text(), "error: the lock against a second copy, " + path + ", cannot be used (" + c.problem +
                                  "): the game starts without it (-1)\n");
    if (holder > 0) StopHolder(holder, release);
  }
}

TEST_F(InstanceTest, WithoutARuntimeDirectoryTheLockCarriesTheUserId) {
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(plat::InstanceLockPath("Korvand Window"), "/tmp/Korvand_Window-" + std::to_string(getuid()) + ".lock");
  setenv("XDG_RUNTIME_DIR", "", 1);  // empty is unset
  EXPECT_EQ(plat::InstanceLockPath("Korvand Window"), "/tmp/Korvand_Window-" + std::to_string(getuid()) + ".lock");
}

}  // namespace
