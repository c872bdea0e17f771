// The game's files met damaged, as a player who is not root meets them: a
// settings file, key-bindings file, ranking or replay that cannot be read at
// all or that ends early, or a folder in the ranking's place. Every failed
// load is said once, in one line that names the file and why; the file that
// a later save would replace is first kept beside it, and nothing else on
// disc changes.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/system/frame_state.h"
#include "frontend/replay_browser.h"
#include "frontend/settings.h"
#include "game/play_results.h"
#include "tests/frontend/game_files.h"
#include "tests/frontend/records_fixture.h"
#include "tests/harness/stderr_capture.h"
#include "tests/platform/write_faults.h"

namespace {

using namespace records_test;
using Disc = std::map<std::string, Bytes>;

// Not the user the tests run as.
constexpr uid_t kAnotherUser = 4242;

Bytes Cut(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// The lines that name the file, in whatever case.
std::string LinesNaming(const std::string& text, const std::string& name) {
  const auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  std::string found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (lower(line).find(lower(name)) != std::string::npos) found += line + "\n";
  }
  return found;
}

// What the player does after the start, by the file it reads and writes.
void LeaveSettingsWithOneStep() {
  harness::EnterScene(kSceneSettings, kSceneTitle);
  harness::RunFrames(2);
  Press(kB);  // the effect level, one up
  Press(kC);
  harness::RunFrames(1);
  ASSERT_EQ(gCurrentScene, kSceneTitle);
}

// A stage start reads the bindings again; the Button screen then writes
// them anew, controller buttons 1 to 8 in turn, and reads them back.
void StartAStageThenCaptureButtons() {
  harness::LogicWithoutDrawing();
  harness::EnterScene(kScenePlay, kSceneTitle);
  harness::RunFrames(3);
  harness::EnterScene(kSceneButtonConfig, kSceneTitle);
  harness::RunFrames(2);
  for (int i = 0; i < 8; ++i) Press(1 << i);
  harness::RunFrames(1);
  ASSERT_NE(gCurrentScene, kSceneButtonConfig);
}

void ViewTheRanking() {
  harness::EnterScene(kSceneRanking, kSceneTitle);
  harness::RunFrames(1);
  Press(kA, 3);
  ASSERT_EQ(gCurrentScene, kSceneTitle);
}

// A file kept as it is is said at the first load alone.
void ViewTheRankingTwice() {
  ViewTheRanking();
  ViewTheRanking();
}

// The browser lists the file and A tries to play it, on two visits: the
// line comes at the first.
void TryToPlayTheReplayTwice() {
  for (int visit = 0; visit < 2; ++visit) {
    harness::EnterScene(kSceneReplayBrowser, kSceneTitle);
    harness::RunFrames(2);
    Press(kA);
    ASSERT_EQ(gCurrentScene, kSceneReplayBrowser);
  }
}

const std::vector<int32_t> kStoredSettings = SettingsWords({{&gEffectLevel, 3},
                                                            {&gShadow, 0},
                                                            {&gEnvironmentMapping, 0},
                                                            {&gAfterimage, 0},
                                                            {&gFrameRate, 30},
                                                            {&gResolution, kResolution1280x960},
                                                            {&gShipColor, kShipBlackYellow},
                                                            {&gViewMode, kViewTop},
                                                            {&gStartStage, 2},
                                                            {&gMusicChoice[0], 4},
                                                            {&gMusicChoice[1], 5},
                                                            {&gMusicChoice[2], 6},
                                                            {&gMusicChoice[3], 7},
                                                            {&gMusicChoice[4], 8},
                                                            {&gMusicChoice[5], 9}});
// What leaving the screen writes after the defaults took the place of a file
// that did not read: the level one up, resolution and colour at their start
// values (1 and 0) or as read.
const Bytes kSavedDefaults = WordBytes(SettingsWords({{&gEffectLevel, 1}}));
const Bytes kCapturedMasks = WordBytes({1, 2, 4, 8, 16, 32, 64, 128});

class FailedLoadsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    gResolution = kResolution640x480;
    gShipColor = kShipRedBlue;
    gWindowed = 0;
    SetDefaultButtonMasks();
  }
};

// One process a case, so that the cases run side by side: each boots the
// game in a working directory of its own.
struct DamagedFile {
  const char* name;
  const char* file;  // in the working directory
  Bytes bytes;
  mode_t mode;
  std::function<void()> play;
  std::string lines;                 // every line that names the file, in order
  std::function<void(Disc&)> disc;   // the disc after, from the disc before
  int asideNamesTaken = 0;           // "<file>.bad" up to ".bad<n>" there already
  bool folder = false;               // a folder (holding one file) in the file's place
  Disc beside = {};                  // other files there before, in the working directory
  const char* othersLink = nullptr;  // made a hard link to another user's file of the file's bytes
};

void PrintTo(const DamagedFile& c, std::ostream* os) { *os << c.name; }

std::vector<DamagedFile> DamagedFiles() {
  const auto keptAs = [](const std::string& file, const std::string& aside, const Bytes& saved) {
    return [=](Disc& d) {
      d[aside] = d[file];
      d[file] = saved;
    };
  };
  const Bytes shortSettings = Cut(WordBytes(kStoredSettings), 34);  // eight values and half of the ninth
  const std::string shortSettingsRead =
      "error: Setting ファイルの読み込みに失敗: setting.dat could not be read: it ends after 34 of the " +
      std::to_string(kSettingsFileSize) + " bytes it should hold: ";
  // What leaving the screen saves after a short file: the defaults, the level
  // one up, and the resolution and ship colour read before the end.
  const Bytes savedAfterShort = WordBytes(
      SettingsWords({{&gEffectLevel, 1}, {&gResolution, kResolution1280x960}, {&gShipColor, kShipBlackYellow}}));
  const Bytes table = TableWithScores({900, 800, 700});
  // Brought over from another machine, beside the game's own file.
  // Another player's settings, at an effect level of their own.
  const auto otherSettingsAt = [](int32_t level) {
    return WordBytes(SettingsWords({{&gEffectLevel, level},
                                    {&gShadow, 0},
                                    {&gEnvironmentMapping, 0},
                                    {&gAfterimage, 0},
                                    {&gFrameRate, 15},
                                    {&gResolution, kResolution320x240}}));
  };
  const Bytes otherSettings = otherSettingsAt(4);
  const Bytes otherTable = TableWithScores({500, 400});
  const Bytes replay = MakeReplay({});
  return {
      {"SettingsUnreadable", "setting.dat", WordBytes(kStoredSettings), 0000, LeaveSettingsWithOneStep,
       "error: setting.dat could not be read: Permission denied: kept as setting.dat.bad (13)\n",
       keptAs("setting.dat", "setting.dat.bad", kSavedDefaults)},
      // The ship colour read before the end stays, as on any short file.
      {"SettingsShort", "setting.dat", shortSettings, 0644, LeaveSettingsWithOneStep,
       shortSettingsRead + "kept as setting.dat.bad (0)\n", keptAs("setting.dat", "setting.dat.bad", savedAfterShort)},
      // Read, set aside, said and saved under its own name: the file beside
      // it, whose name differs only in case, is never read and stays.
      {"SettingsShortBesideAnotherInCapitals",
       "setting.dat",
       shortSettings,
       0644,
       LeaveSettingsWithOneStep,
       shortSettingsRead + "kept as setting.dat.bad (0)\n",
       keptAs("setting.dat", "setting.dat.bad", savedAfterShort),
       0,
       false,
       {{"SETTING.DAT", otherSettings}}},
      // The file read is the file written, whatever the case of its name
      // (the level steps from its last, 4, to 0).
      {"SettingsInCapitalsAlone", "SETTING.DAT", otherSettings, 0644, LeaveSettingsWithOneStep, "",
       [=](Disc& d) { d["SETTING.DAT"] = otherSettingsAt(0); }},
      // Bytes kept at an earlier start are not kept twice: the file goes, and
      // the line names where they are.
      {"SettingsShortAsOneKeptBefore",
       "setting.dat",
       shortSettings,
       0644,
       LeaveSettingsWithOneStep,
       shortSettingsRead + "kept as setting.dat.bad2 (0)\n",
       [=](Disc& d) { d["setting.dat"] = savedAfterShort; },
       0,
       false,
       {{"setting.dat.bad", Cut(WordBytes(kStoredSettings), 30)}, {"setting.dat.bad2", shortSettings}}},
      // Whatever names are free before the one that holds its bytes.
      {"SettingsShortAsOneKeptBeforeAfterAFreeName",
       "setting.dat",
       shortSettings,
       0644,
       LeaveSettingsWithOneStep,
       shortSettingsRead + "kept as setting.dat.bad2 (0)\n",
       [=](Disc& d) { d["setting.dat"] = savedAfterShort; },
       0,
       false,
       {{"setting.dat.bad2", shortSettings}}},
      // Another user's file is theirs to change or remove: a link to it that
      // holds the same bytes does not keep them, a copy of the player's own does.
      {"SettingsShortBesideALinkToAnotherUsersCopy",
       "setting.dat",
       shortSettings,
       0644,
       LeaveSettingsWithOneStep,
       shortSettingsRead + "kept as setting.dat.bad2 (0)\n",
       keptAs("setting.dat", "setting.dat.bad2", savedAfterShort),
       0,
       false,
       {},
       "setting.dat.bad"},
      // No name is left to set it aside under: it stays, and is not saved over.
      {"SettingsShortEveryNameAsideTaken", "setting.dat", shortSettings, 0644, LeaveSettingsWithOneStep,
       shortSettingsRead +
           "it stays as it is (it could not be set aside: setting.dat.bad to setting.dat.bad999 are all "
           "taken), and no save replaces it (0)\n"
           "error: Setting ファイルオープンに失敗: setting.dat was not saved: the file there could not be read, and it "
           "is kept as it is (-1)\n",
       [](Disc&) {}, 999},
      {"BindingsUnreadable", "button.dat", kCapturedMasks, 0000, StartAStageThenCaptureButtons,
       "error: button.dat could not be read: Permission denied: kept as button.dat.bad (13)\n",
       keptAs("button.dat", "button.dat.bad", kCapturedMasks)},
      {"BindingsShort", "button.dat", Cut(WordBytes({0x200, 0x100, 0x80, 0x40, 0x20, 0x10}), 22), 0644,
       StartAStageThenCaptureButtons,
       "error: Zボタン読み込みに失敗: button.dat could not be read: it ends after 22 of the " +
           std::to_string(kButtonFileSize) +
           " bytes it should "
           "hold: kept as button.dat.bad (0)\n",
       keptAs("button.dat", "button.dat.bad", kCapturedMasks)},
      {"RankingUnreadable", "rank.dat", table, 0000, ViewTheRanking,
       "error: rank.dat could not be read: Permission denied: kept as rank.dat.bad (13)\n",
       keptAs("rank.dat", "rank.dat.bad", DefaultTableBytes())},
      {"RankingShortEveryNameAsideTaken", "rank.dat", Cut(table, 870), 0644, ViewTheRankingTwice,
       "error: rank.dat could not be read: it ends after 870 of the 880 bytes it should hold: it stays as it is "
       "(it could not be set aside: rank.dat.bad to rank.dat.bad999 are all taken), and no save replaces it (0)\n",
       [](Disc&) {}, 999},
      {"RankingShortBesideAnotherInCapitals",
       "rank.dat",
       Cut(table, 870),
       0644,
       ViewTheRanking,
       "error: rank.dat could not be read: it ends after 870 of the 880 bytes it should hold: kept as rank.dat.bad "
       "(0)\n",
       keptAs("rank.dat", "rank.dat.bad", DefaultTableBytes()),
       0,
       false,
       {{"RANK.DAT", otherTable}}},
      // A folder is taken as missing and stays: the default table is not
      // saved in its place.
      {"RankingAFolder", "rank.dat", Bytes(5, 7), 0644, ViewTheRanking,
       "error: rank.dat is a folder, not a regular file: taken as missing (-1)\n"
       "error: rank.dat was not saved: rank.dat is a folder, which a save does not replace (21)\n",
       [](Disc&) {}, 0, true},
      // A replay is never saved over: it stays where it is.
      {"ReplayUnreadable", "REPLAY/KV001.REP", replay, 0000, TryToPlayTheReplayTwice,
       "error: REPLAY/KV001.REP could not be read: Permission denied (13)\n", [](Disc&) {}},
      {"ReplayShortInItsHeader", "REPLAY/KV001.REP", Cut(replay, 40), 0644, TryToPlayTheReplayTwice,
       "error: REPLAY/KV001.REP could not be read: it ends after 40 of the 68 bytes it should hold (-1)\n",
       [](Disc&) {}},
      // The header reads, the runs do not: said when A loads it.
      {"ReplayShortInItsRuns", "REPLAY/KV001.REP", Cut(replay, 110), 0644, TryToPlayTheReplayTwice,
       "error: REPLAY/KV001.REP could not be read: it ends after 110 of the 112 bytes it should hold (-1)\n",
       [](Disc&) {}},
  };
}

class DamagedFileTest : public FailedLoadsTest, public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(DamagedFileTest, EachIsSaidOnceAndTheFileIsKept) {
  const DamagedFile& c = GetParam();
  ASSERT_TRUE(harness::EnterFreshWorkDir());
  MakeReplayDir();
  const std::string path = InWorkDir(c.file);
  if (c.folder) {
    std::filesystem::create_directory(path);
    WriteBytes(path + "/kept", c.bytes);
  } else {
    WriteBytes(path, c.bytes);
    chmod(path.c_str(), c.mode);
  }
  for (int n = 1; n <= c.asideNamesTaken; ++n) {
    WriteBytes(path + ".bad" + (n > 1 ? std::to_string(n) : ""), Bytes(1, 9));
  }
  for (const auto& [file, bytes] : c.beside) WriteBytes(InWorkDir(file), bytes);
  if (c.othersLink != nullptr) {
    const std::string theirs = InWorkDir("theirs.dat");
    WriteBytes(theirs, c.bytes);
    if (chown(theirs.c_str(), kAnotherUser, kAnotherUser) != 0) GTEST_SKIP() << "no other user's file can be made";
    ASSERT_EQ(link(theirs.c_str(), InWorkDir(c.othersLink).c_str()), 0);
  }
  Disc want = FilesOnDisc();
  c.disc(want);
  std::string said;
  {
    write_faults::WithoutModeOverride asAPlayer;
    harness::StderrCapture capture;
    EXPECT_TRUE(harness::BootGame());
    c.play();
    said = capture.Text();
  }
  const std::string name = std::filesystem::path(c.file).filename().string();
  EXPECT_EQ(LinesNaming(said, name), c.lines) << said;
  EXPECT_TRUE(SameFiles(want, FilesOnDisc()));
  // The file kept, aside or in its place, keeps its mode too.
  const size_t keptAs = c.lines.find(": kept as ");
  const std::string kept =
      keptAs == std::string::npos ? c.file : c.lines.substr(keptAs + 10, c.lines.find(" (", keptAs) - keptAs - 10);
  struct stat info {};
  EXPECT_EQ(stat(InWorkDir(kept).c_str(), &info), 0) << kept;
  if (!c.folder) {
    EXPECT_EQ(info.st_mode & 0777, c.mode);
  }
  harness::StopGame();
}

INSTANTIATE_TEST_SUITE_P(FailedLoads, DamagedFileTest, ::testing::ValuesIn(DamagedFiles()),
                         [](const ::testing::TestParamInfo<DamagedFile>& info) {
                           return std::string(info.param.name);
                         });

// A game data file that cannot be read says why in words, as every other
// failed load does, and is left as it is; the game starts without it. One
// process a case.
struct DamagedPack {
  const char* name;
  std::optional<size_t> size;  // cut to that size; none: whole
  mode_t mode;                 // 0: no file at all
  std::string why;
  int code;
};

void PrintTo(const DamagedPack& c, std::ostream* os) { *os << c.name; }

class UnreadablePackTest : public FailedLoadsTest, public ::testing::WithParamInterface<DamagedPack> {};

TEST_P(UnreadablePackTest, AnUnreadablePackSaysWhy) {
  const DamagedPack& c = GetParam();
  ASSERT_TRUE(harness::EnterFreshWorkDir());
  const std::string path = InWorkDir("KORVAND.DAT");
  if (c.size) WriteBytes(path, Cut(ReadBytes(path), *c.size));
  if (c.mode == 0) std::filesystem::remove(path);
  chmod(path.c_str(), c.mode);
  const Disc before = FilesOnDisc();
  std::string said;
  {
    write_faults::WithoutModeOverride asAPlayer;
    harness::StderrCapture capture;
    EXPECT_TRUE(harness::BootGame());
    harness::RunFrames(3);
    said = capture.Text();
  }
  EXPECT_EQ(LinesNaming(said, "KORVAND.DAT"), "error: KORVAND.DAT could not be read: " + c.why +
                                                  " (the game's data file, looked for in the working directory " +
                                                  harness::WorkDir() + ") (" + std::to_string(c.code) + ")\n")
      << said;
  EXPECT_EQ(FilesOnDisc(), before);
  harness::StopGame();
}

INSTANTIATE_TEST_SUITE_P(
    FailedLoads, UnreadablePackTest,
    ::testing::Values(DamagedPack{"Unreadable", std::nullopt, 0200, "Permission denied", 13},
                      DamagedPack{"ShorterThanItsTable", 10, 0644, "it ends after 10 of the 2048 bytes it should hold",
                                  0},
                      DamagedPack{"Empty", 0, 0644, "it ends after 0 of the 2048 bytes it should hold", 0},
                      DamagedPack{"Missing", std::nullopt, 0, "No such file or directory", 2}),
    [](const ::testing::TestParamInfo<DamagedPack>& info) { return std::string(info.param.name); });

// What the game does with a file that reads well still holds: a missing
// settings file, key-bindings file or ranking is a first start, said by
// nobody.
TEST_F(FailedLoadsTest, AFirstStartSaysNothing) {
  ASSERT_TRUE(harness::EnterFreshWorkDir());
  for (const char* file : {"setting.dat", "button.dat", "rank.dat"}) std::filesystem::remove(InWorkDir(file));
  harness::StderrCapture capture;
  ASSERT_TRUE(harness::BootGame());
  ViewTheRanking();
  EXPECT_EQ(capture.Text(), "");
  EXPECT_EQ(ReadBytes(InWorkDir("rank.dat")), DefaultTableBytes());
  harness::StopGame();
}

// A replay that cannot be removed is said as a lost save is; the screen
// shows that it failed, and the file stays.
TEST_F(FailedLoadsTest, AFailedDeleteIsSaidInOneLine) {
  ASSERT_TRUE(harness::StartGame());
  const Bytes replay = MakeReplay({});
  PutReplay("KV001.REP", replay);
  std::string said;
  {
    write_faults::ReadOnlyFolder readOnly(ReplayDir());
    harness::StderrCapture capture;
    harness::EnterScene(kSceneReplayBrowser, kSceneTitle);
    harness::RunFrames(2);
    Press(kB);
    Press(kA);
    said = capture.Text();
  }
  EXPECT_EQ(said, "error: REPLAY/KV001.REP was not deleted: Permission denied (13)\n");
  EXPECT_EQ(gReplayBrowser.promptState, kPromptDeleteFailed);
  EXPECT_EQ(gReplayCount, 1);
  EXPECT_EQ(ReadBytes(ReplayDir() + "/KV001.REP"), replay);
  harness::StopGame();
}

}  // namespace
