// The demo input stream: the attract demo's recorded input words, and the
// developer recording of a new stream.
#pragma once

// The next word of the playback copy; 0 once it is exhausted.
void ReadDemoInput(int* word);
// Appends one word to the recording file.
void WriteDemoInput(const int* word);
// Opens the stream for the demo mode in force; closes it again.
void OpenDemoStream();
void CloseDemoStream();
