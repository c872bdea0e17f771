// CD audio and the master volume.
#pragma once

#include <cstdint>

extern int32_t gCurrentCdTrack;

int OpenMixer();
int OpenCdAudio();
void CloseCdAudio();
int PlayCdTrack(int track);
void StopCdAudio();
int SetMasterVolume(int level);
void RestoreMasterVolume();
