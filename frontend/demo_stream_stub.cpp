// Stand-in for the demo stream until its own module lands: playback yields no
// buttons and recording writes nothing.
#include "frontend/demo_stream.h"

void ReadDemoInput(int* word) { *word = 0; }
void WriteDemoInput(const int*) {}
void OpenDemoStream() {}
void CloseDemoStream() {}
