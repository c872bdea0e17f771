// The standard MIDI file reader behind the songs: tempo map, beats, running
// status, and damaged files refused without reading past their end.
#include "platform/midi_song.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> Header(uint16_t tracks, uint16_t division) {
  return {'M',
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
          static_cast<uint8_t>(tracks),
          static_cast<uint8_t>(division >> 8),
          static_cast<uint8_t>(division)};
}

void AddTrack(std::vector<uint8_t>* file, const std::vector<uint8_t>& body) {
  const uint32_t n = static_cast<uint32_t>(body.size());
  file->insert(file->end(), {'M', 'T', 'r', 'k', static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                             static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
  file->insert(file->end(), body.begin(), body.end());
}

// Two tracks at 480 ticks a quarter: a tempo track (120 a minute, then 240
// from tick 960, 6/8 time) and a note track using running status.
std::vector<uint8_t> TwoTrackSong() {
  std::vector<uint8_t> file = Header(2, 480);
  AddTrack(&file, {0x00, 0xFF, 0x58, 0x04, 6,    3,    24,   8,     // 6/8
                   0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,        // 500000 us
                   0x87, 0x40, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90,  // tick 960: 250000 us
                   0x00, 0xFF, 0x2F, 0x00});
  AddTrack(&file, {0x83, 0x60, 0x90, 60, 100,  // tick 480: note on
                   0x83, 0x60, 64, 100,        // tick 960: running status
                   0x87, 0x40, 0x80, 60, 0,    // tick 1920: note off
                   0x00, 0xFF, 0x2F, 0x00});
  return file;
}

TEST(MidiSong, PlacesEventsThroughTheTempoMap) {
  const std::vector<uint8_t> file = TwoTrackSong();
  plat::MidiSong song;
  ASSERT_TRUE(plat::ParseMidiSong(file.data(), file.size(), 44100, &song));
  ASSERT_EQ(song.events.size(), 3u);
  EXPECT_EQ(song.events[0].frame, 22050);  // one quarter at 120
  EXPECT_EQ(song.events[1].frame, 44100);
  EXPECT_EQ(song.events[1].data1, 64);
  EXPECT_EQ(song.events[1].status, 0x90);
  EXPECT_EQ(song.events[2].frame, 44100 + 22050);  // two quarters at 240
  EXPECT_EQ(song.lengthTicks, 1920u);
  EXPECT_EQ(song.lengthFrames, 44100 + 22050);
  // A beat of 6/8 is an eighth note.
  EXPECT_EQ(song.ticksPerBeat, 240u);
  const struct {
    int64_t from, beat;
  } beats[] = {{0, 0}, {1, 11025}, {11025, 11025}, {40000, 44100}, {44101, 44100 + 5512}, {66000, 66150}};
  for (const auto& b : beats) EXPECT_EQ(song.NextBeatFrame(b.from), b.beat) << b.from;
}

TEST(MidiSong, DamagedFilesAreRefusedWithoutOverrun) {
  const std::vector<uint8_t> file = TwoTrackSong();
  plat::MidiSong song;
  // Every cut short file: copied so that the sanitiser sees a read past its end.
  for (size_t size = 0; size < file.size(); ++size) {
    std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    plat::ParseMidiSong(cut.data(), cut.size(), 44100, &song);
  }
  for (size_t i = 0; i < file.size(); ++i) {
    for (uint8_t value : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0xFF}}) {
      std::vector<uint8_t> bad = file;
      bad[i] = value;
      plat::ParseMidiSong(bad.data(), bad.size(), 44100, &song);
    }
  }
  const struct {
    std::vector<uint8_t> bytes;
  } refused[] = {
      {{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0xE7, 0x28}},  // SMPTE time
      {{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0}},        // no ticks a quarter
      {{'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0}},
  };
  for (const auto& r : refused) EXPECT_FALSE(plat::ParseMidiSong(r.bytes.data(), r.bytes.size(), 44100, &song));
  std::vector<uint8_t> noStatus = Header(1, 480);
  AddTrack(&noStatus, {0x00, 60, 100});  // a data byte with no status before it
  EXPECT_FALSE(plat::ParseMidiSong(noStatus.data(), noStatus.size(), 44100, &song));
}

// The longest, slowest song a file can hold: 2^28 - 1 ticks at one tick a
// quarter and the slowest tempo. Its length is still placed exactly.
TEST(MidiSong, PlacesTheEndOfAVeryLongSlowSong) {
  std::vector<uint8_t> file = Header(1, 1);
  AddTrack(&file, {0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF,    // 16777215 us a quarter
                   0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00});  // end at tick 0x0FFFFFFF
  plat::MidiSong song;
  ASSERT_TRUE(plat::ParseMidiSong(file.data(), file.size(), 44100, &song));
  EXPECT_EQ(song.lengthTicks, 0x0FFFFFFFu);
  // 0x0FFFFFFF x 16777215 us x 44100 / 10^6, rounded down.
  EXPECT_EQ(song.lengthFrames, int64_t{198608730989160});
}

// A song of 2^28 beats (one tick a quarter, a beat of a sixty-fourth, one
// microsecond a quarter): every frame of it is a beat, and the beat at or
// after a late frame is found as surely as an early one.
TEST(MidiSong, FindsBeatsLateInASongOfManyBeats) {
  std::vector<uint8_t> file = Header(1, 1);
  AddTrack(&file, {0x00, 0xFF, 0x58, 0x04, 4,    6,    24,   8,  // 4/64
                   0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x01,     // 1 us a quarter
                   0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00});
  plat::MidiSong song;
  ASSERT_TRUE(plat::ParseMidiSong(file.data(), file.size(), 44100, &song));
  EXPECT_EQ(song.ticksPerBeat, 1u);
  ASSERT_EQ(song.lengthFrames, 11838003);  // 0x0FFFFFFF ticks x 44100 / 10^6
  for (int64_t frame : {int64_t{0}, int64_t{7}, int64_t{5000000}, int64_t{11838002}, int64_t{11838003}}) {
    EXPECT_EQ(song.NextBeatFrame(frame), frame) << frame;
  }
  EXPECT_EQ(song.NextBeatFrame(11838010), 11838003);  // past the end: the end
}

}  // namespace
