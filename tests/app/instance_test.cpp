// One running copy of the game at a time: a second start while another
// process holds the instance lock ends at once, without a window.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "platform/window.h"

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
  EXPECT_EQ(IsFirstInstance(), 0);
  EXPECT_EQ(RunStartup(), 0);
  EXPECT_EQ(gWindow, nullptr);  // no window, no box: it ended before both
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

TEST_F(InstanceTest, WithoutARuntimeDirectoryTheLockCarriesTheUserId) {
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(plat::InstanceLockPath("Korvand Window"), "/tmp/Korvand_Window-" + std::to_string(getuid()) + ".lock");
  setenv("XDG_RUNTIME_DIR", "", 1);  // empty is unset
  EXPECT_EQ(plat::InstanceLockPath("Korvand Window"), "/tmp/Korvand_Window-" + std::to_string(getuid()) + ".lock");
}

}  // namespace
