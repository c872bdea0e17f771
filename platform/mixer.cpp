#include "platform/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/escape.h"

namespace plat {

namespace {

std::mutex gMixerLock;
std::vector<AudioSource*> gSources;  // guarded by gMixerLock
std::vector<float> gMixBuffer;       // guarded by gMixerLock
int gMixerStarts = 0;                // window thread only
SDL_AudioDeviceID gDevice = 0;
std::atomic<uint32_t> gMasterValue{kMasterVolumeMax};

// The sum of many sounds can pass full scale. A peak limiter keeps 1 dB of
// headroom below it: where a frame would pass the ceiling its gain drops at
// once to just reach it, and afterwards recovers smoothly to 1. Below the
// ceiling nothing is changed, so quiet passages keep their level and never
// pump, and a single sound plays exactly as loud as it is.
constexpr float kCeiling = 0.8912509f;    // -1 dBFS
constexpr float kReleaseSeconds = 0.15f;  // time constant of the recovery
float gLimiterGain = 1.0f;                // guarded by gMixerLock

float ReleaseStep() {
  static const float step = 1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(kMixRate)));
  return step;
}

// Sums every source into gMixBuffer and writes it out at the master gain.
void MixLocked(int16_t* out, int frames) {
  const size_t count = static_cast<size_t>(frames) * kMixChannels;
  if (gMixBuffer.size() < count) gMixBuffer.resize(count);
  float* mix = gMixBuffer.data();
  std::fill(mix, mix + count, 0.0f);
  for (AudioSource* source : gSources) source->Mix(mix, frames);
  const float gain = static_cast<float>(gMasterValue.load()) / static_cast<float>(kMasterVolumeMax);
  const float release = ReleaseStep();
  for (size_t frame = 0; frame < static_cast<size_t>(frames); ++frame) {
    float* f = mix + frame * kMixChannels;
    float peak = 0.0f;
    for (int c = 0; c < kMixChannels; ++c) {
      f[c] *= gain;
      peak = std::max(peak, std::fabs(f[c]));
    }
    // Both channels share one gain, so the stereo picture stays put.
    const float wanted = peak > kCeiling ? kCeiling / peak : 1.0f;
    if (wanted < gLimiterGain) {
      gLimiterGain = wanted;
    } else {
      gLimiterGain += (wanted - gLimiterGain) * release;
    }
    for (int c = 0; c < kMixChannels; ++c) {
      const float v = std::clamp(f[c] * gLimiterGain * 32767.0f, -32767.0f, 32767.0f);
      out[frame * kMixChannels + static_cast<size_t>(c)] = static_cast<int16_t>(v);
    }
  }
}

void SDLCALL AudioCallback(void*, Uint8* stream, int length) {
  std::lock_guard<std::mutex> lock(gMixerLock);
  MixLocked(reinterpret_cast<int16_t*>(stream), length / static_cast<int>(sizeof(int16_t) * kMixChannels));
}

// Stops the device's thread, which mixes from the data here. Also called at
// exit, however the program ends (a library's exit, say): exit calls it
// before it destroys what was made before the device opened.
void CloseDevice() {
  if (gDevice == 0) return;
  SDL_CloseAudioDevice(gDevice);
  gDevice = 0;
}

}  // namespace

std::mutex& MixerLock() { return gMixerLock; }

bool StartMixer() {
  if (gMixerStarts > 0) {
    ++gMixerStarts;
    return true;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver == nullptr || std::strcmp(driver, "dummy") != 0) {
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = kMixChannels;
    want.samples = 1024;
    want.callback = AudioCallback;
    SDL_AudioSpec have{};
    gDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (gDevice == 0) {
      // Once a run: the CD player's start tries again after the sounds'.
      // Where the system makes no more threads, SDL says it could not make
      // the device's.
      static bool said = false;
      if (!said) std::fprintf(stderr, "audio: no output device: %s\n", EscapeControls(SDL_GetError()).c_str());
      said = true;
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    static const bool watched = std::atexit(CloseDevice) == 0;
    (void)watched;
    SDL_PauseAudioDevice(gDevice, 0);
  }
  gMixerStarts = 1;
  return true;
}

void StopMixer() {
  if (gMixerStarts == 0) return;
  if (--gMixerStarts > 0) return;
  CloseDevice();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerHasDevice() { return gDevice != 0; }

void AddAudioSource(AudioSource* source) {
  std::lock_guard<std::mutex> lock(gMixerLock);
  if (std::find(gSources.begin(), gSources.end(), source) == gSources.end()) gSources.push_back(source);
}

void RemoveAudioSource(AudioSource* source) {
  std::lock_guard<std::mutex> lock(gMixerLock);
  gSources.erase(std::remove(gSources.begin(), gSources.end(), source), gSources.end());
}

void RenderAudio(int16_t* out, int frames) {
  if (frames <= 0) return;
  std::lock_guard<std::mutex> lock(gMixerLock);
  MixLocked(out, frames);
}

MixerDevice* MixerDevice::Open(int index) { return index == 0 ? new MixerDevice() : nullptr; }

bool MixerDevice::ReadCapabilities(char* name, int nameSize) {
  if (name == nullptr || nameSize <= 0) return false;
  std::snprintf(name, static_cast<size_t>(nameSize), "%s", "Master mixer");
  return true;
}

bool MixerDevice::FindMasterVolumeControl(VolumeControl* out) {
  *out = {kMasterVolumeControlId, 0, kMasterVolumeMax};
  return true;
}

bool MixerDevice::GetControlValue(uint32_t controlId, uint32_t* value) {
  if (controlId != kMasterVolumeControlId) return false;
  *value = gMasterValue.load();
  return true;
}

bool MixerDevice::SetControlValue(uint32_t controlId, uint32_t value) {
  if (controlId != kMasterVolumeControlId || value > kMasterVolumeMax) return false;
  gMasterValue.store(value);
  return true;
}

}  // namespace plat
