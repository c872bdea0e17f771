// Stand-in for CD audio and the master volume until they land: no mixer, no drive.
#include "engine/audio/cd_audio.h"

int32_t gCurrentCdTrack = 0;

int OpenMixer() { return 0; }
int OpenCdAudio() { return 0; }
void CloseCdAudio() {}
int PlayCdTrack(int) { return 1; }
void StopCdAudio() {}
int SetMasterVolume(int) { return 0; }
void RestoreMasterVolume() {}
