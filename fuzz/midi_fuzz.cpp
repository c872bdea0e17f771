// Standard MIDI files, and the beat search the song changes rely on.
#include <cstddef>
#include <cstdint>

#include "platform/midi_song.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::MidiSong song;
  if (!plat::ParseMidiSong(data, size, 44100, &song)) return 0;
  for (size_t i = 1; i < song.events.size(); ++i) {
    if (song.events[i].frame < song.events[i - 1].frame) __builtin_trap();
  }
  song.NextBeatFrame(0);
  song.NextBeatFrame(song.lengthFrames / 2);
  song.NextBeatFrame(song.lengthFrames);
  return 0;
}
