// rank.dat: the table read whole or replaced by the default one, its texts
// ending within their fields.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frontend/ranking.h"
#include "fuzz/scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnterScratchFolder();
  fuzz::WriteInputFile("rank.dat", data, size);
  if (ReadRankingFile() == 0) BuildDefaultRankTable();
  for (const RankEntry& row : gRankTable.rows) {
    if (std::strlen(row.name) >= sizeof row.name || std::strlen(row.date) >= sizeof row.date) __builtin_trap();
    StageText(row.stageReached);
  }
  return 0;
}
