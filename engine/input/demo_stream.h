// The demo input stream: the attract demo plays the input words stored as
// entry 0 of the pack file, and the developer recording writes a new stream
// to demo.rpl in the replay folder. A stream is a headerless run of
// little-endian int32 input words, one per logic frame.
#pragma once

#include <cstdint>
#include <cstdio>

// The folder of the replay files and of the demo recording, as the game
// names it: every file in it is named through this one name, so that its
// saves, its list and the recording find the same folder on disc whatever
// the case of the folders there (plat::ResolvePath).
constexpr char kReplayFolder[] = ".\\REPLAY\\";

extern std::FILE* gDemoFile;    // the recording file, or null
extern int32_t* gDemoBuffer;    // the playback copy of pack entry 0, or null
extern int32_t* gDemoReadPos;   // the next word of the playback copy
extern int32_t gDemoBytesLeft;  // bytes of the playback copy not yet read

// Opens the stream for gDemoMode: playback reads pack entry 0 whole,
// recording starts a new demo.rpl in the replay folder, which takes the old
// one's place when the stream is closed; off does nothing.
void OpenDemoStream();
// Frees the playback copy or closes the recording, then turns the demo off.
void CloseDemoStream();
// The next word of the playback copy; 0 once no whole word is left.
void ReadDemoInput(int* word);
// Appends one word to the recording file; nothing without one. The first
// write that fails ends the recording: said once, the old file kept, and no
// later word is written.
void WriteDemoInput(const int* word);
