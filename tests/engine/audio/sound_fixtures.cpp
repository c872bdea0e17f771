/*
 * Builds wave, MIDI and disc image bytes in memory, writes them as files, renders the mix by
 * calling the mixer directly and measures it, and can run the current test again in a child
 * process. The builders append field after field to one vector, so the order of the calls is the
 * file's layout. Names like disc.bin are relative, so a ScratchDirectory has to be alive before
 * they are written. Rendering moves the program's one mixer forward, so a second call goes on
 * where the first stopped.
 */
#include "tests/engine/audio/sound_fixtures.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/mixer.h"

namespace soundtest {

namespace {

// Low byte first, as RIFF wants its numbers; bits above the requested bytes are dropped.
void Le(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// High byte first, as MIDI files want: 480 in two bytes becomes 01 E0.
void Be(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Four-character chunk names and the like, a byte at a time: GCC 12 at -O3
// takes an insert of a brace list for an overflow (-Wstringop-overflow).
void Text(std::vector<uint8_t>& out, const char* text) {
  while (*text != '\0') out.push_back(static_cast<uint8_t>(*text++));
}

// MIDI's variable-length number: seven bits a byte, high group first, the top bit set on all but
// the last. The groups are collected low first and written backwards, so 480 becomes 83 60. Five
// bytes are enough for 32 bits.
void VarLen(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t bytes[5];
  int n = 0;
  bytes[n++] = v & 0x7F;
  while ((v >>= 7) != 0) bytes[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
  while (n > 0) out.push_back(bytes[--n]);
}

}  // namespace

namespace {

// A 16-bit PCM wave's header up to its data chunk's size.
std::vector<uint8_t> WaveHeader(int frames, int channels, int rate) {
  std::vector<uint8_t> out;
  const auto frameBytes = static_cast<uint32_t>(channels) * 2;
  const uint32_t dataBytes = static_cast<uint32_t>(frames) * frameBytes;
  Text(out, "RIFF");
  // The RIFF size leaves out its own eight leading bytes: 4 for WAVE, 24 for the format chunk and
  // 8 for the data chunk's header make 36.
  Le(out, 36 + dataBytes, 4);
  Text(out, "WAVEfmt ");
  Le(out, 16, 4);
  Le(out, 1, 2);  // PCM
  Le(out, static_cast<uint32_t>(channels), 2);
  Le(out, static_cast<uint32_t>(rate), 4);
  Le(out, static_cast<uint32_t>(rate) * frameBytes, 4);
  Le(out, frameBytes, 2);
  Le(out, 16, 2);
  Text(out, "data");
  Le(out, dataBytes, 4);
  return out;
}

}  // namespace

std::vector<uint8_t> MakeWave(int frames, int16_t level, int rate) {
  std::vector<uint8_t> out = WaveHeader(frames, 1, rate);
  // The cast keeps the bit pattern of a negative level, so -2 is written as FE FF.
  for (int i = 0; i < frames; ++i) Le(out, static_cast<uint16_t>(level), 2);
  return out;
}

std::vector<uint8_t> MakeStereoWave(int frames, int16_t left, int16_t right, int rate) {
  std::vector<uint8_t> out = WaveHeader(frames, 2, rate);
  for (int i = 0; i < frames; ++i) {
    Le(out, static_cast<uint16_t>(left), 2);
    Le(out, static_cast<uint16_t>(right), 2);
  }
  return out;
}

// Events are gathered at absolute ticks, sorted, then written with the distance from the one
// before. lengthTicks must not lie before the last event: the subtraction is unsigned and would
// wrap.
std::vector<uint8_t> MakeSong(uint32_t microsPerQuarter, uint32_t lengthTicks, const std::vector<Note>& notes) {
  struct Event {
    uint32_t tick;
    std::vector<uint8_t> bytes;
  };
  std::vector<Event> events;
  // The tempo takes three bytes, high first: 500000 becomes 07 A1 20.
  events.push_back({0,
                    {0xFF, 0x51, 0x03, static_cast<uint8_t>(microsPerQuarter >> 16),
                     static_cast<uint8_t>(microsPerQuarter >> 8), static_cast<uint8_t>(microsPerQuarter)}});
  // Four-four time: the denominator is stored as a power of two, so 2 means quarters.
  events.push_back({0, {0xFF, 0x58, 0x04, 4, 2, 24, 8}});
  for (const Note& n : notes) {
    events.push_back({n.onTick, {0x90, n.key, 127}});
    events.push_back({n.offTick, {0x80, n.key, 0}});
  }
  // Stability keeps the tempo ahead of notes at tick 0, and a note's end ahead of a later-listed
  // note that starts on the same tick with the same key.
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.tick < b.tick; });
  std::vector<uint8_t> track;
  uint32_t tick = 0;
  for (const Event& e : events) {
    VarLen(track, e.tick - tick);
    tick = e.tick;
    track.insert(track.end(), e.bytes.begin(), e.bytes.end());
  }
  VarLen(track, lengthTicks - tick);
  track.insert(track.end(), {0xFF, 0x2F, 0x00});

  std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
  Be(out, 6, 4);
  Be(out, 0, 2);
  Be(out, 1, 2);
  Be(out, 480, 2);
  Text(out, "MTrk");
  Be(out, static_cast<uint32_t>(track.size()), 4);
  out.insert(out.end(), track.begin(), track.end());
  return out;
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  // A bare file name has an empty parent, which create_directories would not accept as a path.
  std::filesystem::create_directories(path.parent_path().empty() ? "." : path.parent_path());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void WriteDiscImage() {
  std::vector<uint8_t> bin;
  for (int t = 0; t < 3; ++t) {
    for (int i = 0; i < kTrackSectors[t] * kFramesPerSector * 2; ++i) {
      bin.push_back(static_cast<uint8_t>(kTrackLevels[t]));
      bin.push_back(static_cast<uint8_t>(kTrackLevels[t] >> 8));
    }
  }
  WriteFile("disc.bin", bin);
  // The times are minutes, seconds and sectors, and follow from kTrackSectors: 10, then 10 + 15 =
  // 25. Change both together.
  const std::string cue =
      "FILE \"disc.bin\" BINARY\n"
      "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
      "  TRACK 02 AUDIO\n    INDEX 01 00:00:10\n"
      "  TRACK 03 AUDIO\n    INDEX 01 00:00:25\n";
  WriteFile("disc.cue", std::vector<uint8_t>(cue.begin(), cue.end()));
}

ScratchDirectory::ScratchDirectory(const std::string& tag) {
  old_ = std::filesystem::current_path();
  // The process id keeps test programs running side by side apart.
  dir_ = std::filesystem::temp_directory_path() / ("korvan-" + tag + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  std::filesystem::current_path(dir_);
}

ScratchDirectory::~ScratchDirectory() {
  // Leaves the directory before deleting it, so the process is not left in one that is gone.
  std::filesystem::current_path(old_);
  std::filesystem::remove_all(dir_);
}

std::vector<int16_t> RenderStereo(int frames) {
  std::vector<int16_t> stereo(static_cast<size_t>(frames) * 2);
  // In uneven pieces, as a device would ask for them.
  int done = 0;
  // 2000 frames are asked for as 300, 1024, 300 and 376.
  int piece = 300;
  while (done < frames) {
    const int n = std::min(piece, frames - done);
    plat::RenderAudio(stereo.data() + static_cast<size_t>(done) * 2, n);
    done += n;
    piece = piece == 300 ? 1024 : 300;
  }
  return stereo;
}

std::vector<int16_t> RenderLeft(int frames) {
  const std::vector<int16_t> stereo = RenderStereo(frames);
  std::vector<int16_t> left(static_cast<size_t>(frames));
  for (size_t i = 0; i < left.size(); ++i) left[i] = stereo[2 * i];
  return left;
}

int Peak(const std::vector<int16_t>& samples, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = from; i < to && i < samples.size(); ++i)
    peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
  return peak;
}

long FirstLoud(const std::vector<int16_t>& samples, size_t from, int threshold) {
  for (size_t i = from; i < samples.size(); ++i) {
    if (std::abs(static_cast<int>(samples[i])) > threshold) return static_cast<long>(i);
  }
  return -1;
}

int RunThisTestInCopy(const std::string& setting, const std::string& errors, int seconds) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  std::string program = "/proc/self/exe";
  char* argv[] = {program.data(), filter.data(), nullptr};
  std::vector<std::string> variables{setting};
  // Not the test framework's own settings: a copy started from one shard of
  // a sharded run would take its one test for another shard's and run none.
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "GTEST_", 6) != 0) variables.emplace_back(*entry);
  }
  // Pointers are taken only once the list is complete, since its growth could move the strings.
  std::vector<char*> envp;
  for (std::string& entry : variables) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int said = errors.empty() ? -1 : open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (quiet < 0 || (!errors.empty() && said < 0)) {
    if (quiet >= 0) close(quiet);
    return -1;
  }
  std::fflush(nullptr);
  const pid_t parent = getpid();
  const pid_t copy = fork();
  // Everything the child needs was built before the fork, as other threads may have held the
  // allocator's lock. Comparing the parent's id catches a parent that died before the death signal
  // was set.
  if (copy == 0) {
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
    dup2(quiet, STDOUT_FILENO);  // the copy's test report
    if (said >= 0) dup2(said, STDERR_FILENO);
    // Returns only on failure, which the caller sees as exit status 127, not as -1.
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
  close(quiet);
  if (said >= 0) close(said);
  if (copy < 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (waitpid(copy, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(copy, SIGKILL);
      // Waits for the killed copy, so that no zombie stays behind.
      waitpid(copy, &status, 0);
      ADD_FAILURE() << "the copy did not end in " << seconds << " s";
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status;
}

}  // namespace soundtest
