#include "fuzz/scratch_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzz {
namespace {

std::string gScratchFolder;

void RemoveScratchFolder() {
  std::error_code error;
  std::filesystem::remove_all(gScratchFolder, error);
}

}  // namespace

void EnterScratchFolder() {
  static bool entered = false;
  if (entered) return;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/korvan-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0 || mkdir("REPLAY", 0755) != 0) {
    std::perror("korvan fuzz: scratch folder");
    std::abort();
  }
  gScratchFolder = pattern;
  std::atexit(RemoveScratchFolder);
  entered = true;
}

void WriteInputFile(const char* path, const uint8_t* data, size_t size) {
  // Each input starts in an empty folder: a reader sets a file it cannot read
  // aside as name.bad, name.bad2, ..., and what one input left must not
  // change the path the next one takes.
  std::error_code error;
  std::vector<std::filesystem::path> left;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(".", error)) {
    left.push_back(entry.path());
  }
  for (const std::filesystem::path& path : left) std::filesystem::remove_all(path, error);
  if (mkdir("REPLAY", 0755) != 0) {
    std::perror("korvan fuzz: scratch folder");
    std::abort();
  }
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr || (size > 0 && std::fwrite(data, size, 1, file) != 1) || std::fclose(file) != 0) {
    std::perror(path);
    std::abort();
  }
}

}  // namespace fuzz
