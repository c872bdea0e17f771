// Small sound files made by the tests: waves of a constant level and standard
// MIDI files with a few notes, written into a scratch directory that becomes
// the working directory for the test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace soundtest {

// A mono 16-bit wave at `rate` frames a second holding `frames` samples of `level`.
std::vector<uint8_t> MakeWave(int frames, int16_t level, int rate = 44100);
// The same in stereo, each channel at its own level.
std::vector<uint8_t> MakeStereoWave(int frames, int16_t left, int16_t right, int rate = 44100);

struct Note {
  uint32_t onTick;
  uint32_t offTick;
  uint8_t key;
};

// A one-track file with 480 ticks a quarter note, the tempo given, the notes
// on channel 0 at full velocity, and the track's end at `lengthTicks`.
std::vector<uint8_t> MakeSong(uint32_t microsPerQuarter, uint32_t lengthTicks, const std::vector<Note>& notes);

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// A disc image of three short audio tracks, each a constant level in both
// channels: disc.bin and disc.cue in the working directory.
constexpr int kFramesPerSector = 588;
constexpr int kTrackSectors[3] = {10, 15, 20};
constexpr int16_t kTrackLevels[3] = {1000, 2000, 3000};
constexpr int TrackFrames(int track) { return kTrackSectors[track - 1] * kFramesPerSector; }
void WriteDiscImage();

// A fresh directory made the working directory for the test's life.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& tag);
  ~ScratchDirectory();
  const std::filesystem::path& Path() const { return dir_; }

 private:
  std::filesystem::path old_, dir_;
};

// Renders `frames` frames of the mix: both channels interleaved, or the left.
std::vector<int16_t> RenderStereo(int frames);
std::vector<int16_t> RenderLeft(int frames);

// Runs the current test again in a fresh copy of the test program (whose
// own code for what it found is best not 0: a copy that ran no test at all
// ends with 0), with `setting` (NAME=value) in its environment, for the test
// to see that it is the copy and what it is to do, its report to nowhere and
// its standard error to the file `errors` (the test program's own when
// empty). The copy ends with the test program; one
// that has not ended in `seconds` is killed, which fails the test. Its wait
// status, or -1 when it could not start. A fresh program has one thread,
// whatever the tests before left running: the thread checker starts no
// thread in a copy forked from a process of many.
int RunThisTestInCopy(const std::string& setting, const std::string& errors, int seconds);

// Largest absolute sample in [from, to).
int Peak(const std::vector<int16_t>& samples, size_t from, size_t to);
// First index at or after `from` whose sample is louder than `threshold`, or -1.
long FirstLoud(const std::vector<int16_t>& samples, size_t from, int threshold);

}  // namespace soundtest
