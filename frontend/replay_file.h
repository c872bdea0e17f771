// Replay files: the input of every logic frame of a run, run-length coded,
// stored with the run's result in ".\REPLAY\KVnnn.REP".
//
//   offset 0    12 bytes  "_REPLAYDATA" and a zero byte
//   offset 12   56 bytes  ReplayHeader
//   offset 68   32 bytes  the eight button masks A, B, C, X, Y, Z, L, R
//   offset 100   4 bytes  N, the number of run words that follow (two per run)
//   offset 104  4N bytes  runs of {input word, frame count}
//   then        12 bytes  "_REPLAY_END" and a zero byte
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "game/replay_header.h"

// One run of the coded input record.
struct InputRun {
  int32_t word;
  int32_t count;
};

constexpr char kReplayVersion[] = "1.050";
constexpr int kReplayMarkerSize = 12;
extern const char kReplayStartMarker[kReplayMarkerSize];  // "_REPLAYDATA\0"
extern const char kReplayEndMarker[kReplayMarkerSize];    // "_REPLAY_END\0"

// Room for one run per frame of the input record, so that any record codes.
constexpr uint32_t kReplayRunWordCapacity = 200000;
constexpr int kReplayFileNameSize = 10;    // "KV001.REP" and its terminator
constexpr int kHighestReplayNumber = 999;  // KV999.REP

extern int32_t gReplayRunWords[kReplayRunWordCapacity];
extern uint32_t gReplayRunWordCount;  // N
extern ReplayHeader gSaveReplayHeader;
extern char gReplayFileName[kReplayFileNameSize];

// Codes the 100000 words of gReplayInputs into gReplayRunWords and N.
void EncodeInputRuns();
// Writes the runs of gReplayRunWords from the start of gReplayInputs: 1, or 0
// as soon as a word would go past the end of the record (nothing is written
// past it), or when N is more than the run buffer holds. Runs with a count of
// 0 or less write nothing.
int DecodeInputRuns();

// Picks ".\REPLAY\KVnnn.REP" after the highest number present: 1, or 0 with an
// empty name when no number up to 999 is left.
int FindNextReplayName();
// Writes gSaveReplayHeader, gButtonMasks and the coded gReplayInputs into a
// new file under gReplayFileName: 1 when the whole file was written, else 0
// with one line said. Nothing is ever written over: when the name was taken
// meanwhile the file goes under the next free one (gReplayFileName then
// holds it), and when none is left it is not saved.
int WriteReplayFile();
// Says that no replay name is left up to KV999.REP.
void ReportNoReplayNameLeft();

// The replay folder (kReplayFolder, ".\REPLAY\") and the file name.
std::string ReplayFilePath(const char* name);

// Reads the start marker and the header of an open replay file: 0, -1 for a
// bad marker or a short header. The header's text fields are terminated
// within their own size.
int ReadReplayStart(std::FILE* file, ReplayHeader* header);
// Terminates the header's text fields within their own size.
void TerminateReplayTexts(ReplayHeader* header);
