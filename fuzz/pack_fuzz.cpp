// The pack file as the game opens it: the sector table, the three archives
// mounted into their directories, every packed model opened by its key, the
// attract demo's input read word by word and a raw sector read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/input/demo_stream.h"
#include "engine/input/input.h"
#include "engine/resources/archives.h"
#include "engine/resources/pack_stream.h"
#include "fuzz/scratch_folder.h"

namespace {

std::string KeyName(const DirectoryEntry& entry) {
  std::string name(entry.key, 8);
  name.resize(name.find('\0') == std::string::npos ? 8 : name.find('\0'));
  return name;
}

void ReadDemo() {
  gDemoMode = kDemoPlayback;
  OpenDemoStream();
  int word = 0;
  for (int32_t left = gDemoBytesLeft; left >= 0; left -= 4) ReadDemoInput(&word);
  CloseDemoStream();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnterScratchFolder();
  fuzz::WriteInputFile("KORVAND.DAT", data, size);
  OpenPackFile();
  MountTextureArchive(nullptr);
  MountModelArchive(nullptr);
  MountSoundArchive(nullptr);
  for (int32_t i = 0; i < gModelDirectory.count; ++i) {
    OpenModelXFile(KeyName(gModelDirectory.entries[i]).c_str());
    CloseModelXFile();
  }
  for (int32_t i = 0; i < gTextureDirectory.count; ++i) FindTextureEntry(KeyName(gTextureDirectory.entries[i]).c_str());
  ReadDemo();
  gPackStream->QueueRawRequest(4);
  uint8_t sectors[2 * kPackSectorSize];
  gPackStream->ReadRawSectors(2, sectors);
  gPackStream->DropPackRequest();
  WaitPackIdle();
  while (UnmountTextureArchive() != 0) {
  }
  while (UnmountModelArchive() != 0) {
  }
  while (UnmountSoundArchive() != 0) {
  }
  delete gPackStream;
  gPackStream = nullptr;
  return 0;
}
