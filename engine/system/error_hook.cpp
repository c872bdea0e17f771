#include "engine/system/error_hook.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/files_atomic.h"

namespace {

// Whether the text is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    uint32_t min = 0;
    uint32_t value = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, min = 0x80, value = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, min = 0x800, value = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, min = 0x10000, value = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto t = static_cast<unsigned char>(text[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      value = (value << 6) | (t & 0x3F);
    }
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// The game's texts are Shift-JIS (code page 932); a text that already reads
// as UTF-8 is kept as it is. What cannot be converted shows as '?'.
std::string ToUtf8(const char* message) {
  std::string in = message != nullptr ? message : "";
  if (IsUtf8(in)) return in;
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return in;
  std::string out;
  char* src = in.data();
  size_t srcLeft = in.size();
  char buffer[256];
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    const size_t done = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, sizeof buffer - dstLeft);
    if (done == static_cast<size_t>(-1) && dstLeft == sizeof buffer) {
      out += '?';  // a byte no character starts with, or a cut-off pair
      ++src;
      --srcLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

void ReportError(const char* message, int code) {
  std::string line = ToUtf8(message);
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';  // one line for each report
  }
  std::fprintf(stderr, "error: %s (%d)\n", line.c_str(), code);
  std::fflush(stderr);
}

void ReportUnsavedFile(const char* gameName, int error) {
  ReportError((plat::ResolvePath(gameName) + " was not saved: " + std::strerror(error)).c_str(), error);
}

bool CommitSave(plat::AtomicFile& file, const char* gameName) {
  const bool written = file.Stream() != nullptr && std::ferror(file.Stream()) == 0;
  if (file.Commit()) return true;
  if (written) ReportUnsavedFile(gameName, errno);
  return false;
}
