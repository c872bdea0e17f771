// Every file the game writes, saved while the disc fails at each write in
// turn and while the program is killed in the middle of a save: the old file
// stays whole and no temporary file is left behind; a save that runs whole
// replaces it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "engine/input/demo_stream.h"
#include "engine/input/input.h"
#include "engine/system/error_hook.h"
#include "engine/system/frame_state.h"
#include "frontend/ranking.h"
#include "frontend/replay_file.h"
#include "frontend/settings.h"
#include "game/play_results.h"
#include "platform/files_atomic.h"
#include "tests/frontend/game_files.h"
#include "tests/frontend/records_fixture.h"
#include "tests/harness/stderr_capture.h"
#include "tests/platform/write_faults.h"
#include "tools/screenshot.h"

namespace {

using namespace records_test;

Bytes TableBytes() {
  const auto* p = reinterpret_cast<const uint8_t*>(&gRankTable);
  return Bytes(p, p + sizeof gRankTable);
}

// Each save of the game as the player makes it, by the file it writes: the
// settings screen left with C after one step of the effect level, eight
// captures on the Button screen (the buttons in turn), a name confirmed in
// the ranking, a stage of the developer recording, the screenshot, and a
// replay saved from its screen.
std::function<void()> PlayerSave(const std::string& file) {
  if (file == "setting.dat") {
    return [] {
      harness::EnterScene(kSceneSettings, kSceneTitle);
      harness::RunFrames(2);
      Press(kB);
      Press(kC);
      harness::RunFrames(1);
      ASSERT_NE(gCurrentScene, kSceneSettings);
    };
  }
  if (file == "button.dat") {
    return [] {
      harness::EnterScene(kSceneButtonConfig, kSceneTitle);
      harness::RunFrames(2);
      for (int i = 0; i < 8; ++i) Press(1 << i);
      harness::RunFrames(1);
      ASSERT_NE(gCurrentScene, kSceneButtonConfig);
    };
  }
  if (file == "rank.dat") {
    return [] {
      gTotalScore = 100;
      std::strncpy(gFinishDate, "2026/12/19 9:5", sizeof gFinishDate);  // zeros after it
      harness::EnterScene(kSceneNameEntry, kSceneGameOver);
      harness::RunFrames(202);  // the set-up frame and the slide-in
      Press(kC);
      ASSERT_LT(RunUntilScene(kSceneSaveReplay, 200), 200);
    };
  }
  if (file == "REPLAY/demo.rpl") {
    return [] {
      harness::EnterScene(kSceneDemoRecord, kSceneTestMenu);
      for (int frame = 0; frame < 30; ++frame) {
        harness::QueueInput({kInputLeft});
        harness::RunFrames(1);
      }
      harness::PressEscape();
      ASSERT_LT(RunUntilScene(kSceneTestMenu, 300), 300);
      harness::ReleaseEscape();
      gEscapeRequest = 0;
    };
  }
  if (file == "scshot.bmp") {
    return [] {
      gFrameEndHook = SaveScreenshot;
      harness::EnterScene(kSceneOptionMenu, kSceneTestMenu);
      harness::RunFrames(3);
      const InputWord l = gButtonMasks.masks[kButtonL], r = gButtonMasks.masks[kButtonR];
      harness::QueueInput({l, l | r, 0});
      harness::RunFrames(3);
      gFrameEndHook = nullptr;
    };
  }
  return [] {
    std::fill(std::begin(gReplayInputs), std::end(gReplayInputs), 0x10);
    harness::EnterScene(kSceneSaveReplay, kSceneNameEntry);
    harness::RunFrames(2);
    Press(kA);
    Press(kC);
    harness::RunFrames(1);
    ASSERT_EQ(gCurrentScene, kSceneTitle);
  };
}

class SavesUnderFaultsTest : public harness::GameTest {
 protected:
  // The saves are judged by the files and the lines alone, no pixel: their
  // frames run the logic without drawing.
  void SetUp() override {
    harness::GameTest::SetUp();
    harness::LogicWithoutDrawing();
  }
  void TearDown() override {
    write_faults::Clear();
    gFrameEndHook = nullptr;
    harness::GameTest::TearDown();
  }

  // Puts `old` in place (none: no file there), then runs `save` with its n-th
  // write failing for n = 1, 2, 3, then every `stride` writes, until a save
  // makes fewer writes than n. After each failed save the old bytes must be
  // there (or still no file) and no temporary file; `afterFailure` checks
  // what else the game keeps. Returns the bytes the save that ran whole wrote.
  Bytes SaveUnderFaults(
      const char* file, const std::optional<Bytes>& old, const std::function<void()>& save, int stride = 1,
      const std::function<void()>& afterFailure = [] {}) {
    const std::string path = InWorkDir(file);
    if (old) WriteBytes(path, *old);
    int failures = 0;
    for (int n = 1;; n += n <= 3 ? 1 : stride) {
      SCOPED_TRACE(std::string(file) + ", write " + std::to_string(n) + " failing");
      write_faults::FailFrom(n);
      save();
      if (!write_faults::Reached()) break;
      ++failures;
      EXPECT_EQ(std::filesystem::exists(path), old.has_value());
      EXPECT_TRUE(SameFile(file, old.value_or(Bytes{}), ReadBytes(path)));
      EXPECT_EQ(write_faults::TemporaryFilesIn(harness::WorkDir()), "");
      afterFailure();
    }
    write_faults::Clear();
    EXPECT_GT(failures, 0) << file << " was written without a write";
    EXPECT_EQ(write_faults::TemporaryFilesIn(harness::WorkDir()), "");
    return ReadBytes(path);
  }
};

TEST_F(SavesUnderFaultsTest, RankingSettingsAndKeyBindingsKeepTheOldFile) {
  BuildDefaultRankTable();
  gRankTable.rows[0].score = 4321;
  const Bytes oldTable = TableBytes();
  gRankTable.rows[0].score = 98765;
  EXPECT_EQ(SaveUnderFaults("rank.dat", oldTable, [] { WriteRankingFile(); }), TableBytes());

  // The settings screen left with C after one step of the effect level: one
  // write a value.
  const Bytes oldSettings = WordBytes(SettingsWords({{&gEffectLevel, 4},
                                                     {&gShadow, 0},
                                                     {&gEnvironmentMapping, 0},
                                                     {&gAfterimage, 0},
                                                     {&gFrameRate, 30},
                                                     {&gShipColor, 2},
                                                     {&gViewMode, 1},
                                                     {&gStartStage, 2},
                                                     {&gMusicChoice[0], -1},
                                                     {&gMusicChoice[1], -1},
                                                     {&gMusicChoice[2], 0},
                                                     {&gMusicChoice[3], 0},
                                                     {&gMusicChoice[4], 0},
                                                     {&gMusicChoice[5], 0}}));
  const Bytes saved = SaveUnderFaults("setting.dat", oldSettings, [] {
    gEffectLevel = 2;
    PlayerSave("setting.dat")();
  });
  ASSERT_EQ(saved.size(), kSettingsFileSize);
  EXPECT_EQ(GetInt(saved, 0), 3);

  // Eight captures on the Button screen; after a failed save the screen reads
  // the old file back, so the old bindings stay in force too.
  const std::vector<int32_t> oldMasks = {0x100, 0x80, 0x40, 0x20, 0x10, 0x8, 0x4, 0x2};
  const Bytes written = SaveUnderFaults(
      "button.dat", WordBytes(oldMasks),
      [&] {
        LoadButtonMap();
        PlayerSave("button.dat")();
      },
      1, [&] { EXPECT_EQ(std::vector<int32_t>(gButtonMasks.masks, gButtonMasks.masks + 8), oldMasks); });
  EXPECT_EQ(written, WordBytes({0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80}));
}

TEST_F(SavesUnderFaultsTest, ReplaysTheDemoRecordingAndTheScreenshotKeepTheOldFile) {
  MakeReplayDir();
  const Bytes otherReplay = MakeReplay({});
  PutReplay("KV002.REP", otherReplay);
  for (int i = 0; i < kReplayInputCount; ++i) gReplayInputs[i] = i / 25000;
  gSaveReplayHeader = {};
  gSaveReplayHeader.score = 31337;
  std::strcpy(gSaveReplayHeader.version, kReplayVersion);
  // A replay is always a new file: marker, header, eight masks, the count,
  // the runs and the end marker.
  const Bytes replay = SaveUnderFaults("REPLAY/KV001.REP", std::nullopt, [] {
    std::strcpy(gReplayFileName, "KV001.REP");
    WriteReplayFile();
  });
  ASSERT_EQ(replay.size(), 104u + 4 * 8 + 12);
  EXPECT_EQ(GetInt(replay, 12), 31337);
  EXPECT_EQ(ReadBytes(ReplayDir() + "/KV002.REP"), otherReplay);

  // The demo recording writes a word a frame and is committed when closed.
  const std::vector<int32_t> demo = {7, 0, 0x10, 0x11, 7};
  EXPECT_EQ(SaveUnderFaults("REPLAY/demo.rpl", WordBytes({1, 2, 3}),
                            [&] {
                              gDemoMode = kDemoRecording;
                              OpenDemoStream();
                              for (int32_t word : demo) WriteDemoInput(&word);
                              CloseDemoStream();
                            }),
            WordBytes(demo));

  // The screenshot writes its two headers and then a row at a time.
  gFrameEndHook = SaveScreenshot;
  harness::EnterScene(kSceneOptionMenu, kSceneTestMenu);
  harness::RunFrames(3);
  const InputWord l = gButtonMasks.masks[kButtonL], r = gButtonMasks.masks[kButtonR];
  const Bytes oldShot(100, 0x55);
  const Bytes shot = SaveUnderFaults(
      "scshot.bmp", oldShot,
      [&] {
        harness::QueueInput({l, l | r, 0});
        harness::RunFrames(3);
      },
      159);
  EXPECT_EQ(shot.size(), 921654u);
}

// What a file to be saved holds before the save: for the ranking a table
// that reads whole, so that the name entry only writes it.
Bytes OldBytes(const std::string& file) {
  if (file != "rank.dat") return Bytes(100, 0x55);
  BuildDefaultRankTable();
  gRankTable.rows[0].score = 4321;
  return TableBytes();
}

// The random part of a temporary file's name, as "<random>".
std::string WithoutRandomNames(const std::string& text) {
  static const std::regex kRandom("\\.[0-9a-f]{12}\\.tmp");
  return std::regex_replace(text, kRandom, ".<random>.tmp");
}

// A save that cannot be made, for any reason, is said in one line that names
// the file and why, after the game's own text for that failure; every file on
// disc is as it was, none is added (no temporary file), and nothing is written
// where a link leads, be it a folder on the way or the file itself (whose
// mode is then not taken either).
TEST_F(SavesUnderFaultsTest, EveryFailedSaveIsSaidInOneLineAndChangesNothingOnDisc) {
  enum Fault { kReadOnlyFolder, kFullDisc, kLinkedFolder, kLinkedFile, kReadOnlyNamedTemporary };
  struct Case {
    const char* file;
    Fault fault;
    int failingWrite;  // for a full disc: the first write that fails
    const char* line;
  };
  const Case cases[] = {
      {"setting.dat", kReadOnlyFolder, 0,
       "error: Setting ファイルオープンに失敗: setting.dat was not saved: Permission denied (13)\n"},
      {"setting.dat", kFullDisc, 5,  // the 5th value and each after it
       "error: Setting ファイル書き込みに失敗: setting.dat was not saved: No space left on device (28)\n"},
      {"setting.dat", kLinkedFile, 0,
       "error: Setting ファイルオープンに失敗: setting.dat was not saved: setting.dat is a symbolic link, which a save "
       "does not follow (40)\n"},
      {"setting.dat", kReadOnlyNamedTemporary, 0,
       "error: Setting ファイルオープンに失敗: setting.dat was not saved: its temporary file setting.dat.<random>.tmp "
       "could not be made: Permission denied (13)\n"},
      {"button.dat", kReadOnlyFolder, 0,
       "error: ボタン変更ファイルオープンに失敗: button.dat was not saved: Permission denied (13)\n"},
      {"button.dat", kFullDisc, 1,
       "error: ボタン変更ファイル書き込みに失敗: button.dat was not saved: No space left on device (28)\n"},
      {"button.dat", kLinkedFile, 0,
       "error: ボタン変更ファイルオープンに失敗: button.dat was not saved: button.dat is a symbolic link, which a save "
       "does not follow (40)\n"},
      {"rank.dat", kReadOnlyFolder, 0, "error: rank.dat was not saved: Permission denied (13)\n"},
      {"rank.dat", kFullDisc, 1, "error: rank.dat was not saved: No space left on device (28)\n"},
      {"rank.dat", kLinkedFile, 0,
       "error: rank.dat was not saved: rank.dat is a symbolic link, which a save does not follow (40)\n"},
      {"rank.dat", kReadOnlyNamedTemporary, 0,
       "error: rank.dat was not saved: its temporary file rank.dat.<random>.tmp could not be made: Permission denied "
       "(13)\n"},
      {"scshot.bmp", kReadOnlyFolder, 0,
       "error: スクリーンショットファイルオープンに失敗: scshot.bmp was not saved: Permission denied (13)\n"},
      {"scshot.bmp", kFullDisc, 1,
       "error: スクリーンショット：ファイルヘッダ書き込みに失敗: scshot.bmp was not saved: No space left on device "
       "(28)\n"},
      {"scshot.bmp", kFullDisc, 2,
       "error: スクリーンショット：インフォヘッダ書き込みに失敗: scshot.bmp was not saved: No space left on device "
       "(28)\n"},
      {"scshot.bmp", kFullDisc, 40,
       "error: スクリーンショット：ピクセル書き込みに失敗: scshot.bmp was not saved: No space left on device (28)\n"},
      {"scshot.bmp", kLinkedFile, 0,
       "error: スクリーンショットファイルオープンに失敗: scshot.bmp was not saved: scshot.bmp is a symbolic link, "
       "which a save does not follow (40)\n"},
      {"REPLAY/demo.rpl", kReadOnlyFolder, 0,
       "error: 録画データファイルオープンに失敗: REPLAY/demo.rpl was not saved: Permission denied (13)\n"},
      {"REPLAY/demo.rpl", kFullDisc, 3,  // a word a frame: the rest of the stage tries no more
       "error: 録画データ書き込みに失敗: REPLAY/demo.rpl was not saved: No space left on device (28)\n"},
      {"REPLAY/demo.rpl", kLinkedFolder, 0,
       "error: 録画データファイルオープンに失敗: REPLAY/demo.rpl was not saved: the folder REPLAY is a symbolic "
       "link, which a save does not follow (40)\n"},
      {"REPLAY/demo.rpl", kLinkedFile, 0,
       "error: 録画データファイルオープンに失敗: REPLAY/demo.rpl was not saved: REPLAY/demo.rpl is a symbolic link, "
       "which a save does not follow (40)\n"},
      {"REPLAY/KV001.REP", kReadOnlyFolder, 0, "error: REPLAY/KV001.REP was not saved: Permission denied (13)\n"},
      {"REPLAY/KV001.REP", kLinkedFolder, 0,
       "error: REPLAY/KV001.REP was not saved: the folder REPLAY is a symbolic link, which a save does not follow "
       "(40)\n"},
      {"REPLAY/KV001.REP", kReadOnlyNamedTemporary, 0,
       "error: REPLAY/KV001.REP was not saved: its temporary file REPLAY/KV001.REP.<random>.tmp could not be made: "
       "Permission denied (13)\n"},
  };
  const std::string elsewhere = InWorkDir("elsewhere");
  std::filesystem::create_directory(elsewhere);
  WriteBytes(elsewhere + "/KV005.REP", MakeReplay({}));
  // What a linked file leads to: a program, whose mode no save may take.
  const std::string tool = elsewhere + "/tool";
  WriteBytes(tool, Bytes(100, 0x7f));
  ASSERT_EQ(chmod(tool.c_str(), 0755), 0);
  MakeReplayDir();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ", fault " + std::to_string(c.fault));
    const std::string path = InWorkDir(c.file);
    const std::string folder = path.substr(0, path.rfind('/'));
    if (c.fault == kLinkedFolder) {
      std::filesystem::remove_all(folder);
      std::filesystem::create_directory_symlink("elsewhere", folder);
    } else if (c.fault == kLinkedFile) {
      WriteBytes(tool, OldBytes(c.file));
      std::filesystem::remove(path);
      std::filesystem::create_symlink(std::filesystem::relative(tool, folder), path);
    } else if (path.find(".REP") == std::string::npos) {  // a replay takes a new name: no old one to keep
      WriteBytes(path, OldBytes(c.file));
    }
    const std::map<std::string, Bytes> before = FilesOnDisc();
    std::string said;
    {
      std::optional<write_faults::ReadOnlyFolder> readOnly;
      if (c.fault == kReadOnlyFolder || c.fault == kReadOnlyNamedTemporary) readOnly.emplace(folder);
      if (c.fault == kFullDisc) write_faults::FailFrom(c.failingWrite);
      plat::SetNamedTemporariesOnly(c.fault == kReadOnlyNamedTemporary);
      harness::StderrCapture capture;
      PlayerSave(c.file)();
      said = WithoutRandomNames(capture.Text());
      EXPECT_TRUE(c.fault != kFullDisc || write_faults::Reached());
      write_faults::Clear();
      plat::SetNamedTemporariesOnly(false);
    }
    EXPECT_EQ(harness::LinesWith(said, "was not saved"), c.line) << said;
    EXPECT_EQ(harness::LinesWith(said, "失敗"), harness::LinesWith(c.line, "失敗")) << "the game's text is said once";
    EXPECT_TRUE(SameFiles(before, FilesOnDisc()));
    if (c.fault == kLinkedFolder) {
      std::filesystem::remove(folder);
      MakeReplayDir();
    } else if (c.fault == kLinkedFile) {
      EXPECT_TRUE(std::filesystem::is_symlink(path));
      EXPECT_EQ(std::filesystem::status(tool).permissions() & std::filesystem::perms::all,
                static_cast<std::filesystem::perms>(0755));
      std::filesystem::remove(path);
    }
  }
}

// Two copies of the game save the settings at once where the file system
// makes no unnamed temporary files: the first, in a process of its own, is
// held in the middle of its writes while the second saves from its screen.
// Neither save touches the other's temporary file: both land whole, in
// turn, without a word, and leave none behind.
int gHoldPipes[2] = {-1, -1};  // to the parent, from the parent

bool HoldAtSeventhWrite(int writeNumber, size_t) {
  if (writeNumber != 7) return true;
  char word = 'h';
  if (write(gHoldPipes[0], &word, 1) != 1 || read(gHoldPipes[1], &word, 1) != 1) _exit(201);
  return true;
}

TEST_F(SavesUnderFaultsTest, TwoCopiesSavingTheSettingsAtOnceBothSave) {
  gEffectLevel = 0;
  Bytes firsts;
  {
    std::FILE* scratch = std::tmpfile();
    ASSERT_NE(scratch, nullptr);
    WriteSettingsFile(scratch);
    std::rewind(scratch);
    for (int c; (c = std::fgetc(scratch)) != EOF;) firsts.push_back(static_cast<uint8_t>(c));
    std::fclose(scratch);
  }
  ASSERT_EQ(firsts.size(), kSettingsFileSize);
  char said[] = "/tmp/korvan-first-copy-XXXXXX";
  const int saidFd = mkstemp(said);
  ASSERT_GE(saidFd, 0);
  int toParent[2], toChild[2];
  ASSERT_EQ(pipe(toParent), 0);
  ASSERT_EQ(pipe(toChild), 0);
  plat::SetNamedTemporariesOnly(true);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The first copy: the settings save as its screen makes it, what it
    // says going to the file.
    dup2(saidFd, 2);
    gHoldPipes[0] = toParent[1];
    gHoldPipes[1] = toChild[0];
    plat::SetAtomicWriteHook(&HoldAtSeventhWrite);
    plat::AtomicFile file;
    if (!OpenSave(file, "setting.dat", "Setting ファイルオープンに失敗")) _exit(1);
    WriteSettingsFile(file.Stream());
    _exit(CommitSave(file, "setting.dat", "Setting ファイル書き込みに失敗") ? 0 : 2);
  }
  close(saidFd);
  close(toParent[1]);
  close(toChild[0]);
  char word = 0;
  ASSERT_EQ(read(toParent[0], &word, 1), 1);
  const std::string firstsTemporary = WithoutRandomNames(write_faults::TemporaryFilesIn(harness::WorkDir()));
  EXPECT_EQ(firstsTemporary, harness::WorkDir() + "/setting.dat.<random>.tmp ");
  std::string secondSaid;
  {
    harness::StderrCapture capture;
    gEffectLevel = 2;
    PlayerSave("setting.dat")();
    secondSaid = capture.Text();
  }
  EXPECT_EQ(secondSaid, "");
  const Bytes seconds = ReadBytes(InWorkDir("setting.dat"));
  ASSERT_EQ(seconds.size(), kSettingsFileSize);
  EXPECT_EQ(GetInt(seconds, 0), 3);
  EXPECT_EQ(WithoutRandomNames(write_faults::TemporaryFilesIn(harness::WorkDir())), firstsTemporary)
      << "the first copy's temporary file is left to it";
  ASSERT_EQ(write(toChild[1], &word, 1), 1);
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(toParent[0]);
  close(toChild[1]);
  plat::SetNamedTemporariesOnly(false);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const Bytes firstSaid = ReadBytes(said);
  std::remove(said);
  EXPECT_EQ(std::string(firstSaid.begin(), firstSaid.end()), "");
  EXPECT_EQ(ReadBytes(InWorkDir("setting.dat")), firsts);
  EXPECT_EQ(write_faults::TemporaryFilesIn(harness::WorkDir()), "");
}

// A temporary file of an earlier kind ("rank.dat.tmp") or of any name left
// by another user in a shared folder, where the sticky bit keeps it from
// anyone but its owner, stops no save: every save lands, as a player who is
// not root makes it, and the files in the way stay as they were, with
// unnamed temporary files as with named ones. The save removes only the
// player's own temporary files: another user's under the game's temporary
// names, and a link or a folder under one, stay too.
TEST_F(SavesUnderFaultsTest, AFileLeftByAnotherUserStopsNoSave) {
  struct Case {
    const char* file;
    size_t size;  // what the save writes
  };
  const Case cases[] = {{"setting.dat", kSettingsFileSize},
                        {"button.dat", kButtonFileSize},
                        {"rank.dat", sizeof gRankTable},
                        {"scshot.bmp", 921654},
                        {"REPLAY/KV001.REP", 124}};
  MakeReplayDir();
  for (const std::string& folder : {harness::WorkDir(), ReplayDir()}) {
    ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
    for (const char* file : {"setting.dat", "button.dat", "rank.dat", "scshot.bmp", "KV001.REP"}) {
      for (const char* end : {".tmp", ".0123456789ab.tmp"}) {
        const std::string left = folder + "/" + file + end;
        WriteBytes(left, Bytes{'l', 'e', 'f', 't'});
        ASSERT_EQ(chown(left.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chmod(left.c_str(), 0600), 0);
      }
    }
  }
  std::filesystem::create_symlink("setting.dat.0123456789ab.tmp", InWorkDir("rank.dat.00000000000a.tmp"));
  std::filesystem::create_directory(InWorkDir("setting.dat.00000000000b.tmp"));
  WriteBytes(InWorkDir("setting.dat.00000000000b.tmp/kept"), Bytes{'k'});
  for (const bool named : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.file) + (named ? ", named temporary" : ", unnamed temporary"));
      const std::string path = InWorkDir(c.file);
      std::filesystem::remove(path);
      if (path.find(".REP") == std::string::npos) WriteBytes(path, OldBytes(c.file));
      std::map<std::string, Bytes> expected = FilesOnDisc();
      std::string said;
      {
        write_faults::AsOrdinaryUser user;
        plat::SetNamedTemporariesOnly(named);
        harness::StderrCapture capture;
        PlayerSave(c.file)();
        said = capture.Text();
        plat::SetNamedTemporariesOnly(false);
      }
      EXPECT_EQ(harness::LinesWith(said, "error:"), "");
      const Bytes saved = ReadBytes(path);
      EXPECT_EQ(saved.size(), c.size);
      expected[c.file] = saved;
      EXPECT_TRUE(SameFiles(expected, FilesOnDisc())) << "only the saved file changed";
    }
  }
}

// Something under a save's name that is no regular file (a folder, a FIFO, a
// socket) is met one way by every save, as a player who is not root makes
// it: the save is refused in one line that names it and what it is, after
// the game's own text, and it stays as it was (a load before took it as
// missing, in a line of its own). Tried again, the save is refused and said
// again, the load's line (the same file met the same way) is not, and
// nothing changes.
TEST_F(SavesUnderFaultsTest, ANameTakenByWhatIsNoRegularFileIsRefusedInOneLine) {
  struct Kind {
    const char* words;
    int code;
    std::filesystem::file_type type;
  };
  const Kind kinds[] = {{"a folder", EISDIR, std::filesystem::file_type::directory},
                        {"a FIFO", EEXIST, std::filesystem::file_type::fifo},
                        {"a socket", EEXIST, std::filesystem::file_type::socket}};
  struct Case {
    const char* file;
    const char* openText;
    bool loadsBefore, loadsAfter;  // whether the player's save loads the file first, or after
  };
  const Case cases[] = {{"setting.dat", "Setting ファイルオープンに失敗: ", false, false},
                        {"button.dat", "ボタン変更ファイルオープンに失敗: ", false, true},  // the screen reads it back
                        {"rank.dat", "", true, false},
                        {"REPLAY/demo.rpl", "録画データファイルオープンに失敗: ", false, false},
                        {"scshot.bmp", "スクリーンショットファイルオープンに失敗: ", false, false}};
  MakeReplayDir();
  for (const Kind& kind : kinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.file) + ", " + kind.words);
      const std::string path = InWorkDir(c.file);
      if (kind.type == std::filesystem::file_type::directory) {
        std::filesystem::create_directory(path);
        WriteBytes(path + "/kept", Bytes(5, 7));
      } else if (kind.type == std::filesystem::file_type::fifo) {
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      } else {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, c.file, sizeof address.sun_path - 1);  // in the working directory
        ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        close(fd);
      }
      const std::map<std::string, Bytes> before = FilesOnDisc();
      for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const std::string load = attempt == 1 ? "error: " + std::string(c.file) + " is " + kind.words +
                                                    ", not a regular file: taken as missing (-1)\n"
                                              : "";
        std::string lines = c.loadsBefore ? load : "";
        if (std::string(c.file) == "rank.dat") {  // the name entry saves the table it starts from, then the name
          lines += "error: rank.dat was not saved: rank.dat is " + std::string(kind.words) +
                   ", which a save does not replace (" + std::to_string(kind.code) + ")\n";
        }
        lines += "error: " + std::string(c.openText) + c.file + " was not saved: " + c.file + " is " + kind.words +
                 ", which a save does not replace (" + std::to_string(kind.code) + ")\n";
        if (c.loadsAfter) lines += load;
        std::string said;
        {
          write_faults::AsOrdinaryUser user;
          harness::StderrCapture capture;
          PlayerSave(c.file)();
          said = capture.Text();
        }
        EXPECT_EQ(harness::LinesWith(said, "error:"), lines);
        EXPECT_TRUE(SameFiles(before, FilesOnDisc()));
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), kind.type);
      }
      std::filesystem::remove_all(path);
    }
  }
}

// What comes under the demo recording's name while it records, a folder or
// a FIFO, is met as at the start: the recording is not put in its place, and
// one line says so.
TEST_F(SavesUnderFaultsTest, ANameTakenWhileTheDemoRecordsIsNotReplaced) {
  MakeReplayDir();
  const std::string path = InWorkDir("REPLAY/demo.rpl");
  for (const bool folder : {true, false}) {
    SCOPED_TRACE(folder ? "a folder" : "a FIFO");
    std::string said;
    {
      harness::StderrCapture capture;
      gDemoMode = kDemoRecording;
      OpenDemoStream();
      for (int32_t word : {7, 0, 0x10}) WriteDemoInput(&word);
      std::filesystem::remove(path);
      if (folder) {
        std::filesystem::create_directory(path);
      } else {
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      }
      CloseDemoStream();
      said = capture.Text();
    }
    EXPECT_EQ(harness::LinesWith(said, "error:"),
              std::string("error: REPLAY/demo.rpl was not saved: REPLAY/demo.rpl is ") +
                  (folder ? "a folder, which a save does not replace (21)\n"
                          : "a FIFO, which a save does not replace (17)\n"));
    EXPECT_EQ(std::filesystem::symlink_status(path).type(),
              folder ? std::filesystem::file_type::directory : std::filesystem::file_type::fifo);
    EXPECT_EQ(write_faults::TemporaryFilesIn(harness::WorkDir()), "");
    std::filesystem::remove(path);
  }
}

// A child process saves the ranking or a replay and is killed while the save
// is under way; the parent finds the old file whole (or still no replay). An
// unnamed temporary file leaves nothing; a named one (where the file system
// makes no unnamed ones) stays, until the next save of that file removes it,
// as it does where the file system has no links either (reached through the
// seam). The next save lands whole and leaves nothing.
int gStoppedPipe = -1;
int gStopAt = 1;  // the write the child stops at

bool StopAndWait(int writeNumber, size_t) {
  if (writeNumber < gStopAt) return true;
  const char stopped = 's';
  if (write(gStoppedPipe, &stopped, 1) != 1) _exit(2);
  for (;;) pause();
}

// The names in the folder, sorted, the random part of each temporary's
// name as "<random>".
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(WithoutRandomNames(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(KilledSaveTest, AKilledSaveLeavesTheOldFileWholeAndTheNextOneLeavesNothing) {
  using Names = std::vector<std::string>;
  enum Way { kUnnamed, kNamed, kWithoutLinks };
  struct Case {
    const char* what;
    bool replay;
    Way way;
    int stopAt;
    Names leftInFolder;  // in REPLAY/ for a replay, else beside rank.dat
    Names savedAfter;    // a replay's folder after the next save
  };
  const Case cases[] = {
      {"the ranking, unnamed", false, kUnnamed, 1, {}, {}},
      {"the ranking, named", false, kNamed, 1, {"rank.dat.<random>.tmp"}, {}},
      {"a replay, unnamed", true, kUnnamed, 1, {}, {"KV001.REP"}},
      {"a replay, named", true, kNamed, 1, {"KV001.REP.<random>.tmp"}, {"KV001.REP"}},
      // The last of the thirteen writes of the temporary file.
      {"a replay without links", true, kWithoutLinks, 13, {"KV001.REP.<random>.tmp"}, {"KV001.REP"}},
  };
  char pattern[] = "/tmp/korvan-killed-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern, old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  BuildDefaultRankTable();
  gRankTable.rows[3].score = 555;
  const Bytes oldTable = TableBytes();
  std::fill(std::begin(gReplayInputs), std::end(gReplayInputs), 0x10);  // one run: 124 bytes
  const auto save = [](bool replay) {
    if (!replay) return WriteRankingFile();
    return FindNextReplayName() != 0 ? WriteReplayFile() : 0;
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("REPLAY");
    std::filesystem::create_directory("REPLAY");
    WriteBytes("rank.dat", oldTable);
    plat::SetNamedTemporariesOnly(c.way == kNamed);
    plat::SetWithoutLinks(c.way == kWithoutLinks);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      gStoppedPipe = fds[1];
      gStopAt = c.stopAt;
      plat::SetAtomicWriteHook(&StopAndWait);
      gRankTable.rows[0].score = 999999;
      save(c.replay);
      _exit(3);  // not reached: the save stops at its write
    }
    close(fds[1]);
    char stopped = 0;
    ASSERT_EQ(read(fds[0], &stopped, 1), 1);
    close(fds[0]);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(ReadBytes("rank.dat"), oldTable);
    Names here = {"REPLAY", "rank.dat"};
    if (!c.replay) here.insert(here.end(), c.leftInFolder.begin(), c.leftInFolder.end());
    EXPECT_EQ(NamesIn("."), here);
    EXPECT_EQ(NamesIn("REPLAY"), c.replay ? c.leftInFolder : Names{});

    gRankTable.rows[0].score = 123;
    EXPECT_EQ(save(c.replay), 1);
    EXPECT_EQ(NamesIn("REPLAY"), c.savedAfter);
    if (c.replay) {
      EXPECT_EQ(ReadBytes("REPLAY/" + c.savedAfter.back()).size(), 124u);
    } else {
      EXPECT_EQ(ReadBytes("rank.dat"), TableBytes());
    }
    plat::SetNamedTemporariesOnly(false);
    plat::SetWithoutLinks(false);
    EXPECT_EQ(write_faults::TemporaryFilesIn("."), "");
  }
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}

// Where the file system has neither links nor a rename that does not
// replace (reached through the seam), a replay save is cut short at each of
// its writes in turn by the end of its process: no replay name ever holds a
// part of it, the replay saved before keeps its bytes, and the next save
// removes what the dead one left and lands whole without a word.
int gEndAt = 1;  // the write the child's process ends at

bool EndProcess(int writeNumber, size_t) {
  if (writeNumber >= gEndAt) _exit(7);
  return true;
}

TEST(KilledSaveTest, AReplayCutAtAnyWriteWithoutLinksLeavesNoPartUnderAReplayName) {
  char pattern[] = "/tmp/korvan-cut-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern, old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  std::filesystem::create_directory("REPLAY");
  gSaveReplayHeader = {};
  const auto save = [] { return FindNextReplayName() != 0 ? WriteReplayFile() : 0; };
  std::fill(std::begin(gReplayInputs), std::end(gReplayInputs), 0x20);
  ASSERT_EQ(save(), 1);
  const Bytes earlier = ReadBytes("REPLAY/KV001.REP");
  std::fill(std::begin(gReplayInputs), std::end(gReplayInputs), 0x10);
  ASSERT_EQ(save(), 1);
  const Bytes replay = ReadBytes("REPLAY/KV002.REP");
  ASSERT_EQ(replay.size(), 124u);
  ASSERT_NE(replay, earlier);
  std::filesystem::remove("REPLAY/KV002.REP");

  plat::SetWithoutLinks(true);
  int cuts = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("the process ends at write " + std::to_string(n));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      gEndAt = n;
      plat::SetAtomicWriteHook(&EndProcess);
      _exit(save() == 1 ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(ReadBytes("REPLAY/KV001.REP"), earlier);
    if (WEXITSTATUS(status) == 0) {  // the save made fewer writes: it ran whole
      EXPECT_EQ(NamesIn("REPLAY"), (std::vector<std::string>{"KV001.REP", "KV002.REP"}));
      EXPECT_EQ(ReadBytes("REPLAY/KV002.REP"), replay);
      break;
    }
    ASSERT_EQ(WEXITSTATUS(status), 7);
    ++cuts;
    EXPECT_EQ(NamesIn("REPLAY"), (std::vector<std::string>{"KV001.REP", "KV002.REP.<random>.tmp"}));
    std::string said;
    {
      harness::StderrCapture capture;
      EXPECT_EQ(save(), 1);
      said = capture.Text();
    }
    EXPECT_EQ(said, "");
    EXPECT_EQ(NamesIn("REPLAY"), (std::vector<std::string>{"KV001.REP", "KV002.REP"}));
    EXPECT_EQ(ReadBytes("REPLAY/KV002.REP"), replay);
    EXPECT_EQ(ReadBytes("REPLAY/KV001.REP"), earlier);
    std::filesystem::remove("REPLAY/KV002.REP");
  }
  plat::SetWithoutLinks(false);
  EXPECT_EQ(cuts, 13) << "every write of the replay was cut at";
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}

}  // namespace
