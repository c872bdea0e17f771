// The developer screenshot.
#include "tools/screenshot.h"

#include <vector>

#include "engine/graphics/device.h"
#include "engine/input/input.h"
#include "engine/system/error_hook.h"
#include "engine/system/frame_state.h"
#include "platform/files.h"
#include "platform/files_atomic.h"
#include "platform/video.h"

namespace {

// Turns the back buffer into an uncompressed bitmap file on a button combination. SaveScreenshot
// reads the pixels and opens the file, WriteBmpPicture puts down the headers and then the rows,
// and CommitSave ends the job with whatever failure text came back. The header's image size and
// the length of the rows both come from BmpStride, so they agree.
constexpr char kShotFile[] = ".\\scshot.bmp";

// Stores the low byte first by shifting, as the format wants, whatever the byte order of the
// machine: 24 becomes 18 00 in hex.
void Put16(unsigned char* at, uint32_t value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}

void Put32(unsigned char* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// A write that failed: its text for the one who says so, and the writer's 0.
int FailedWrite(const char** failedWrite, const char* text) {
  if (failedWrite != nullptr) *failedWrite = text;
  return 0;
}

}  // namespace

// Adding 3 and clearing the low two bits rounds up: width 5 gives 15 + 3 = 18, then 16, while
// width 4 stays at 12.
uint32_t BmpStride(int32_t width) { return (static_cast<uint32_t>(width) * 3u + 3u) & ~3u; }

int WriteBmpHeaders(std::FILE* file, int32_t width, int32_t height, const char** failedWrite) {
  const uint32_t imageSize = BmpStride(width) * static_cast<uint32_t>(height);
  unsigned char fileHeader[14] = {'B', 'M'};
  Put32(fileHeader + 2, 54 + imageSize);
  // Pixels start right after both headers, 14 + 40 bytes in.
  Put32(fileHeader + 10, 54);
  if (std::fwrite(fileHeader, sizeof fileHeader, 1, file) != 1) {
    return FailedWrite(failedWrite, "スクリーンショット：ファイルヘッダ書き込みに失敗");
  }
  unsigned char infoHeader[40] = {};
  Put32(infoHeader + 0, 40);
  Put32(infoHeader + 4, static_cast<uint32_t>(width));
  // A positive height declares the rows bottom-up, so WriteBmpPicture must count y downwards.
  Put32(infoHeader + 8, static_cast<uint32_t>(height));
  Put16(infoHeader + 12, 1);
  Put16(infoHeader + 14, 24);
  Put32(infoHeader + 20, imageSize);
  Put32(infoHeader + 24, 3780);
  Put32(infoHeader + 28, 3780);
  if (std::fwrite(infoHeader, sizeof infoHeader, 1, file) != 1) {
    return FailedWrite(failedWrite, "スクリーンショット：インフォヘッダ書き込みに失敗");
  }
  return 1;
}

int WriteBmpPicture(std::FILE* file, const uint32_t* pixels, int32_t width, int32_t height, uint32_t pitch,
                    const char** failedWrite) {
  if (WriteBmpHeaders(file, width, height, failedWrite) == 0) return 0;
  // The pixel loop fills only the first 3 * width bytes, so the padding stays zero in every row.
  std::vector<unsigned char> row(BmpStride(width), 0);
  for (int32_t y = height - 1; y >= 0; --y) {
    const uint32_t* source = pixels + static_cast<size_t>(y) * pitch;
    for (int32_t x = 0; x < width; ++x) {
      row[3 * x + 0] = static_cast<unsigned char>(source[x]);
      row[3 * x + 1] = static_cast<unsigned char>(source[x] >> 8);
      row[3 * x + 2] = static_cast<unsigned char>(source[x] >> 16);
    }
    if (std::fwrite(row.data(), row.size(), 1, file) != 1) {
      return FailedWrite(failedWrite, "スクリーンショット：ピクセル書き込みに失敗");
    }
  }
  return 1;
}

void SaveScreenshot() {
  // R must be newly pressed while L is down, so keeping both held does not save again each frame.
  if ((gInputPressed & gButtonMasks.masks[kButtonR]) == 0 || (gInputHeld & gButtonMasks.masks[kButtonL]) == 0) return;
  const int32_t width = static_cast<int32_t>(gScreenWidth);
  const int32_t height = static_cast<int32_t>(gScreenHeight);
  std::vector<uint32_t> pixels;
  uint32_t bufferWidth = 0, bufferHeight = 0;
  if (gDevice == nullptr || width <= 0 || height <= 0 || !gDevice->ReadBackBuffer(&pixels, &bufferWidth, &bufferHeight))
    return;
  // The rectangle to save must lie inside the back buffer.
  if (bufferWidth < static_cast<uint32_t>(width) || bufferHeight < static_cast<uint32_t>(height)) return;
  plat::AtomicFile file;
  if (!OpenSave(file, kShotFile, "スクリーンショットファイルオープンに失敗")) return;
  // Written row by row; the old picture is replaced only by a whole one, and
  // a shot lost at any write is said once.
  const char* failedWrite = nullptr;
  // The buffer may be wider than the saved rectangle, so its own width is the pitch. The result
  // can be dropped because failedWrite carries a failure on to CommitSave.
  WriteBmpPicture(file.Stream(), pixels.data(), width, height, bufferWidth, &failedWrite);
  CommitSave(file, kShotFile, failedWrite);
}
