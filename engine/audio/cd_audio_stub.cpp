// Stand-in for CD audio and the master volume until they land: no drive.
#include "engine/audio/cd_audio.h"

int PlayCdTrack(int) { return 1; }
void StopCdAudio() {}
int SetMasterVolume(int) { return 0; }
void RestoreMasterVolume() {}
