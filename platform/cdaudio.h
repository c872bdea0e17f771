// The audio CD player: a drive or a disc image (.cue with its .bin) read
// digitally and played through the mixer. A play runs from the start of one
// track to the start of another or to the end of the disc; when it ends the
// player posts the CD notice to the window given, "successful" at the end of
// the range, "aborted" when it was stopped or replaced by another play.
#pragma once

#include <cstdint>

namespace plat {

struct Window;

enum class CdTimeFormat {
  kTrackMinuteSecondFrame,  // positions name a track; the only format played from
};

class CdDevice {
 public:
  // `source`: a drive's device name or a .cue file; nullptr for the system's
  // default drive. nullptr when there is no such drive or image, and when
  // the system makes no thread to read it ahead of the sound device (said
  // once a run).
  static CdDevice* Open(const char* source);
  ~CdDevice();
  CdDevice(const CdDevice&) = delete;
  CdDevice& operator=(const CdDevice&) = delete;

  bool SetTimeFormat(CdTimeFormat format);
  // Tracks on the disc; false when there is no readable disc.
  bool GetTrackCount(int* count);
  // From the start of track `from` to the start of track `to`, or to the end
  // of the disc when `to` is 0. False for a track that is not on the disc or
  // holds no audio, and for a range that ends before it starts.
  bool Play(int from, int to, Window* notify);
  // Stops a play, which then posts its "aborted" notice.
  bool Stop();

  struct Player;

 private:
  explicit CdDevice(Player* player) : player_(player) {}
  Player* player_;
};

}  // namespace plat
