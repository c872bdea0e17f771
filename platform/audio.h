// The performance: sound effects and songs. A segment is one loaded sound, a
// wave (decoded at load) or a standard MIDI file (played on a General MIDI
// synthesiser). Secondary segments are effects: any number overlap, and one
// segment may overlap itself. The one primary segment is the song: a new one
// replaces the song playing on that song's next beat, and a segment set to
// repeat plays its whole length again and again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

class Performance;
struct SegmentData;

constexpr uint32_t kRepeatForever = 0xFFFFFFFFu;

class Segment {
 public:
  ~Segment();
  Segment(const Segment&) = delete;
  Segment& operator=(const Segment&) = delete;

  bool IsMidi() const;
  // Marks a MIDI segment as a standard MIDI file (General MIDI programs);
  // false for a wave.
  bool SetStandardMidiFile();
  // The looped range in the segment's ticks; (0, 0) is the whole segment, the
  // only range supported.
  bool SetLoopPoints(uint32_t start, uint32_t end);
  // Times the loop plays again after the first pass; kRepeatForever never stops.
  bool SetRepeats(uint32_t repeats);
  uint32_t Repeats() const;
  // Prepares the segment's instruments or samples on the performance; a
  // segment plays only on the performance it was downloaded to.
  bool Download(Performance* performance);
  bool Unload(Performance* performance);
  // Length of one pass in mixer frames.
  int64_t LengthFrames() const;

 private:
  friend class Loader;
  friend class Performance;
  explicit Segment(SegmentData* data) : data_(data) {}
  SegmentData* data_;
  Performance* downloadedTo_ = nullptr;
};

// Waves are converted to the mix format on the platform's load thread, which
// lives while any loader or performance does (platform/load_queue.h).
class Loader {
 public:
  Loader();
  ~Loader();
  Loader(const Loader&) = delete;
  Loader& operator=(const Loader&) = delete;

  // The directory file names are looked up in (a game path such as ".\\",
  // relative to the working directory); false when it does not exist.
  bool SetSearchDirectory(const char* directory);
  // A wave ("RIFF"/"WAVE") or a standard MIDI file ("MThd"); nullptr when the
  // bytes are neither or do not decode. The bytes are copied.
  Segment* LoadSegmentFromMemory(const void* data, size_t size);
  // The file of that name (back slashes allowed) under the search directory.
  Segment* LoadSegmentFromFile(const char* name);

 private:
  std::string directory_ = ".";
};

// Where a segment plays. The music has its own path; the effects share the
// default one.
class AudioPath {
 private:
  friend class Performance;
  explicit AudioPath(int id) : id_(id) {}
  int id_;
};

enum PlayFlags : uint32_t {
  kPlayPrimary = 0,
  kPlaySecondary = 1,  // an effect: starts at once, beside everything else
  kPlayOnBeat = 2,     // a primary segment waits for the next beat of the song playing
};

class Performance {
 public:
  static Performance* Create();
  ~Performance();
  Performance(const Performance&) = delete;
  Performance& operator=(const Performance&) = delete;

  // Starts the mixer with the default path for `channels` voices.
  bool InitAudio(int channels);
  // The caller deletes the returned paths.
  AudioPath* GetDefaultAudioPath();
  AudioPath* CreateStereoAudioPath(int channels);
  // A null path means the default path.
  bool PlaySegment(Segment* segment, uint32_t flags, AudioPath* path);
  // Stops every instance of the segment at once; nullptr stops everything.
  bool Stop(Segment* segment);
  bool CloseDown();

  class State;

 private:
  friend class Segment;
  Performance();
  State* state_;
};

}  // namespace plat
