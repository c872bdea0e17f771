// Files written whole or not at all: a temporary file of its own in the
// target's folder, flushed and put under the target's name.
#include "platform/files_atomic.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
  ASSERT_TRUE(file.Open(".\\REPLAY\\kv001.rep"));
  std::fputs("new ", file.Stream());
  EXPECT_EQ(Read("Replay/kv001.rep"), "old contents") << "nothing changes before the commit";
  EXPECT_EQ(std::distance(fs::directory_iterator("Replay"), fs::directory_iterator()), 1)
      << "the temporary file has no name";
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

// Whatever stands under a temporary file's name of old (a link, another
// user's file) is neither written through nor removed, with a named temporary
// file as with an unnamed one.
TEST_F(AtomicFileTest, AFileUnderATemporaryNameIsLeftAlone) {
  Put("other.txt", "someone else's");
  fs::create_symlink("other.txt", "rank.dat.tmp");
  for (const bool named : {false, true}) {
    plat::SetNamedTemporariesOnly(named);
    EXPECT_TRUE(plat::WriteFileAtomically("rank.dat", named ? "two" : "one", 3)) << named;
    plat::SetNamedTemporariesOnly(false);
    EXPECT_EQ(Read("rank.dat"), named ? "two" : "one");
    EXPECT_EQ(Read("other.txt"), "someone else's");
    EXPECT_TRUE(fs::is_symlink("rank.dat.tmp"));
    EXPECT_FALSE(fs::is_symlink("rank.dat"));
    EXPECT_EQ(write_faults::TemporaryFilesIn("."), "./rank.dat.tmp ");
  }
}

// A target that is a symbolic link is refused: the link, what it leads to
// and that file's mode stay as they were.
TEST_F(AtomicFileTest, ALinkedTargetIsRefused) {
  Put("tool", "#!/bin/sh\n");
  ASSERT_EQ(chmod("tool", 0755), 0);
  fs::create_symlink("tool", "setting.dat");
  errno = 0;
  EXPECT_FALSE(plat::WriteFileAtomically("setting.dat", "new", 3));
  EXPECT_EQ(errno, ELOOP);
  EXPECT_TRUE(fs::is_symlink("setting.dat"));
  EXPECT_EQ(Read("tool"), "#!/bin/sh\n");
  EXPECT_EQ(fs::status("tool").permissions() & fs::perms::all, static_cast<fs::perms>(0755));
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 3);  // Replay, tool, the link
}

// A new file never replaces anything: a name taken by anything, a link that
// leads nowhere too, keeps the file open for another name. So on a file
// system without links (reached through the seam), where the file is written
// anew under its name.
TEST_F(AtomicFileTest, ANewFileTakesOnlyAFreeName) {
  enum Way { kUnnamed, kNamed, kWithoutLinks };
  for (const Way way : {kUnnamed, kNamed, kWithoutLinks}) {
    SCOPED_TRACE(way);
    fs::remove_all("Replay");
    fs::create_directories("Replay");
    Put("Replay/KV001.REP", "kept");
    fs::create_symlink("nowhere", "Replay/KV002.REP");
    plat::SetNamedTemporariesOnly(way == kNamed);
    plat::SetWithoutLinks(way == kWithoutLinks);
    plat::AtomicFile file(plat::AtomicFile::Target::kNewFile);
    ASSERT_TRUE(file.Open(".\\REPLAY\\KV001.REP"));
    plat::SetNamedTemporariesOnly(false);
    std::fputs("replay", file.Stream());
    for (const char* taken : {"KV001.REP", "KV002.REP"}) {
      errno = 0;
      EXPECT_FALSE(file.Commit()) << taken;
      EXPECT_EQ(errno, EEXIST);
      EXPECT_TRUE(file.IsOpen());
      file.Retarget(".\\REPLAY\\KV002.REP");
    }
    file.Retarget(".\\REPLAY\\KV003.REP");
    ASSERT_TRUE(file.Commit());
    plat::SetWithoutLinks(false);
    EXPECT_EQ(Read("Replay/KV001.REP"), "kept");
    EXPECT_EQ(fs::read_symlink("Replay/KV002.REP"), "nowhere");
    EXPECT_EQ(Read("Replay/KV003.REP"), "replay");
    EXPECT_EQ(write_faults::TemporaryFilesIn("."), "");
  }
}

// A save removes what earlier saves of its file left when they were cut
// short, and nothing else: only the user's own regular files under exactly
// the names its temporary files take.
TEST_F(AtomicFileTest, ASaveRemovesOnlyItsOwnLeftTemporaryFiles) {
  const char* const gone[] = {"rank.dat.0123456789ab.tmp", "rank.dat.ffffffffffff.tmp"};
  const char* const kept[] = {"rank.dat.0123456789AB.tmp",   "rank.dat.0123456789a.tmp",
                              "rank.dat.0123456789abc.tmp",  "rank.dat.0123456789ag.tmp",
                              "rank.dat.0123456789ab.tm",    "rank.dat.0123456789ab.tmp~",
                              "xrank.dat.0123456789ab.tmp",  "rank.dat.tmp",
                              "setting.dat.0123456789ab.tmp"};
  for (const char* name : gone) Put(name, "left");
  for (const char* name : kept) Put(name, "kept");
  fs::create_symlink("rank.dat", "rank.dat.00000000000a.tmp");
  fs::create_directory("rank.dat.00000000000b.tmp");
  Put("rank.dat.00000000000c.tmp", "another user's");
  ASSERT_EQ(chown("rank.dat.00000000000c.tmp", 65534, 65534), 0);
  EXPECT_TRUE(plat::WriteFileAtomically("rank.dat", "new", 3));
  EXPECT_EQ(Read("rank.dat"), "new");
  for (const char* name : gone) EXPECT_FALSE(fs::exists(fs::symlink_status(name))) << name;
  for (const char* name : kept) EXPECT_EQ(Read(name), "kept") << name;
  EXPECT_TRUE(fs::is_symlink("rank.dat.00000000000a.tmp"));
  EXPECT_TRUE(fs::is_directory("rank.dat.00000000000b.tmp"));
  EXPECT_EQ(Read("rank.dat.00000000000c.tmp"), "another user's");
}

// A name as long as a name may be still saves: its temporary file's name
// is cut to fit, named or unnamed.
TEST_F(AtomicFileTest, ATargetWithTheLongestNameSaves) {
  const std::string name(255, 'r');
  for (const bool named : {false, true}) {
    plat::SetNamedTemporariesOnly(named);
    EXPECT_TRUE(plat::WriteFileAtomically(("Replay\\" + name).c_str(), named ? "2" : "1", 1)) << named;
    plat::SetNamedTemporariesOnly(false);
    EXPECT_EQ(Read(("Replay/" + name).c_str()), named ? "2" : "1");
    EXPECT_EQ(write_faults::TemporaryFilesIn("."), "");
  }
}

// Two copies of the game save the settings at once, each in a process of
// its own, where the file system makes no unnamed temporary files (and where
// it does): the second copy's save leaves the first one's temporary file
// alone, and both land whole in turn. A copy that dies mid-save holds no
// lock any more, and the next save removes what it left.
TEST_F(AtomicFileTest, TwoCopiesSavingOneFileAtOnceBothSave) {
  for (const bool named : {true, false}) {
    SCOPED_TRACE(named ? "named temporary files" : "unnamed temporary files");
    Put("setting.dat", "old");
    plat::SetNamedTemporariesOnly(named);
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The first copy: opens its save, writes half and waits for the word
      // to write the rest and commit. Its exit status is the errno of a
      // failure, 0 when it saved.
      plat::AtomicFile file;
      if (!file.Open("setting.dat")) _exit(errno != 0 ? errno : 200);
      std::fputs("first copy's ", file.Stream());
      char word = 'h';
      if (write(toParent[1], &word, 1) != 1 || read(toChild[0], &word, 1) != 1) _exit(201);
      std::fputs("settings", file.Stream());
      _exit(file.Commit() ? 0 : errno != 0 ? errno : 202);
    }
    close(toParent[1]);
    close(toChild[0]);
    char word = 0;
    ASSERT_EQ(read(toParent[0], &word, 1), 1);
    const std::string firstsTemporary = write_faults::TemporaryFilesIn(".");
    EXPECT_EQ(firstsTemporary != "", named);
    EXPECT_TRUE(plat::WriteFileAtomically("setting.dat", "second copy's", 13));
    EXPECT_EQ(Read("setting.dat"), "second copy's");
    EXPECT_EQ(write_faults::TemporaryFilesIn("."), firstsTemporary) << "the first copy's file is left to it";
    ASSERT_EQ(write(toChild[1], &word, 1), 1);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(toParent[0]);
    close(toChild[1]);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the first copy's save failed with that errno";
    EXPECT_EQ(Read("setting.dat"), "first copy's settings");
    EXPECT_EQ(write_faults::TemporaryFilesIn("."), "");

    // A copy that dies between its writes.
    const pid_t dying = fork();
    ASSERT_GE(dying, 0);
    if (dying == 0) {
      plat::AtomicFile file;
      if (!file.Open("setting.dat")) _exit(1);
      std::fputs("never saved", file.Stream());
      _exit(0);
    }
    ASSERT_EQ(waitpid(dying, &status, 0), dying);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(write_faults::TemporaryFilesIn(".") != "", named);
    EXPECT_TRUE(plat::WriteFileAtomically("setting.dat", "saved again", 11));
    plat::SetNamedTemporariesOnly(false);
    EXPECT_EQ(Read("setting.dat"), "saved again");
    EXPECT_EQ(write_faults::TemporaryFilesIn("."), "");
  }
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
