/*
 * Collects files in memory and lays them out as one archive. Add and AddUnderKey copy the caller's
 * bytes into files_, and Build turns that list into the count, the entry table and the data, in
 * the order of adding. Build changes no state, so it can run again after more files are added.
 */
#include "content/writers/archive_writer.h"

#include <cstring>

#include "content/writers/byte_order.h"
#include "engine/resources/archives.h"

namespace content {

bool ArchiveWriter::Add(const std::string& name, const void* data, size_t size) {
  File file;
  MakeEntryKey(name.c_str(), file.key);
  for (const File& f : files_) {
    if (CompareEntryKeys(f.key, file.key) == 0) return false;
  }
  const uint8_t* p = static_cast<const uint8_t*>(data);
  file.data.assign(p, p + size);
  files_.push_back(std::move(file));
  return true;
}

void ArchiveWriter::AddUnderKey(const char key[8], const void* data, size_t size) {
  File file;
  std::memcpy(file.key, key, 8);
  const uint8_t* p = static_cast<const uint8_t*>(data);
  file.data.assign(p, p + size);
  files_.push_back(std::move(file));
}

std::string ArchiveWriter::KeyOf(const std::string& name) {
  char key[8];
  MakeEntryKey(name.c_str(), key);
  // A key of 8 characters fills the array with no terminator, so the length has to be bounded.
  return std::string(key, strnlen(key, sizeof key));
}

std::vector<uint8_t> ArchiveWriter::Build() const {
  size_t at = kArchiveHeaderSize + kArchiveEntrySize * files_.size();
  std::vector<uint8_t> out(at, 0);
  PutLe32(out, 0, static_cast<uint32_t>(files_.size()));
  for (size_t i = 0; i < files_.size(); ++i) {
    const File& f = files_[i];
    // Rounds up to a multiple of 4: data ending at 53 puts the next file at 56.
    at = (out.size() + 3) / 4 * 4;
    out.resize(at, 0);
    out.insert(out.end(), f.data.begin(), f.data.end());
    size_t e = kArchiveHeaderSize + kArchiveEntrySize * i;
    std::memcpy(out.data() + e, f.key, 8);
    PutLe32(out, e + 8, static_cast<uint32_t>(at));
    PutLe32(out, e + 12, static_cast<uint32_t>(f.data.size()));
  }
  return out;
}

}  // namespace content
