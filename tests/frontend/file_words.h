// Little-endian int32 files in the test's working directory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

// Puts int32 lists into files and reads them back a byte at a time, lowest byte first, so the
// layout doesn't depend on the machine's byte order.
inline std::string WorkFile(const char* name) { return harness::WorkDir() + "/" + name; }

inline void WriteWords(const char* name, const std::vector<int32_t>& words, size_t byteCount = SIZE_MAX) {
  std::vector<uint8_t> bytes;
  for (int32_t w : words) {
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * k)));
  }
  // Can cut inside a word: two words with a byteCount of 6 leave the second half written.
  if (byteCount < bytes.size()) bytes.resize(byteCount);
  std::FILE* f = std::fopen(WorkFile(name).c_str(), "wb");
  // A failure returns from this helper only; the calling test goes on.
  ASSERT_NE(f, nullptr);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The file's whole words; `exists` tells whether it could be opened.
inline std::vector<int32_t> ReadWords(const char* name, bool* exists = nullptr, size_t* byteCount = nullptr) {
  std::vector<int32_t> words;
  std::FILE* f = std::fopen(WorkFile(name).c_str(), "rb");
  if (exists != nullptr) *exists = f != nullptr;
  // Here byteCount keeps the caller's value.
  if (f == nullptr) return words;
  std::vector<uint8_t> bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  if (byteCount != nullptr) *byteCount = bytes.size();
  // One to three trailing bytes yield no word, though byteCount includes them.
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    words.push_back(static_cast<int32_t>(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 |
                                         static_cast<uint32_t>(bytes[i + 3]) << 24));
  }
  return words;
}
