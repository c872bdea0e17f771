// The one mixer every sound of the program goes through: effects and songs of
// the performance and the CD player are sources summed in one audio callback,
// then scaled by the master volume. The master volume is our own, so fading it
// never touches the volume of other programs.
//
// With SDL's dummy audio driver no device is opened: nothing plays by itself,
// and RenderAudio advances the mix by exactly the frames asked for.
#pragma once

#include <cstdint>
#include <mutex>

namespace plat {

constexpr int kMixRate = 44100;  // frames a second
constexpr int kMixChannels = 2;  // interleaved left, right

// Something the mixer sums. Mix is called with the mixer lock held, from the
// audio thread or from RenderAudio.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Adds `frames` stereo frames to `out` (interleaved floats, full scale 1.0).
  virtual void Mix(float* out, int frames) = 0;
};

// The lock that guards every source's playing state against the callback.
std::mutex& MixerLock();

// Counted: the first start opens the output, the last stop closes it.
bool StartMixer();
void StopMixer();
// A device plays the mix in real time (false with the dummy driver or when stopped).
bool MixerHasDevice();

// Add and remove take the lock themselves.
void AddAudioSource(AudioSource* source);
void RemoveAudioSource(AudioSource* source);

// Mixes `frames` frames of every source into `out` (interleaved 16-bit
// stereo) with the master gain applied and a peak limiter that holds the
// mix below -1 dBFS (it only acts on louder peaks).
void RenderAudio(int16_t* out, int frames);

// ---- Master volume ---------------------------------------------------------
// The mixer device, shaped after a system mixer with one destination line (the
// speakers) whose volume control is the master gain.

struct VolumeControl {
  uint32_t id;
  uint32_t minimum;
  uint32_t maximum;
};

class MixerDevice {
 public:
  // Only device 0 exists; nullptr for any other index.
  static MixerDevice* Open(int index);
  // The device's name; false when it cannot be read.
  bool ReadCapabilities(char* name, int nameSize);
  // The volume control of the speakers line.
  bool FindMasterVolumeControl(VolumeControl* out);
  bool GetControlValue(uint32_t controlId, uint32_t* value);
  bool SetControlValue(uint32_t controlId, uint32_t value);

 private:
  MixerDevice() = default;
};

constexpr uint32_t kMasterVolumeControlId = 1;
constexpr uint32_t kMasterVolumeMax = 65535;  // the control runs 0 .. this; full at start-up

}  // namespace plat
