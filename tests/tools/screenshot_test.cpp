// The developer screenshot: the BMP bytes and when a shot is taken.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/app.h"
#include "tests/harness/harness.h"
#include "tools/screenshot.h"

namespace {

// BMP fields are little-endian. The top byte is widened to unsigned first, because a value of 128
// or more shifted by 24 would not fit in an int.
uint32_t Read32(const std::vector<unsigned char>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint32_t Read16(const std::vector<unsigned char>& b, size_t at) { return b[at] | (b[at + 1] << 8); }

// Reads back a stream that was just written: the flush and rewind are needed between writing and
// reading, and the rewind also returns to the first byte. The caller still owns the file and
// closes it.
std::vector<unsigned char> FileBytes(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::vector<unsigned char> bytes;
  // An int, so that EOF stays distinct from a 0xFF byte.
  int c;
  while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
  return bytes;
}

// A file that cannot be opened gives an empty vector, which the size check in the caller then
// catches.
std::vector<unsigned char> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

TEST(BmpWriterTest, HeadersForScreenSizes) {
  struct Case {
    int32_t w, h;
    uint32_t stride, fileSize;
  };
  // A row is three bytes a pixel rounded up to a multiple of 4: 322 pixels take 966 bytes, stored
  // as 968, and 1 pixel takes 3, stored as 4. The file size adds the 54 header bytes to stride x
  // height.
  const Case cases[] = {
      {640, 480, 1920, 921654}, {1280, 960, 3840, 3686454}, {322, 2, 968, 54 + 968 * 2}, {1, 1, 4, 58}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    EXPECT_EQ(BmpStride(c.w), c.stride);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(WriteBmpHeaders(file, c.w, c.h), 1);
    const std::vector<unsigned char> b = FileBytes(file);
    std::fclose(file);
    // Only the headers are written here, although their size fields already count the rows.
    ASSERT_EQ(b.size(), 54u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    // Each entry is a byte offset, a field width in bytes and the expected value; the width
    // selects Read32 or Read16 below.
    const uint32_t expected[][3] = {
        {2, 4, c.fileSize},
        {6, 2, 0},
        {8, 2, 0},
        {10, 4, 54},
        {14, 4, 40},
        {18, 4, static_cast<uint32_t>(c.w)},
        {22, 4, static_cast<uint32_t>(c.h)},
        {26, 2, 1},
        {28, 2, 24},
        {30, 4, 0},
        {34, 4, c.stride * c.h},
        {38, 4, 3780},
        {42, 4, 3780},
        {46, 4, 0},
        {50, 4, 0},
    };
    for (const auto& f : expected) {
      EXPECT_EQ(f[1] == 4 ? Read32(b, f[0]) : Read16(b, f[0]), f[2]) << "offset " << f[0];
    }
  }
}

TEST(BmpWriterTest, RowsBottomUpAsBlueGreenRedWithPadding) {
  // 322 by 2 pixels in a buffer 330 pixels apart: every pixel distinct.
  const int32_t w = 322, h = 2;
  // Counted in pixels, not bytes; it exceeds the width, so a writer that stepped by w would drift
  // by 8 pixels in the second row.
  const uint32_t pitch = 330;
  // The 8 spare pixels of each row stay white, a value no picture pixel has, since their blue is
  // 0. Pixel (321, 1) becomes 0xFF1B4100 and must be stored as 00 41 1B.
  std::vector<uint32_t> pixels(pitch * h, 0xFFFFFFFFu);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) pixels[y * pitch + x] = 0xFF000000u | (x << 8) | (y << 20) | 0x0A0000u;
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(WriteBmpPicture(file, pixels.data(), w, h, pitch), 1);
  const std::vector<unsigned char> b = FileBytes(file);
  std::fclose(file);
  ASSERT_EQ(b.size(), 54u + 968u * 2u);
  for (int32_t fileRow = 0; fileRow < h; ++fileRow) {
    const int32_t y = h - 1 - fileRow;  // the top row comes last
    const size_t row = 54 + static_cast<size_t>(fileRow) * 968;
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t p = pixels[y * pitch + x];
      ASSERT_EQ(b[row + 3 * x + 0], p & 0xFF) << x << "," << y;
      ASSERT_EQ(b[row + 3 * x + 1], (p >> 8) & 0xFF) << x << "," << y;
      ASSERT_EQ(b[row + 3 * x + 2], (p >> 16) & 0xFF) << x << "," << y;
    }
    // 322 pixels fill bytes 0 to 965; the two that pad the row to 968 must be zero.
    EXPECT_EQ(b[row + 966], 0);
    EXPECT_EQ(b[row + 967], 0);
  }
}

class ScreenshotTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    gFrameEndHook = SaveScreenshot;
  }
  void TearDown() override {
    // The hook is a global, so it is cleared here to keep it from carrying over into later tests.
    gFrameEndHook = nullptr;
    harness::GameTest::TearDown();
  }
  // The name is fixed, so a file left by an earlier shot would look like a new one; tests that
  // expect another shot remove it first.
  std::filesystem::path ShotPath() const { return std::filesystem::path(harness::WorkDir()) / "scshot.bmp"; }
  InputWord L() const { return static_cast<InputWord>(gButtonMasks.masks[kButtonL]); }
  InputWord R() const { return static_cast<InputWord>(gButtonMasks.masks[kButtonR]); }
};

TEST_F(ScreenshotTest, SavesTheDrawnBackBuffer) {
  harness::EnterScene(kSceneOptionMenu, kSceneTestMenu);  // grey with white text
  harness::RunFrames(3);
  ASSERT_FALSE(std::filesystem::exists(ShotPath()));
  // L goes down a frame before R, so the second frame sees a new press of R with L already held.
  harness::QueueInput({L(), L() | R()});
  harness::RunFrames(2);
  ASSERT_TRUE(std::filesystem::exists(ShotPath()));
  uint32_t w = 0, h = 0;
  // Read with no frame run since the shot, so both show the same picture.
  const std::vector<uint32_t> pixels = harness::ReadPixels(&w, &h);
  ASSERT_EQ(w, 640u);
  ASSERT_EQ(h, 480u);
  const std::vector<unsigned char> b = FileBytes(ShotPath());
  ASSERT_EQ(b.size(), 921654u);
  EXPECT_EQ(Read32(b, 18), 640u);
  EXPECT_EQ(Read32(b, 22), 480u);
  // The corner is the clear colour, and some of the labels differ from it.
  EXPECT_EQ(b[54 + 479 * 1920 + 0], 40);
  size_t mismatches = 0, lit = 0;
  for (uint32_t y = 0; y < h; ++y) {
    // Rows are stored bottom-up: screen row 0 is file row 479, at offset 54 + 479 x 1920 = 919734.
    const size_t row = 54 + static_cast<size_t>(h - 1 - y) * 1920;
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t p = harness::Pixel(pixels, static_cast<int>(x), static_cast<int>(y));
      if (b[row + 3 * x] != (p & 0xFF) || b[row + 3 * x + 1] != ((p >> 8) & 0xFF) ||
          b[row + 3 * x + 2] != ((p >> 16) & 0xFF))
        ++mismatches;
      // Counts bright green bytes, so that a blank file matching a blank screen does not pass.
      if (b[row + 3 * x + 1] > 100) ++lit;
    }
  }
  EXPECT_EQ(mismatches, 0u);
  EXPECT_GT(lit, 100u);
}

TEST_F(ScreenshotTest, TakesOneShotPerPressOfRWhileLIsHeld) {
  harness::EnterScene(kSceneOptionMenu, kSceneTestMenu);
  harness::RunFrames(2);
  struct Case {
    const char* name;
    std::vector<InputWord> words;
    bool shot;
  };
  // It is the press of R that counts, with L down in that same frame; pressing L while R is
  // already held takes nothing. The closing 0 releases the buttons before the next case.
  const Case cases[] = {
      {"R pressed without L", {R(), 0}, false},
      {"R held, then L pressed", {R(), R() | L(), R() | L(), 0}, false},
      {"L and R pressed together", {L() | R(), 0}, true},
      {"L held, then R pressed", {L(), L() | R(), 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(ShotPath());
    for (InputWord word : c.words) {
      harness::QueueInput({word});
      harness::RunFrames(1);
    }
    EXPECT_EQ(std::filesystem::exists(ShotPath()), c.shot);
  }
  // Held on: no second shot until R is pressed again.
  std::filesystem::remove(ShotPath());
  harness::QueueInput({L(), L() | R()});
  harness::RunFrames(2);
  ASSERT_TRUE(std::filesystem::exists(ShotPath()));
  std::filesystem::remove(ShotPath());
  // R was already down in the last queued frame, so holding both is not a new press.
  harness::HoldInput(L() | R());
  harness::RunFrames(5);
  EXPECT_FALSE(std::filesystem::exists(ShotPath()));
  // The queued word replaces the held one for a single frame, in which R is seen released.
  harness::QueueInput({L()});
  harness::RunFrames(1);
  harness::RunFrames(1);  // L|R held again: a new press of R
  EXPECT_TRUE(std::filesystem::exists(ShotPath()));
  harness::HoldInput(0);
}

TEST_F(ScreenshotTest, AnUncreatableFileSkipsTheShot) {
  // A directory under the shot's name makes opening the file for writing fail; the game must keep
  // running and leave the directory in place.
  std::filesystem::create_directory(ShotPath());
  harness::EnterScene(kSceneOptionMenu, kSceneTestMenu);
  harness::QueueInput({L(), L() | R(), 0});
  harness::RunFrames(4);
  EXPECT_TRUE(std::filesystem::is_directory(ShotPath()));
  EXPECT_EQ(gCurrentScene, kSceneOptionMenu);
}

}  // namespace
