// CD audio and the master volume. A CD track plays from its start to the
// start of the next (the last one to the end of the disc) and starts again
// when the window receives the CD notice of its end. The master volume is the
// mixer's; the closing fades lower it and it never goes above the level found
// at start-up. Volume levels here run 0..255, mapped linearly onto the
// control's bounds.
#pragma once

#include <cstdint>

namespace plat {
class CdDevice;
class MixerDevice;
}  // namespace plat

extern plat::CdDevice* gCdDevice;  // the open CD device, null when closed
extern int32_t gCdOpen;            // 0/1
extern int32_t gCdTrackCount;      // tracks on the disc; 0 when none or unreadable
extern int32_t gCurrentCdTrack;    // the track last asked for; replayed on its notice

extern plat::MixerDevice* gMixer;  // mixer device 0, opened once
extern uint32_t gVolumeControlId;  // the master volume control; 0xFFFFFFFF until found
extern uint32_t gVolumeMin;
extern uint32_t gVolumeMax;
extern int32_t gStartVolume;      // the master volume at start-up, 0..255
extern int32_t gStartVolumeRead;  // 1 once gStartVolume holds a value read from the mixer

constexpr uint32_t kNoVolumeControl = 0xFFFFFFFFu;

// 1, or 0 when the device or the track count is unavailable.
int OpenCdAudio();
void CloseCdAudio();
// 1 when played or when there is nothing to do, 0 when the device refused.
int PlayCdTrack(int track);
// Stops playback; the stopped track is not repeated.
void StopCdAudio();
// The device OpenCdAudio opens: nullptr (the default) for the system's CD
// drive, else a drive's device name or a .cue disc image. Used by tests.
void SetCdAudioSource(const char* source);

// 1, or 0 on failure; 1 at once when already open.
int OpenMixer();
// Finds the master volume control once; 1 when it is known and usable.
int FindMasterVolumeControl();
// 1 with the current volume on the 0..255 scale, or 0.
int GetMasterVolume(int* out);
// 1 when set; 0 when refused (above the start-up level, or the start-up level
// was never read) or failed.
int SetMasterVolume(int level);
void RestoreMasterVolume();
void LowerMasterVolume(int amount);
