/*
 * Gathers a file's bytes in chunks through stdio, replacing whatever the vector held; an empty
 * file succeeds with no bytes.
 */
#include "platform/file_bytes.h"

#include <cstdio>

#include "platform/files.h"

namespace plat {

bool ReadFileBytes(const char* gameName, std::vector<uint8_t>* bytes) {
  bytes->clear();
  if (!gameName) return false;
  std::FILE* file = OpenFileForRead(gameName);
  if (!file) return false;
  uint8_t chunk[16384];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
  // The loop ends alike at end of file and on a read error, which leaves the bytes read so far in
  // the vector.
  bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

}  // namespace plat
