// Writer of the game's pack file: 2048-byte sectors, a first sector holding
// the int32 start sector of each of the 512 entries, and at each entry's start
// a run of records {uint32 length L, L data bytes, zero padding to a multiple
// of 4}. Entries are laid out in index order, each from a fresh sector; an
// entry that was never given anything points at sector 0 and is never read.
//
//   content::PackWriter pack;
//   pack.AddRecord(1, archiveBytes);      // entry 1: one record
//   pack.WriteFile("data/KORVAND.DAT");
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace content {

class PackWriter {
 public:
  static constexpr int kSectorSize = 2048;
  static constexpr int kEntryCount = 512;

  // Appends one record {length, data} to entry `entry` (0..511). Several
  // records of one entry follow one another, each at the 4-byte boundary
  // after the previous one. Returns false for an entry out of range.
  bool AddRecord(int entry, const void* data, size_t size);
  bool AddRecord(int entry, const std::vector<uint8_t>& data) { return AddRecord(entry, data.data(), data.size()); }
  // Appends raw bytes to an entry with no length word of their own (for
  // streams that are read by sectors, and for tests of damaged files).
  bool AddRawBytes(int entry, const void* data, size_t size);
  // Leaves `sectors` empty sectors before entry `entry` starts.
  bool SetLeadingSectors(int entry, int sectors);

  // The whole file.
  std::vector<uint8_t> Build() const;
  // The start sector `entry` gets in Build().
  int32_t EntrySector(int entry) const;
  bool WriteFile(const std::string& path) const;

 private:
  struct Entry {
    std::vector<uint8_t> bytes;
    int leadingSectors = 0;
    bool used = false;
  };
  Entry entries_[kEntryCount];
};

// Writes `bytes` to `path`, creating or replacing the file. Returns false
// when the file could not be written whole.
bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace content
