// Game file names on the POSIX file system: back slashes, any case.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/files_atomic.h"
#include "tests/platform/write_faults.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/korvan-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    old_ = fs::current_path();
    fs::current_path(dir_);
    fs::create_directories("Replay");
    fs::create_directories("model/Sub");
    Touch("Replay/kv001.rep");
    Touch("Replay/KV003.REP");
    Touch("Replay/kv002.Rep");
    Touch("Replay/notes.txt");
    fs::create_directory("Replay/dir.rep");  // folders are not listed
    Touch("model/Sub/Ship.X");
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  static void Touch(const char* path) { std::ofstream(path) << "x"; }
  static void Put(const char* path, const std::string& bytes) { std::ofstream(path) << bytes; }
  static std::string ReadText(const char* path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_, old_;
};

TEST_F(FilesTest, ResolveMatchesExistingComponentsWithoutRegardToCase) {
  struct Case {
    const char* game;
    const char* resolved;
  } cases[] = {
      {".\\REPLAY\\KV001.REP", "Replay/kv001.rep"},
      {"replay\\kv003.rep", "Replay/KV003.REP"},
      {"MODEL\\SUB\\SHIP.x", "model/Sub/Ship.X"},
      {".\\REPLAY\\KV004.REP", "Replay/KV004.REP"},  // new file keeps its case
      {"Missing\\Deeper\\File.Bin", "Missing/Deeper/File.Bin"},
      {"model/sub/../SUB/ship.x", "model/Sub/../Sub/Ship.X"},
      {"setting.dat", "setting.dat"},
      {".\\", "."},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::ResolvePath(c.game), c.resolved) << c.game;
}

// A save finds its folders as a load does, but goes under its own name as
// given: never over a file that differs from it only in case.
TEST_F(FilesTest, ASaveGoesUnderItsOwnNameInFoldersOfAnyCase) {
  struct Case {
    const char* game;
    const char* resolved;
  } cases[] = {
      {".\\REPLAY\\KV001.REP", "Replay/KV001.REP"},
      {"replay\\KV003.REP", "Replay/KV003.REP"},
      {"MODEL\\SUB\\SHIP.x", "model/Sub/SHIP.x"},
      {"Missing\\Deeper\\File.Bin", "Missing/Deeper/File.Bin"},
      {"model\\SUB\\..\\sub\\Ship.X", "model/Sub/../Sub/Ship.X"},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::ResolveSavePath(c.game), c.resolved) << c.game;
  ASSERT_TRUE(plat::WriteFileAtomically(".\\REPLAY\\KV001.REP", "new", 3));
  std::string text;
  std::ifstream("Replay/KV001.REP") >> text;
  EXPECT_EQ(text, "new");
  std::ifstream("Replay/kv001.rep") >> text;
  EXPECT_EQ(text, "x");  // the file beside it is not written over
}

TEST_F(FilesTest, ListingIsCaseInsensitiveAndSorted) {
  EXPECT_EQ(plat::ListFiles(".\\REPLAY\\*.REP"), (std::vector<std::string>{"kv001.rep", "kv002.Rep", "KV003.REP"}));
  EXPECT_EQ(plat::ListFiles("replay\\KV00?.rep").size(), 3u);
  EXPECT_EQ(plat::ListFiles(".\\MODEL\\SUB\\*.x"), (std::vector<std::string>{"Ship.X"}));
  EXPECT_TRUE(plat::ListFiles(".\\XFILE\\*.X").empty());
  EXPECT_EQ(plat::ListFiles("Replay\\*").size(), 4u);
}

TEST_F(FilesTest, NamesFromDataFilesLoseTheirDirectories) {
  struct Case {
    const char* name;
    const char* stripped;
  } cases[] = {
      {"..\\..\\tex\\a.bmp", "a.bmp"}, {"/etc/passwd", "passwd"}, {"tex/..", ""}, {"..", ""},
      {"plain.tga", "plain.tga"},      {"a\\b/c.x", "c.x"},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::StripDirectories(c.name), c.stripped) << c.name;
}

TEST_F(FilesTest, OpenCreateAndRemoveThroughGameNames) {
  ASSERT_TRUE(plat::WriteFileAtomically(".\\REPLAY\\kv001.rep", "new", 3));
  std::ifstream in("Replay/kv001.rep");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "new");  // written over the existing file, in a folder of another case
  EXPECT_EQ(plat::OpenFileForRead("replay\\nothere.rep"), nullptr);
  EXPECT_FALSE(plat::WriteFileAtomically("NOFOLDER\\x.dat", "x", 1));  // folders are not created
  EXPECT_FALSE(fs::exists("NOFOLDER"));
  EXPECT_TRUE(plat::FileExists("REPLAY\\KV002.REP"));
  EXPECT_TRUE(plat::RemoveFile("REPLAY\\KV002.REP"));
  EXPECT_FALSE(fs::exists("Replay/kv002.Rep"));
}

std::string gReports;
void RecordReport(const char* message, int code) {
  gReports += std::string(message) + " (" + std::to_string(code) + ")\n";
}

// Only regular files are opened; anything else under a file's name is refused
// at once (a FIFO would block the open) and said, a missing file is not.
TEST_F(FilesTest, OnlyRegularFilesAreOpenedAndAnythingElseIsSaid) {
  ASSERT_EQ(mkfifo("setting.dat", 0600), 0);
  gReports.clear();
  plat::SetFileReportHook(RecordReport);
  EXPECT_EQ(plat::OpenFileForRead("SETTING.DAT"), nullptr);
  EXPECT_EQ(plat::OpenFileForRead("REPLAY"), nullptr);
  EXPECT_EQ(plat::OpenFileForRead("nothere.dat"), nullptr);
  std::FILE* file = plat::OpenFileForRead("replay\\KV003.rep");
  plat::SetFileReportHook(nullptr);
  EXPECT_EQ(gReports,
            "setting.dat is a FIFO, not a regular file: taken as missing (-1)\n"
            "Replay is a folder, not a regular file: taken as missing (-1)\n");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::fgetc(file), 'x');  // read as usual, blocking
  EXPECT_EQ(fcntl(fileno(file), F_GETFL) & O_NONBLOCK, 0);
  std::fclose(file);
}

// Each file set aside keeps its bytes: a later one takes the next free name.
TEST_F(FilesTest, AFileSetAsideTakesTheFirstFreeNameBesideIt) {
  for (const char* expected : {"Replay/kv001.rep.old", "Replay/kv001.rep.old2", "Replay/kv001.rep.old3"}) {
    std::ofstream("Replay/kv001.rep") << expected;
    EXPECT_EQ(plat::SetFileAside("Replay/kv001.rep", ".old"), expected);
    EXPECT_FALSE(fs::exists("Replay/kv001.rep"));
  }
  std::ifstream first("Replay/kv001.rep.old");
  std::string text;
  first >> text;
  EXPECT_EQ(text, "Replay/kv001.rep.old");
  errno = 0;
  EXPECT_EQ(plat::SetFileAside("Replay/kv001.rep", ".old"), "");
  EXPECT_EQ(errno, ENOENT);  // nothing left to move
  // The path is taken as it is: a file whose name differs only in case stays.
  EXPECT_EQ(plat::SetFileAside("Replay/kv003.rep", ".old"), "");
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(fs::exists("Replay/KV003.REP"));
}

// Bytes kept once are not kept again: a file that holds what one of the
// names beside it holds goes, and that name is where its bytes are. One
// that holds anything else, or that cannot be read to be compared, takes the
// first free name.
TEST_F(FilesTest, BytesSetAsideOnceAreNotKeptTwice) {
  Put("Replay/kv001.rep.old", "first");
  Put("Replay/kv001.rep.old2", "second");
  struct Case {
    const char* bytes;
    mode_t mode;
    const char* keptAs;
  } cases[] = {
      {"second", 0644, "Replay/kv001.rep.old2"}, {"first", 0644, "Replay/kv001.rep.old"},
      {"secon", 0644, "Replay/kv001.rep.old3"},  // as long as none, shorter than one
      {"secone", 0644, "Replay/kv001.rep.old4"}, {"secone", 0644, "Replay/kv001.rep.old4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    Put("Replay/kv001.rep", c.bytes);
    chmod("Replay/kv001.rep", c.mode);
    EXPECT_EQ(plat::SetFileAside("Replay/kv001.rep", ".old"), c.keptAs);
    EXPECT_FALSE(fs::exists("Replay/kv001.rep"));
    EXPECT_EQ(ReadText(c.keptAs), c.bytes);
  }
  EXPECT_EQ(ReadText("Replay/kv001.rep.old"), "first");
  EXPECT_EQ(ReadText("Replay/kv001.rep.old2"), "second");
  EXPECT_FALSE(fs::exists("Replay/kv001.rep.old5"));
}

// Bytes count as kept under any of the names, whatever names are free before
// it, but only in a regular file of the player's own: another user's file
// (a link to the same bytes too) is theirs to change or remove, and what is
// no regular file is not opened to be compared. What does not count leaves
// the file to take the first free name.
TEST_F(FilesTest, BytesAreKeptOnlyInThePlayersOwnRegularFileUnderAnyName) {
  constexpr uid_t kAnotherUser = 4242;
  Put("theirs", "damaged");
  if (chown("theirs", kAnotherUser, kAnotherUser) != 0) GTEST_SKIP() << "no other user's file can be made";
  struct Case {
    const char* name;
    std::function<void()> arrange;  // what stands under ".old" and ".old2" before
    const char* keptAs;
    const char* firstName;  // what ".old" holds after, "" when nothing is there
  } cases[] = {
      {"a later name holds them", [] { Put("Replay/kv001.rep.old2", "damaged"); }, "Replay/kv001.rep.old2", ""},
      {"a link to another user's copy", [] { link("theirs", "Replay/kv001.rep.old"); }, "Replay/kv001.rep.old2",
       "damaged"},
      {"another user's copy, then the player's own",
       [] {
         link("theirs", "Replay/kv001.rep.old");
         Put("Replay/kv001.rep.old2", "damaged");
       },
       "Replay/kv001.rep.old2", "damaged"},
      {"a symbolic link to a copy",
       [] {
         Put("mine", "damaged");
         symlink("../mine", "Replay/kv001.rep.old");
       },
       "Replay/kv001.rep.old2", ""},
      {"a FIFO, then a copy",
       [] {
         mkfifo("Replay/kv001.rep.old", 0600);
         Put("Replay/kv001.rep.old2", "damaged");
       },
       "Replay/kv001.rep.old2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"Replay/kv001.rep.old", "Replay/kv001.rep.old2", "Replay/kv001.rep.old3"}) {
      fs::remove(name);
    }
    Put("Replay/kv001.rep", "damaged");
    c.arrange();
    EXPECT_EQ(plat::SetFileAside("Replay/kv001.rep", ".old"), c.keptAs);
    EXPECT_FALSE(fs::exists("Replay/kv001.rep"));
    EXPECT_EQ(ReadText(c.keptAs), "damaged");
    struct stat kept {};
    ASSERT_EQ(lstat(c.keptAs, &kept), 0);
    EXPECT_EQ(kept.st_uid, geteuid());
    EXPECT_EQ(fs::is_regular_file(fs::symlink_status("Replay/kv001.rep.old")) ? ReadText("Replay/kv001.rep.old") : "",
              c.firstName);
    EXPECT_FALSE(fs::exists(fs::symlink_status("Replay/kv001.rep.old3")));
  }
  struct stat theirs {};
  ASSERT_EQ(stat("theirs", &theirs), 0);
  EXPECT_EQ(theirs.st_uid, kAnotherUser);
  EXPECT_EQ(ReadText("theirs"), "damaged");
}

// Nothing the game changes on disc is reached through a folder that is a
// symbolic link, at any depth below the working directory: the change is
// refused with ELOOP and the folder the link leads to stays as it was.
TEST_F(FilesTest, NoSaveRemovalOrListingGoesThroughALinkedFolder) {
  fs::create_directories("elsewhere/deeper");
  std::ofstream("elsewhere/kv001.rep") << "theirs";
  std::ofstream("elsewhere/deeper/kv001.rep") << "theirs";
  fs::rename("Replay", "Replay.real");
  fs::create_directory_symlink("elsewhere", "Replay");
  fs::create_directories("model/Sub");
  fs::create_directory_symlink("../elsewhere/deeper", "model/Sub/Linked");
  struct Case {
    const char* game;
    const char* linkedFolder;
  };
  const Case cases[] = {
      {".\\REPLAY\\KV001.REP", "Replay"},
      {"replay\\new.rep", "Replay"},
      {"MODEL\\SUB\\LINKED\\KV001.REP", "model/Sub/Linked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.game);
    EXPECT_EQ(plat::FindLinkedFolder(c.game), c.linkedFolder);
    plat::AtomicFile file;
    const std::pair<bool, int> refusals[] = {
        {plat::WriteFileAtomically(c.game, "mine", 4), errno},
        {file.Open(c.game), errno},
        {plat::RemoveFile(c.game), errno},
        {!plat::SetFileAside(plat::ResolvePath(c.game), ".old").empty(), errno},
    };
    for (const auto& [done, error] : refusals) {
      EXPECT_FALSE(done);
      EXPECT_EQ(error, ELOOP);
    }
  }
  const std::vector<std::string> theirs = {"kv001.rep"};
  EXPECT_TRUE(plat::ListFiles(".\\REPLAY\\*.REP").empty());
  EXPECT_TRUE(plat::ListFiles("model\\sub\\linked\\*").empty());
  EXPECT_EQ(plat::ListFiles("elsewhere\\*"), theirs);  // the folder itself lists as any other
  std::set<std::string> there;
  for (const auto& entry : fs::recursive_directory_iterator("elsewhere")) there.insert(entry.path().string());
  EXPECT_EQ(there, (std::set<std::string>{"elsewhere/deeper", "elsewhere/deeper/kv001.rep", "elsewhere/kv001.rep"}));
  std::ifstream in("elsewhere/kv001.rep");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "theirs");
  EXPECT_EQ(plat::FindLinkedFolder("setting.dat"), "");
  EXPECT_EQ(plat::FindLinkedFolder("Replay.real\\kv001.rep"), "");
}

// A link among the files of a folder is not listed, whatever it leads to.
TEST_F(FilesTest, ALinkedFileIsNotListed) {
  fs::create_symlink("kv001.rep", "Replay/kv009.rep");
  fs::create_symlink("/nowhere", "Replay/kv010.rep");
  EXPECT_EQ(plat::ListFiles(".\\REPLAY\\*.REP"), (std::vector<std::string>{"kv001.rep", "kv002.Rep", "KV003.REP"}));
}

// A save holds its folder from the moment it is opened: a folder swapped for
// a link before the commit does not lead the file elsewhere.
TEST_F(FilesTest, AFolderSwappedForALinkMidSaveDoesNotLeadTheFileAway) {
  fs::create_directory("elsewhere");
  plat::AtomicFile file;
  ASSERT_TRUE(file.Open("REPLAY\\KV005.REP"));
  std::fputs("mine", file.Stream());
  fs::rename("Replay", "Replay.moved");
  fs::create_directory_symlink("elsewhere", "Replay");
  ASSERT_TRUE(file.Commit());
  EXPECT_TRUE(fs::is_empty("elsewhere"));
  std::ifstream in("Replay.moved/KV005.REP");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "mine");
  EXPECT_EQ(write_faults::TemporaryFilesIn("Replay.moved"), "");
}

}  // namespace
