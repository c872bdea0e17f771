// The demo input stream.
#include "engine/input/demo_stream.h"

#include <string>

#include "engine/input/input.h"
#include "engine/resources/pack_stream.h"
#include "engine/system/error_hook.h"
#include "platform/files_atomic.h"

std::FILE* gDemoFile = nullptr;
int32_t* gDemoBuffer = nullptr;
int32_t* gDemoReadPos = nullptr;
int32_t gDemoBytesLeft = 0;

namespace {

// The recording goes to a temporary file, renamed over demo.rpl only when
// the stream is closed with every word written.
plat::AtomicFile gDemoRecording;
const std::string kRecordingFile = std::string(kReplayFolder) + "demo.rpl";

void FreeDemoBuffer() {
  delete[] reinterpret_cast<uint8_t*>(gDemoBuffer);
  gDemoBuffer = nullptr;
  gDemoReadPos = nullptr;
  gDemoBytesLeft = 0;
}

}  // namespace

void OpenDemoStream() {
  switch (gDemoMode) {
    case kDemoRecording:
      if (gDemoRecording.IsOpen()) CommitSave(gDemoRecording, kRecordingFile.c_str());
      gDemoFile = nullptr;
      if (OpenSave(gDemoRecording, kRecordingFile.c_str(), "録画データファイルオープンに失敗"))
        gDemoFile = gDemoRecording.Stream();
      break;
    case kDemoPlayback: {
      FreeDemoBuffer();
      SeekPackEntry(0, 0);
      int32_t length = 0;
      // The pack stream allocates the record rounded up to whole words.
      gDemoBuffer = static_cast<int32_t*>(ReadPackEntry(&length));
      gDemoReadPos = gDemoBuffer;
      gDemoBytesLeft = gDemoBuffer != nullptr && length > 0 ? length : 0;
      break;
    }
    case kDemoOff:
    default:
      break;
  }
}

void CloseDemoStream() {
  if (gDemoMode == kDemoPlayback) {
    FreeDemoBuffer();
  } else if (gDemoMode == kDemoRecording && gDemoFile != nullptr) {
    CommitSave(gDemoRecording, kRecordingFile.c_str());
    gDemoFile = nullptr;
  }
  gDemoMode = kDemoOff;
}

void ReadDemoInput(int* word) {
  if (gDemoReadPos == nullptr || gDemoBytesLeft < 4) {
    *word = 0;
    return;
  }
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(gDemoReadPos);
  *word = static_cast<int>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
  gDemoReadPos += 1;
  gDemoBytesLeft -= 4;
}

void WriteDemoInput(const int* word) {
  if (gDemoFile == nullptr) return;
  const uint32_t v = static_cast<uint32_t>(*word);
  const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                            static_cast<uint8_t>(v >> 24)};
  if (std::fwrite(bytes, sizeof bytes, 1, gDemoFile) == 1) return;
  // The recording is lost at its first failed write: said once, and no
  // later frame tries again.
  CommitSave(gDemoRecording, kRecordingFile.c_str(), "録画データ書き込みに失敗");
  gDemoFile = nullptr;
}
