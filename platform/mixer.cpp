#include "platform/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace plat {

namespace {

std::mutex gMixerLock;
std::vector<AudioSource*> gSources;  // guarded by gMixerLock
std::vector<float> gMixBuffer;       // guarded by gMixerLock
int gMixerStarts = 0;                // window thread only
SDL_AudioDeviceID gDevice = 0;
std::atomic<uint32_t> gMasterValue{kMasterVolumeMax};

// Sums every source into gMixBuffer and writes it out at the master gain.
void MixLocked(int16_t* out, int frames) {
  const size_t count = static_cast<size_t>(frames) * kMixChannels;
  if (gMixBuffer.size() < count) gMixBuffer.resize(count);
  float* mix = gMixBuffer.data();
  std::fill(mix, mix + count, 0.0f);
  for (AudioSource* source : gSources) source->Mix(mix, frames);
  const float gain = static_cast<float>(gMasterValue.load()) / static_cast<float>(kMasterVolumeMax);
  for (size_t i = 0; i < count; ++i) {
    float v = mix[i] * gain * 32767.0f;
    v = std::clamp(v, -32768.0f, 32767.0f);
    out[i] = static_cast<int16_t>(v);
  }
}

void SDLCALL AudioCallback(void*, Uint8* stream, int length) {
  std::lock_guard<std::mutex> lock(gMixerLock);
  MixLocked(reinterpret_cast<int16_t*>(stream),
            length / static_cast<int>(sizeof(int16_t) * kMixChannels));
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
      std::fprintf(stderr, "audio: no output device: %s\n", SDL_GetError());
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    SDL_PauseAudioDevice(gDevice, 0);
  }
  gMixerStarts = 1;
  return true;
}

void StopMixer() {
  if (gMixerStarts == 0) return;
  if (--gMixerStarts > 0) return;
  if (gDevice != 0) {
    SDL_CloseAudioDevice(gDevice);
    gDevice = 0;
  }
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
