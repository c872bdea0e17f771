#include "platform/audio.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fluidsynth.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/file_bytes.h"
#include "platform/files.h"
#include "platform/load_queue.h"
#include "platform/midi_song.h"
#include "platform/mixer.h"

namespace plat {

namespace {

constexpr const char* kSoundFontPath = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int64_t kWaveBeatFrames = kMixRate / 2;  // a wave has no tempo: 120 beats a minute
constexpr float kSynthGain = 0.5f;
constexpr size_t kVoiceCapacity = 4096;

void WarnOnce(bool* warned, const char* text) {
  if (*warned) return;
  *warned = true;
  std::fprintf(stderr, "audio: %s\n", text);
}

}  // namespace

struct SegmentData {
  bool midi = false;
  MidiSong song;  // a MIDI segment
  // A wave at the mix rate: interleaved stereo, or a single channel where
  // both channels are the same (a mono file), which the mixer adds to both.
  std::vector<float> samples;
  int channels = kMixChannels;
  int64_t waveFrames = 0;
  bool standardMidiFile = false;
  uint32_t repeats = 0;
  // A wave's conversion to the mix format runs on the load queue; the
  // segment waits for it before it first plays or goes.
  std::future<void> converting;

  ~SegmentData() { WaitConverted(); }
  void WaitConverted() {
    if (converting.valid()) converting.get();
  }

  int64_t Length() const { return midi ? song.lengthFrames : waveFrames; }
  // The first beat at or after `position`, no later than the end.
  int64_t NextBeat(int64_t position) const {
    if (midi) return song.NextBeatFrame(position);
    const int64_t beat = (position + kWaveBeatFrames - 1) / kWaveBeatFrames * kWaveBeatFrames;
    return std::min(beat, waveFrames);
  }
};

// ---- Segment -------------------------------------------------------------------

bool Segment::IsMidi() const { return data_->midi; }

bool Segment::SetStandardMidiFile() {
  if (!data_->midi) return false;
  data_->standardMidiFile = true;
  return true;
}

bool Segment::SetLoopPoints(uint32_t start, uint32_t end) {
  if (start != 0 || end != 0) {
    static bool warned = false;
    WarnOnce(&warned, "only whole-segment loops are supported");
    return false;
  }
  return true;
}

bool Segment::SetRepeats(uint32_t repeats) {
  data_->repeats = repeats;
  return true;
}

uint32_t Segment::Repeats() const { return data_->repeats; }

int64_t Segment::LengthFrames() const {
  data_->WaitConverted();
  return data_->Length();
}

// ---- Performance state ---------------------------------------------------------

class Performance::State : public AudioSource {
 public:
  struct Voice {
    Segment* segment;
    int64_t position;
    uint32_t repeatsLeft;
  };
  struct Song {
    Segment* segment = nullptr;
    int64_t start = 0;  // mixer frame of the current pass's first frame
    uint32_t repeatsLeft = 0;
    size_t nextEvent = 0;
  };

  // Effects start from the game's frames: room for far more at once than
  // real time ever has (a run faster than real time, as the benchmark's,
  // piles them up), so that starting one does not allocate.
  State() { voices_.reserve(kVoiceCapacity); }
  ~State() override { ReleaseSynth(); }

  // The sound font takes a good part of a second to load: it loads on the
  // load queue, and a song waits for it before it starts. A missing font
  // fails here at once.
  bool EnsureSynth() {
    if (synthLoading_.valid() || synth_ != nullptr) return true;
    std::FILE* font = std::fopen(kSoundFontPath, "rb");
    if (font == nullptr) {
      ReportMissingFont();
      return false;
    }
    std::fclose(font);
    // The settings are made here, on the window thread, and only the synth
    // and its font on the load queue: making settings asks SDL for its audio
    // devices, and closing the mixer frees SDL's list of them.
    fluid_settings_t* settings = NewSynthSettings();
    if (settings == nullptr) return true;  // songs play silent
    synthLoading_ = QueueSoundLoad([this, settings] { LoadSynth(settings); });
    return true;
  }

  // Waits for the font's load and hands the synth it made to the mixer.
  void WaitSynth() {
    if (!synthLoading_.valid()) return;
    synthLoading_.get();
    std::lock_guard<std::mutex> lock(MixerLock());
    settings_ = loaded_.settings;
    synth_ = loaded_.synth;
    loaded_ = {};
  }

  static void ReportMissingFont() { std::fprintf(stderr, "audio: cannot load the sound font %s\n", kSoundFontPath); }

  static fluid_settings_t* NewSynthSettings() {
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    fluid_settings_t* settings = new_fluid_settings();
    if (settings == nullptr) return nullptr;
    fluid_settings_setnum(settings, "synth.sample-rate", kMixRate);
    fluid_settings_setnum(settings, "synth.gain", kSynthGain);
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_settings_setint(settings, "synth.polyphony", 256);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    return settings;
  }

  // Runs on the load queue; takes over `settings`. What it makes stays in
  // loaded_ until WaitSynth takes it.
  void LoadSynth(fluid_settings_t* settings) {
    // The font's samples load in parallel when OpenMP may use every core;
    // one thread loads them sooner on a busy machine and starts no others.
    using SetThreadCount = void (*)(int);
    if (auto setThreads = reinterpret_cast<SetThreadCount>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) {
      setThreads(1);
    }
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (synth == nullptr || fluid_synth_sfload(synth, kSoundFontPath, 1) == FLUID_FAILED) {
      if (synth != nullptr) delete_fluid_synth(synth);
      delete_fluid_settings(settings);
      ReportMissingFont();
      return;
    }
    loaded_ = {settings, synth};
  }

  void ReleaseSynth() {
    WaitSynth();
    fluid_synth_t* synth;
    fluid_settings_t* settings;
    {
      std::lock_guard<std::mutex> lock(MixerLock());
      synth = synth_;
      settings = settings_;
      synth_ = nullptr;
      settings_ = nullptr;
    }
    if (synth != nullptr) delete_fluid_synth(synth);
    if (settings != nullptr) delete_fluid_settings(settings);
  }

  // Everything below runs with the mixer lock held.

  void PlaySecondary(Segment* segment) {
    if (segment->data_->midi) {
      static bool warned = false;
      WarnOnce(&warned, "songs cannot play as effects");
      return;
    }
    voices_.push_back({segment, 0, segment->data_->repeats});
  }

  void PlayPrimary(Segment* segment, bool onBeat) {
    int64_t at = clock_;
    if (onBeat && song_.segment != nullptr) {
      at = song_.start + song_.segment->data_->NextBeat(clock_ - song_.start);
    }
    pending_ = segment;
    pendingFrame_ = std::max(at, clock_);
  }

  void Stop(const Segment* segment) {
    if (segment == nullptr) {
      voices_.clear();
      pending_ = nullptr;
      song_ = Song{};
      if (synth_ != nullptr) fluid_synth_all_sounds_off(synth_, -1);
      return;
    }
    voices_.erase(
        std::remove_if(voices_.begin(), voices_.end(), [segment](const Voice& v) { return v.segment == segment; }),
        voices_.end());
    if (pending_ == segment) pending_ = nullptr;
    if (song_.segment == segment) {
      song_ = Song{};
      if (synth_ != nullptr) fluid_synth_all_sounds_off(synth_, -1);
    }
  }

  void Mix(float* out, int frames) override {
    int done = 0;
    while (done < frames) {
      const int64_t now = clock_ + done;
      RunSongUntil(now);
      const int64_t next = std::min<int64_t>(clock_ + frames, NextSongFrame());
      const int n = static_cast<int>(next - now);
      RenderSong(out + static_cast<size_t>(done) * kMixChannels, n, now);
      done += n;
    }
    MixVoices(out, frames);
    clock_ += frames;
  }

  std::vector<Segment*> downloaded;  // window thread only

 private:
  void Send(const MidiEvent& e) {
    if (synth_ == nullptr) return;
    const int channel = e.status & 0x0F;
    // clang-format off
    switch (e.status & 0xF0) {
      case 0x80: fluid_synth_noteoff(synth_, channel, e.data1); break;
      case 0x90: fluid_synth_noteon(synth_, channel, e.data1, e.data2); break;
      case 0xA0: fluid_synth_key_pressure(synth_, channel, e.data1, e.data2); break;
      case 0xB0: fluid_synth_cc(synth_, channel, e.data1, e.data2); break;
      case 0xC0: fluid_synth_program_change(synth_, channel, e.data1); break;
      case 0xD0: fluid_synth_channel_pressure(synth_, channel, e.data1); break;
      case 0xE0: fluid_synth_pitch_bend(synth_, channel, e.data1 | e.data2 << 7); break;
      default: break;
    }
    // clang-format on
  }

  // A new song starts from the General MIDI defaults; the old one's notes are released.
  void ResetChannels() {
    if (synth_ == nullptr) return;
    fluid_synth_all_notes_off(synth_, -1);
    for (int channel = 0; channel < 16; ++channel) {
      fluid_synth_cc(synth_, channel, 121, 0);  // reset all controllers
      fluid_synth_program_change(synth_, channel, 0);
      fluid_synth_pitch_bend(synth_, channel, 8192);
    }
  }

  // Applies everything due at `now`: a waiting song, the song's events, its end or loop.
  void RunSongUntil(int64_t now) {
    for (;;) {
      if (pending_ != nullptr && pendingFrame_ <= now) {
        ResetChannels();
        song_ = Song{pending_, pendingFrame_, pending_->data_->repeats, 0};
        pending_ = nullptr;
        continue;
      }
      if (song_.segment == nullptr) return;
      const SegmentData& data = *song_.segment->data_;
      if (data.midi) {
        const std::vector<MidiEvent>& events = data.song.events;
        while (song_.nextEvent < events.size() && song_.start + events[song_.nextEvent].frame <= now) {
          Send(events[song_.nextEvent++]);
        }
      }
      const int64_t length = data.Length();
      if (song_.start + length > now) return;
      if (synth_ != nullptr) fluid_synth_all_notes_off(synth_, -1);
      if (song_.repeatsLeft == 0 || length <= 0) {
        song_ = Song{};
        return;
      }
      if (song_.repeatsLeft != kRepeatForever) --song_.repeatsLeft;
      song_.start += length;
      song_.nextEvent = 0;
    }
  }

  int64_t NextSongFrame() const {
    int64_t next = INT64_MAX;
    if (pending_ != nullptr) next = pendingFrame_;
    if (song_.segment != nullptr) {
      const SegmentData& data = *song_.segment->data_;
      next = std::min(next, song_.start + data.Length());
      if (data.midi && song_.nextEvent < data.song.events.size()) {
        next = std::min(next, song_.start + data.song.events[song_.nextEvent].frame);
      }
    }
    return next;
  }

  void RenderSong(float* out, int frames, int64_t now) {
    if (synth_ != nullptr) {
      left_.resize(static_cast<size_t>(frames));
      right_.resize(static_cast<size_t>(frames));
      fluid_synth_write_float(synth_, frames, left_.data(), 0, 1, right_.data(), 0, 1);
      for (int i = 0; i < frames; ++i) {
        out[2 * i] += left_[static_cast<size_t>(i)];
        out[2 * i + 1] += right_[static_cast<size_t>(i)];
      }
    }
    if (song_.segment != nullptr && !song_.segment->data_->midi) {
      const SegmentData& data = *song_.segment->data_;
      const int64_t from = now - song_.start;
      AddWave(data, from, std::min<int64_t>(frames, data.waveFrames - from), out);
    }
  }

  // Adds `count` frames of a wave from frame `from` on to the mix.
  static void AddWave(const SegmentData& data, int64_t from, int64_t count, float* out) {
    const float* in = data.samples.data() + from * data.channels;
    if (data.channels == 1) {
      for (int64_t i = 0; i < count; ++i) {
        out[2 * i] += in[i];
        out[2 * i + 1] += in[i];
      }
      return;
    }
    for (int64_t i = 0; i < count * kMixChannels; ++i) out[i] += in[i];
  }

  void MixVoices(float* out, int frames) {
    for (size_t v = 0; v < voices_.size();) {
      Voice& voice = voices_[v];
      const SegmentData& data = *voice.segment->data_;
      int done = 0;
      bool finished = data.waveFrames <= 0;
      while (!finished && done < frames) {
        const int64_t count = std::min<int64_t>(frames - done, data.waveFrames - voice.position);
        AddWave(data, voice.position, count, out + static_cast<size_t>(done) * kMixChannels);
        done += static_cast<int>(count);
        voice.position += count;
        if (voice.position >= data.waveFrames) {
          if (voice.repeatsLeft == 0) {
            finished = true;
          } else {
            if (voice.repeatsLeft != kRepeatForever) --voice.repeatsLeft;
            voice.position = 0;
          }
        }
      }
      if (finished) {
        voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(v));
      } else {
        ++v;
      }
    }
  }

  // The synth the songs play on: written by the window thread with the mixer
  // lock held, so the window thread reads it without.
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  // The font's load, until WaitSynth has waited on it (window thread only),
  // and what the load makes, the load queue's until then.
  std::future<void> synthLoading_;
  struct LoadedSynth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
  } loaded_;
  std::vector<Voice> voices_;
  Song song_;
  Segment* pending_ = nullptr;
  int64_t pendingFrame_ = 0;
  int64_t clock_ = 0;  // mixer frame of the next frame to render
  std::vector<float> left_, right_;

 public:
  bool mixing = false;  // added to the mixer
};

// ---- Segment download ------------------------------------------------------------

Segment::~Segment() {
  if (downloadedTo_ != nullptr) Unload(downloadedTo_);
  delete data_;
}

bool Segment::Download(Performance* performance) {
  if (performance == nullptr) return false;
  if (downloadedTo_ == performance) return true;
  if (downloadedTo_ != nullptr) return false;  // one performance at a time
  if (data_->midi && !performance->state_->EnsureSynth()) return false;
  downloadedTo_ = performance;
  performance->state_->downloaded.push_back(this);
  return true;
}

bool Segment::Unload(Performance* performance) {
  if (performance == nullptr || downloadedTo_ != performance) return false;
  {
    std::lock_guard<std::mutex> lock(MixerLock());
    performance->state_->Stop(this);
  }
  auto& list = performance->state_->downloaded;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  downloadedTo_ = nullptr;
  return true;
}

// ---- Loader ----------------------------------------------------------------------

namespace {

uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// True when every chunk after the "WAVE" tag lies inside the file: a length
// that runs past its end would have the decoder allocate for bytes that are
// not there. The pad byte of an odd last chunk may be missing.
bool WaveChunksFit(const uint8_t* bytes, size_t size) {
  size_t at = 12;
  while (size - at >= 8) {
    const uint64_t length = ReadLe32(bytes + at + 4);
    if (length > size - at - 8) return false;
    at += 8 + static_cast<size_t>(length);
    if (length % 2 != 0 && at < size) ++at;
  }
  return true;
}

// Converts a wave's samples (SDL's buffer of `length` bytes, freed here) to
// the mix format; a wave whose channels are all the same keeps one of them.
void ConvertWave(SegmentData* data, SDL_AudioCVT cvt, Uint8* buffer, Uint32 length) {
  std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(std::max(1, cvt.len_mult)));
  std::memcpy(work.data(), buffer, length);
  SDL_FreeWAV(buffer);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(length);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return;  // plays as silence
  const size_t converted = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : length;
  // Samples shorter than one whole frame make a sound of no length too.
  const size_t frames = converted / (sizeof(float) * kMixChannels);
  const auto* stereo = reinterpret_cast<const float*>(work.data());
  bool mono = true;
  for (size_t i = 0; i < frames && mono; ++i)
    mono = std::memcmp(&stereo[2 * i], &stereo[2 * i + 1], sizeof(float)) == 0;
  data->channels = mono ? 1 : kMixChannels;
  data->samples.resize(frames * static_cast<size_t>(data->channels));
  if (mono) {
    for (size_t i = 0; i < frames; ++i) data->samples[i] = stereo[2 * i];
  } else if (frames > 0) {
    std::memcpy(data->samples.data(), stereo, data->samples.size() * sizeof(float));
  }
  data->waveFrames = static_cast<int64_t>(frames);
}

SegmentData* DecodeWave(const void* bytes, size_t size) {
  if (!WaveChunksFit(static_cast<const uint8_t*>(bytes), size)) return nullptr;
  SDL_AudioSpec spec{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
  if (rw == nullptr || SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length) == nullptr) return nullptr;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, kMixChannels, kMixRate) < 0) {
    SDL_FreeWAV(buffer);
    return nullptr;
  }
  if (length == 0) {
    // An empty data chunk: a sound of no length, which plays as silence.
    SDL_FreeWAV(buffer);
    return new SegmentData();
  }
  auto* data = new SegmentData();
  data->converting = QueueSoundLoad([data, cvt, buffer, length] { ConvertWave(data, cvt, buffer, length); });
  return data;
}

}  // namespace

Loader::Loader() { HoldSoundLoading(); }

Loader::~Loader() { ReleaseSoundLoading(); }

bool Loader::SetSearchDirectory(const char* directory) {
  if (directory == nullptr) return false;
  std::string_view trimmed(directory);
  while (!trimmed.empty() && (trimmed.back() == '\\' || trimmed.back() == '/')) trimmed.remove_suffix(1);
  const std::string dir = trimmed.empty() ? std::string(".") : std::string(trimmed);
  std::error_code error;
  if (!std::filesystem::is_directory(ResolvePath(dir.c_str()), error)) return false;
  directory_ = dir;
  return true;
}

Segment* Loader::LoadSegmentFromMemory(const void* data, size_t size) {
  if (data == nullptr || size < 12 || size > 0x7FFFFFFF) return nullptr;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (std::memcmp(bytes, "MThd", 4) == 0) {
    auto* segment = new SegmentData();
    segment->midi = true;
    if (!ParseMidiSong(bytes, size, kMixRate, &segment->song)) {
      delete segment;
      return nullptr;
    }
    return new Segment(segment);
  }
  if (std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0) {
    SegmentData* segment = DecodeWave(data, size);
    return segment != nullptr ? new Segment(segment) : nullptr;
  }
  return nullptr;
}

Segment* Loader::LoadSegmentFromFile(const char* name) {
  if (name == nullptr) return nullptr;
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes((directory_ + "\\" + name).c_str(), &bytes)) return nullptr;
  return LoadSegmentFromMemory(bytes.data(), bytes.size());
}

// ---- Performance -----------------------------------------------------------------

Performance::Performance() : state_(new State()) { HoldSoundLoading(); }

Performance* Performance::Create() { return new Performance(); }

Performance::~Performance() {
  CloseDown();
  for (Segment* segment : state_->downloaded) segment->downloadedTo_ = nullptr;
  delete state_;
  ReleaseSoundLoading();
}

bool Performance::InitAudio(int channels) {
  if (channels <= 0) return false;
  if (state_->mixing) return true;
  if (!StartMixer()) return false;
  AddAudioSource(state_);
  state_->mixing = true;
  return true;
}

AudioPath* Performance::GetDefaultAudioPath() { return state_->mixing ? new AudioPath(0) : nullptr; }

AudioPath* Performance::CreateStereoAudioPath(int channels) {
  return state_->mixing && channels > 0 ? new AudioPath(1) : nullptr;
}

bool Performance::PlaySegment(Segment* segment, uint32_t flags, AudioPath*) {
  if (segment == nullptr || segment->downloadedTo_ != this || !state_->mixing) return false;
  segment->data_->WaitConverted();
  if (segment->data_->midi) state_->WaitSynth();
  std::lock_guard<std::mutex> lock(MixerLock());
  if ((flags & kPlaySecondary) != 0) {
    state_->PlaySecondary(segment);
  } else {
    state_->PlayPrimary(segment, (flags & kPlayOnBeat) != 0);
  }
  return true;
}

bool Performance::Stop(Segment* segment) {
  std::lock_guard<std::mutex> lock(MixerLock());
  state_->Stop(segment);
  return true;
}

bool Performance::CloseDown() {
  if (!state_->mixing) return true;
  Stop(nullptr);
  RemoveAudioSource(state_);
  StopMixer();
  state_->mixing = false;
  state_->ReleaseSynth();
  return true;
}

}  // namespace plat
