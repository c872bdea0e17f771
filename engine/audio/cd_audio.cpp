/*
 * Plays CD tracks through one global device and scales the mixer's master volume to and from
 * 0..255. The CD half and the mixer half share no state. OpenMixer has to succeed first for the
 * volume calls to work: it finds the control and records the start-up level, which SetMasterVolume
 * then uses as its ceiling.
 */
#include "engine/audio/cd_audio.h"

#include <string>

#include "engine/system/frame_state.h"
#include "platform/cdaudio.h"
#include "platform/mixer.h"

plat::CdDevice* gCdDevice = nullptr;
int32_t gCdOpen = 0;
int32_t gCdTrackCount = 0;
int32_t gCurrentCdTrack = 0;

plat::MixerDevice* gMixer = nullptr;
uint32_t gVolumeControlId = kNoVolumeControl;
uint32_t gVolumeMin = 0;
uint32_t gVolumeMax = 0;
int32_t gStartVolume = 0;
int32_t gStartVolumeRead = 0;

namespace {

std::string gCdSource;  // empty: the system's drive

void CloseCdDevice() {
  delete gCdDevice;
  gCdDevice = nullptr;
  gCdOpen = 0;
}

// MCI-style track positions carry the track number in one byte.
int TrackByte(int track) { return static_cast<uint8_t>(track); }

}  // namespace

// Only stores the name; it takes effect at the next OpenCdAudio.
void SetCdAudioSource(const char* source) { gCdSource = source != nullptr ? source : ""; }

int OpenCdAudio() {
  gCdDevice = plat::CdDevice::Open(gCdSource.empty() ? nullptr : gCdSource.c_str());
  if (gCdDevice == nullptr) {
    gCdOpen = 0;
    return 0;
  }
  gCdOpen = 1;
  if (!gCdDevice->SetTimeFormat(plat::CdTimeFormat::kTrackMinuteSecondFrame) ||
      !gCdDevice->SetTimeFormat(plat::CdTimeFormat::kTrackMinuteSecondFrame)) {
    CloseCdDevice();
    return 0;
  }
  int count = 0;
  if (!gCdDevice->GetTrackCount(&count)) {
    CloseCdDevice();
    gCdTrackCount = 0;
    return 0;
  }
  gCdTrackCount = count;
  return 1;
}

void CloseCdAudio() {
  if (gCdOpen != 0) CloseCdDevice();
}

int PlayCdTrack(int track) {
  // Recorded before any check, so the requested track is known even when the device is closed or
  // the number is too high.
  gCurrentCdTrack = track;
  if (gCdOpen == 0) return 1;
  bool played;
  // On a disc of 5 tracks, track 3 plays up to the start of 4, track 5 plays with end 0, and track
  // 6 does nothing and still returns 1.
  if (track < gCdTrackCount) {
    played = gCdDevice->Play(TrackByte(track), TrackByte(track + 1), gWindow);
  } else if (track == gCdTrackCount) {
    played = gCdDevice->Play(TrackByte(track), 0, gWindow);  // the last track: to the end of the disc
  } else {
    return 1;
  }
  return played ? 1 : 0;
}

void StopCdAudio() {
  if (gCdOpen != 0) gCdDevice->Stop();
}

int OpenMixer() {
  if (gMixer != nullptr) return 1;
  gMixer = plat::MixerDevice::Open(0);
  if (gMixer == nullptr) return 0;
  char name[32];
  if (!gMixer->ReadCapabilities(name, sizeof name)) {
    delete gMixer;
    gMixer = nullptr;
    return 0;
  }
  FindMasterVolumeControl();
  int volume = 0;
  // A volume that can't be read doesn't fail the opening, but gStartVolumeRead stays 0 and
  // SetMasterVolume then refuses each call.
  if (GetMasterVolume(&volume) != 0) {
    gStartVolume = volume;
    gStartVolumeRead = 1;
  }
  return 1;
}

int FindMasterVolumeControl() {
  // The bounds are stored together with the id, so a known id means the search is already done.
  if (gVolumeControlId != kNoVolumeControl) return gVolumeMax > gVolumeMin ? 1 : 0;
  if (gMixer == nullptr) return 0;
  plat::VolumeControl control;
  // A control without a range cannot be scaled: refused, searched again next time.
  if (!gMixer->FindMasterVolumeControl(&control) || control.maximum <= control.minimum) return 0;
  gVolumeControlId = control.id;
  gVolumeMin = control.minimum;
  gVolumeMax = control.maximum;
  return 1;
}

int GetMasterVolume(int* out) {
  if (FindMasterVolumeControl() == 0) return 0;
  uint32_t value = 0;
  if (!gMixer->GetControlValue(gVolumeControlId, &value)) return 0;
  // Half the range is added to round to nearest: with bounds 0..65535, a value of 32768 gives 128.
  // The range can't be 0, because FindMasterVolumeControl refuses such a control.
  const uint32_t range = gVolumeMax - gVolumeMin;
  *out = static_cast<int>(((value - gVolumeMin) * 255u + range / 2) / range);
  return 1;
}

int SetMasterVolume(int level) {
  // The ceiling is inclusive, which is what lets RestoreMasterVolume set the start-up level
  // itself.
  if (gStartVolumeRead == 0 || level > gStartVolume) return 0;
  if (FindMasterVolumeControl() == 0) return 0;
  const uint32_t value = static_cast<uint32_t>(level) * (gVolumeMax - gVolumeMin) / 255u + gVolumeMin;
  return gMixer->SetControlValue(gVolumeControlId, value) ? 1 : 0;
}

void RestoreMasterVolume() { SetMasterVolume(gStartVolume); }

void LowerMasterVolume(int amount) {
  int volume = 0;
  if (gStartVolumeRead == 0 || GetMasterVolume(&volume) == 0) return;
  // Stops at 0: lowering 20 by 30 sets 0. A result still above the start-up level is refused, and
  // the volume stays as it was.
  SetMasterVolume(volume - amount < 0 ? 0 : volume - amount);
}
