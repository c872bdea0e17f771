// The replay browser (scene 8): lists the replay files of ".\REPLAY\" best
// score first with a status mark each, shows the selected file's header,
// starts its playback, deletes files after confirmation, and shows whether
// the last playback reproduced the stored result.
#pragma once

#include <cstdint>

#include "frontend/replay_file.h"

struct Task;

enum ReplayStatus : int32_t {
  kReplayOk = 0,
  kReplayBadFile = -1,       // cannot be opened, bad start marker or short header
  kReplayOtherVersion = -2,  // a whole header of another version: still playable
  kReplayLoadFailed = -3,    // the full load for playback failed
};

constexpr int kReplayListCapacity = 999;
constexpr int kReplayFileNameField = 64;
constexpr int kReplayVisibleRows = 12;

struct ReplayListEntry {
  int32_t status;
  char fileName[kReplayFileNameField];
  ReplayHeader header;
  int32_t sortMark;
};

extern ReplayListEntry gReplayList[kReplayListCapacity];
extern int32_t gReplayOrder[kReplayListCapacity];
extern int32_t gReplayCount;

// The browser's cursor state, as the player sees it.
struct ReplayBrowserState {
  int32_t cursor;          // a position in gReplayOrder
  int32_t topRow;          // the first visible position
  int32_t selectedStatus;  // of the entry under the cursor, -1 for an empty list
  int32_t promptState;     // kPromptNormal, kPromptConfirmDelete or kPromptDeleteFailed
};
enum : int32_t {
  kPromptNormal = 0,
  kPromptConfirmDelete = -1,
  kPromptDeleteFailed = -2,
};
extern ReplayBrowserState gReplayBrowser;

// The scene sets up, browses until a replay starts or the browser is left,
// then leaves.
enum BrowserPhase : int32_t {
  kBrowserSetUp = 0,
  kBrowserBrowse = 1,
  kBrowserLeave = 2,
};

void RunReplayBrowserScene();
void RunReplayBrowserTask(Task* task);
ReplayStatus ReadReplayHeader(int entry);
int SelectReplayEntry(int entry);
// 1 when the whole file was taken (header, masks and decoded input), else 0.
int LoadReplayFile(int entry);
void SortReplayList();
// Reads the folder into gReplayList and sorts it.
void ListReplayFiles();
