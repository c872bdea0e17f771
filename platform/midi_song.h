// A standard MIDI file turned into one time-ordered list of channel events,
// each placed on the mixer's sample clock through the file's tempo map.
// Used by the performance; the game never sees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

struct MidiEvent {
  int64_t frame;   // sample frame from the song's start
  uint8_t status;  // channel message status byte (0x80 .. 0xEF)
  uint8_t data1;
  uint8_t data2;
};

struct MidiSong {
  std::vector<MidiEvent> events;  // sorted by frame, file order within a frame
  int64_t lengthFrames = 0;       // end of the longest track
  uint32_t lengthTicks = 0;
  uint32_t ticksPerBeat = 0;  // from the time signature in force at the start (4/4 when none)
  uint16_t division = 0;      // ticks per quarter note
  int sampleRate = 44100;
  // Tempo map: from tick `tick` on, `microsPerQuarter` holds; `frame` is where it begins.
  struct TempoChange {
    uint32_t tick;
    uint32_t microsPerQuarter;
    int64_t frame;
  };
  std::vector<TempoChange> tempos;

  int64_t FrameOfTick(uint32_t tick) const;
  // The first beat at or after `frame` (from the song's start), never later
  // than the song's end.
  int64_t NextBeatFrame(int64_t frame) const;
};

// False when the bytes are not a standard MIDI file with metrical time that
// this parser understands.
bool ParseMidiSong(const uint8_t* data, size_t size, int sampleRate, MidiSong* out);

}  // namespace plat
