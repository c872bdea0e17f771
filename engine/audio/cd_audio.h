// CD audio and the master volume.
#pragma once

int PlayCdTrack(int track);
void StopCdAudio();
int SetMasterVolume(int level);
void RestoreMasterVolume();
