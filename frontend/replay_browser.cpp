/*
 * Lists the replay files of one folder best score first, and lets the player start or delete the
 * one under the cursor. The scene moves through set-up, browse and leave by gSceneStep, one step a
 * call. Set-up reads the folder and adds the task, which spawns the panels on its first run and
 * then moves the cursor and draws. Starting a replay puts its masks, screen size and fighter in
 * place of the player's, which gBrowser keeps until set-up runs again after playback. List
 * positions go through gReplayOrder, so the entries themselves stay where they were read.
 */
#include "frontend/replay_browser.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/graphics/device.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/system_font.h"
#include "engine/graphics/text_queue.h"
#include "engine/input/input.h"
#include "engine/system/error_hook.h"
#include "engine/system/frame_state.h"
#include "engine/system/tasks.h"
#include "frontend/menu_cursor.h"
#include "frontend/ranking.h"
#include "frontend/settings.h"
#include "frontend/title.h"
#include "game/play_results.h"
#include "platform/files.h"
#include "platform/window.h"

ReplayListEntry gReplayList[kReplayListCapacity];
// Maps a list position to an index into gReplayList; the first gReplayCount slots count. A
// deletion shortens this array but leaves the entries in place, so an index here can then be
// gReplayCount or more.
int32_t gReplayOrder[kReplayListCapacity];
int32_t gReplayCount = 0;
ReplayBrowserState gReplayBrowser = {};

namespace {

// The browser task sets up its sprites once, then moves the cursor and
// queues the list every frame.
enum BrowserTaskStep : uint8_t {
  kBrowserTaskStart = 0,
  kBrowserTaskRun = 1,
};

// This must outlive the scene: the saved settings are written when a replay starts and read when
// the browser is set up again after it.
struct BrowserScreen {
  InputWord repeated;
  int32_t messagePanel, listPanel, infoPanel, cursorBar;
  int32_t savedResolution, savedShipColor, savedWindowed;
  ButtonMap savedMasks;  // the player's own, while a replay's are in force
  char score[12];
  char damage[8];
  char count[16];
};
// The sprite handles are -1 until SpawnPanel fills them, and stay -1 when there is no sprite list.
BrowserScreen gBrowser = {0, -1, -1, -1, -1, kResolution640x480, kShipRedBlue, 0, {}, {}, {}, {}};

const AnimFrame kMessagePanelFrame = {.width = 480.0f, .height = 32.0f, .duration = -1};
const AnimFrame kListPanelFrame = {.width = 288.0f, .height = 232.0f, .duration = -1};
const AnimFrame kInfoPanelFrame = {.width = 256.0f, .height = 192.0f, .duration = -1};
// The height of 18 equals the row step in DrawFileRows, so the bar covers one row.
const AnimFrame kCursorBarFrame = {.width = 288.0f, .height = 18.0f, .duration = -1};

const char kStatusMark[] = "\x81\xa1";  // a filled square

// DrawBrowser shows both texts at once: the Japanese one through the system font, the English one
// through the text queue.
struct BrowserMessage {
  const char* japanese;
  const char* english;
};
// "There is no replay file."
const BrowserMessage kNoFilesMessage = {
    "\x83\x8a\x83\x76\x83\x8c\x83\x43\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x91\xb6\x8d\xdd\x82\xb5\x82\xdc\x82"
    "\xb9\x82\xf1\x81\x42",
    "...no existence of the replay file..."};
// "Played back correctly."
const BrowserMessage kMatchMessage = {
    "\x90\xb3\x8f\xed\x82\xc9\x8d\xc4\x90\xb6\x82\xb3\x82\xea\x82\xdc\x82\xb5\x82\xbd\x81\x42",
    "It was replayed correctly."};
// "The results differ. It was not played back correctly!!"
const BrowserMessage kMismatchMessage = {
    "\x8c\x8b\x89\xca\x82\xaa\x95\x73\x88\xea\x92\x76\x82\xc5\x82\xb7\x81\x42\x90\xb3\x8f\xed\x82\xc9\x8d\xc4\x90"
    "\xb6\x82\xb3\x82\xea\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x49\x81\x49",
    "The result is a disagreement. It was not replayed correctly."};
// "Really delete it?"
const BrowserMessage kConfirmDeleteMessage = {
    "\x96\x7b\x93\x96\x82\xc9\x8d\xed\x8f\x9c\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48", "Do you really delete?"};
// "It could not be deleted."
const BrowserMessage kDeleteFailedMessage = {
    "\x8d\xed\x8f\x9c\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42",
    "It failed in the deletion."};
// "The file is broken. It cannot be played."
const BrowserMessage kBadFileMessage = {
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x88\xd9\x8f\xed\x82\xc5\x82\xb7\x81\x42\x8d\xc4\x90\xb6\x82\xc5\x82"
    "\xab\x82\xdc\x82\xb9\x82\xf1\x81\x42",
    "The file is incompatible. It is not possible to replay."};
// "It differs from this version. It may not play back correctly."
const BrowserMessage kOtherVersionMessage = {
    "\x8c\xbb\x83\x6f\x81\x5b\x83\x57\x83\x87\x83\x93\x82\xc6\x82\xcd\x88\xe1\x82\xa2\x82\xdc\x82\xb7\x81\x42\x90"
    "\xb3\x82\xb5\x82\xad\x8d\xc4\x90\xb6\x82\xc5\x82\xab\x82\xc8\x82\xa2\x82\xa9\x82\xe0\x82\xb5\x82\xea\x82\xdc"
    "\x82\xb9\x82\xf1\x81\x42",
    "It differs from a present version. It is not likely to be able to replay correctly."};
// "Loading failed. The file is broken."
const BrowserMessage kLoadFailedMessage = {
    "\x83\x8d\x81\x5b\x83\x68\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42\x83\x74\x83\x40\x83"
    "\x43\x83\x8b\x82\xaa\x88\xd9\x8f\xed\x82\xc5\x82\xb7\x81\x42",
    "Loading failed. The file is incompatible."};
// "This file can be played."
const BrowserMessage kPlayableMessage = {
    "\x8d\xc4\x90\xb6\x89\xc2\x94\x5c\x82\xc8\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xc5\x82\xb7\x81\x42",
    "It is a file that can be replayed."};

// The order is the panel's row order: QueueInformationPanel puts the score in row 0, its six
// values in rows 1 to 6 and the version in row 7. Moving a label means moving its value too.
const char* const kPanelLabels[8] = {
    "Score:", "Name:", "Stage:", "Damage:", "Resolution:", "Color:", "Date:", "Version:"};
const char* const kResolutionTexts[3] = {"320 * 240", "640 * 480", "1280 * 960"};
const char* const kShipColorTexts[3] = {"Red & Blue", "Black & Yellow", "Green & Orange"};

// Refuses ".." anywhere in the name, so "a..b.REP" is left out as well.
bool StaysInFolder(const std::string& name) {
  return name.find_first_of("\\/") == std::string::npos && name.find("..") == std::string::npos;
}

// A replay from another version is not in this set: it gets a warning but can be started.
bool IsUnplayable(int32_t status) { return status == kReplayBadFile || status == kReplayLoadFailed; }
bool ListEmpty() { return gReplayCount <= 0; }

// The tables must have three entries. Values outside 0 to 2, such as the placeholder's -1, give
// "---" and do not index the table.
const char* TableText(const char* const* table, int32_t value) {
  return value >= 0 && value <= 2 ? table[value] : "---";
}

// Stands in for a file whose start did not read. The -1 values make the stage, resolution and
// colour show as "---", while score and damage stay 0.
void SetPlaceholderHeader() {
  ReplayHeader& h = gSelectedReplayHeader;
  h = {};
  h.stageReached = -1;
  h.resolution = -1;
  h.shipColor = -1;
  std::strcpy(h.playerName, "---");
  std::strcpy(h.date, "----/-/- -:-");
  std::strcpy(h.version, "?.???");
}

// Why the start marker and the header of an open replay did not read.
std::string DescribeBadStart(std::FILE* file) {
  if (std::feof(file) != 0 || std::ferror(file) != 0) {
    return DescribeShortRead(file, kReplayMarkerSize + static_cast<long>(sizeof(ReplayHeader)));
  }
  return "it does not start with the replay marker \"_REPLAYDATA\"";
}

// Reads the masks, the runs and the end marker after the header: empty, or
// why they do not read.
std::string LoadReplayBody(std::FILE* file) {
  // The offset at which the masks end, with four bytes for each button. This and the later offsets
  // tell DescribeShortRead how long the file had to be.
  const long masksEnd = kReplayMarkerSize + static_cast<long>(sizeof(ReplayHeader)) + 4 * kButtonCount;
  for (int i = 0; i < kButtonCount; ++i) {
    if (std::fread(&gButtonMasks.masks[i], 4, 1, file) != 1) return DescribeShortRead(file, masksEnd);
  }
  UseDefaultsUnlessMenusWork();
  uint32_t n = 0;
  if (std::fread(&n, 4, 1, file) != 1) return DescribeShortRead(file, masksEnd + 4);
  // n counts 4-byte words and must be checked before the read below, which puts n words into
  // gReplayRunWords. With n = 6 the runs take 24 bytes and end 28 bytes after the masks, counting
  // the count itself.
  if (n < 2 || n % 2 != 0 || n > kReplayRunWordCapacity) {
    return "its run count " + std::to_string(n) + " is not an even number from 2 to " +
           std::to_string(kReplayRunWordCapacity);
  }
  const long runsEnd = masksEnd + 4 + 4 * static_cast<long>(n);
  if (std::fread(gReplayRunWords, 4, n, file) != n) return DescribeShortRead(file, runsEnd);
  gReplayRunWordCount = n;
  // The decoder takes no arguments, so the words and their count must be stored first.
  if (DecodeInputRuns() == 0) return "its runs cover more than " + std::to_string(kReplayInputCount) + " frames";
  char marker[kReplayMarkerSize];
  if (std::fread(marker, sizeof marker, 1, file) != 1) return DescribeShortRead(file, runsEnd + kReplayMarkerSize);
  // The marker is compared as raw bytes with no terminator. Finding it right after the runs also
  // confirms that the count matched the file; bytes beyond it are not looked at.
  if (std::memcmp(marker, kReplayEndMarker, sizeof marker) != 0) {
    return "it does not end with the replay end marker \"_REPLAY_END\"";
  }
  return "";
}

// A header that names no screen size or fighter cannot be played.
bool HeaderPlayable(const ReplayHeader& h) {
  return h.resolution >= 0 && h.resolution <= 2 && h.shipColor >= 0 && h.shipColor <= 2;
}

// ---- kBrowserSetUp ----------------------------------------------------------
// False when the device could not be made again: the program is closing.
bool RestoreAfterPlayback() {
  // The saved values belong to a replay only when play has just ended with a comparison result. On
  // other entries they may be stale or still the initial ones, and the settings must stay as they
  // are.
  if (gPreviousScene != kScenePlay || gReplayResult == kReplayResultNone) return true;
  gButtonMasks = gBrowser.savedMasks;
  gResolution = gBrowser.savedResolution;
  gShipColor = gBrowser.savedShipColor;
  // StartPlayback can only switch from windowed to full screen, so a difference here normally
  // means going back to a window, which needs the device made again.
  if (gBrowser.savedWindowed == gWindowed) return true;
  gWindowed = gBrowser.savedWindowed;
  if (gWindowed == 0) return true;
  // The font is created on the device, so it is released before the device is replaced and created
  // again on the new one.
  if (gSystemFont != nullptr) gSystemFont->ReleaseSystemFont();
  if (RecreateDevice() != 0) return false;
  if (gSystemFont != nullptr) gSystemFont->CreateSystemFont(gDevice, 8, 16);
  // The call steps a display counter and returns it. Repeating it until the counter is above 0
  // makes the cursor visible however often it was hidden.
  while (plat::ShowCursor(true) <= 0) {
  }
  return true;
}

// The files must be listed before the task first runs, because the task fits the old cursor to the
// new count and selects an entry. When the device is lost for good, the step does not advance and
// no task is added.
void SetUpBrowser() {
  if (!RestoreAfterPlayback()) return;
  SetScreenBrightness(0, 0, 0);
  gClearColor[0] = gClearColor[1] = gClearColor[2] = 0;
  if (gSystemFont != nullptr) gSystemFont->CreateSystemFont(gDevice, 8, 16);
  if (gSpriteList != nullptr) gSpriteList->ResetSprites();
  ListReplayFiles();
  ResetTasks();
  AddTask(RunReplayBrowserTask);
  ResetInputRepeat();
  gInputEnabled = 1;
  gSceneStep = kBrowserBrowse;
}

// ---- kBrowserBrowse ---------------------------------------------------------
void QueuePrompt() {
  const char* prompt = "\"A\": Start Replay  \"B\": Delete File  \"C\": Quit";
  if (ListEmpty()) {
    prompt = "\"C\": Quit";
  } else if (gReplayBrowser.promptState == kPromptConfirmDelete) {
    prompt = "\"A\": Yes  \"B\": Cancel";
  } else if (IsUnplayable(gReplayBrowser.selectedStatus)) {
    prompt = "\"B\": Delete File  \"C\": Quit";
  }
  QueueTextLine(prompt, CentredX(prompt, 0, 1.0f), 420, 255, 255, 255, 0, 1.0f, 1.0f, 255);
}

void StartPlayback() {
  const int entry = gReplayOrder[gReplayBrowser.cursor];
  // Saved before loading, because LoadReplayFile overwrites gButtonMasks while it reads. The other
  // settings are untouched by loading and are saved only once it has succeeded.
  gBrowser.savedMasks = gButtonMasks;
  if (LoadReplayFile(entry) == 0) {
    // Both copies are set: the selection changes the message and prompt now, and the entry keeps
    // its mark when the cursor leaves and returns. A new listing clears it.
    gReplayBrowser.selectedStatus = kReplayLoadFailed;
    gReplayList[entry].status = kReplayLoadFailed;
    // Undo the masks a part-read file may have put in place.
    gButtonMasks = gBrowser.savedMasks;
    return;
  }
  gReplayPlayback = 1;
  gBrowser.savedResolution = gResolution;
  gBrowser.savedShipColor = gShipColor;
  gBrowser.savedWindowed = gWindowed;
  gResolution = gSelectedReplayHeader.resolution;
  gShipColor = gSelectedReplayHeader.shipColor;
  // Other sizes are played full screen. A player in a window who opens a 1280 x 960 replay gets
  // gWindowed 0 here, and the saved 1 brings the window back afterwards.
  if (gResolution != kResolution640x480) gWindowed = 0;
  gSceneStep = kBrowserLeave;
}

// Deleting the last file leaves the count at 0. SelectReplayEntry then returns kReplayBadFile,
// which brings up the placeholder header on the next frame.
void DeleteSelectedFile() {
  ReplayBrowserState& b = gReplayBrowser;
  const int entry = gReplayOrder[b.cursor];
  const std::string path = ReplayFilePath(gReplayList[entry].fileName);
  if (!plat::RemoveFile(path.c_str())) {
    // errno is handed over at once, before another library call can change it.
    ReportUndeletedFile(path.c_str(), errno);
    b.promptState = kPromptDeleteFailed;
    return;
  }
  // Closes the gap in the order only. With order 4, 0, 3, 1, 2 and the cursor at 2, entry 3 goes
  // and 4, 0, 1, 2 remain; the cursor then moves to 1.
  for (int i = b.cursor; i + 1 < gReplayCount; ++i) gReplayOrder[i] = gReplayOrder[i + 1];
  gReplayCount -= 1;
  if (b.cursor > 0) b.cursor -= 1;
  // The cursor has moved up by at most one row, so one step brings it back into view: cursor and
  // top row both 5 become both 4.
  if (b.cursor < b.topRow && b.topRow > 0) b.topRow -= 1;
  b.selectedStatus = SelectReplayEntry(b.cursor);
  gReplayResult = kReplayResultNone;
  b.promptState = kPromptNormal;
}

// At most one branch runs per frame, so the press of B that asks for confirmation cannot also
// cancel it. The escape request is the one exit that ignores the prompt state.
void RunBrowserButtons() {
  ReplayBrowserState& b = gReplayBrowser;
  if (ButtonPressed(kButtonA) && !IsUnplayable(b.selectedStatus) && b.promptState == kPromptNormal && !ListEmpty()) {
    StartPlayback();
  } else if (ButtonPressed(kButtonA) && b.promptState == kPromptConfirmDelete && !ListEmpty()) {
    DeleteSelectedFile();
  } else if (ButtonPressed(kButtonB) && b.promptState == kPromptConfirmDelete) {
    b.promptState = kPromptNormal;
  } else if (ButtonPressed(kButtonB) && b.promptState == kPromptNormal && !ListEmpty()) {
    b.promptState = kPromptConfirmDelete;
  } else if ((ButtonPressed(kButtonC) && b.promptState == kPromptNormal) || gEscapeRequest != 0) {
    gSceneStep = kBrowserLeave;
  }
}

void Browse() {
  // Stored before the tasks run, because MoveCursor reads it from there. The buttons come after
  // the tasks, so A and B act on the row the cursor has just reached.
  gBrowser.repeated = GetRepeatedInput(0, 40, 6);
  RunTasks();
  QueuePrompt();
  RunBrowserButtons();
}

// ---- kBrowserLeave ----------------------------------------------------------
void LeaveBrowser() {
  if (gReplayPlayback != 0) {
    gCurrentScene = kScenePlay;
  } else {
    gCurrentScene = kSceneTitle;
    gTitleMenuOpen = gPreviousScene == kSceneTitle || gPreviousScene == kScenePlay ? 1 : 0;
  }
  if (gSystemFont != nullptr) gSystemFont->ReleaseSystemFont();
  gSceneStep = kSceneSetUp;
}

// ------------------------------------------------------------------ the task
int SpawnPanel(const AnimFrame* frame, float x, float y, float shade) {
  if (gSpriteList == nullptr) return -1;
  const int sprite = gSpriteList->SpawnSprite(nullptr, frame, 1, 0, 0);
  gSpriteList->SetSpriteFrame(sprite, 0);
  gSpriteList->SetSpriteColor(sprite, shade, shade, shade);
  gSpriteList->SetSpritePosition(sprite, x, y);
  return sprite;
}

void StartBrowserTask() {
  ReplayBrowserState& b = gReplayBrowser;
  // Coming from the title starts at the top with no result. Coming back from a replay keeps the
  // cursor and the result, so that CurrentMessage can tell whether it matched.
  if (gPreviousScene == kSceneTitle) {
    b = {};
    gReplayResult = kReplayResultNone;
  }
  // The list is read again on every entry: keep the position inside it.
  if (b.cursor >= gReplayCount) b.cursor = gReplayCount > 0 ? gReplayCount - 1 : 0;
  // With the cursor cut from 9 to 6 because 7 files are left, a top row of 8 also becomes 6;
  // otherwise the cursor would lie above the window.
  if (b.topRow > b.cursor) b.topRow = b.cursor;
  gBrowser.messagePanel = SpawnPanel(&kMessagePanelFrame, 80.0f, 376.0f, 0.1f);
  gBrowser.listPanel = SpawnPanel(&kListPanelFrame, 48.0f, 80.0f, 0.1f);
  gBrowser.infoPanel = SpawnPanel(&kInfoPanelFrame, 344.0f, 120.0f, 0.1f);
  gBrowser.cursorBar = SpawnPanel(&kCursorBarFrame, 48.0f, 86.0f, 0.3f);
  // Must follow the two corrections above, since an out-of-range position would select nothing.
  b.selectedStatus = SelectReplayEntry(b.cursor);
}

void MoveCursor() {
  ReplayBrowserState& b = gReplayBrowser;
  // The cursor is frozen while deletion is being confirmed, so the answer applies to the file that
  // was asked about.
  if (b.promptState == kPromptConfirmDelete || ListEmpty()) return;
  const ListMove move = MoveListCursor(&b.cursor, &b.topRow, gBrowser.repeated, gReplayCount, kReplayVisibleRows);
  if (move == ListMove::kStill) return;
  if (move == ListMove::kWrappedToLast) {
    // The window opens on the last whole page's end, one row up when that
    // leaves the cursor above it.
    b.topRow = gReplayCount - gReplayCount % kReplayVisibleRows;
    if (b.cursor < b.topRow && b.topRow > 0) b.topRow -= 1;
  }
  b.selectedStatus = SelectReplayEntry(b.cursor);
  // The playback result and a failed deletion concern the file just left, so both are cleared on a
  // move.
  gReplayResult = kReplayResultNone;
  b.promptState = kPromptNormal;
}

void QueueBrowserTexts() {
  const char* title = "Replay Mode";
  QueueTextLine(title, CentredX(title, 0, 1.5f), 16, 255, 255, 255, 0, 1.5f, 1.0f, 255);
  QueueTextLine("RANK     FILE_NAME(.REP)", 48, 64, 255, 255, 255, 0, 0.8f, 0.8f, 255);
  QueueTextLine("FILE_INFORMATION", 344, 104, 255, 255, 255, 0, 0.8f, 0.8f, 255);
  QueueTextLine("NUMBER_OF_ALL_FILES = ", 344, 64, 255, 255, 255, 0, 0.8f, 0.8f, 255);
  std::snprintf(gBrowser.count, sizeof gBrowser.count, "%d", gReplayCount);
  QueueTextLine(gBrowser.count, 512, 62, 255, 255, 192, 0, 1.0f, 1.0f, 255);
}

void QueueInformationPanel() {
  const ReplayHeader& h = gSelectedReplayHeader;
  for (int i = 0; i < 8; ++i) {
    // Rows are 23 pixels apart. "Resolution:" is drawn narrower because the values start only 68
    // pixels to the right of the labels.
    QueueTextLine(kPanelLabels[i], 360, 128 + 23 * i, 192, 192, 192, 2, i == 4 ? 0.6f : 0.8f, 0.8f, 255);
  }
  FormatNumber(static_cast<uint32_t>(h.score), gBrowser.score, 8, '0');
  FormatNumber(static_cast<uint32_t>(h.shieldDamage), gBrowser.damage, 3, '0');
  QueueTextLine(gBrowser.score, 428, 124, 255, 255, 255, 2, 1.4f, 1.4f, 255);
  const char* values[6] = {h.playerName,
                           StageText(h.stageReached),
                           gBrowser.damage,
                           TableText(kResolutionTexts, h.resolution),
                           TableText(kShipColorTexts, h.shipColor),
                           h.date};
  // Row 0 holds the larger score drawn above, so value i goes beside label i + 1.
  for (int i = 0; i < 6; ++i) QueueTextLine(values[i], 428, 128 + 23 * (i + 1), 255, 255, 255, 2, 1.0f, 1.0f, 255);
  if (gTextQueue != nullptr) {
    // The length is passed explicitly and bounded by the field's size, so a version that fills its
    // field without a terminator is not read past its end.
    gTextQueue->QueueText(h.version, static_cast<uint16_t>(strnlen(h.version, sizeof h.version)), 428, 128 + 23 * 7,
                          255, 255, 255, 2, 255, 1.0f, 1.0f, 0, 0, 0);
  }
}

void DrawFileRows() {
  if (gSystemFont == nullptr) return;
  const ReplayBrowserState& b = gReplayBrowser;
  // Stops at the window's last row or the list's end, whichever comes first, so a short last page
  // draws fewer rows.
  for (int r = 0; r < kReplayVisibleRows && b.topRow + r < gReplayCount; ++r) {
    const int position = b.topRow + r;
    const ReplayListEntry& entry = gReplayList[gReplayOrder[position]];
    const int y = 88 + 18 * r;
    const uint32_t colour = position == b.cursor ? 0xFFFFFFBFu : 0xFFBFBFBFu;
    char number[16];
    std::snprintf(number, sizeof number, "%3d:", position + 1);
    gSystemFont->DrawSystemText(number, 58, y, colour);
    // Red is the default and covers both unplayable states; green marks a file of this version and
    // yellow one of another version.
    uint32_t mark = 0xFFF02020u;
    if (entry.status == kReplayOk) mark = 0xFF20F020u;
    if (entry.status == kReplayOtherVersion) mark = 0xFFF0F020u;
    gSystemFont->DrawSystemText(kStatusMark, 94, y, mark);
    std::string name(entry.fileName);
    // Drops the four characters of ".REP"; a shorter name becomes empty instead of wrapping the
    // unsigned size. A remaining name of 30 characters is shown as its first 24 and three dots,
    // one of 23 whole.
    name.resize(name.size() >= 4 ? name.size() - 4 : 0);
    if (name.size() >= 24) name = name.substr(0, 24) + "...";
    gSystemFont->DrawSystemText(name.c_str(), 114, y, colour);
  }
}

// The first match wins, so the order is the priority. A playback result holds its place until the
// cursor moves, a file is deleted or the browser is entered from the title.
const BrowserMessage& CurrentMessage() {
  if (ListEmpty()) return kNoFilesMessage;
  if (gReplayResult == kReplayResultMatch) return kMatchMessage;
  if (gReplayResult == kReplayResultMismatch) return kMismatchMessage;
  if (gReplayBrowser.promptState == kPromptConfirmDelete) return kConfirmDeleteMessage;
  if (gReplayBrowser.promptState == kPromptDeleteFailed) return kDeleteFailedMessage;
  switch (gReplayBrowser.selectedStatus) {
    case kReplayBadFile:
      return kBadFileMessage;
    case kReplayOtherVersion:
      return kOtherVersionMessage;
    case kReplayLoadFailed:
      return kLoadFailedMessage;
    default:
      return kPlayableMessage;
  }
}

void DrawBrowser() {
  // Without a begun scene nothing is queued or drawn, and gFrameDrawn is left alone.
  if (gDevice == nullptr || !gDevice->BeginScene()) return;
  QueueInformationPanel();
  // The panels are drawn before the rows and the message, which would otherwise be covered by
  // them.
  if (gSpriteList != nullptr) gSpriteList->DrawSprites();
  DrawFileRows();
  const BrowserMessage& message = CurrentMessage();
  if (gSystemFont != nullptr) gSystemFont->DrawSystemText(message.japanese, 88, 384, 0xFFFFC0C0u);
  QueueTextLine(message.english, 88, 340, 255, 192, 192, 0, 0.8f, 1.0f, 0, 0, 0);
  gDevice->EndScene();
  gFrameDrawn = 1;
}

}  // namespace

// ---- The list ------------------------------------------------------------------

ReplayStatus ReadReplayHeader(int entry) {
  ReplayListEntry& e = gReplayList[entry];
  // A replay is never saved over: one that does not read stays in place.
  const std::string path = ReplayFilePath(e.fileName);
  std::FILE* file = OpenFileToLoad(path.c_str(), true);
  if (file == nullptr) return kReplayBadFile;
  const int read = ReadReplayStart(file, &e.header);
  // The reason is worked out before fclose because it depends on the stream's flags.
  if (read != 0) ReportUnreadFile(path.c_str(), DescribeBadStart(file), -1);
  std::fclose(file);
  if (read != 0) return kReplayBadFile;
  return std::strcmp(e.header.version, kReplayVersion) == 0 ? kReplayOk : kReplayOtherVersion;
}

void ListReplayFiles() {
  gReplayCount = 0;
  const std::string pattern = ReplayFilePath("*.REP");
  // A folder reached through a link lists nothing: the empty list says why.
  if (!plat::FindLinkedFolder(pattern.c_str()).empty()) ReportUnlistedFiles(pattern.c_str(), ELOOP);
  for (const std::string& name : plat::ListFiles(pattern.c_str())) {
    // Names beyond the capacity are dropped in the order the folder gives them, before any sorting
    // by score.
    if (gReplayCount >= kReplayListCapacity) break;
    // A name that does not fit the entry could not be opened again, and one
    // holding a folder separator or ".." would lead out of the folder.
    if (name.size() >= kReplayFileNameField || !StaysInFolder(name)) continue;
    ReplayListEntry& e = gReplayList[gReplayCount];
    // The slot may hold an entry from an earlier listing, so its header and status are cleared
    // first.
    e = {};
    std::memcpy(e.fileName, name.c_str(), name.size() + 1);
    gReplayOrder[gReplayCount] = gReplayCount;
    e.status = ReadReplayHeader(gReplayCount);
    gReplayCount += 1;
  }
  SortReplayList();
}

// Picks the highest unplaced score again and again, then appends the unreadable files. Scores 300,
// unreadable, 500, 300 give the order 2, 0, 3, 1. It takes entries 0 to gReplayCount - 1, so it is
// valid straight after a listing but not after a deletion, which leaves a gap among them.
void SortReplayList() {
  for (int i = 0; i < gReplayCount; ++i) gReplayList[i].sortMark = 0;
  int placed = 0;
  for (;;) {
    int best = -1;
    for (int i = 0; i < gReplayCount; ++i) {
      const ReplayListEntry& e = gReplayList[i];
      if (e.sortMark != 0 || (e.status != kReplayOk && e.status != kReplayOtherVersion)) continue;
      // The strict comparison keeps files with equal scores in the order they were listed.
      if (best < 0 || e.header.score > gReplayList[best].header.score) best = i;
    }
    if (best < 0) break;
    gReplayOrder[placed++] = best;
    gReplayList[best].sortMark = 1;
  }
  for (int i = 0; i < gReplayCount; ++i) {
    if (gReplayList[i].sortMark != 0) continue;
    gReplayOrder[placed++] = i;
    gReplayList[i].sortMark = 1;
  }
}

// Copies the entry's header into gSelectedReplayHeader for the panel. An invalid position leaves
// that header unchanged and returns kReplayBadFile, on which RunBrowserFrame puts the placeholder
// in.
int SelectReplayEntry(int position) {
  if (ListEmpty() || position < 0 || position >= gReplayCount) return kReplayBadFile;
  const ReplayListEntry& e = gReplayList[gReplayOrder[position]];
  gSelectedReplayHeader = e.header;
  return e.status;
}

// Reads the file from its start again instead of relying on the listed header, and StartPlayback
// takes the screen size and fighter from this fresh copy. Returns 1 when everything read, 0
// otherwise.
int LoadReplayFile(int entry) {
  const std::string path = ReplayFilePath(gReplayList[entry].fileName);
  std::FILE* file = OpenFileToLoad(path.c_str(), true);
  if (file == nullptr) return 0;
  std::string why;
  if (ReadReplayStart(file, &gSelectedReplayHeader) != 0) {
    why = DescribeBadStart(file);
  } else if (!HeaderPlayable(gSelectedReplayHeader)) {
    why = "its header names no screen size or fighter";
  } else {
    why = LoadReplayBody(file);
  }
  std::fclose(file);
  // An empty reason is the sign of success, so each failing path above has to give a text.
  if (why.empty()) return 1;
  ReportUnreadFile(path.c_str(), why, -1);
  return 0;
}

// ---- The scene -------------------------------------------------------------------

void RunReplayBrowserScene() {
  switch (gSceneStep) {
    case kBrowserSetUp:
      SetUpBrowser();
      break;
    case kBrowserBrowse:
      Browse();
      break;
    case kBrowserLeave:
      LeaveBrowser();
      break;
    default:  // no other phase is set; a release build leaves
      ReportUnknownSceneStep();
      LeaveBrowser();
      break;
  }
}

namespace {

// Every frame: the cursor bar, the cursor, the texts and the drawing.
void RunBrowserFrame() {
  ReplayBrowserState& b = gReplayBrowser;
  if (gSpriteList != nullptr) {
    // The bar follows the cursor's row within the window: with the cursor at 7 and the top row at
    // 5 it sits at 86 + 36 = 122, two pixels above that row's text.
    gSpriteList->SetSpritePosition(gBrowser.cursorBar, 48.0f, static_cast<float>(86 + 18 * (b.cursor - b.topRow)));
  }
  MoveCursor();
  // Checked after MoveCursor, which may have just selected an unreadable file, and before the
  // texts that use the header. A file that failed only on loading does not get the placeholder.
  if (b.selectedStatus == kReplayBadFile) SetPlaceholderHeader();
  QueueBrowserTexts();
  DrawBrowser();
}

// The first frame starts the browser and runs it.
void StartBrowser(Task* task) {
  StartBrowserTask();
  // Without this change the next frame would start again and spawn a second set of panels.
  task->step = kBrowserTaskRun;
  RunBrowserFrame();
}

}  // namespace

void RunReplayBrowserTask(Task* task) {
  switch (task->step) {
    case kBrowserTaskStart:
      StartBrowser(task);
      break;
    case kBrowserTaskRun:
      RunBrowserFrame();
      break;
    default:  // no other step is set; a release build goes on browsing
      ReportUnknownTaskStep(task);
      RunBrowserFrame();
      break;
  }
}
