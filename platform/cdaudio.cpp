/*
 * Plays a range of an audio CD or disc image as a mixer source. Play checks the range and records
 * it under queueLock, the reader thread fetches sectors into a sample queue, and Mix drains that
 * queue into the output. When the mixer has no device there is no reader thread, and Mix fetches
 * the sectors itself. A play ends through EndPlay, whether it ran out, failed, was stopped or was
 * replaced, and that posts the notice. Open builds this up in steps and the destructor takes it
 * down, the source leaving the mixer before the reader is joined.
 */
#include "platform/cdaudio.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>

#include <strings.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/escape.h"
#include "platform/mixer.h"
#include "platform/window.h"

namespace plat {

namespace {

constexpr int kFramesPerSector = CDIO_CD_FRAMESIZE_RAW / 4;  // 588 stereo 16-bit frames
// One full read is 16 * 588 = 9408 frames.
constexpr int kSectorsPerRead = 16;
constexpr size_t kReadAheadFrames = kMixRate;  // a second ahead of the callback

void QuietLog(cdio_log_level_t level, const char* message) {
  if (level >= CDIO_LOG_ERROR) std::fprintf(stderr, "cd: %s\n", EscapeControls(message).c_str());
}

struct Track {
  lsn_t start;
  bool audio;
};

}  // namespace

// When both locks are needed, queueLock is taken first and cdLock inside it, as in
// ReadAheadLocked. ReaderLoop holds only one at a time, so the two cannot deadlock; new code must
// keep that order.
struct CdDevice::Player : AudioSource {
  CdIo_t* cdio = nullptr;
  std::mutex cdLock;          // guards cdio
  std::vector<Track> tracks;  // index 0 is track 1
  lsn_t leadOut = 0;
  bool haveDisc = false;

  std::mutex queueLock;  // guards everything below
  bool playing = false;
  // Changes whenever a play starts or ends, so that the reader can tell that the sectors it has
  // just read belong to a play that is over.
  uint32_t generation = 0;
  lsn_t nextSector = 0;  // next sector to read
  lsn_t endSector = 0;   // first sector after the play
  // Counts frames still to be mixed, not read, so the play ends when its last frame has been
  // handed over rather than when the last sector arrives.
  int64_t framesLeft = 0;
  std::deque<int16_t> queued;
  Window* notify = nullptr;

  bool readerThread = false;
  std::atomic<bool> stopping{false};
  std::thread reader;

  // Ends the current play with `code` for its notice. queueLock held.
  void EndPlay(intptr_t code) {
    // A play gets one notice at most: once it has ended, a further Stop or a late failure does
    // nothing.
    if (!playing) return;
    playing = false;
    queued.clear();
    ++generation;
    if (notify != nullptr) PostMessage(notify, kMsgCdNotify, code);
  }

  // Reads the next run of sectors of the play into `out`. cdLock held.
  bool ReadSectors(lsn_t first, int count, std::vector<int16_t>* out) {
    std::vector<uint8_t> raw(static_cast<size_t>(count) * CDIO_CD_FRAMESIZE_RAW);
    if (cdio_read_audio_sectors(cdio, raw.data(), first, static_cast<uint32_t>(count)) != DRIVER_OP_SUCCESS) {
      return false;
    }
    out->resize(raw.size() / 2);
    // Bytes 0x00 0x80 make 0x8000, which the cast turns into -32768.
    for (size_t i = 0; i < out->size(); ++i) {
      (*out)[i] = static_cast<int16_t>(raw[2 * i] | raw[2 * i + 1] << 8);  // little-endian
    }
    return true;
  }

  // Reads one run synchronously. queueLock held.
  void ReadAheadLocked() {
    // The last run is cut to the range: 40 sectors are read as 16, 16 and 8.
    const int count = static_cast<int>(std::min<lsn_t>(kSectorsPerRead, endSector - nextSector));
    if (count <= 0) return;
    std::vector<int16_t> samples;
    bool ok;
    {
      std::lock_guard<std::mutex> cd(cdLock);
      ok = ReadSectors(nextSector, count, &samples);
    }
    if (!ok) {
      EndPlay(kCdNotifyFailed);
      return;
    }
    nextSector += count;
    queued.insert(queued.end(), samples.begin(), samples.end());
  }

  // Notes what to read under queueLock, then reads with only cdLock held, so that a slow seek does
  // not block Mix, Play or Stop. The result is queued only after queueLock is taken again and the
  // generation still matches.
  void ReaderLoop() {
    while (!stopping.load()) {
      lsn_t first = 0;
      int count = 0;
      uint32_t gen = 0;
      {
        std::lock_guard<std::mutex> lock(queueLock);
        // This is a threshold, not a cap: a queue just short of it still gets a whole run more.
        if (playing && queued.size() / 2 < kReadAheadFrames && nextSector < endSector) {
          first = nextSector;
          count = static_cast<int>(std::min<lsn_t>(kSectorsPerRead, endSector - nextSector));
          gen = generation;
        }
      }
      if (count == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      std::vector<int16_t> samples;
      bool ok;
      {
        std::lock_guard<std::mutex> cd(cdLock);
        ok = ReadSectors(first, count, &samples);
      }
      std::lock_guard<std::mutex> lock(queueLock);
      if (gen != generation) continue;  // stopped or replaced meanwhile
      if (!ok) {
        EndPlay(kCdNotifyFailed);
        continue;
      }
      nextSector += count;
      queued.insert(queued.end(), samples.begin(), samples.end());
    }
  }

  void Mix(float* out, int frames) override {
    std::lock_guard<std::mutex> lock(queueLock);
    if (!playing) return;
    // Without a device nobody reads ahead: the mix reads what it needs.
    while (!readerThread && playing && queued.size() / 2 < static_cast<size_t>(frames) && nextSector < endSector) {
      ReadAheadLocked();
    }
    if (!playing) return;
    // If the reader has fallen behind, only the queued frames are mixed. The rest of the buffer
    // gets nothing from the CD and framesLeft stays put, so a gap delays the end of the play and
    // loses no music.
    const int64_t take = std::min<int64_t>({frames, static_cast<int64_t>(queued.size() / 2), framesLeft});
    for (int64_t i = 0; i < take * 2; ++i) {
      // Added, not assigned, since out is shared with the other sources; samples scale to -1.0 up
      // to just under 1.0.
      out[i] += static_cast<float>(queued.front()) / 32768.0f;
      queued.pop_front();
    }
    framesLeft -= take;
    if (framesLeft <= 0) EndPlay(kCdNotifySuccessful);
  }
};

namespace {

// Starts the thread that reads ahead of a device; false when the system
// makes no more threads (a limit on the user's processes, say), which is
// said once a run: the disc is then not played, as reading it in the audio
// callback would hold up every other sound at each seek.
bool StartReader(CdDevice::Player* player) {
  static bool refused = false;
  try {
    player->reader = std::thread([player] { player->ReaderLoop(); });
  } catch (const std::system_error& error) {
    if (!refused) {
      std::fprintf(stderr, "cd: no thread to read the disc on (%s): the CD stays silent\n",
                   error.code().message().c_str());
    }
    refused = true;
    return false;
  }
  return true;
}

}  // namespace

CdDevice* CdDevice::Open(const char* source) {
  cdio_log_set_handler(QuietLog);
  CdIo_t* cdio = nullptr;
  if (source == nullptr) {
    driver_id_t driver = DRIVER_DEVICE;
    char* device = cdio_get_default_device_driver(&driver);
    if (device == nullptr) return nullptr;
    cdio = cdio_open(device, driver);
    cdio_free(device);
  } else {
    const size_t length = std::strlen(source);
    const bool cue = length > 4 && strcasecmp(source + length - 4, ".cue") == 0;
    cdio = cue ? cdio_open_cue(source) : cdio_open(source, DRIVER_DEVICE);
  }
  if (cdio == nullptr) return nullptr;
  if (!StartMixer()) {
    cdio_destroy(cdio);
    return nullptr;
  }

  auto* player = new Player();
  player->cdio = cdio;
  const track_t first = cdio_get_first_track_num(cdio);
  const track_t count = cdio_get_num_tracks(cdio);
  // A disc without usable tracks still yields a device, but haveDisc stays false and both
  // GetTrackCount and Play refuse.
  if (first != CDIO_INVALID_TRACK && count != CDIO_INVALID_TRACK && count > 0) {
    // Tracks are numbered from 1 for the game, whatever the disc's first number.
    for (track_t t = first; t < first + count; ++t) {
      player->tracks.push_back({cdio_get_track_lsn(cdio, t), cdio_get_track_format(cdio, t) == TRACK_FORMAT_AUDIO});
    }
    player->leadOut = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
    player->haveDisc = player->leadOut != CDIO_INVALID_LSN;
    for (const Track& t : player->tracks) player->haveDisc = player->haveDisc && t.start != CDIO_INVALID_LSN;
  }
  // Settled before the player becomes a source, because Mix goes by it to decide whether to read
  // the disc itself.
  player->readerThread = MixerHasDevice();
  if (player->readerThread && !StartReader(player)) {
    delete player;
    StopMixer();
    cdio_destroy(cdio);
    return nullptr;
  }
  AddAudioSource(player);
  return new CdDevice(player);
}

// The reader uses cdio and the player until it is joined, so both are released only after that.
// Clearing playing first means that a read failing meanwhile posts no notice.
CdDevice::~CdDevice() {
  RemoveAudioSource(player_);
  {
    std::lock_guard<std::mutex> lock(player_->queueLock);
    player_->playing = false;
    player_->notify = nullptr;
  }
  if (player_->readerThread) {
    player_->stopping.store(true);
    player_->reader.join();
  }
  StopMixer();
  cdio_destroy(player_->cdio);
  delete player_;
}

bool CdDevice::SetTimeFormat(CdTimeFormat format) { return format == CdTimeFormat::kTrackMinuteSecondFrame; }

bool CdDevice::GetTrackCount(int* count) {
  if (!player_->haveDisc) return false;
  *count = static_cast<int>(player_->tracks.size());
  return true;
}

// The checks come before anything changes, so a refused call leaves the current play running.
// Play(2, 3) plays track 2 alone; the last track can only be reached with `to` as 0.
bool CdDevice::Play(int from, int to, Window* notify) {
  Player& p = *player_;
  const int count = static_cast<int>(p.tracks.size());
  if (!p.haveDisc || from < 1 || from > count || !p.tracks[static_cast<size_t>(from - 1)].audio) return false;
  if (to != 0 && (to <= from || to > count)) return false;
  const lsn_t start = p.tracks[static_cast<size_t>(from - 1)].start;
  const lsn_t end = to == 0 ? p.leadOut : p.tracks[static_cast<size_t>(to - 1)].start;
  if (end <= start) return false;
  std::lock_guard<std::mutex> lock(p.queueLock);
  // Must precede the assignments below: the aborted notice goes to the old play's window, and the
  // old samples are dropped from the queue.
  p.EndPlay(kCdNotifyAborted);  // the play this one replaces
  p.playing = true;
  ++p.generation;
  p.nextSector = start;
  p.endSector = end;
  p.framesLeft = static_cast<int64_t>(end - start) * kFramesPerSector;
  p.notify = notify;
  return true;
}

// Succeeds even when nothing is playing, but then posts no notice.
bool CdDevice::Stop() {
  std::lock_guard<std::mutex> lock(player_->queueLock);
  player_->EndPlay(kCdNotifyAborted);
  return true;
}

}  // namespace plat
