// One running copy of the game at a time on a data folder: a second start
// while another process holds either instance lock (the session's or the
// data folder's) ends at once, without a window, and says so. What stands
// under a lock's name and is not the user's own regular file is looked at,
// not opened, and not used: the game starts without that lock.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/app.h"
#include "platform/instance_lock.h"
#include "platform/window.h"
#include "tests/harness/headless.h"
#include "tests/harness/stderr_capture.h"
#include "tests/platform/user_processes.h"
#include "tests/platform/write_faults.h"

namespace {

constexpr const char* kAlreadyRunning = "error: Korvandrake is already running: this copy ends (0)\n";

std::string Unusable(const std::string& path, const std::string& problem) {
  return "error: the lock against a second copy, " + path + ", cannot be used (" + problem +
         "): the game starts without it (-1)\n";
}

// Everything read from fd until its writers close it.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[512];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

void SetRuntimeDir(const char* dir) {
  if (dir != nullptr) {
    setenv("XDG_RUNTIME_DIR", dir, 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
}

// A copy of the game in a process of its own, started in `folder` (the
// working directory when empty) with XDG_RUNTIME_DIR as given (unset when
// null). It runs the instance check, or the whole start-up when `startUp`,
// and then holds its locks until it is stopped. Said() is what came of it:
// the value returned, " and a window" when one was made, ": " and what it
// wrote to standard error.
class Copy {
 public:
  // As `user` (with no groups) when not 0.
  explicit Copy(const char* runtimeDir, const std::string& folder = "", bool startUp = false, uid_t user = 0) {
    int report[2];
    if (pipe(report) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(report[0]);
      SetRuntimeDir(runtimeDir);
      std::string said = "no such folder";
      if (user != 0 && (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0)) {
        said = "not run as the user";
      } else if (folder.empty() || chdir(folder.c_str()) == 0) {
        harness::StderrCapture capture;
        const int result = startUp ? RunStartup() : IsFirstInstance();
        said = std::to_string(result) + (gWindow != nullptr ? " and a window" : "") + ": " + capture.Text();
      }
      (void)!write(report[1], said.data(), said.size());
      close(report[1]);
      for (;;) pause();
    }
    close(report[1]);
    said_ = ReadAll(report[0]);  // once it has taken its locks or ended
    close(report[0]);
  }
  ~Copy() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  Copy(const Copy&) = delete;
  Copy& operator=(const Copy&) = delete;

  const std::string& Said() const { return said_; }

 private:
  pid_t pid_ = -1;
  std::string said_;
};

// A process that holds a lock of its own making on the file at `path` until
// it is stopped, as another user's copy of the game would hold its file.
class Holder {
 public:
  explicit Holder(const std::string& path) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
      const char ok = (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) ? 1 : 0;
      (void)!write(ready[1], &ok, 1);
      close(ready[1]);
      for (;;) pause();
    }
    close(ready[1]);
    EXPECT_EQ(ReadAll(ready[0]), std::string(1, 1)) << "the holder has " << path;
    close(ready[0]);
  }
  ~Holder() { Stop(); }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// Whether a process of its own can take a lock on the file at `path` now.
bool AnotherProcessCanLock(const std::string& path) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(path.c_str(), O_RDWR);
    _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each test in the harness's fresh working directory, the data folder, with
// a private runtime directory in it.
class InstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness::EnterFreshWorkDir());
    runtimeDir_ = harness::WorkDir() + "/run";
    sessionLock_ = plat::InstanceLockPath("Korvand Window");
    ASSERT_EQ(sessionLock_, runtimeDir_ + "/Korvand_Window.lock");
    ASSERT_EQ(plat::DataFolderLockName("Korvand Window"), "Korvand_Window.lock");
  }
  void TearDown() override { harness::StopGame(); }

  std::string runtimeDir_;
  std::string sessionLock_;
  const std::string dataLock_ = "Korvand_Window.lock";
};

TEST_F(InstanceTest, SecondStartEndsAtOnceWhileAnotherHoldsTheLock) {
  {
    Holder holder(sessionLock_);
    harness::StderrCapture capture;
    EXPECT_EQ(RunStartup(), 0);
    EXPECT_EQ(gWindow, nullptr);  // no window, no box: it ended before both
    EXPECT_EQ(capture.Text(), kAlreadyRunning);
  }
  EXPECT_EQ(IsFirstInstance(), 1);  // the holder is gone
  EXPECT_EQ(IsFirstInstance(), 1);  // and this process keeps both locks
  // Now another process is refused either.
  EXPECT_FALSE(AnotherProcessCanLock(sessionLock_));
  EXPECT_FALSE(AnotherProcessCanLock(dataLock_));
}

// A copy started on the same data folder from another session, another
// machine over a shared home or with no runtime directory at all ends at
// once, before any window; a copy on another folder with a session of its
// own starts.
TEST_F(InstanceTest, ASecondCopyOnTheSameDataFolderEndsWhateverItsRuntimeDirectory) {
  const std::string otherRun = harness::WorkDir() + "/run2";
  const std::string elsewhere = harness::WorkDir() + "/elsewhere";
  ASSERT_TRUE(std::filesystem::create_directory(otherRun));
  ASSERT_TRUE(std::filesystem::create_directory(elsewhere));
  Copy first(runtimeDir_.c_str());
  ASSERT_EQ(first.Said(), "1: ");
  struct Case {
    const char* what;
    const char* runtimeDir;
    std::string folder;
    bool ends;
  };
  const Case cases[] = {
      {"the same runtime directory", runtimeDir_.c_str(), "", true},
      {"another runtime directory", otherRun.c_str(), "", true},
      {"no runtime directory", nullptr, "", true},
      {"an empty runtime directory", "", "", true},
      {"another data folder", otherRun.c_str(), elsewhere, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy that would start runs the check alone: no game is opened in a
    // child of the test.
    Copy second(c.runtimeDir, c.folder, c.ends);
    EXPECT_EQ(second.Said(), c.ends ? std::string("0: ") + kAlreadyRunning : "1: ");
  }
}

// The player's own lock files made read-only (under a umask of 277, say),
// write-only or of no access at all still keep a second copy out: a lock
// asks for no access, and a file of the player's own that allows none is
// set back to the mode the game makes it with. Run as a user of the test's
// own, for whom the files' mode holds, as it does not for root.
TEST_F(InstanceTest, ThePlayersOwnLockFilesOfAnyModeStillKeepASecondCopyOut) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can run a copy as another user";
  const tasks::OwnUser own;
  const uid_t user = own.Id();
  ASSERT_NE(user, 0u) << "no user id is free for the test";
  struct Mode {
    const char* what;
    mode_t mode;
  };
  for (const Mode m : {Mode{"read-only", 0400}, Mode{"write-only", 0200}, Mode{"no access", 0000}}) {
    SCOPED_TRACE(m.what);
    for (const std::string& path : {sessionLock_, dataLock_}) {
      std::filesystem::remove(path);
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      ASSERT_GE(fd, 0) << path;
      ASSERT_EQ(fchmod(fd, m.mode), 0) << path;
      close(fd);
    }
    for (const std::string& path :
         {harness::WorkDir(), runtimeDir_, sessionLock_, harness::WorkDir() + "/" + dataLock_}) {
      ASSERT_EQ(chown(path.c_str(), user, user), 0) << path;
    }
    Copy first(runtimeDir_.c_str(), "", false, user);
    EXPECT_EQ(first.Said(), "1: ");
    Copy second(runtimeDir_.c_str(), "", false, user);
    EXPECT_EQ(second.Said(), std::string("0: ") + kAlreadyRunning);
  }
}

// Another user's file, a folder or a read-only data folder in the way of a
// lock leaves the game without that lock: it starts, and says so, a line for
// each lock it lacks.
// Whether anything opened the file at `path` (a FIFO's wait released, a
// device's driver run) since the watch began: inotify says so for every
// open but one that only names a path.
class OpenWatch {
 public:
  explicit OpenWatch(const std::string& path) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0 && inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_DONT_FOLLOW) < 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~OpenWatch() {
    if (fd_ >= 0) close(fd_);
  }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;
  bool Watching() const { return fd_ >= 0; }
  bool Opened() const {
    alignas(inotify_event) char buffer[4096];
    return read(fd_, buffer, sizeof buffer) > 0;
  }

 private:
  int fd_ = -1;
};

TEST_F(InstanceTest, ALockFileThisUserDoesNotOwnIsNotUsed) {
  // kLink: a symbolic link to a FIFO.
  enum Fault { kNone, kFolder, kFifo, kDevice, kLink, kAnotherUsersFile, kReadOnlyFolder };
  struct Case {
    const char* what;
    Fault session;
    Fault data;
    std::string said;
  };
  const Case cases[] = {
      {"a folder for the session's", kFolder, kNone, "1: " + Unusable(sessionLock_, "a folder, not a regular file")},
      {"a folder for the data folder's", kNone, kFolder, "1: " + Unusable(dataLock_, "a folder, not a regular file")},
      {"a FIFO for the session's", kFifo, kNone, "1: " + Unusable(sessionLock_, "a FIFO, not a regular file")},
      {"a FIFO for the data folder's", kNone, kFifo, "1: " + Unusable(dataLock_, "a FIFO, not a regular file")},
      {"a link to a FIFO for both", kLink, kLink,
       "1: " + Unusable(sessionLock_, "a symbolic link, not a regular file") +
           Unusable(dataLock_, "a symbolic link, not a regular file")},
      {"a device for both", kDevice, kDevice,
       "1: " + Unusable(sessionLock_, "a device, not a regular file") +
           Unusable(dataLock_, "a device, not a regular file")},
      {"a read-only data folder", kNone, kReadOnlyFolder, "1: " + Unusable(dataLock_, "Permission denied")},
      // Last: they may be skipped.
      {"another user's file for the session's", kAnotherUsersFile, kNone,
       "1: " + Unusable(sessionLock_, "another user's file")},
      {"another user's file for the data folder's", kNone, kAnotherUsersFile,
       "1: " + Unusable(dataLock_, "another user's file")},
      {"another user's file for both", kAnotherUsersFile, kAnotherUsersFile,
       "1: " + Unusable(sessionLock_, "another user's file") + Unusable(dataLock_, "another user's file")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<Holder> holders[2];
    std::optional<OpenWatch> watches[2];
    const std::pair<Fault, std::string> locks[] = {{c.session, sessionLock_}, {c.data, dataLock_}};
    for (size_t i = 0; i < 2; ++i) {
      const auto& [fault, path] = locks[i];
      std::filesystem::remove_all(path);
      const std::string fifo = path + ".fifo";
      std::filesystem::remove_all(fifo);
      if (fault == kFolder) {
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
      }
      if (fault == kFifo) {
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
      }
      if (fault == kLink) {
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        ASSERT_EQ(symlink(fifo.c_str(), path.c_str()), 0);
      }
      // The null device's numbers: opening it does nothing, but it is opened.
      if (fault == kDevice && mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "cannot make a device node";
      }
      if (fault == kFifo || fault == kLink || fault == kDevice) {
        watches[i].emplace(fault == kLink ? fifo : path);
        ASSERT_TRUE(watches[i]->Watching());
      }
      if (fault != kAnotherUsersFile) continue;
      close(open(path.c_str(), O_RDWR | O_CREAT, 0600));
      // Only root can give a file away; anyone else meets such a file only
      // when another user made it.
      if (chown(path.c_str(), getuid() + 1, static_cast<gid_t>(-1)) != 0) {
        GTEST_SKIP() << "cannot give a file away";
      }
      holders[i].emplace(path);  // the other user's copy holds it: this one starts all the same
    }
    std::optional<write_faults::ReadOnlyFolder> readOnly;
    if (c.data == kReadOnlyFolder) readOnly.emplace(harness::WorkDir());
    // In a child, so that its locks (or none) go with it.
    EXPECT_EQ(Copy(runtimeDir_.c_str()).Said(), c.said);
    readOnly.reset();
    for (size_t i = 0; i < 2; ++i) {
      if (watches[i].has_value()) {
        EXPECT_FALSE(watches[i]->Opened()) << locks[i].second << " was opened in " << c.what;
      }
    }
    for (const auto& [fault, path] : locks) {
      std::filesystem::remove_all(path);
      std::filesystem::remove_all(path + ".fifo");
    }
  }
}

// With no runtime directory the session's lock is a file in the shared /tmp,
// which another user may have made first: the game then starts without it,
// and still no second copy runs on the same data folder. It runs in a
// process with a /tmp of its own where it can have one, so that no other
// program meets the file given away.
TEST_F(InstanceTest, AnotherUsersLockFileInTmpLetsNoSecondCopyRunOnTheFolder) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t sandbox = fork();
  if (sandbox == 0) {
    close(report[0]);
    const bool ownTmp = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                        mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") == 0;
    unsetenv("XDG_RUNTIME_DIR");
    const std::string path = plat::InstanceLockPath("Korvand Window");
    std::string said = "skip";
    close(open(path.c_str(), O_RDWR | O_CREAT, 0600));
    if (chown(path.c_str(), getuid() + 1, static_cast<gid_t>(-1)) == 0) {
      Copy first(nullptr);
      Copy second(nullptr, "", true);
      said = path + "\n" + first.Said() + second.Said();
    }
    if (!ownTmp) unlink(path.c_str());
    (void)!write(report[1], said.data(), said.size());
    _exit(0);
  }
  close(report[1]);
  const std::string said = ReadAll(report[0]);
  close(report[0]);
  int status = -1;
  waitpid(sandbox, &status, 0);
  if (said == "skip") GTEST_SKIP() << "cannot give a file away";
  const std::string path = "/tmp/Korvand_Window-" + std::to_string(getuid()) + ".lock";
  EXPECT_EQ(said, path + "\n" + "1: " + Unusable(path, "another user's file") + "0: " + kAlreadyRunning);
}

TEST_F(InstanceTest, WithoutARuntimeDirectoryTheLockCarriesTheUserId) {
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(plat::InstanceLockPath("Korvand Window"), "/tmp/Korvand_Window-" + std::to_string(getuid()) + ".lock");
  setenv("XDG_RUNTIME_DIR", "", 1);  // empty is unset
  EXPECT_EQ(plat::InstanceLockPath("Korvand Window"), "/tmp/Korvand_Window-" + std::to_string(getuid()) + ".lock");
}

}  // namespace
