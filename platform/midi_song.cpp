#include "platform/midi_song.h"

#include <algorithm>

namespace plat {

namespace {

constexpr uint32_t kDefaultMicrosPerQuarter = 500000;  // 120 beats a minute

struct Reader {
  const uint8_t* p;
  const uint8_t* end;
  bool ok = true;

  bool Has(size_t n) const { return ok && static_cast<size_t>(end - p) >= n; }
  uint8_t U8() {
    if (!Has(1)) {
      ok = false;
      return 0;
    }
    return *p++;
  }
  uint32_t Big(int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | U8();
    return v;
  }
  uint32_t VarLen() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const uint8_t b = U8();
      v = v << 7 | (b & 0x7F);
      if ((b & 0x80) == 0) return v;
    }
    ok = false;  // longer than the format allows
    return 0;
  }
  void Skip(uint32_t n) {
    if (!Has(n)) {
      ok = false;
      return;
    }
    p += n;
  }
};

struct TickEvent {
  uint32_t tick;
  uint32_t order;  // file order, to keep simultaneous events stable
  uint8_t status, data1, data2;
};

struct TempoAt {
  uint32_t tick;
  uint32_t order;
  uint32_t micros;
};

int DataBytesOf(uint8_t status) {
  const uint8_t kind = status & 0xF0;
  return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

bool ParseTrack(Reader track, uint32_t* order, std::vector<TickEvent>* events, std::vector<TempoAt>* tempos,
                uint32_t* endTick, int* beatDenominatorPower, bool* haveSignature) {
  uint32_t tick = 0;
  uint8_t running = 0;
  while (track.Has(1)) {
    const uint32_t delta = track.VarLen();
    if (!track.ok) return false;
    if (delta > 0x0FFFFFFFu - tick) return false;
    tick += delta;
    uint8_t status = track.U8();
    if (!track.ok) return false;
    if (status < 0x80) {
      if (running == 0) return false;
      --track.p;  // a data byte under running status
      status = running;
    }
    if (status == 0xFF) {
      const uint8_t type = track.U8();
      const uint32_t length = track.VarLen();
      if (!track.Has(length)) return false;
      const uint8_t* body = track.p;
      track.Skip(length);
      if (type == 0x51 && length == 3) {
        const uint32_t micros = static_cast<uint32_t>(body[0]) << 16 | body[1] << 8 | body[2];
        if (micros > 0) tempos->push_back({tick, (*order)++, micros});
      } else if (type == 0x58 && length >= 2 && tick == 0 && !*haveSignature) {
        *beatDenominatorPower = body[1];
        *haveSignature = true;
      } else if (type == 0x2F) {
        break;
      }
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      track.Skip(track.VarLen());  // system exclusive: not sent
      if (!track.ok) return false;
      continue;
    }
    if (status >= 0xF0) return false;  // no other system messages belong in a file
    running = status;
    const uint8_t d1 = track.U8();
    const uint8_t d2 = DataBytesOf(status) == 2 ? track.U8() : 0;
    if (!track.ok || ((d1 | d2) & 0x80) != 0) return false;
    events->push_back({tick, (*order)++, status, d1, d2});
  }
  *endTick = std::max(*endTick, tick);
  return true;
}

}  // namespace

int64_t MidiSong::FrameOfTick(uint32_t tick) const {
  // The last tempo change at or before the tick; the map always starts at tick 0.
  auto it =
      std::upper_bound(tempos.begin(), tempos.end(), tick, [](uint32_t t, const TempoChange& c) { return t < c.tick; });
  const TempoChange& c = *(it - 1);
  const int64_t micros = static_cast<int64_t>(tick - c.tick) * c.microsPerQuarter;  // below 2^52
  // micros x rate can pass 2^63 for a long, slow song: split the division so
  // that no product overflows (the result is the same floor).
  const int64_t per = static_cast<int64_t>(division) * 1000000;
  return c.frame + micros / per * sampleRate + micros % per * sampleRate / per;
}

int64_t MidiSong::NextBeatFrame(int64_t frame) const {
  if (ticksPerBeat == 0) return std::min(frame, lengthFrames);
  // Beats 0 .. last lie within the song, and their frames never fall as the
  // beat number rises: the first at or after `frame` is found by halving, so
  // a song of millions of beats does not hold up the mixer.
  const uint64_t last = lengthTicks / ticksPerBeat;
  uint64_t lo = 0;
  uint64_t hi = last + 1;
  while (lo < hi) {
    const uint64_t mid = lo + (hi - lo) / 2;
    if (FrameOfTick(static_cast<uint32_t>(mid * ticksPerBeat)) >= frame) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  if (lo > last) return lengthFrames;
  return std::min(FrameOfTick(static_cast<uint32_t>(lo * ticksPerBeat)), lengthFrames);
}

bool ParseMidiSong(const uint8_t* data, size_t size, int sampleRate, MidiSong* out) {
  Reader file{data, data + size};
  if (!file.Has(14) || file.Big(4) != 0x4D546864) return false;  // "MThd"
  const uint32_t headerLength = file.Big(4);
  if (headerLength < 6 || !file.Has(headerLength)) return false;
  const uint8_t* headerEnd = file.p + headerLength;
  file.Big(2);  // format: 0, 1 and 2 are all read as simultaneous tracks
  const uint32_t trackCount = file.Big(2);
  const uint32_t division = file.Big(2);
  if (division == 0 || (division & 0x8000) != 0) return false;  // SMPTE time is not used
  file.p = headerEnd;

  std::vector<TickEvent> events;
  std::vector<TempoAt> tempos;
  uint32_t order = 0;
  uint32_t endTick = 0;
  int denominatorPower = 2;
  bool haveSignature = false;
  for (uint32_t t = 0; t < trackCount && file.Has(8); ++t) {
    const uint32_t id = file.Big(4);
    const uint32_t length = file.Big(4);
    if (!file.Has(length)) return false;
    Reader track{file.p, file.p + length};
    file.p += length;
    if (id != 0x4D54726B) continue;  // not "MTrk": skipped, as the format asks
    if (!ParseTrack(track, &order, &events, &tempos, &endTick, &denominatorPower, &haveSignature)) {
      return false;
    }
  }

  MidiSong song;
  song.sampleRate = sampleRate;
  song.division = static_cast<uint16_t>(division);
  song.lengthTicks = endTick;
  if (denominatorPower > 6) denominatorPower = 6;
  // A beat is one note of the signature's denominator.
  song.ticksPerBeat = std::max<uint32_t>(1, division * 4 / (1u << denominatorPower));

  std::stable_sort(tempos.begin(), tempos.end(), [](const TempoAt& a, const TempoAt& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  song.tempos.push_back({0, kDefaultMicrosPerQuarter, 0});
  for (const TempoAt& t : tempos) {
    const int64_t frame = song.FrameOfTick(t.tick);
    if (song.tempos.back().tick == t.tick) {
      song.tempos.back().microsPerQuarter = t.micros;  // the later one at a tick holds
    } else {
      song.tempos.push_back({t.tick, t.micros, frame});
    }
  }

  std::stable_sort(events.begin(), events.end(), [](const TickEvent& a, const TickEvent& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  song.events.reserve(events.size());
  for (const TickEvent& e : events) {
    song.events.push_back({song.FrameOfTick(e.tick), e.status, e.data1, e.data2});
  }
  song.lengthFrames = song.FrameOfTick(endTick);
  *out = std::move(song);
  return true;
}

}  // namespace plat
