/*
 * Gathers the bytes of each entry in memory, then lays them out in sectors and writes them to
 * disk. Additions to one entry keep their call order, while the entries themselves may be filled
 * in any order. Build and EntrySector work out the same layout separately, so a change to one must
 * be made in the other.
 */
#include "content/writers/pack_writer.h"

#include <cstdio>
#include <cstring>

#include "content/writers/byte_order.h"

namespace content {

namespace {

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

}  // namespace

bool PackWriter::AddRecord(int entry, const void* data, size_t size) {
  // The limit keeps the length word, the data and its padding together below 2^31 bytes.
  if (entry < 0 || entry >= kEntryCount || size > 0x7FFFFFF0u) return false;
  Entry& e = entries_[entry];
  e.used = true;
  size_t at = e.bytes.size();
  e.bytes.resize(at + 4 + RoundUp(size, 4), 0);
  PutLe32(e.bytes, at, static_cast<uint32_t>(size));
  if (size > 0) std::memcpy(e.bytes.data() + at + 4, data, size);
  return true;
}

bool PackWriter::AddRawBytes(int entry, const void* data, size_t size) {
  if (entry < 0 || entry >= kEntryCount) return false;
  Entry& e = entries_[entry];
  e.used = true;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  e.bytes.insert(e.bytes.end(), p, p + size);
  return true;
}

bool PackWriter::SetLeadingSectors(int entry, int sectors) {
  if (entry < 0 || entry >= kEntryCount || sectors < 0) return false;
  // Marked as used even without data, so the entry gets a real start sector instead of 0.
  entries_[entry].used = true;
  entries_[entry].leadingSectors = sectors;
  return true;
}

int32_t PackWriter::EntrySector(int entry) const {
  if (entry < 0 || entry >= kEntryCount || !entries_[entry].used) return 0;
  size_t sector = 1;
  for (int i = 0; i < kEntryCount; ++i) {
    const Entry& e = entries_[i];
    if (!e.used) continue;
    sector += static_cast<size_t>(e.leadingSectors);
    if (i == entry) return static_cast<int32_t>(sector);
    // If entry 1 holds 3000 bytes it takes 2 sectors: it starts at sector 1 and the next used
    // entry at 3.
    sector += RoundUp(e.bytes.size(), kSectorSize) / kSectorSize;
  }
  return 0;
}

std::vector<uint8_t> PackWriter::Build() const {
  std::vector<uint8_t> out(kSectorSize, 0);
  for (int i = 0; i < kEntryCount; ++i) {
    const Entry& e = entries_[i];
    if (!e.used) continue;
    out.resize(out.size() + static_cast<size_t>(e.leadingSectors) * kSectorSize, 0);
    // out ends on a sector boundary here, after the leading sectors, so the division is exact.
    PutLe32(out, static_cast<size_t>(i) * 4, static_cast<uint32_t>(out.size() / kSectorSize));
    out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    out.resize(RoundUp(out.size(), kSectorSize), 0);
  }
  return out;
}

bool PackWriter::WriteFile(const std::string& path) const { return WriteBytesToFile(path, Build()); }

bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered bytes may reach the disk only in fclose, so its failure counts as a failed write.
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

}  // namespace content
