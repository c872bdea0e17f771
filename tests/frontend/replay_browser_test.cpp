// The replay browser run as the game runs it: replay files put in the
// REPLAY folder are listed, sorted, refused, deleted and played back, and a
// run recorded in play and saved through the save screen plays back to a
// matching verdict.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "engine/graphics/device.h"
#include "engine/input/demo_stream.h"
#include "engine/input/input.h"
#include "frontend/ranking.h"
#include "frontend/replay_browser.h"
#include "frontend/replay_file.h"
#include "frontend/settings.h"
#include "frontend/title.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "tests/frontend/records_fixture.h"
#include "tests/harness/stderr_capture.h"

namespace {

using namespace records_test;

class ReplayBrowserTest : public harness::GameTest {
 protected:
  void EnterBrowser() {
    harness::EnterScene(kSceneReplayBrowser, kSceneTitle);
    harness::RunFrames(2);  // the listing, then the task's first frame
  }
  std::string ListedName(int position) const { return gReplayList[gReplayOrder[position]].fileName; }
  int32_t ListedStatus(int position) const { return gReplayList[gReplayOrder[position]].status; }
  // button.dat with the default masks, which a failed load puts back.
  void WriteButtonFile() {
    Bytes masks;
    for (int i = 0; i < 8; ++i) AppendInt(masks, 1 << i);
    WriteBytes(InWorkDir("button.dat"), masks);
  }
};

TEST_F(ReplayBrowserTest, HeadersAreCheckedAndTheListSortedBestScoreFirst) {
  const Bytes good = MakeReplay({});
  struct Case {
    const char* name;
    Bytes bytes;
    int32_t status;
  };
  ReplayContents s500, s900, other;
  s500.score = 500;
  s900.score = 900;
  other.score = 700;
  other.version = "1.040";
  Bytes ffMarker = good;
  ffMarker[3] = 0xFF;
  Bytes wrongMarker = good;
  wrongMarker[11] = '!';
  Bytes noName = MakeReplay(s500);
  std::memset(&noName[32], 'N', 11 + 17 + 8);  // texts without terminators
  const Case cases[] = {
      {"A_SHORT.REP", Bytes(good.begin(), good.begin() + 5), kReplayBadFile},
      {"B_FF.REP", ffMarker, kReplayBadFile},
      {"C_MARK.REP", wrongMarker, kReplayBadFile},
      {"D_HEAD.REP", Bytes(good.begin(), good.begin() + 60), kReplayBadFile},
      {"E500.REP", MakeReplay(s500), kReplayOk},
      {"F900.REP", MakeReplay(s900), kReplayOk},
      {"G500.REP", noName, kReplayOtherVersion},
      {"H_OLD.REP", MakeReplay(other), kReplayOtherVersion},
      {"notes.txt", good, 0},  // not a replay name: not listed
  };
  for (const Case& c : cases) PutReplay(c.name, c.bytes);
  EnterBrowser();
  ASSERT_EQ(gReplayCount, 8);
  const char* order[] = {"F900.REP",    "H_OLD.REP", "E500.REP",   "G500.REP",
                         "A_SHORT.REP", "B_FF.REP",  "C_MARK.REP", "D_HEAD.REP"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ListedName(i), order[i]) << i;
  for (const Case& c : cases) {
    for (int i = 0; i < gReplayCount; ++i) {
      if (ListedName(i) == c.name) {
        EXPECT_EQ(ListedStatus(i), c.status) << c.name;
      }
    }
  }
  const ReplayHeader& g500 = gReplayList[gReplayOrder[3]].header;
  EXPECT_EQ(std::strlen(g500.playerName), 10u);
  EXPECT_EQ(std::strlen(g500.version), 7u);
  EXPECT_EQ(gSelectedReplayHeader.score, 900);  // the first row is selected
}

TEST_F(ReplayBrowserTest, AFileThatFailsTheFullLoadIsMarkedAndTheBindingsComeBack) {
  WriteButtonFile();
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Bytes good = MakeReplay({});
  auto withRuns = [](std::vector<int32_t> runs) {
    ReplayContents s;
    s.runWords = std::move(runs);
    return MakeReplay(s);
  };
  ReplayContents badResolution, badColour;
  badResolution.resolution = 5;
  badColour.shipColor = -1;
  Bytes oddCount = good;
  PutInt(oddCount, 100, 3);
  Bytes hugeCount = good;
  PutInt(hugeCount, 100, 200002);
  Bytes badEnd = good;
  badEnd[good.size() - 2] = 'X';
  const Case cases[] = {
      {"odd count", oddCount},
      {"no runs", withRuns({})},
      {"count past the buffer", hugeCount},
      {"runs cut short", Bytes(good.begin(), good.begin() + 108)},
      {"100001 frames", withRuns({1, 50000, 2, 50001})},
      {"bad end marker", badEnd},
      {"end marker cut short", Bytes(good.begin(), good.end() - 1)},
      {"no such screen size", MakeReplay(badResolution)},
      {"no such fighter", MakeReplay(badColour)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(ReplayDir());
    PutReplay("KV001.REP", c.bytes);
    SetDefaultButtonMasks();
    EnterBrowser();
    ASSERT_EQ(gReplayCount, 1);
    harness::QueueInput({kA});
    harness::RunFrames(1);
    EXPECT_EQ(gReplayBrowser.selectedStatus, kReplayLoadFailed);
    EXPECT_EQ(ListedStatus(0), kReplayLoadFailed);
    EXPECT_EQ(gReplayPlayback, 0);
    EXPECT_EQ(gButtonMasks.masks[7], 0x80);  // back from button.dat
    harness::RunFrames(3);
    EXPECT_EQ(gCurrentScene, kSceneReplayBrowser);
  }
}

TEST_F(ReplayBrowserTest, AGoodLoadHandsTheFileToPlay) {
  ReplayContents s;
  s.resolution = 0;
  s.shipColor = 2;
  s.version = "0.900";  // another version still plays
  s.runWords = {0x20, 99999};
  PutReplay("KV001.REP", MakeReplay(s));
  gReplayInputs[kReplayInputCount - 1] = 77;
  gResolution = kResolution640x480;
  gShipColor = kShipRedBlue;
  EnterBrowser();
  ASSERT_EQ(gReplayBrowser.selectedStatus, kReplayOtherVersion);
  harness::QueueInput({kA});
  harness::RunFrames(1);
  EXPECT_EQ(gReplayPlayback, 1);
  EXPECT_EQ(gResolution, kResolution320x240);
  EXPECT_EQ(gShipColor, kShipGreenOrange);
  EXPECT_EQ(gWindowed, 0);
  EXPECT_EQ(gButtonMasks.masks[0], 0x100);
  EXPECT_EQ(gReplayInputs[0], 0x20);
  EXPECT_EQ(gReplayInputs[99998], 0x20);
  EXPECT_EQ(gReplayInputs[99999], 77);  // 99999 frames leave the last one
  harness::RunFrames(1);
  EXPECT_EQ(gCurrentScene, kScenePlay);
}

// Whatever the verdict of a playback, the player's own settings come back
// with it (an aborted one: below, with the masks).
class BackFromAPlaybackTest : public ReplayBrowserTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(BackFromAPlaybackTest, TheSettingsBeforeItReturn) {
  const int32_t verdict = GetParam();
  ReplayContents s;
  s.resolution = 0;
  s.shipColor = 1;
  ReplayContents best;
  best.score = 5000;
  PutReplay("KV001.REP", MakeReplay(s));
  PutReplay("KV002.REP", MakeReplay(best));
  gWindowed = 1;  // a windowed 640 by 480 game
  gResolution = kResolution640x480;
  gShipColor = kShipRedBlue;
  EnterBrowser();
  Press(kInputDown);
  harness::QueueInput({kA});
  harness::RunFrames(1);
  ASSERT_EQ(gReplayPlayback, 1);
  EXPECT_EQ(gWindowed, 0);  // 320 by 240 plays full screen

  // What the play scene hands back at the end of the playback.
  gReplayPlayback = 0;
  gReplayResult = verdict;
  SetDefaultButtonMasks();
  harness::EnterScene(kSceneReplayBrowser, kScenePlay);
  harness::RunFrames(2);
  EXPECT_EQ(gWindowed, 1);
  EXPECT_EQ(gResolution, kResolution640x480);
  EXPECT_EQ(gShipColor, kShipRedBlue);
  EXPECT_NE(gDevice, nullptr);
  EXPECT_EQ(gSceneStep, kBrowserBrowse);
  EXPECT_EQ(gReplayBrowser.cursor, 1);  // the same position, with its verdict
  EXPECT_EQ(gReplayResult, verdict);
  Press(kC);
  EXPECT_EQ(gCurrentScene, kSceneTitle);
  EXPECT_EQ(gTitleMenuOpen, 1);
}

INSTANTIATE_TEST_SUITE_P(Verdicts, BackFromAPlaybackTest, ::testing::Values(kReplayResultMatch, kReplayResultMismatch),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return info.param == kReplayResultMatch ? std::string("Match") : std::string("Mismatch");
                         });

// A replay whose header leaves A, B and C without a bit plays with the
// default masks, and whatever the end of its playback (a failed load, or a
// playback left with Esc) the player's own masks come back, whether or not
// button.dat holds them (a fresh install has none).
TEST_F(ReplayBrowserTest, AReplaysMasksNeverOutliveItsPlaybackNorLockTheButtons) {
  const std::vector<int32_t> own = {0x200, 0x1, 0x100, 0x8, 0x10, 0x20, 0x40, 0x80};
  auto ownMasks = [&] {
    for (int i = 0; i < kButtonCount; ++i) gButtonMasks.masks[i] = own[i];
  };
  auto liveMasks = [] { return std::vector<int32_t>(gButtonMasks.masks, gButtonMasks.masks + kButtonCount); };
  Bytes zeroMasks = MakeReplay({});
  for (int i = 0; i < kButtonCount; ++i) PutInt(zeroMasks, 68 + 4 * i, 0);
  Bytes zeroMasksBadEnd = zeroMasks;
  zeroMasksBadEnd[zeroMasksBadEnd.size() - 2] = 'X';

  for (const bool buttonFile : {false, true}) {
    SCOPED_TRACE(buttonFile ? "with button.dat" : "without button.dat");
    std::filesystem::remove(InWorkDir("button.dat"));
    if (buttonFile) {
      Bytes masks;
      for (int32_t m : own) AppendInt(masks, m);
      WriteBytes(InWorkDir("button.dat"), masks);
    }
    // A load that fails after the masks were read.
    std::filesystem::remove_all(ReplayDir());
    PutReplay("KV001.REP", zeroMasksBadEnd);
    ownMasks();
    EnterBrowser();
    harness::QueueInput({own[kButtonA]});
    harness::RunFrames(1);
    ASSERT_EQ(gReplayBrowser.selectedStatus, kReplayLoadFailed);
    EXPECT_EQ(liveMasks(), own);

    // A whole playback, left with Esc once the stage runs.
    std::filesystem::remove_all(ReplayDir());
    PutReplay("KV001.REP", zeroMasks);
    ownMasks();
    EnterBrowser();
    harness::QueueInput({own[kButtonA]});
    harness::RunFrames(1);
    ASSERT_EQ(gReplayPlayback, 1);
    EXPECT_EQ(liveMasks(), (std::vector<int32_t>{1, 2, 4, 8, 16, 32, 64, 128}));
    EXPECT_LT(RunUntilScene(kScenePlay, 10), 10);
    harness::RunFrames(30);
    harness::PressEscape();
    harness::RunFrames(1);
    harness::ReleaseEscape();
    EXPECT_LT(RunUntilScene(kSceneReplayBrowser, 600), 600);
    harness::RunFrames(2);
    EXPECT_EQ(gReplayResult, kReplayResultAborted);
    EXPECT_EQ(gReplayPlayback, 0);
    EXPECT_EQ(liveMasks(), own);
    Press(own[kButtonC]);  // the player's C leaves the browser
    EXPECT_EQ(gCurrentScene, kSceneTitle);
    gEscapeRequest = 0;
  }
}

// A name from an unpacked archive that holds a folder separator or ".." is
// left out of the list, so nothing outside REPLAY is read or deleted.
TEST_F(ReplayBrowserTest, NamesThatLeadOutOfTheFolderAreLeftOut) {
  ReplayContents victim;
  victim.score = 99999;
  const Bytes victimBytes = MakeReplay(victim);
  WriteBytes(InWorkDir("victim.REP"), victimBytes);
  PutReplay("..\\victim.REP", victimBytes);
  PutReplay("x\\KV004.REP", victimBytes);
  PutReplay("KV..5.REP", victimBytes);
  PutReplay("KV001.REP", MakeReplay({}));
  EnterBrowser();
  ASSERT_EQ(gReplayCount, 1);
  EXPECT_EQ(ListedName(0), "KV001.REP");
  EXPECT_EQ(gSelectedReplayHeader.score, 1000);
  Press(kB);
  Press(kA);  // deletes the one listed file
  EXPECT_EQ(gReplayCount, 0);
  EXPECT_FALSE(std::filesystem::exists(ReplayDir() + "/KV001.REP"));
  EXPECT_EQ(ReadBytes(InWorkDir("victim.REP")), victimBytes);
  EXPECT_TRUE(std::filesystem::exists(ReplayDir() + "/..\\victim.REP"));
}

// Files reached through a link are not listed: not a REPLAY folder that is a
// link to another, which the browser says in one line at its first visit
// alone, nor a link among the replays. Nothing through them can then be read
// or deleted.
TEST_F(ReplayBrowserTest, ALinkedFolderOrFileIsNotListed) {
  const std::string elsewhere = InWorkDir("elsewhere");
  std::filesystem::create_directory(elsewhere);
  WriteBytes(elsewhere + "/KV001.REP", MakeReplay({}));
  std::filesystem::remove_all(ReplayDir());
  std::filesystem::create_directory_symlink("elsewhere", ReplayDir());
  {
    harness::StderrCapture capture;
    for (int visit = 0; visit < 2; ++visit) {
      EnterBrowser();
      EXPECT_EQ(gReplayCount, 0);
      Press(kC);
      ASSERT_EQ(gCurrentScene, kSceneTitle);
    }
    EXPECT_EQ(capture.Text(),
              "error: REPLAY/*.REP was not listed: the folder REPLAY is a symbolic link, which a listing does not "
              "follow (40)\n");
  }

  std::filesystem::remove(ReplayDir());
  PutReplay("KV002.REP", MakeReplay({}));
  std::filesystem::create_symlink("../elsewhere/KV001.REP", ReplayDir() + "/KV003.REP");
  EnterBrowser();
  ASSERT_EQ(gReplayCount, 1);
  EXPECT_EQ(ListedName(0), "KV002.REP");
}

// With a REPLAY and a replay folder side by side, the game keeps to the one
// that its name for the folder finds: a replay saved, the demo recording and
// the browser's list are all in REPLAY, and replay stays as it was.
TEST_F(ReplayBrowserTest, BesideAFolderOfAnotherCaseTheGameKeepsToOne) {
  harness::LogicWithoutDrawing();  // judged by the files alone
  MakeReplayDir();
  const std::string other = InWorkDir("replay");
  ASSERT_TRUE(std::filesystem::create_directory(other));
  harness::StderrCapture capture;
  std::fill(std::begin(gReplayInputs), std::end(gReplayInputs), 0x10);
  harness::EnterScene(kSceneSaveReplay, kSceneNameEntry);
  harness::RunFrames(2);
  Press(kA);
  Press(kC);
  ASSERT_EQ(gCurrentScene, kSceneTitle);

  harness::EnterScene(kSceneDemoRecord, kSceneTestMenu);
  std::vector<int32_t> recorded;
  for (int frame = 0; frame < 400 && gCurrentScene == kSceneDemoRecord; ++frame) {
    if (frame == 30) harness::PressEscape();
    harness::QueueInput({frame % 2 == 0 ? kInputLeft : kInputUp});
    const bool recording = gDemoMode == kDemoRecording;
    harness::RunFrames(1);
    if (recording) recorded.push_back(gInputHeld);
  }
  harness::ReleaseEscape();
  gEscapeRequest = 0;
  ASSERT_NE(gCurrentScene, kSceneDemoRecord);

  EnterBrowser();
  ASSERT_EQ(gReplayCount, 1);
  EXPECT_EQ(ListedName(0), "KV001.REP");
  EXPECT_EQ(ListedStatus(0), kReplayOk);
  EXPECT_EQ(capture.Text(), "");
  const Bytes saved = ReadBytes(ReplayDir() + "/KV001.REP");
  ASSERT_EQ(saved.size(), 124u);
  EXPECT_EQ(GetText(saved, 0, 12), "_REPLAYDATA");
  Bytes after(saved.begin() + 68, saved.end());  // the default masks, one run over the record
  Bytes want;
  for (int i = 0; i < 8; ++i) AppendInt(want, 1 << i);
  for (int32_t word : {2, 0x10, kReplayInputCount}) AppendInt(want, word);
  want.resize(want.size() + 12, 0);
  PutText(want, want.size() - 12, "_REPLAY_END");
  EXPECT_EQ(after, want);
  Bytes words;
  for (int32_t word : recorded) AppendInt(words, word);
  ASSERT_GE(recorded.size(), 30u);
  EXPECT_EQ(ReadBytes(ReplayDir() + "/demo.rpl"), words);
  EXPECT_TRUE(std::filesystem::is_empty(other));
}

// A file name holds whatever bytes the folder gives it: when one reaches an
// error line (here a file turned into a FIFO after it was listed), its
// control characters show as escapes and never reach the terminal.
TEST_F(ReplayBrowserTest, AFileNamesControlCharactersReachTheErrorLineEscaped) {
  const std::string name = "KV\x1b]0;owned\x07\x1b[2J.REP";
  PutReplay(name, MakeReplay({}));
  EnterBrowser();
  ASSERT_EQ(gReplayCount, 1);
  ASSERT_EQ(ListedName(0), name);
  const std::string path = ReplayDir() + "/" + name;
  std::filesystem::remove(path);
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  harness::StderrCapture capture;
  harness::QueueInput({kA});
  harness::RunFrames(1);
  EXPECT_EQ(gReplayBrowser.selectedStatus, kReplayLoadFailed);
  EXPECT_EQ(capture.Text(),
            "error: REPLAY/KV\\x1b]0;owned\\x07\\x1b[2J.REP is a FIFO, not a regular file: taken as missing (-1)\n");
}

TEST_F(ReplayBrowserTest, TheCursorWrapsAndScrollsByTwelveRows) {
  struct Case {
    int files;
    InputWord move;
    int moves;
    int cursor, top;
  };
  const Case cases[] = {
      {13, kInputUp, 1, 12, 12},                                // the 13th alone at the top
      {12, kInputUp, 1, 11, 11},                                // the 12th, the only visible row
      {5, kInputUp, 1, 4, 0},     {13, kInputDown, 12, 12, 1},  // the 13th scrolls the list by one
      {13, kInputDown, 13, 0, 0},                               // down from the last row: back to the top
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(ReplayDir());
    for (int i = 0; i < c.files; ++i) {
      ReplayContents s;
      s.score = 1000 - i;
      char name[32];
      std::snprintf(name, sizeof name, "KV%03d.REP", i + 1);
      PutReplay(name, MakeReplay(s));
    }
    EnterBrowser();
    for (int i = 0; i < c.moves; ++i) Press(c.move);
    EXPECT_EQ(gReplayBrowser.cursor, c.cursor) << c.files << " files";
    EXPECT_EQ(gReplayBrowser.topRow, c.top) << c.files << " files";
    EXPECT_EQ(gSelectedReplayHeader.score, 1000 - c.cursor);
  }
}

TEST_F(ReplayBrowserTest, DeletingAsksFirstAndKeepsTheListInOrder) {
  ReplayContents a, b;
  a.score = 900;
  b.score = 100;
  PutReplay("KV001.REP", MakeReplay(a));
  PutReplay("KV002.REP", MakeReplay(b));
  PutReplay("KV003.REP", Bytes{'x'});
  EnterBrowser();
  Press(kB);
  EXPECT_EQ(gReplayBrowser.promptState, kPromptConfirmDelete);
  Press(kB);  // cancel
  EXPECT_EQ(gReplayBrowser.promptState, kPromptNormal);
  EXPECT_TRUE(std::filesystem::exists(ReplayDir() + "/KV001.REP"));

  Press(kB);
  Press(kA);  // row 0 goes; the cursor stays on row 0, now the next file
  EXPECT_FALSE(std::filesystem::exists(ReplayDir() + "/KV001.REP"));
  EXPECT_EQ(gReplayCount, 2);
  EXPECT_EQ(gReplayBrowser.cursor, 0);
  EXPECT_EQ(ListedName(0), "KV002.REP");
  EXPECT_EQ(gSelectedReplayHeader.score, 100);

  Press(kInputDown);  // the unreadable file can be deleted too, but not started
  Press(kA);
  EXPECT_EQ(gReplayPlayback, 0);
  Press(kB);
  Press(kA);
  EXPECT_EQ(gReplayBrowser.cursor, 0);
  Press(kB);
  Press(kA);
  EXPECT_EQ(gReplayCount, 0);
  EXPECT_EQ(gReplayBrowser.selectedStatus, kReplayBadFile);
  EXPECT_EQ(gSelectedReplayHeader.stageReached, -1);  // the placeholder header
  EXPECT_STREQ(gSelectedReplayHeader.playerName, "---");
  Press(kA);
  Press(kB);
  EXPECT_EQ(gCurrentScene, kSceneReplayBrowser);  // only C and Esc work now
  Press(kC);
  EXPECT_EQ(gCurrentScene, kSceneTitle);
  EXPECT_EQ(gTitleMenuOpen, 1);
}

TEST_F(ReplayBrowserTest, At999FilesTheListIsFull) {
  const Bytes bytes = MakeReplay({});
  for (int i = 0; i < 1000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "R%04d.REP", i);
    PutReplay(name, bytes);
  }
  PutReplay(std::string(60, 'L') + ".REP", bytes);  // too long a name to keep
  EnterBrowser();
  EXPECT_EQ(gReplayCount, 999);
  EXPECT_EQ(ListedName(998), "R0998.REP");
}

// A run recorded in play, saved through the save screen, then played back
// from the browser: the verdict compares the playback with the stored result.
// Both runs get the same push at the same stage frame: the stage is cut
// short, with a total below 0 so that the run ends at the first report.
class RecordedRunTest : public ReplayBrowserTest {
 protected:
  static void CutStageShort() {
    if (gCurrentScene == kScenePlay && gSceneStep == kPlayFrame && gStageState == kStagePlaying &&
        gFrameCounter == 600) {
      gStageClock = gStageTimeLimits[0];
      gTotalScore -= 1000000;
    }
  }
  // Runs play until it leaves; `live` gives the live word of each frame.
  static void RunPlay(InputWord (*live)(int)) {
    for (int f = 0; f < 3000 && gCurrentScene == kScenePlay; ++f) {
      harness::HoldInput(live(f));
      harness::RunFrames(1);
      CutStageShort();
    }
    harness::HoldInput(0);
  }
  static InputWord Weave(int f) {
    InputWord word = (f / 40 % 2 == 0) ? kInputLeft : kInputRight;
    if (f / 25 % 3 == 0) word |= kInputUp;
    if (f % 30 < 2) word |= kA;
    return word;
  }
  static InputWord Noise(int f) { return static_cast<InputWord>(f * 2654435761u >> 20) & 0x3FFF; }
};

TEST_F(RecordedRunTest, ASavedRunPlaysBackFromTheBrowserToAMatch) {
  harness::LogicWithoutDrawing();  // judged by the file and the match alone
  MakeReplayDir();
  WriteButtonFile();
  gSceneThisFrame = kSceneTitle;  // a game started from the title
  gCurrentScene = kScenePlay;
  gSceneStep = kPlayRunStart;
  TrackSceneChange();
  RunPlay(Weave);
  ASSERT_EQ(gCurrentScene, kSceneTitle);
  const int32_t score = gTotalScore;
  const int32_t damage = gShieldDamage;
  EXPECT_GT(gKills, 0);  // the input steered and shot: the result depends on it

  std::strcpy(gLastPlayerName, "REC");
  harness::EnterScene(kSceneSaveReplay, kSceneNameEntry);
  harness::RunFrames(2);
  Press(kA);
  Press(kC);
  const Bytes saved = ReadBytes(ReplayDir() + "/KV001.REP");
  ASSERT_GT(saved.size(), 124u);
  EXPECT_EQ(GetInt(saved, 12), score);
  EXPECT_EQ(GetInt(saved, 20), damage);
  EXPECT_EQ(GetText(saved, 32, 11), "REC");

  EnterBrowser();
  harness::QueueInput({kA});
  harness::RunFrames(2);
  ASSERT_EQ(gCurrentScene, kScenePlay);
  RunPlay(Noise);  // the live input plays no part
  ASSERT_EQ(gCurrentScene, kSceneReplayBrowser);
  harness::RunFrames(2);
  EXPECT_EQ(gReplayResult, kReplayResultMatch);
  EXPECT_EQ(gReplayPlayback, 0);
  EXPECT_EQ(gTotalScore, score);
  EXPECT_EQ(gShieldDamage, damage);
  EXPECT_EQ(gReplayBrowser.selectedStatus, kReplayOk);
  EXPECT_EQ(gButtonMasks.masks[7], 0x80);
  Press(kInputDown);  // moving the cursor clears the verdict
  EXPECT_EQ(gReplayResult, kReplayResultNone);
  Press(kC);
  EXPECT_EQ(gCurrentScene, kSceneTitle);
  EXPECT_EQ(gTitleMenuOpen, 1);
}

}  // namespace
