// Game file names on the POSIX file system: back slashes, any case.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/files_atomic.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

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
  ASSERT_TRUE(plat::WriteFileAtomically(".\\REPLAY\\KV001.REP", "new", 3));
  std::ifstream in("Replay/kv001.rep");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "new");  // written over the existing file, not beside it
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
    EXPECT_EQ(plat::SetFileAside("REPLAY\\KV001.REP", ".old"), expected);
    EXPECT_FALSE(fs::exists("Replay/kv001.rep"));
  }
  std::ifstream first("Replay/kv001.rep.old");
  std::string text;
  first >> text;
  EXPECT_EQ(text, "Replay/kv001.rep.old");
  errno = 0;
  EXPECT_EQ(plat::SetFileAside("REPLAY\\KV001.REP", ".old"), "");
  EXPECT_EQ(errno, ENOENT);  // nothing left to move
}

}  // namespace
