// The three resource directories (textures, models, sounds) that the packed
// archives of the pack file are mounted into, the keys they are looked up by,
// the packed .X models and the small path helpers of the model loaders.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {
class XDataObject;
}

// One packed file of a mounted archive: its key and where its bytes lie in the
// archive buffer that the directory owns.
struct DirectoryEntry {
  char key[8];
  const uint8_t* data;
  uint32_t size;
};

struct DirectoryMount {
  int32_t entryCount;
  uint8_t* buffer;
};

constexpr int kDirectoryMountCapacity = 10;

struct ResourceDirectory {
  DirectoryEntry* entries;
  int32_t capacity;
  int32_t count;
  DirectoryMount mounts[kDirectoryMountCapacity];
  int32_t top;
};

extern ResourceDirectory gTextureDirectory;  // 256 entries, pack entry 1
extern ResourceDirectory gModelDirectory;    // 512 entries, pack entry 2
extern ResourceDirectory gSoundDirectory;    // 256 entries, pack entry 3

// Byte layout of an archive inside the pack file: a uint32 count, 12 unused
// bytes, `count` 16-byte entries {char key[8], uint32 offset, uint32 size},
// then the packed files' data at the offsets the entries give.
constexpr size_t kArchiveHeaderSize = 16;
constexpr size_t kArchiveEntrySize = 16;

// Creates the pack stream over "KORVAND.DAT" in gPackStream and empties the
// three directories. Returns false when the pack file cannot be opened or is
// shorter than its sector table; the stream exists all the same, and every
// read from it fails, so the game runs on loose files alone.
bool OpenPackFile();

// Mount pack entry 1, 2 or 3 into its directory; the path is not used. An
// archive whose count or entries do not fit its buffer or the directory keeps
// only the entries that do, and says what it left out in one line through the
// pack stream. Returns false when nothing could be read (an empty archive is
// said so; a read that failed was said by the stream).
bool MountTextureArchive(const char* path);
bool MountModelArchive(const char* path);
bool MountSoundArchive(const char* path);
// 0 when nothing is mounted; else removes the last mount and returns 1.
int UnmountTextureArchive();
int UnmountModelArchive();
int UnmountSoundArchive();

// The entry whose key matches the key of `path`, earliest mount first, or NULL.
const DirectoryEntry* FindTextureEntry(const char* path);
const DirectoryEntry* FindModelEntry(const char* path);
const DirectoryEntry* FindSoundEntry(const char* path);

// The key of a path: the name after the last back or forward slash, cut at its
// first dot and at 8 characters, a to z upper-cased, zero-padded to 8 bytes.
void MakeEntryKey(const char* path, char key[8]);
// 0 when all 8 bytes are equal, else -1.
int CompareEntryKeys(const char a[8], const char b[8]);

// The first top-level Mesh object of the packed model of that name, or NULL.
// The object stays valid until CloseModelXFile, which every caller makes
// whatever the outcome.
const plat::XDataObject* OpenModelXFile(const char* name);
void CloseModelXFile();

// Path helpers. Each writes at most outSize bytes including the terminator
// (a longer result is cut) and returns false when the result did not fit.
// Back and forward slashes both separate directories, so a texture name taken
// from a model never keeps a directory part.
// The text after the last slash; a result of "." or ".." is made empty.
bool ExtractFileName(const char* path, char* out, size_t outSize);
// The path up to and including the last slash; empty when there is none.
bool ExtractDirectory(const char* path, char* out, size_t outSize);
// The text after the last dot; empty when there is none.
bool ExtractExtension(const char* path, char* out, size_t outSize);
// The name after the last slash up to its first dot; every dot after the last
// slash of `path` is overwritten with a terminator.
bool ExtractBaseName(char* path, char* out, size_t outSize);
// A new[] buffer with the whole file (free it with delete[]), or NULL when it
// cannot be read.
void* ReadWholeFile(const char* path, int32_t* length);
