// CD audio and the master volume.
#pragma once

#include <cstdint>

extern int32_t gCurrentCdTrack;

int OpenMixer();
void RestoreMasterVolume();
int OpenCdAudio();
void CloseCdAudio();
void PlayCdTrack(int32_t track);
