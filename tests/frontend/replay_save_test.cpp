// Replay files and the save-replay screen: the bytes written for a known
// run, the coding of the input record both ways, the choice of the next
// file number and the screen's questions driven by button presses.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "engine/input/input.h"
#include "frontend/ranking.h"
#include "frontend/replay_file.h"
#include "frontend/replay_save.h"
#include "frontend/settings.h"
#include "frontend/title.h"
#include "game/play_results.h"
#include "platform/files_atomic.h"
#include "tests/frontend/records_fixture.h"
#include "tests/harness/stderr_capture.h"
#include "tests/platform/write_faults.h"

namespace {

using namespace records_test;

class SaveReplayTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    std::fill(std::begin(gReplayInputs), std::end(gReplayInputs), 0x10);
    gTotalScore = 1234;
    gStageReached = 2;
    gShieldDamage = 5;
    gResolution = kResolution320x240;
    gShipColor = kShipGreenOrange;
    std::strncpy(gFinishDate, "2026/12/18 9:7", sizeof gFinishDate);  // zeros after it, as the game leaves them
    std::strcpy(gLastPlayerName, "ZED");
  }
  void EnterSaveScreen() { harness::EnterScene(kSceneSaveReplay, kSceneNameEntry); }
  bool Saved(const char* name) const { return std::filesystem::exists(ReplayDir() + "/" + name); }
  // The file the screen saves for this fixture's run under the player's name.
  static Bytes SavedReplay(const char* name) {
    ReplayContents expected;
    expected.score = 1234;
    expected.stageReached = 2;
    expected.shieldDamage = 5;
    expected.resolution = 0;
    expected.shipColor = 2;
    expected.name = name;
    expected.date = "2026/12/18 9:7";
    Bytes bytes = MakeReplay(expected);
    for (int i = 0; i < 8; ++i) PutInt(bytes, 68 + 4 * i, 1 << i);  // the masks in force: the defaults
    return bytes;
  }
};

// What stands in the replay folder, by name: a regular file's bytes, where a
// link leads, or the kind of anything else (nothing is opened).
std::map<std::string, std::string> ReplayFolder() {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(ReplayDir())) {
    const std::string name = entry.path().filename();
    if (entry.is_symlink()) {
      entries[name] = "link to " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      const Bytes bytes = ReadBytes(entry.path());
      entries[name] = std::string(bytes.begin(), bytes.end());
    } else {
      entries[name] = entry.is_directory() ? "folder" : entry.is_fifo() ? "FIFO" : "other";
    }
  }
  return entries;
}

TEST_F(SaveReplayTest, AConstantRunIsSavedAsOneRunInA124ByteFile) {
  MakeReplayDir();
  EnterSaveScreen();
  harness::RunFrames(2);
  Press(kA);  // save: the name starts from the last one
  EXPECT_EQ(gSaveReplayForm, kSaveFormEditing);
  EXPECT_STREQ(gSaveReplayHeader.playerName, "ZED");
  Press(kInputRight);
  Press(kA);
  Press(kC);
  harness::RunFrames(1);
  EXPECT_EQ(gCurrentScene, kSceneTitle);
  EXPECT_EQ(gTitleMenuOpen, 0);
  EXPECT_STREQ(gLastPlayerName, "ZEDB");

  const Bytes bytes = SavedReplay("ZEDB");
  EXPECT_EQ(bytes.size(), 124u);
  EXPECT_EQ(ReadBytes(ReplayDir() + "/KV001.REP"), bytes);
}

// A saved file is never written over. Whatever stands under a name, of
// whatever kind (a replay, a link that leads anywhere or nowhere, a FIFO, a
// folder), takes it, whether it was there when the screen chose the name or
// came while the player typed: the replay goes under the next free name, or,
// with none left, is not saved and one line says so. A replay saved under
// another name than the one the screen showed says both. Nothing else
// changes.
TEST_F(SaveReplayTest, ANameTakenBeforeOrWhileThePlayerTypesIsNeverWrittenOver) {
  enum Kind { kReplay, kLinkToAReplay, kLinkToNothing, kFifo, kFolder };
  struct Entry {
    const char* name;
    Kind kind;
  };
  struct Case {
    std::vector<Entry> before, meanwhile;
    const char* savedAs;  // "": not saved
    const char* said;     // every line
  };
  const char* const kOneOnFromTheFirst =
      "error: REPLAY/KV001.REP was taken while the name was entered: the replay was saved as REPLAY/KV002.REP "
      "instead (17)\n";
  const Case cases[] = {
      {{}, {{"KV001.REP", kReplay}}, "KV002.REP", kOneOnFromTheFirst},
      {{}, {{"KV001.REP", kLinkToAReplay}}, "KV002.REP", kOneOnFromTheFirst},
      {{}, {{"KV001.REP", kLinkToNothing}}, "KV002.REP", kOneOnFromTheFirst},
      {{}, {{"KV001.REP", kFifo}}, "KV002.REP", kOneOnFromTheFirst},
      {{}, {{"KV001.REP", kFolder}}, "KV002.REP", kOneOnFromTheFirst},
      {{{"KV001.REP", kLinkToNothing}, {"KV002.REP", kFifo}, {"KV003.REP", kFolder}, {"KV004.REP", kLinkToAReplay}},
       {},
       "KV005.REP",
       ""},
      {{{"KV001.REP", kLinkToNothing}},
       {{"KV002.REP", kReplay}, {"kv003.rep", kReplay}},
       "KV004.REP",
       "error: REPLAY/KV002.REP was taken while the name was entered: the replay was saved as REPLAY/KV004.REP "
       "instead (17)\n"},
      {{{"KV998.REP", kReplay}},
       {{"KV999.REP", kReplay}},
       "",
       "error: REPLAY: no replay name is left up to KV999.REP: the replay was not saved (999)\n"},
  };
  const std::string elsewhere = InWorkDir("other.rep");
  const Bytes other = MakeReplay({});
  WriteBytes(elsewhere, other);
  const auto put = [&](const Entry& e) {
    const std::string path = ReplayDir() + "/" + e.name;
    switch (e.kind) {
      case kReplay:
        WriteBytes(path, other);
        break;
      case kLinkToAReplay:
        std::filesystem::create_symlink("../other.rep", path);
        break;
      case kLinkToNothing:
        std::filesystem::create_symlink("../nowhere.rep", path);
        break;
      case kFifo:
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        break;
      case kFolder:
        std::filesystem::create_directory(path);
        break;
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.savedAs);
    std::filesystem::remove_all(ReplayDir());
    MakeReplayDir();
    for (const Entry& e : c.before) put(e);
    EnterSaveScreen();
    harness::RunFrames(2);
    Press(kA);
    for (const Entry& e : c.meanwhile) put(e);
    std::map<std::string, std::string> expected = ReplayFolder();
    harness::StderrCapture capture;
    Press(kC);
    harness::RunFrames(1);
    EXPECT_EQ(gCurrentScene, kSceneTitle);
    if (c.savedAs[0] != '\0') {
      const Bytes saved = SavedReplay("ZED");
      expected[c.savedAs] = std::string(saved.begin(), saved.end());
      EXPECT_STREQ(gReplayFileName, c.savedAs);
    }
    EXPECT_EQ(capture.Text(), c.said);
    EXPECT_EQ(ReplayFolder(), expected);
    EXPECT_EQ(ReadBytes(elsewhere), other);
  }
}

// Where the file system has neither hard links nor a rename that does not
// replace (some FUSE and network mounts, reached here through the platform's
// seam), a replay is renamed whole onto a name found free: it saves whole, a
// name taken while the player typed still passes it on, and a write that
// fails, the first or the last, leaves nothing in the folder and is said in
// one line.
TEST_F(SaveReplayTest, AReplaySavesWhereTheFileSystemHasNoLinks) {
  struct Case {
    const char* what;
    bool fifoMeanwhile;  // a FIFO under KV001.REP while the player types
    int failingWrite;    // 0: the disc takes every write
    const char* savedAs;
    const char* line;
  };
  const char* const full = "error: REPLAY/KV001.REP was not saved: No space left on device (28)\n";
  const Case cases[] = {
      {"a free name", false, 0, "KV001.REP", ""},
      {"a name taken while the player typed", true, 0, "KV002.REP", ""},
      {"a full disc at the temporary file", false, 3, nullptr, full},
      // The last of the thirteen writes of the temporary file.
      {"a full disc at the replay's last write", false, 13, nullptr, full},
  };
  const Bytes saved = SavedReplay("ZED");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(ReplayDir());
    MakeReplayDir();
    EnterSaveScreen();
    harness::RunFrames(2);
    Press(kA);
    if (c.fifoMeanwhile) {
      ASSERT_EQ(mkfifo((ReplayDir() + "/KV001.REP").c_str(), 0644), 0);
    }
    std::map<std::string, std::string> expected = ReplayFolder();
    if (c.savedAs != nullptr) expected[c.savedAs] = std::string(saved.begin(), saved.end());
    harness::StderrCapture capture;
    plat::SetWithoutLinks(true);
    write_faults::FailFrom(c.failingWrite != 0 ? c.failingWrite : 1000);  // 1000: none the save makes
    Press(kC);
    const bool reached = write_faults::Reached();
    write_faults::Clear();
    plat::SetWithoutLinks(false);
    harness::RunFrames(1);
    EXPECT_EQ(gCurrentScene, kSceneTitle);
    EXPECT_EQ(reached, c.failingWrite != 0);
    EXPECT_EQ(harness::LinesWith(capture.Text(), "was not saved"), c.line);
    EXPECT_EQ(ReplayFolder(), expected) << "no temporary file, nothing half-written";
  }
}

TEST_F(SaveReplayTest, RunsCodeEveryChangeAndDecodeBackWithinTheRecord) {
  // Three changes, then a record in which every frame differs.
  gReplayInputs[10] = 1;
  gReplayInputs[11] = 1;
  gReplayInputs[99999] = 7;
  EncodeInputRuns();
  const std::vector<int32_t> runs(gReplayRunWords, gReplayRunWords + gReplayRunWordCount);
  EXPECT_EQ(runs, (std::vector<int32_t>{0x10, 10, 1, 2, 0x10, 99987, 7, 1}));

  for (int i = 0; i < kReplayInputCount; ++i) gReplayInputs[i] = i;
  EncodeInputRuns();
  EXPECT_EQ(gReplayRunWordCount, 200000u);
  std::fill(std::begin(gReplayInputs), std::end(gReplayInputs), 0);
  ASSERT_EQ(DecodeInputRuns(), 1);
  EXPECT_EQ(gReplayInputs[54321], 54321);

  struct Case {
    std::vector<int32_t> runs;
    int result;
    int32_t lastWord;
  };
  const Case cases[] = {
      {{5, 99999}, 1, -1},               // short of the end: the last frame stays
      {{5, 99999, 6, 0, 6, -3}, 1, -1},  // empty and negative runs write nothing
      {{5, 99999, 6, 2}, 0, 6},          // one word too many: the record ends full
  };
  for (const Case& c : cases) {
    std::fill(std::begin(gReplayInputs), std::end(gReplayInputs), -1);
    std::copy(c.runs.begin(), c.runs.end(), gReplayRunWords);
    gReplayRunWordCount = static_cast<uint32_t>(c.runs.size());
    EXPECT_EQ(DecodeInputRuns(), c.result);
    EXPECT_EQ(gReplayInputs[0], 5);
    EXPECT_EQ(gReplayInputs[kReplayInputCount - 1], c.lastWord);
  }
  // A count above the run buffer names runs that are not there: a failure,
  // with nothing decoded, not a success.
  for (uint32_t count : {kReplayRunWordCapacity + 1, kReplayRunWordCapacity + 2, 0xFFFFFFFEu}) {
    std::fill(std::begin(gReplayInputs), std::end(gReplayInputs), -1);
    gReplayRunWords[0] = 5;
    gReplayRunWords[1] = 10;
    gReplayRunWordCount = count;
    EXPECT_EQ(DecodeInputRuns(), 0) << count;
    EXPECT_EQ(gReplayInputs[0], -1) << count;
  }
  gReplayRunWordCount = 0;
}

TEST_F(SaveReplayTest, TheNextNumberFollowsTheHighestPresent) {
  struct Case {
    std::vector<const char*> present;
    const char* next;  // "" when no number is left
  };
  const Case cases[] = {
      {{"KV001.REP", "KV003.REP", "KVX.REP"}, "KV004.REP"},
      {{"kv009.rep"}, "KV001.REP"},
      {{"KV12A.REP", "other.rep"}, "KV013.REP"},
      {{"kv001.rep", "KV000.REP"}, "KV002.REP"},  // KV001.REP would open kv001.rep
      {{"KV998.REP"}, "KV999.REP"},
      {{"KV999.REP"}, ""},
      {{}, "KV001.REP"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(ReplayDir());
    MakeReplayDir();
    for (const char* name : c.present) PutReplay(name, Bytes{1});
    EXPECT_EQ(FindNextReplayName(), c.next[0] != '\0' ? 1 : 0) << c.next;
    EXPECT_STREQ(gReplayFileName, c.next);
  }
  std::filesystem::remove_all(ReplayDir());
  EXPECT_EQ(FindNextReplayName(), 1);  // no folder at all
  EXPECT_STREQ(gReplayFileName, "KV001.REP");
}

TEST_F(SaveReplayTest, TheQuestionsLeaveWithoutSavingUnlessTheNameIsConfirmed) {
  MakeReplayDir();
  // B, B: back at the question with the name reset; then B, A discards.
  EnterSaveScreen();
  harness::RunFrames(2);
  Press(kA);
  Press(kInputLeft);
  Press(kA);
  EXPECT_STREQ(gSaveReplayHeader.playerName, "ZED9");
  harness::PressEscape();
  harness::RunFrames(2);
  harness::ReleaseEscape();
  EXPECT_EQ(gCurrentScene, kSceneTitle);
  EXPECT_FALSE(Saved("KV001.REP"));
  EXPECT_STREQ(gLastPlayerName, "ZED");
  gEscapeRequest = 0;

  EnterSaveScreen();
  harness::RunFrames(2);
  Press(kB);
  EXPECT_EQ(gSaveReplayForm, kSaveFormDiscarding);
  Press(kB);
  EXPECT_EQ(gSaveReplayForm, kSaveFormAsking);
  EXPECT_STREQ(gSaveReplayHeader.playerName, "---");
  Press(kB);
  Press(kA);
  harness::RunFrames(1);
  EXPECT_EQ(gCurrentScene, kSceneTitle);
  EXPECT_FALSE(Saved("KV001.REP"));
}

// A replay that is not kept is said in one line naming the file; the screen
// then goes to the title as after a save.
TEST_F(SaveReplayTest, AReplayNotSavedIsReportedAndTheScreenStillGoesToTheTitle) {
  struct Case {
    const char* what;
    bool folder;
    int failingWrite;  // 0: the disc takes every write
    const char* line;
  };
  const Case cases[] = {
      {"no folder", false, 0, "error: REPLAY/KV001.REP was not saved: No such file or directory (2)\n"},
      {"a full disc", true, 3, "error: REPLAY/KV001.REP was not saved: No space left on device (28)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(ReplayDir());  // the game creates no folder
    if (c.folder) MakeReplayDir();
    harness::StderrCapture capture;
    EnterSaveScreen();
    harness::RunFrames(2);
    Press(kA);
    write_faults::FailFrom(c.failingWrite != 0 ? c.failingWrite : 1000);  // 1000: none the save makes
    Press(kC);
    write_faults::Clear();
    harness::RunFrames(1);
    EXPECT_EQ(gCurrentScene, kSceneTitle);
    EXPECT_STREQ(gLastPlayerName, "ZED");
    EXPECT_EQ(std::filesystem::exists(ReplayDir()), c.folder);
    EXPECT_FALSE(Saved("KV001.REP"));
    EXPECT_EQ(harness::LinesWith(capture.Text(), "REPLAY"), c.line);
  }

  // With KV999.REP present no number is left: the screen is skipped.
  PutReplay("KV999.REP", Bytes{1});
  harness::StderrCapture capture;
  EnterSaveScreen();
  harness::RunFrames(2);
  EXPECT_EQ(gCurrentScene, kSceneTitle);
  EXPECT_EQ(harness::LinesWith(capture.Text(), "REPLAY"),
            "error: REPLAY: no replay name is left up to KV999.REP: the replay was not saved (999)\n");
}

}  // namespace
