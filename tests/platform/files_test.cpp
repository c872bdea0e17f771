// Game file names on the POSIX file system: back slashes, any case.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include "platform/files_atomic.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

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
  EXPECT_EQ(plat::OpenFileForRead("REPLAY"), nullptr);                 // a folder
  EXPECT_FALSE(plat::WriteFileAtomically("NOFOLDER\\x.dat", "x", 1));  // folders are not created
  EXPECT_FALSE(fs::exists("NOFOLDER"));
  EXPECT_TRUE(plat::FileExists("REPLAY\\KV002.REP"));
  EXPECT_TRUE(plat::RemoveFile("REPLAY\\KV002.REP"));
  EXPECT_FALSE(fs::exists("Replay/kv002.Rep"));
}

}  // namespace
