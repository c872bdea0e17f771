// Writer of a resource archive, the contents of pack entries 1 to 3: a uint32
// count, 12 unused zero bytes, `count` entries {char key[8], uint32 offset,
// uint32 size} and the files' data, each at a 4-byte aligned offset from the
// start of the archive. Keys are made from the names with MakeEntryKey, the
// rule the game looks them up by.
//
//   content::ArchiveWriter textures;
//   textures.Add("tex\\side.bmp", sideBmp);   // key SIDE
//   pack.AddRecord(1, textures.Build());
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace content {

class ArchiveWriter {
 public:
  // Adds a file under the key of `name`. Returns false when an earlier file
  // already has that key (the game would never find this one).
  bool Add(const std::string& name, const void* data, size_t size);
  bool Add(const std::string& name, const std::vector<uint8_t>& data) { return Add(name, data.data(), data.size()); }
  // Adds a file under exactly these 8 key bytes, even when another file has
  // them already (for tests of damaged or unusual archives).
  void AddUnderKey(const char key[8], const void* data, size_t size);
  // The key `name` is stored under.
  static std::string KeyOf(const std::string& name);

  size_t Count() const { return files_.size(); }
  std::vector<uint8_t> Build() const;

 private:
  struct File {
    char key[8];
    std::vector<uint8_t> data;
  };
  std::vector<File> files_;
};

}  // namespace content
