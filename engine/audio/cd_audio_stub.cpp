// Stand-in until the CD audio code lands: no mixer, no CD drive.
#include "engine/audio/cd_audio.h"

int32_t gCurrentCdTrack = 0;

int OpenMixer() { return 0; }
void RestoreMasterVolume() {}
int OpenCdAudio() { return 0; }
void CloseCdAudio() {}
void PlayCdTrack(int32_t) {}
