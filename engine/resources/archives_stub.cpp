// Stand-ins until the pack stream and the archives land: nothing is mounted.
#include "engine/resources/archives.h"
#include "engine/resources/pack_stream.h"


PackStream* gPackStream = nullptr;

bool OpenPackFile() { return false; }
bool MountTextureArchive(const char*) { return false; }
bool MountModelArchive(const char*) { return false; }
bool MountSoundArchive(const char*) { return false; }
int UnmountTextureArchive() { return 0; }
int UnmountModelArchive() { return 0; }
int UnmountSoundArchive() { return 0; }
