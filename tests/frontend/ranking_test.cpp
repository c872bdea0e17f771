// The ranking file, the ranking view and the name entry, run as the game
// runs them: rank.dat is put in the working directory, buttons are pressed
// and the bytes the screens write are read back.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/graphics/device.h"
#include "frontend/ranking.h"
#include "frontend/settings.h"
#include "frontend/title.h"
#include "game/play_results.h"
#include "tests/frontend/records_fixture.h"
#include "tests/harness/stderr_capture.h"
#include "tests/platform/write_faults.h"

namespace {

using namespace records_test;

constexpr int kSlideInFrames = 202;  // the set-up frame and the slide to its end

class RankingTest : public harness::GameTest {
 protected:
  // The ranking is judged by its file, its table and its scenes: nothing
  // needs rendering.
  void SetUp() override {
    harness::GameTest::SetUp();
    harness::LogicWithoutDrawing();
  }
  std::string RankPath() const { return InWorkDir("rank.dat"); }

  void EnterNameEntry(int32_t score) {
    gTotalScore = score;
    gStageReached = 1;
    gShieldDamage = 3;
    std::strncpy(gFinishDate, "2026/12/18 10:5", sizeof gFinishDate);  // zeros after it
    harness::EnterScene(kSceneNameEntry, kSceneGameOver);
  }

  // The name entry from its start to the save-replay screen, confirming at once.
  Bytes ConfirmAfterSlideIn() {
    harness::RunFrames(kSlideInFrames);
    Press(kC);
    EXPECT_LT(RunUntilScene(kSceneSaveReplay, 200), 200);
    return ReadBytes(RankPath());
  }
};

TEST_F(RankingTest, AMissingOrShortFileIsReplacedByTheDefaultTableAtOnce) {
  for (const bool shortFile : {false, true}) {
    if (shortFile) WriteBytes(RankPath(), Bytes(879, 7));
    harness::EnterScene(kSceneRanking, kSceneTitle);
    harness::RunFrames(1);
    EXPECT_EQ(ReadBytes(RankPath()), DefaultTableBytes()) << "short file " << shortFile;
    Press(kA, 3);
    EXPECT_EQ(gCurrentScene, kSceneTitle);
  }
}

// A damaged rank.dat keeps its bytes beside the default table that takes its
// place, and nothing set aside before is written over.
TEST_F(RankingTest, ADamagedFileIsSetAsideBeforeTheDefaultTableIsWritten) {
  Bytes nineteenRows = TableWithScores({900, 800, 700});
  nineteenRows.resize(kRankFileSize - 10);
  const Bytes later(10, 7);
  struct Case {
    Bytes damaged;
    const char* aside;
  };
  const Case cases[] = {{nineteenRows, "rank.dat.bad"}, {later, "rank.dat.bad2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aside);
    WriteBytes(RankPath(), c.damaged);
    harness::StderrCapture capture;
    harness::EnterScene(kSceneRanking, kSceneTitle);
    harness::RunFrames(1);
    EXPECT_EQ(ReadBytes(RankPath()), DefaultTableBytes());
    EXPECT_EQ(ReadBytes(InWorkDir(c.aside)), c.damaged);
    EXPECT_EQ(harness::LinesWith(capture.Text(), "rank.dat"),
              "error: rank.dat could not be read: it ends after " + std::to_string(c.damaged.size()) + " of the " +
                  std::to_string(kRankFileSize) + " bytes it should hold: kept as " + c.aside + " (0)\n");
    Press(kA, 3);
  }
  EXPECT_EQ(ReadBytes(InWorkDir("rank.dat.bad")), nineteenRows);

  // A missing file is not damaged: the default table comes without a word.
  std::filesystem::remove(RankPath());
  harness::StderrCapture capture;
  harness::EnterScene(kSceneRanking, kSceneTitle);
  harness::RunFrames(1);
  EXPECT_EQ(ReadBytes(RankPath()), DefaultTableBytes());
  EXPECT_EQ(capture.Text(), "");
  EXPECT_FALSE(std::filesystem::exists(InWorkDir("rank.dat.bad3")));
}

// Both writes of the table say so when the disc refuses them; the old file
// stays.
TEST_F(RankingTest, ATableNotSavedIsReported) {
  const char* const line = "error: rank.dat was not saved: No space left on device (28)\n";
  {
    harness::StderrCapture capture;
    write_faults::FailFrom(1);
    harness::EnterScene(kSceneRanking, kSceneTitle);  // no file: the default table is written
    harness::RunFrames(1);
    write_faults::Clear();
    EXPECT_FALSE(std::filesystem::exists(RankPath()));
    EXPECT_EQ(harness::LinesWith(capture.Text(), "rank.dat"), line);
    Press(kA, 3);
  }
  const Bytes old = TableWithScores({50});
  WriteBytes(RankPath(), old);
  EnterNameEntry(100);
  harness::RunFrames(kSlideInFrames);
  harness::StderrCapture capture;
  write_faults::FailFrom(1);
  Press(kC);
  EXPECT_LT(RunUntilScene(kSceneSaveReplay, 200), 200);
  write_faults::Clear();
  EXPECT_EQ(ReadBytes(RankPath()), old);
  EXPECT_EQ(harness::LinesWith(capture.Text(), "rank.dat"), line);
}

// A rank.dat without its owner's read and write bits does not hand them on
// to the table written in its place, which can then be read back.
TEST_F(RankingTest, AFileWithoutPermissionsIsReplacedByOneItsOwnerCanRead) {
  WriteBytes(RankPath(), TableWithScores({50}));
  ASSERT_EQ(chmod(RankPath().c_str(), 0), 0);
  EnterNameEntry(100);
  ConfirmAfterSlideIn();
  const auto perms = std::filesystem::status(RankPath()).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::owner_all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(GetInt(ReadBytes(RankPath()), 4), 100);
}

TEST_F(RankingTest, TheViewKeepsTheStoredRanksAndReadsOnlyTheFirst880Bytes) {
  Bytes stored = TableWithScores({900, 800});
  PutInt(stored, 0, 7);  // a stored rank is shown as it is
  stored.resize(kRankFileSize + 20, 0x41);
  WriteBytes(RankPath(), stored);
  harness::EnterScene(kSceneRanking, kSceneTitle);
  harness::RunFrames(kSlideInFrames + 70);
  EXPECT_EQ(gRankTable.rows[0].rank, 7);
  EXPECT_EQ(gRankTable.rows[1].score, 800);
  EXPECT_EQ(gSceneStep, kRankingShow);  // no time-out outside the attract loop
  Press(kB, 3);
  EXPECT_EQ(gCurrentScene, kSceneTitle);
  EXPECT_EQ(gTitleMenuOpen, 1);
  EXPECT_EQ(ReadBytes(RankPath()), stored);  // the view never writes a whole file
}

TEST_F(RankingTest, ACorruptedFileShowsWithoutRunningPastItsFields) {
  Bytes junk(kRankFileSize, 'X');  // no terminators anywhere, stage values far out of range
  WriteBytes(RankPath(), junk);
  harness::EnterScene(kSceneRanking, kSceneTitle);
  harness::RunFrames(kSlideInFrames + 5);
  for (const RankEntry& row : gRankTable.rows) {
    EXPECT_EQ(std::strlen(row.name), 10u);
    EXPECT_EQ(std::strlen(row.date), 16u);
  }
  EXPECT_STREQ(StageText(gRankTable.rows[0].stageReached), "---");
  EXPECT_EQ(ReadBytes(RankPath()), junk);
}

TEST_F(RankingTest, TheViewLeavesToTheTitleByHowItWasEntered) {
  struct Case {
    SceneId from;
    bool press;
    int32_t menuOpen;
    int framesAtLeast;
  };
  const Case cases[] = {
      {kSceneTitle, true, 1, 0},
      {kSceneDemoPlay, true, 1, 0},
      {kSceneDemoPlay, false, 0, 900},  // the attract loop goes on after 900 frames
      {kSceneLogo, true, 0, 0},
  };
  for (const Case& c : cases) {
    gTitleMenuOpen = -1;
    harness::EnterScene(kSceneRanking, c.from);
    harness::RunFrames(20);
    if (c.press) harness::QueueInput({kC});
    const int frames = 20 + RunUntilScene(kSceneTitle, 1000);
    EXPECT_EQ(gCurrentScene, kSceneTitle) << int(c.from);
    EXPECT_EQ(gTitleMenuOpen, c.menuOpen) << int(c.from);
    EXPECT_GE(frames, c.framesAtLeast);
    EXPECT_LE(frames, c.press ? 30 : 905);
  }
}

TEST_F(RankingTest, ANewResultGoesBelowEqualScoresAndTheRanksAreNumberedAgain) {
  struct Case {
    const char* what;
    std::vector<int32_t> scores;
    int32_t newScore;
    int newRow;  // 0: not entered
    std::vector<int32_t> ranks;
  };
  std::vector<int32_t> falling;
  for (int i = 0; i < kRankRowCount; ++i) falling.push_back(2000 - 100 * i);
  const Case cases[] = {
      {"equal scores", {5000, 5000, 4000}, 5000, 3, {1, 1, 1, 2, 3, 3}},
      {"default table", {}, 100, 1, {1, 2, 2, 2, 2, 2}},
      {"the last row drops off", falling, 150, kRankRowCount, {1, 2, 3, 4, 5, 6}},
      {"equal to the last", std::vector<int32_t>(kRankRowCount, 10), 10, 0, {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes before = TableWithScores(c.scores);
    WriteBytes(RankPath(), before);
    std::strcpy(gLastPlayerName, "KOR");
    EnterNameEntry(c.newScore);
    if (c.newRow == 0) {
      harness::RunFrames(2);  // the set-up, then the leave frame at once
      EXPECT_EQ(gCurrentScene, kSceneSaveReplay);
      EXPECT_EQ(ReadBytes(RankPath()), before);
      continue;
    }
    const Bytes after = ConfirmAfterSlideIn();
    ASSERT_EQ(after.size(), kRankFileSize);
    const size_t row = static_cast<size_t>(c.newRow - 1) * kRowSize;
    EXPECT_EQ(GetInt(after, row + 4), c.newScore);
    EXPECT_EQ(GetInt(after, row + 8), 1);
    EXPECT_EQ(GetInt(after, row + 12), 3);
    EXPECT_EQ(GetText(after, row + 16, 11), "KOR");
    EXPECT_EQ(GetText(after, row + 27, 17), "2026/12/18 10:5");
    for (size_t i = 0; i < c.ranks.size(); ++i) EXPECT_EQ(GetInt(after, i * kRowSize), c.ranks[i]) << "row " << i;
    if (c.newRow == kRankRowCount) {
      EXPECT_EQ(GetInt(after, (kRankRowCount - 2) * kRowSize + 4), 200);
    }
  }
}

TEST_F(RankingTest, TheNameIsEditedAfterTheSlideInAndSavedAfterTheFade) {
  std::strcpy(gLastPlayerName, "AB");
  EnterNameEntry(100);
  harness::RunFrames(100);
  Press(kC);  // too early: the rows are still sliding in
  harness::RunFrames(kSlideInFrames - 102);
  ASSERT_EQ(gSceneStep, kRankingShow);
  EXPECT_STREQ(gRankTable.rows[0].name, "AB");

  Press(kInputLeft);  // "A" wraps to "9"
  Press(kA);
  EXPECT_STREQ(gRankTable.rows[0].name, "AB9");
  Press(kInputLeft);
  Press(kB);
  Press(kA);
  Press(kInputRight);  // "9" wraps to "A"
  Press(kInputRight);
  Press(kA);
  EXPECT_STREQ(gRankTable.rows[0].name, "AB8A");
  EXPECT_EQ(gNameEditor.charIndex, 0);

  gWindowed = 0;
  harness::QueueInput({kC});
  harness::RunFrames(100);
  EXPECT_EQ(gGammaRamp.red[255], (255 - 200) * 255);      // 2 darker a frame from the press
  EXPECT_EQ(ReadBytes(RankPath()), DefaultTableBytes());  // written only when the fade is over
  EXPECT_STRNE(gLastPlayerName, "AB8A");
  const int rest = RunUntilScene(kSceneSaveReplay, 100);
  EXPECT_EQ(100 + rest, 128 + 8 + 1);  // the fade, the wind-down and the leave frame
  EXPECT_STREQ(gLastPlayerName, "AB8A");
  EXPECT_EQ(GetText(ReadBytes(RankPath()), 16, 11), "AB8A");
}

TEST_F(RankingTest, TheNameHoldsTenCharactersAndCanBeEmptied) {
  std::strcpy(gLastPlayerName, "ABCDEFGHIJ");
  EnterNameEntry(100);
  harness::RunFrames(kSlideInFrames);
  Press(kA);
  EXPECT_STREQ(gRankTable.rows[0].name, "ABCDEFGHIJ");
  for (int i = 0; i < 11; ++i) Press(kB);
  EXPECT_STREQ(gRankTable.rows[0].name, "");
  EXPECT_EQ(gNameEditor.length, 0);
  Press(kC);
  RunUntilScene(kSceneSaveReplay, 200);
  EXPECT_STREQ(gLastPlayerName, "");
  EXPECT_EQ(GetText(ReadBytes(RankPath()), 16, 11), "");
}

}  // namespace
