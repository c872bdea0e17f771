// Files written whole or not at all: a temporary file beside the target,
// flushed and renamed over it.
#include "platform/files_atomic.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "tests/platform/write_faults.h"

namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/korvan-atomic-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    old_ = fs::current_path();
    fs::current_path(dir_);
    fs::create_directories("Replay");
  }
  void TearDown() override {
    write_faults::Clear();
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  static std::string Read(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void Put(const char* path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

  fs::path dir_, old_;
};

TEST_F(AtomicFileTest, ACommittedFileReplacesTheOldOneWholeThroughItsGameName) {
  Put("Replay/kv001.rep", "old contents");
  ASSERT_EQ(chmod("Replay/kv001.rep", 0600), 0);
  plat::AtomicFile file;
  ASSERT_TRUE(file.Open(".\\REPLAY\\KV001.REP"));
  std::fputs("new ", file.Stream());
  EXPECT_EQ(Read("Replay/kv001.rep"), "old contents") << "nothing changes before the commit";
  EXPECT_TRUE(fs::exists("Replay/kv001.rep.tmp"));
  std::fputs("one", file.Stream());
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(Read("Replay/kv001.rep"), "new one");
  EXPECT_EQ(fs::status("Replay/kv001.rep").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(write_faults::TemporaryFilesIn("."), "");
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(AtomicFileTest, AbandonedFailedOrUnopenableSavesLeaveTheOldFileAndNoTemporaryFile) {
  Put("rank.dat", "old");
  {
    plat::AtomicFile dropped;  // never committed
    ASSERT_TRUE(dropped.Open("rank.dat"));
    std::fputs("half", dropped.Stream());
  }
  EXPECT_EQ(Read("rank.dat"), "old");
  EXPECT_EQ(write_faults::TemporaryFilesIn("."), "");

  // Each of the three writes failing, then none.
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    write_faults::FailFrom(n);
    plat::AtomicFile file;
    ASSERT_TRUE(file.Open("rank.dat"));
    bool written = true;
    for (const char* part : {"a", "b", "c"}) written = std::fputs(part, file.Stream()) >= 0 && written;
    const bool committed = file.Commit();
    if (!write_faults::Reached()) {
      EXPECT_EQ(n, 4);
      EXPECT_TRUE(written && committed);
      EXPECT_EQ(Read("rank.dat"), "abc");
      break;
    }
    EXPECT_FALSE(written) << "the failed write shows at once";
    EXPECT_FALSE(committed);
    EXPECT_EQ(Read("rank.dat"), "old");
    EXPECT_EQ(write_faults::TemporaryFilesIn("."), "");
  }
  write_faults::Clear();

  // No folder to put the file in; a folder in the file's place.
  EXPECT_FALSE(plat::WriteFileAtomically("NOFOLDER\\x.dat", "x", 1));
  ASSERT_EQ(mkdir("setting.dat", 0755), 0);
  EXPECT_FALSE(plat::WriteFileAtomically("setting.dat", "x", 1));
  EXPECT_TRUE(fs::is_directory("setting.dat"));
  EXPECT_EQ(write_faults::TemporaryFilesIn("."), "");
}

// The new file keeps the old one's permissions, but never without its
// owner's read and write: a file the game cannot read back keeps nothing.
TEST_F(AtomicFileTest, TheReplacedFilesModeIsKeptWithTheOwnersReadAndWrite) {
  const std::pair<mode_t, mode_t> cases[] = {{0000, 0600}, {0640, 0640}, {0444, 0644}, {0200, 0600}};
  for (const auto& [old, expected] : cases) {
    Put("rank.dat", "old");
    ASSERT_EQ(chmod("rank.dat", old), 0);
    EXPECT_TRUE(plat::WriteFileAtomically("rank.dat", "new", 3)) << old;
    struct stat info;
    ASSERT_EQ(stat("rank.dat", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, expected) << std::oct << old;
  }
}

// A failed save leaves why in errno for the one who reports it.
TEST_F(AtomicFileTest, AFailedSaveSaysWhyInErrno) {
  errno = 0;
  EXPECT_FALSE(plat::WriteFileAtomically("NOFOLDER\\x.dat", "x", 1));
  EXPECT_EQ(errno, ENOENT);
  write_faults::FailFrom(1);
  errno = 0;
  EXPECT_FALSE(plat::WriteFileAtomically("rank.dat", "x", 1));
  EXPECT_EQ(errno, ENOSPC);
  write_faults::Clear();
  ASSERT_EQ(mkdir("setting.dat", 0755), 0);
  errno = 0;
  EXPECT_FALSE(plat::WriteFileAtomically("setting.dat", "x", 1));
  EXPECT_EQ(errno, EISDIR);
}

// A temporary file left by a save cut short is made anew, so that a link
// under its name is never written through.
TEST_F(AtomicFileTest, ALinkInPlaceOfTheTemporaryFileIsNotWrittenThrough) {
  Put("other.txt", "someone else's");
  fs::create_symlink("other.txt", "rank.dat.tmp");
  EXPECT_TRUE(plat::WriteFileAtomically("rank.dat", "new", 3));
  EXPECT_EQ(Read("rank.dat"), "new");
  EXPECT_EQ(Read("other.txt"), "someone else's");
  EXPECT_FALSE(fs::is_symlink("rank.dat"));
}

TEST_F(AtomicFileTest, AFullDiscPartWayKeepsTheOldFile) {
  // A file size limit makes the writes past it fail with EFBIG, as a full
  // disc fails them with ENOSPC.
  const std::string old(900, 'o');
  Put("rank.dat", old);
  const std::string whole(880, 'n');
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  for (rlim_t limit : {rlim_t{0}, rlim_t{1}, rlim_t{512}, rlim_t{879}}) {
    rlimit small = saved;
    small.rlim_cur = limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = plat::WriteFileAtomically("rank.dat", whole.data(), whole.size());
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_FALSE(written) << limit;
    EXPECT_EQ(Read("rank.dat"), old) << limit;
    EXPECT_EQ(write_faults::TemporaryFilesIn("."), "") << limit;
  }
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(plat::WriteFileAtomically("rank.dat", whole.data(), whole.size()));
  EXPECT_EQ(Read("rank.dat"), whole);
}

}  // namespace
