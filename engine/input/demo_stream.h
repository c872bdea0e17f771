// The demo input stream: the attract demo plays the input words stored as
// entry 0 of the pack file, and the developer recording writes a new stream
// to replay\demo.rpl. A stream is a headerless run of little-endian int32
// input words, one per logic frame.
#pragma once

#include <cstdint>
#include <cstdio>

extern std::FILE* gDemoFile;    // the recording file, or null
extern int32_t* gDemoBuffer;    // the playback copy of pack entry 0, or null
extern int32_t* gDemoReadPos;   // the next word of the playback copy
extern int32_t gDemoBytesLeft;  // bytes of the playback copy not yet read

// Opens the stream for gDemoMode: playback reads pack entry 0 whole,
// recording starts a new replay\demo.rpl, which takes the old one's place
// when the stream is closed; off does nothing.
void OpenDemoStream();
// Frees the playback copy or closes the recording, then turns the demo off.
void CloseDemoStream();
// The next word of the playback copy; 0 once no whole word is left.
void ReadDemoInput(int* word);
// Appends one word to the recording file; nothing without one. The first
// write that fails ends the recording: said once, the old file kept, and no
// later word is written.
void WriteDemoInput(const int* word);
