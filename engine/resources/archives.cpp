/*
 * Keeps three directories of packed files in memory, each a stack of mounted archives, and looks
 * files up by an 8-byte key. A mount reads one pack entry through the pack stream into a heap
 * buffer, checks its table and appends entries that point into that buffer; an unmount frees the
 * buffer and drops those entries, last mount first. OpenPackFile has to come first, since it
 * creates the stream that mounts read from. An entry returned by a lookup is usable only while its
 * archive stays mounted.
 */
#include "engine/resources/archives.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/resources/pack_stream.h"
#include "engine/system/error_hook.h"
#include "platform/files.h"
#include "platform/xfile.h"

namespace {

DirectoryEntry gTextureEntries[256];
DirectoryEntry gModelEntries[512];
DirectoryEntry gSoundEntries[256];

// The packed model being read, between OpenModelXFile and CloseModelXFile.
std::unique_ptr<plat::XFile> gModelXFile;

// Built byte by byte, so neither the alignment of p nor the host's byte order matters. Each byte
// is widened to unsigned before its shift, because p[3] << 24 as an int could reach the sign bit.
// Bytes 10 01 00 00 (hex) give 0x110, or 272.
uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void EmptyDirectory(ResourceDirectory& directory) {
  for (DirectoryMount& mount : directory.mounts) mount = DirectoryMount{};
  directory.top = 0;
  directory.count = 0;
}

// A key of 8 characters has no terminator, so the scan has to stop at 8 bytes.
std::string KeyText(const uint8_t* key) {
  const char* text = reinterpret_cast<const char*>(key);
  return std::string(text, strnlen(text, 8));
}

// What a mount found wrong with an archive, said in one line after it.
void ReportArchiveFault(int entry, const std::string& what) {
  if (gPackStream) gPackStream->ReportFault(DescribePackEntry(entry) + what, -1);
}

// Reads pack entry `entry` whole and appends its archive's entries to the
// directory. Entries whose data lies outside the archive, and those beyond
// the directory's capacity, are left out, and the line says so; a read that
// fails was said by the pack stream.
bool MountArchive(ResourceDirectory& directory, int entry) {
  // Tested before the read, so a full mount stack costs neither a file read nor a buffer to free.
  if (directory.top >= kDirectoryMountCapacity) return false;
  // The locate has to come before the read: a read takes the next record from wherever the stream
  // stands.
  SeekPackEntry(entry, 0);
  int32_t length = -1;
  uint8_t* buffer = static_cast<uint8_t*>(ReadPackEntry(&length));
  if (!buffer || length < 0) {
    // Length 0 is a record that was read and holds nothing; a failed read gives -1 and stays
    // silent here.
    if (length == 0) ReportArchiveFault(entry, " is empty: nothing is mounted from it");
    delete[] buffer;
    return false;
  }
  const size_t size = static_cast<size_t>(length);
  if (size < kArchiveHeaderSize) {
    ReportArchiveFault(entry, " is " + std::to_string(size) + " bytes long, too short for its 16-byte header");
  }
  // Under 16 bytes both counts become 0, so the header is not read past the buffer. The archive is
  // still mounted, with no entries, and takes an unmount to remove.
  size_t declared = size >= kArchiveHeaderSize ? ReadLe32(buffer) : 0;
  // Whole table entries that fit behind the header: a 100-byte archive has (100 - 16) / 16 = 5,
  // and the 4 spare bytes are not counted.
  size_t present = size >= kArchiveHeaderSize ? (size - kArchiveHeaderSize) / kArchiveEntrySize : 0;
  std::string faults;
  if (declared > present) {
    faults += "; its table claims " + std::to_string(declared) + " files but has room for " + std::to_string(present);
    declared = present;
  }
  int32_t added = 0;
  size_t outside = 0;
  for (size_t i = 0; i < declared && directory.count < directory.capacity; ++i) {
    const uint8_t* record = buffer + kArchiveHeaderSize + kArchiveEntrySize * i;
    uint32_t offset = ReadLe32(record + 8);
    uint32_t bytes = ReadLe32(record + 12);
    // Testing offset first keeps size - offset from wrapping, and subtracting avoids the overflow
    // that offset + bytes could have in 32 bits. With size 100 and offset 90, 10 bytes pass and 11
    // are left out.
    if (offset > size || bytes > size - offset) {
      // Only the first file outside the archive is named; the rest are counted and summed up after
      // the loop.
      if (outside++ == 0) {
        faults += "; its file " + KeyText(record) + " (" + std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes") +
                  " at offset " + std::to_string(offset) + ") runs past the archive's " + std::to_string(size) +
                  " bytes";
      }
      continue;
    }
    DirectoryEntry& out = directory.entries[directory.count++];
    std::memcpy(out.key, record, 8);
    // Points into the archive buffer without copying, so the buffer has to live as long as the
    // entry.
    out.data = buffer + offset;
    out.size = bytes;
    ++added;
  }
  if (outside > 1) faults += ", and " + std::to_string(outside - 1) + " more files do";
  const size_t placed = static_cast<size_t>(added) + outside;
  // True only when the loop stopped at the directory's capacity. With 250 of 256 entries taken, an
  // archive of 10 valid files places 6 and the line says 6 of 10.
  if (placed < declared) {
    faults +=
        "; the directory has room for " + std::to_string(placed) + " of its " + std::to_string(declared) + " files";
  }
  // Each fault was added with a leading "; ", and substr(2) removes the first one.
  if (!faults.empty()) ReportArchiveFault(entry, ": " + faults.substr(2) + ": those files are left out");
  // The mount takes ownership of the buffer. It records the entries added, not those declared,
  // because UnmountArchive subtracts this number from the directory's count.
  directory.mounts[directory.top++] = DirectoryMount{added, buffer};
  return true;
}

// The last mount's entries are the tail of the entry array, so lowering count removes exactly
// those. Their data pointers dangle once the buffer is freed.
int UnmountArchive(ResourceDirectory& directory) {
  if (directory.top == 0) return 0;
  DirectoryMount& mount = directory.mounts[--directory.top];
  delete[] mount.buffer;
  directory.count -= mount.entryCount;
  mount = DirectoryMount{};
  return 1;
}

const DirectoryEntry* FindEntry(const ResourceDirectory& directory, const char* path) {
  char key[8];
  MakeEntryKey(path, key);
  // Scans from the front, so when two mounted archives hold the same key the one mounted earlier
  // hides the later one.
  for (int32_t i = 0; i < directory.count; ++i) {
    if (CompareEntryKeys(directory.entries[i].key, key) == 0) return &directory.entries[i];
  }
  return nullptr;
}

bool IsSlash(char c) { return c == '\\' || c == '/'; }

const char* AfterLastSlash(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p) {
    if (IsSlash(*p)) name = p + 1;
  }
  return name;
}

// Copies `length` bytes of `text` and a terminator into out, cutting what
// does not fit. Returns false when something was cut.
bool CopyBounded(const char* text, size_t length, char* out, size_t outSize) {
  if (!out || outSize == 0) return false;
  bool fits = length < outSize;
  // Keeps one byte for the terminator: with outSize 4, "stone" becomes "sto" and the result is
  // false.
  if (!fits) length = outSize - 1;
  std::memcpy(out, text, length);
  out[length] = '\0';
  return fits;
}

}  // namespace

// The second value has to equal the size of the entry array beside it, since MountArchive relies
// on it to stay in bounds.
ResourceDirectory gTextureDirectory{gTextureEntries, 256, 0, {}, 0};
ResourceDirectory gModelDirectory{gModelEntries, 512, 0, {}, 0};
ResourceDirectory gSoundDirectory{gSoundEntries, 256, 0, {}, 0};

bool OpenPackFile() {
  delete gPackStream;
  const std::string path = plat::ResolvePath("KORVAND.DAT");
  gPackStream = new PackStream(path.c_str());
  // Saved at once, because the calls below may change errno before it is reported.
  const int error = errno;
  EmptyDirectory(gTextureDirectory);
  EmptyDirectory(gModelDirectory);
  EmptyDirectory(gSoundDirectory);
  if (!gPackStream->IsOpen() && !gPackStream->OpenFailure().empty()) {
    // Without it the game runs on with blank pictures and no sound: say why
    // (what is no regular file the open said, in one line).
    std::error_code ignored;
    ReportUnreadFile("KORVAND.DAT",
                     gPackStream->OpenFailure() + " (the game's data file, looked for in the working directory " +
                         std::filesystem::current_path(ignored).string() + ")",
                     error);
  }
  return gPackStream->IsOpen();
}

// The number is the index in the pack's sector table, and DescribePackEntry turns the same number
// into the name used in fault lines.
bool MountTextureArchive(const char* path) { return MountArchive(gTextureDirectory, 1); }
bool MountModelArchive(const char* path) { return MountArchive(gModelDirectory, 2); }
bool MountSoundArchive(const char* path) { return MountArchive(gSoundDirectory, 3); }

int UnmountTextureArchive() { return UnmountArchive(gTextureDirectory); }
int UnmountModelArchive() { return UnmountArchive(gModelDirectory); }
int UnmountSoundArchive() { return UnmountArchive(gSoundDirectory); }

const DirectoryEntry* FindTextureEntry(const char* path) { return FindEntry(gTextureDirectory, path); }
const DirectoryEntry* FindModelEntry(const char* path) { return FindEntry(gModelDirectory, path); }
const DirectoryEntry* FindSoundEntry(const char* path) { return FindEntry(gSoundDirectory, path); }

const plat::XDataObject* OpenModelXFile(const char* name) {
  // One model file is open at a time, so opening another ends the life of the object returned
  // before.
  CloseModelXFile();
  const DirectoryEntry* entry = FindModelEntry(name);
  if (!entry) return nullptr;
  gModelXFile = plat::XFile::FromMemory(entry->data, entry->size);
  if (!gModelXFile) return nullptr;
  for (;;) {
    const plat::XDataObject* object = nullptr;
    switch (gModelXFile->NextDataObject(&object)) {
      case plat::XNext::kEnd:
        return nullptr;  // the file stays open until CloseModelXFile
      case plat::XNext::kError:
        CloseModelXFile();
        return nullptr;
      // Objects that are not meshes are passed over and the loop asks for the next one.
      case plat::XNext::kObject:
        if (object->IsMesh()) return object;
        break;
    }
  }
}

void CloseModelXFile() { gModelXFile.reset(); }

void MakeEntryKey(const char* path, char key[8]) {
  // The zero fill matters because CompareEntryKeys compares all 8 bytes, including those behind a
  // short name. "models/tree01.x" gives TREE01 and two zero bytes; "longfilename.x" gives LONGFILE
  // with no terminator.
  std::memset(key, 0, 8);
  if (!path) return;
  const char* name = AfterLastSlash(path);
  for (int i = 0; i < 8 && name[i] != '\0' && name[i] != '.'; ++i) {
    char c = name[i];
    key[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
}

int CompareEntryKeys(const char a[8], const char b[8]) { return std::memcmp(a, b, 8) == 0 ? 0 : -1; }

bool ExtractFileName(const char* path, char* out, size_t outSize) {
  const char* name = AfterLastSlash(path ? path : "");
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) name = "";
  return CopyBounded(name, std::strlen(name), out, outSize);
}

bool ExtractDirectory(const char* path, char* out, size_t outSize) {
  if (!path) path = "";
  // The distance to the name is the directory's length with its slash: for "a/b/c.x" it is 4,
  // giving "a/b/".
  return CopyBounded(path, static_cast<size_t>(AfterLastSlash(path) - path), out, outSize);
}

bool ExtractExtension(const char* path, char* out, size_t outSize) {
  const char* dot = path ? std::strrchr(path, '.') : nullptr;
  const char* extension = dot ? dot + 1 : "";
  return CopyBounded(extension, std::strlen(extension), out, outSize);
}

// Needs a writable path, not a string literal. The loop steps past each terminator it writes, so
// "dir/tree.old.x" loses both dots and the result is "tree".
bool ExtractBaseName(char* path, char* out, size_t outSize) {
  if (!path) return CopyBounded("", 0, out, outSize);
  char* name = path + (AfterLastSlash(path) - path);
  for (char* p = name; *p; ++p) {
    if (*p == '.') *p = '\0';
  }
  return CopyBounded(name, std::strlen(name), out, outSize);
}

void* ReadWholeFile(const char* path, int32_t* length) {
  // Stays 0 on failure, so a caller tells an empty file from an unreadable one by the pointer, not
  // by the length.
  if (length) *length = 0;
  if (!path) return nullptr;
  std::FILE* file = plat::OpenFileForRead(path);
  if (!file) return nullptr;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  // Also catches a failed ftell, which gives -1, and sizes that the int32_t length could not hold.
  if (size < 0 || size > INT32_MAX || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return nullptr;
  }
  // The extra byte is neither set nor counted in the length, so the data is not a terminated
  // string.
  uint8_t* data = new uint8_t[static_cast<size_t>(size) + 1];
  size_t got = std::fread(data, 1, static_cast<size_t>(size), file);
  std::fclose(file);
  if (got != static_cast<size_t>(size)) {
    delete[] data;
    return nullptr;
  }
  if (length) *length = static_cast<int32_t>(size);
  return data;
}
