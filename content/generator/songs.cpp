// The music: General MIDI songs composed here, one mood per role. Each song is
// a whole number of bars with every note ended inside it, so it repeats
// without a seam.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "content/generator/dataset.h"
#include "engine/audio/sound.h"

namespace datagen {

namespace {

// With 480 ticks to the quarter, a bar is 1920 ticks, a sixteenth is 120 and the sixteen-bar song
// is 30720.
constexpr int kTicksPerQuarter = 480;
constexpr int kTicksPerBar = kTicksPerQuarter * 4;
constexpr int kStep = kTicksPerQuarter / 4;  // a sixteenth

// Selects the drum patterns, the bass figure, stabbed or held chords, and the arpeggio's
// instrument.
enum class Groove { kRock, kDriving, kSparse, kFrantic, kMarch, kSoft };

// Everything that tells one song from another. The entries of kSongs fill it by position, so the
// order of the fields matters. The eight chords are zero-based scale degrees and are played twice
// over the sixteen bars.
struct SongPlan {
  int slot;  // the song's slot, which gSoundNames names
  int bpm;
  int root;                   // MIDI note of the key's tonic (middle octave)
  std::array<int, 7> scale;   // semitones of the seven degrees
  std::array<int, 8> chords;  // scale degree of each bar's chord, repeated
  int leadProgram, padProgram, bassProgram;
  Groove groove;
  std::uint32_t seed;
  bool arpeggio;
};

constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinor = {0, 2, 3, 5, 7, 8, 10};
constexpr std::array<int, 7> kHarmonic = {0, 2, 3, 5, 7, 8, 11};
constexpr std::array<int, 7> kPhrygian = {0, 1, 3, 5, 7, 8, 10};

constexpr int kBars = 16;

// A small linear congruential generator, kept here so that a seed gives the same tune with any
// standard library.
class Random {
 public:
  explicit Random(std::uint32_t seed) : state_(seed * 747796405u + 2891336453u) {}
  int Below(int n) {
    state_ = state_ * 1103515245u + 12345u;
    // Takes the upper bits, because the low bits of such a generator repeat after short cycles. n
    // must be positive.
    return static_cast<int>((state_ >> 16) % static_cast<std::uint32_t>(n));
  }

 private:
  std::uint32_t state_;
};

struct Event {
  int tick;
  int order;  // note-offs (0) before other events (1) at the same tick
  std::vector<std::uint8_t> bytes;
};

// Collects the events of one channel in whatever order the composing functions add them; Chunk
// sorts and encodes them.
class Track {
 public:
  explicit Track(int channel) : channel_(channel) {}
  // Shares tick 0 and order 1 with the first notes, and the sort is stable, so call this and
  // Control before adding notes or the first ones sound with the old settings.
  void Program(int program) {
    Add(0, 1, {static_cast<std::uint8_t>(0xC0 | channel_), static_cast<std::uint8_t>(program)});
  }
  void Control(int number, int value) {
    Add(0, 1,
        {static_cast<std::uint8_t>(0xB0 | channel_), static_cast<std::uint8_t>(number),
         static_cast<std::uint8_t>(value)});
  }
  // A note from tick for length ticks, cut at the end of the song.
  void Note(int tick, int length, int pitch, int velocity) {
    const int end = std::min(tick + length, kBars * kTicksPerBar);
    // Drops notes that start at or after the song's end, and pitches that do not fit a seven-bit
    // data byte.
    if (tick >= end || pitch < 0 || pitch > 127) return;
    Add(tick, 1,
        {static_cast<std::uint8_t>(0x90 | channel_), static_cast<std::uint8_t>(pitch),
         static_cast<std::uint8_t>(velocity)});
    // The release sorts ahead of a new note at the same tick. Hats on neighbouring sixteenths need
    // this: the first ends at tick 120, just where the next one starts, and a later release would
    // cut off the new note.
    Add(end, 0, {static_cast<std::uint8_t>(0x80 | channel_), static_cast<std::uint8_t>(pitch), 0});
  }
  void Meta(int tick, int type, std::vector<std::uint8_t> data) {
    // The length is written as one byte, which is a valid variable-length number only up to 127,
    // so data must not be longer.
    std::vector<std::uint8_t> b = {0xFF, static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(data.size())};
    b.insert(b.end(), data.begin(), data.end());
    Add(tick, 1, std::move(b));
  }

  // The track chunk, ending exactly at the song's last tick.
  std::vector<std::uint8_t> Chunk() const {
    std::vector<Event> sorted = events_;
    // Sorting comes first because delta times cannot be negative. Stability keeps events of equal
    // tick and order as they were added.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Event& a, const Event& b) {
      return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<std::uint8_t> body;
    int last = 0;
    auto delta = [&](int tick) {
      std::uint32_t v = static_cast<std::uint32_t>(tick - last);
      last = tick;
      std::uint8_t buf[5];
      int n = 0;
      // Collects seven-bit groups from the lowest up, then writes them in reverse, with the high
      // bit set on all but the last. 480 gives 0x60 and then 0x83, written as 83 60. Five groups
      // are enough for 32 bits.
      buf[n++] = static_cast<std::uint8_t>(v & 0x7F);
      while ((v >>= 7) != 0) buf[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
      while (n > 0) body.push_back(buf[--n]);
    };
    for (const Event& e : sorted) {
      delta(e.tick);
      body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    // Note cuts every note at this tick, so the difference is never negative. Each track, even one
    // without notes, gets the same length and the loop point stays common.
    delta(kBars * kTicksPerBar);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    std::vector<std::uint8_t> chunk = {'M', 'T', 'r', 'k'};
    const auto size = static_cast<std::uint32_t>(body.size());
    // Chunk sizes are big-endian and count the body only, without the eight bytes of tag and size.
    for (int shift : {24, 16, 8, 0}) chunk.push_back(static_cast<std::uint8_t>(size >> shift));
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
  }

 private:
  void Add(int tick, int order, std::vector<std::uint8_t> bytes) { events_.push_back({tick, order, std::move(bytes)}); }
  int channel_;
  std::vector<Event> events_;
};

// The pitch of scale degree d (any integer; 7 degrees an octave) above the root.
int Degree(const SongPlan& s, int d, int octave) {
  // Rounds the octave down for negative degrees too, so that i stays within 0 to 6. Degree -1
  // gives (-1 - 6) / 7 = -1 and i = 6, the seventh degree one octave lower; plain division would
  // give index -1.
  const int o = (d >= 0 ? d / 7 : (d - 6) / 7);
  const int i = d - o * 7;
  return s.root + s.scale[static_cast<size_t>(i)] + 12 * (o + octave);
}

// The switch replaces only the patterns that differ from the defaults; kRock, for one, changes
// just the kick. Each string must have sixteen characters, one per step. The note numbers are
// those of the General MIDI percussion map.
void Drums(Track& t, const SongPlan& s) {
  // Sixteen steps per bar: kick, snare, hat.
  const char* kick = "x.......x.......";
  const char* snare = "....x.......x...";
  const char* hat = "x.x.x.x.x.x.x.x.";
  switch (s.groove) {
    case Groove::kRock:
      kick = "x.....x.x.......";
      break;
    case Groove::kDriving:
      kick = "x...x...x...x...";
      hat = "xxxxxxxxxxxxxxxx";
      break;
    case Groove::kSparse:
      kick = "x.........x.....";
      snare = "............x...";
      hat = "x...x...x...x...";
      break;
    case Groove::kFrantic:
      kick = "x.x...x.x.x...x.";
      snare = "....x..x....x..x";
      hat = "xxxxxxxxxxxxxxxx";
      break;
    case Groove::kMarch:
      kick = "x.......x...x...";
      snare = "....x.x.....x.xx";
      break;
    case Groove::kSoft:
      kick = "x.........x.....";
      snare = "....x.......x...";
      hat = "x..xx..xx..xx..x";
      break;
  }
  const int snareNote = s.groove == Groove::kSoft ? 37 : 38;
  for (int bar = 0; bar < kBars; ++bar) {
    const int base = bar * kTicksPerBar;
    // Bars 7 and 15 close the two eight-bar halves. Their last beat drops the kick, snare and hat
    // patterns in favour of the fill.
    const bool fill = bar % 8 == 7;
    for (int i = 0; i < 16; ++i) {
      const int tick = base + i * kStep;
      if (fill && i >= 12) {
        t.Note(tick, kStep, 50 - (i - 12) * 3, 100);  // a tom run into the next phrase
        continue;
      }
      if (kick[i] == 'x') t.Note(tick, kStep, 36, 110);
      // Hits on the beat are louder than those between beats, which sound as ghost notes.
      if (snare[i] == 'x') t.Note(tick, kStep, snareNote, i % 4 == 0 ? 105 : 80);
      if (hat[i] == 'x') t.Note(tick, kStep, 42, i % 4 == 0 ? 80 : 60);
    }
    // A cymbal marks the start of each eight-bar half, where the chords begin again.
    if (bar % 8 == 0) t.Note(base, kTicksPerQuarter, s.groove == Groove::kSparse ? 52 : 49, 100);
    if (s.groove == Groove::kMarch || s.groove == Groove::kFrantic)
      t.Note(base, kTicksPerQuarter, 47, 90);  // low tom on the downbeat
  }
}

void Bass(Track& t, const SongPlan& s) {
  for (int bar = 0; bar < kBars; ++bar) {
    const int chord = s.chords[static_cast<size_t>(bar % 8)];
    // Four scale steps above the chord's root is its fifth within the key, so it follows the scale
    // instead of being a fixed seven semitones. Both notes lie two octaves down.
    const int root = Degree(s, chord, -2), fifth = Degree(s, chord + 4, -2);
    const int base = bar * kTicksPerBar;
    switch (s.groove) {
      case Groove::kDriving:
      case Groove::kFrantic:
        // Eighths of 220 ticks in slots of 240: the gap separates repeated notes. The fourth and
        // eighth take the fifth.
        for (int i = 0; i < 8; ++i) t.Note(base + i * 2 * kStep, 2 * kStep - 20, i % 4 == 3 ? fifth : root, 100);
        break;
      case Groove::kSparse:
        t.Note(base, kTicksPerBar - 60, root, 90);
        break;
      case Groove::kSoft:
        for (int i = 0; i < 4; ++i)
          t.Note(base + i * kTicksPerQuarter, kTicksPerQuarter - 40, i == 2 ? fifth : root, 80);
        break;
      // Covers kRock and kMarch: root three times, octave, root, fifth, root, octave.
      default:
        for (int i = 0; i < 8; ++i)
          t.Note(base + i * 2 * kStep, 2 * kStep - 30, (i == 3 || i == 7) ? root + 12 : (i == 5 ? fifth : root), 95);
        break;
    }
  }
}

void Chords(Track& t, const SongPlan& s) {
  for (int bar = 0; bar < kBars; ++bar) {
    const int chord = s.chords[static_cast<size_t>(bar % 8)];
    const int base = bar * kTicksPerBar;
    // Stacks every other scale degree into a triad, so the scale decides major or minor. With root
    // 62 and kMajor, chord 4 gives 69, 73 and 76, played an octave lower as 57, 61 and 64.
    const int tones[3] = {Degree(s, chord, 0), Degree(s, chord + 2, 0), Degree(s, chord + 4, 0)};
    if (s.groove == Groove::kRock || s.groove == Groove::kDriving) {
      // Stabs on the off-beats.
      for (int i = 0; i < 4; ++i)
        for (int n : tones) t.Note(base + i * kTicksPerQuarter + 2 * kStep, 2 * kStep, n - 12, 70);
    } else {
      for (int n : tones) t.Note(base, kTicksPerBar - 30, n - 12, 60);
    }
  }
}

void Arpeggio(Track& t, const SongPlan& s) {
  for (int bar = 0; bar < kBars; ++bar) {
    const int chord = s.chords[static_cast<size_t>(bar % 8)];
    const int base = bar * kTicksPerBar;
    // Scale steps above the chord's root: 0, 2 and 4 are the triad and 7 is the octave. The figure
    // runs twice per bar.
    const int pattern[8] = {0, 2, 4, 7, 4, 2, 0, 2};
    for (int i = 0; i < 16; ++i)
      t.Note(base + i * kStep, kStep - 10, Degree(s, chord + pattern[i % 8], 1), 55 + (i % 4 == 0 ? 15 : 0));
  }
}

// The melody: a two-bar motif of rhythm and steps, stated, answered, varied
// and stated again across the sixteen bars, its strong notes on chord tones.
void Melody(Track& t, const SongPlan& s) {
  // The tune depends on the seed and on the exact order of the draws, so adding, removing or
  // moving a call to Below changes the melodies.
  Random rng(s.seed);
  static const char* kRhythms[] = {"x.x.x...x.x.x...", "x...x.x.x...x...", "x.xxx...x.x.x.x.",
                                   "x.......x...x.x.", "x..x..x.x.......", "x.x.x.x.x...x..."};
  const int rhythmCount = static_cast<int>(sizeof(kRhythms) / sizeof(kRhythms[0]));
  struct MotifNote {
    int step;    // sixteenth within the two bars
    int offset;  // scale steps from the chord root
    int length;  // in sixteenths
  };
  auto makeMotif = [&]() {
    std::vector<MotifNote> motif;
    for (int half = 0; half < 2; ++half) {
      const char* r = kRhythms[rng.Below(rhythmCount)];
      // Starts on step 0, 2 or 4, a tone of the triad, before the first move is applied.
      int offset = rng.Below(3) * 2;
      for (int i = 0; i < 16; ++i) {
        if (r[i] != 'x') continue;
        // A note lasts until the next x or the end of its bar, so motif notes neither overlap nor
        // cross a bar line.
        int len = 1;
        while (i + len < 16 && r[i + len] != 'x') ++len;
        const int move = rng.Below(5) - 2;
        // The move is -2 to 2, with 0 turned into 1 so that the line tends to keep moving; the
        // clamp holds it between two steps below the chord's root and nine above.
        offset = std::clamp(offset + (move == 0 ? 1 : move), -2, 9);
        // Division truncates toward zero, so 5 becomes 4 and -1 becomes 0.
        if (i % 4 == 0) offset = (offset / 2) * 2;  // chord tones on the beats
        motif.push_back({half * 16 + i, offset, len});
      }
    }
    return motif;
  };
  // Motif a takes its draws before b, since declarators are initialised from left to right.
  const std::vector<MotifNote> a = makeMotif(), b = makeMotif();
  for (int phrase = 0; phrase < kBars / 2; ++phrase) {
    // The eight two-bar phrases run a, a lifted, b, b, a, a lifted, b, a.
    const std::vector<MotifNote>& m = (phrase == 2 || phrase == 3 || phrase == 6) ? b : a;
    const int lift = (phrase == 1 || phrase == 5) ? 2 : 0;  // the answer sits higher
    for (const MotifNote& n : m) {
      const int bar = phrase * 2 + n.step / 16;
      // The chord is looked up for each bar, so a repeated motif follows the harmony. A note at
      // step 20 falls in the phrase's second bar, on step 4, and uses that bar's chord.
      const int chord = s.chords[static_cast<size_t>(bar % 8)];
      const int tick = bar * kTicksPerBar + (n.step % 16) * kStep;
      t.Note(tick, n.length * kStep - 15, Degree(s, chord + n.offset + lift, 1), 96);
    }
  }
}

// Builds a complete MIDI file in memory: a tempo track and five instrument tracks, each filled by
// its own function and encoded at the end.
std::vector<std::uint8_t> Compose(const SongPlan& s) {
  Track tempo(0);
  // MIDI states tempo as microseconds per quarter in three big-endian bytes. The slowest plan, 88
  // bpm, gives 681818, well within them. bpm must not be zero.
  const std::uint32_t microseconds = 60000000u / static_cast<std::uint32_t>(s.bpm);
  tempo.Meta(0, 0x51,
             {static_cast<std::uint8_t>(microseconds >> 16), static_cast<std::uint8_t>(microseconds >> 8),
              static_cast<std::uint8_t>(microseconds)});
  // Four-four time: the denominator is stored as a power of two, so 2 means 4. Then come 24 clocks
  // per metronome click and eight thirty-seconds per quarter.
  tempo.Meta(0, 0x58, {4, 2, 24, 8});
  const char* const title = gSoundNames[s.slot];
  std::vector<std::uint8_t> name(title, title + std::char_traits<char>::length(title));
  tempo.Meta(0, 0x03, name);

  // Channels count from zero, so 9 is the General MIDI percussion channel, which needs no program
  // here. The tempo track holds only meta events and so does not disturb the lead on channel 0.
  Track lead(0), pad(1), bass(2), arp(3), drums(9);
  lead.Program(s.leadProgram);
  // The channel volumes leave the songs about as loud as the fighter's
  // steady fire over them.
  lead.Control(7, 127);
  // Controller 10 is pan: the lead sits in the centre at 64, the pad to the left at 40 and the
  // arpeggio to the right at 90.
  lead.Control(10, 64);
  pad.Program(s.padProgram);
  pad.Control(7, 102);
  pad.Control(10, 40);
  bass.Program(s.bassProgram);
  bass.Control(7, 127);
  arp.Program(s.groove == Groove::kSoft ? 11 : 81);
  arp.Control(7, 76);
  arp.Control(10, 90);
  drums.Control(7, 127);
  Melody(lead, s);
  Chords(pad, s);
  Bass(bass, s);
  // Without an arpeggio the track is still written with its settings, so the header's track count
  // holds.
  if (s.arpeggio) Arpeggio(arp, s);
  Drums(drums, s);

  // The header holds a length of 6, format 1 for simultaneous tracks, six tracks, and the ticks
  // per quarter, all big-endian. Adding a track to the loop below means changing the count here.
  std::vector<std::uint8_t> file = {'M',
                                    'T',
                                    'h',
                                    'd',
                                    0,
                                    0,
                                    0,
                                    6,
                                    0,
                                    1,
                                    0,
                                    6,
                                    static_cast<std::uint8_t>(kTicksPerQuarter >> 8),
                                    static_cast<std::uint8_t>(kTicksPerQuarter & 0xFF)};
  // The tempo track goes first, where format 1 files keep their tempo map.
  for (const Track* t : {&tempo, &lead, &pad, &bass, &arp, &drums}) {
    const std::vector<std::uint8_t> chunk = t->Chunk();
    file.insert(file.end(), chunk.begin(), chunk.end());
  }
  return file;
}

// Built-in songs and their loose alternatives: the same role and mood, a
// different key, arrangement and tune.
const SongPlan kSongs[] = {
    {kSoundStage1Song, 148, 62, kMajor, {0, 4, 5, 3, 0, 4, 3, 4}, 29, 48, 34, Groove::kRock, 101u, false},
    {kSoundStage2Song, 160, 64, kMinor, {0, 5, 6, 0, 3, 5, 6, 4}, 62, 30, 38, Groove::kDriving, 102u, true},
    {kSoundStage3Song, 112, 60, kPhrygian, {0, 1, 0, 6, 0, 1, 5, 6}, 73, 94, 39, Groove::kSparse, 103u, true},
    {kSoundBossSong, 176, 57, kHarmonic, {0, 1, 0, 4, 0, 1, 5, 4}, 56, 48, 33, Groove::kFrantic, 104u, true},
    {kSoundLastBossSong, 136, 62, kHarmonic, {0, 3, 4, 0, 5, 3, 4, 4}, 19, 52, 43, Groove::kMarch, 105u, false},
    {kSoundEntrySong, 92, 65, kMajor, {0, 5, 1, 4, 0, 5, 1, 4}, 11, 4, 35, Groove::kSoft, 106u, false},
    {kSoundStage1File, 150, 65, kMajor, {0, 3, 4, 3, 0, 5, 3, 4}, 81, 49, 33, Groove::kRock, 201u, true},
    {kSoundStage2File, 164, 67, kMinor, {0, 6, 5, 6, 0, 3, 4, 4}, 30, 61, 38, Groove::kDriving, 202u, false},
    {kSoundStage3File, 104, 63, kPhrygian, {0, 6, 1, 0, 5, 6, 1, 0}, 79, 89, 39, Groove::kSparse, 203u, false},
    {kSoundBossFile, 180, 60, kHarmonic, {0, 4, 0, 1, 5, 4, 1, 4}, 62, 55, 38, Groove::kFrantic, 204u, false},
    {kSoundLastBossFile, 128, 65, kHarmonic, {0, 5, 3, 4, 0, 5, 1, 4}, 52, 19, 43, Groove::kMarch, 205u, true},
    {kSoundEntryFile, 88, 67, kMajor, {0, 3, 1, 4, 5, 3, 1, 4}, 24, 89, 32, Groove::kSoft, 206u, true},
};

}  // namespace

// Composes each plan and stores it under the name of its slot, in the order of kSongs.
void AddSongs(DataSet& set) {
  for (const SongPlan& s : kSongs) {
    const std::string name = gSoundNames[s.slot];
    // Songs under midi\ are loose files; the others go into the sound archive.
    if (name.rfind("midi\\", 0) == 0)
      set.loose.push_back({name, Compose(s)});
    else
      set.sounds.push_back({name, Compose(s)});
  }
}

}  // namespace datagen
