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

// A message may carry names from disc: a control character (a line break,
// ESC, BEL) would reach the terminal and act there, so each one is written as
// a visible escape instead, "\x1b" for the C0 ones and DEL, "\u009b" for the
// C1 ones (two bytes in UTF-8). The text is well-formed UTF-8 here.
std::string EscapeControls(const std::string& text) {
  std::string out;
  char escape[8];
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (c < 0x20 || c == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      out += escape;
    } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
      std::snprintf(escape, sizeof escape, "\\u%04x", next);
      out += escape;
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Why a save failed, in words: a folder on the way that is a link is named.
std::string DescribeSaveFailure(const char* gameName, int error) {
  if (error == ELOOP) {
    const std::string folder = plat::FindLinkedFolder(gameName);
    if (!folder.empty())
      return "the folder " + ToUtf8(folder.c_str()) + " is a symbolic link, which a save does not follow";
  }
  return std::strerror(error);
}

}  // namespace

void ReportError(const char* message, int code) {
  std::fprintf(stderr, "error: %s (%d)\n", EscapeControls(ToUtf8(message)).c_str(), code);
  std::fflush(stderr);
}

void ReportUnsavedFile(const char* gameName, int error, const char* gameText) {
  // Each part in UTF-8 on its own, so that the line as a whole is.
  std::string line = gameText != nullptr ? ToUtf8(gameText) + ": " : "";
  line += ToUtf8(plat::ResolvePath(gameName).c_str()) + " was not saved: " + DescribeSaveFailure(gameName, error);
  ReportError(line.c_str(), error);
}

bool OpenSave(plat::AtomicFile& file, const char* gameName, const char* openText) {
  if (file.Open(gameName)) return true;
  ReportUnsavedFile(gameName, errno, openText);
  return false;
}

bool CommitSave(plat::AtomicFile& file, const char* gameName, const char* writeText) {
  if (!file.IsOpen()) return false;
  const bool written = std::ferror(file.Stream()) == 0;
  if (file.Commit()) return true;
  ReportUnsavedFile(gameName, errno, written ? nullptr : writeText);
  return false;
}
