/*
 * Builds picture files in memory, decodes them and compares the result with known pixels, then
 * sends such files on into textures and cube faces. The fixtures produce the bytes, and Decode
 * passes them to plat::DecodeImage and returns 32-bit pixels with alpha in the top byte, top row
 * first. BMP, TGA, DDS and PNG cases share one 3 by 2 reference picture, so one expected vector
 * serves many encodings. A refused file shows up as an empty vector, which is what the refusal
 * checks look for. The texture tests also need a device, which their fixture creates before the
 * body runs.
 */
#include "platform/image.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/platform/picture_fixtures.h"
#include "tests/platform/test_device.h"

namespace {

using fixtures::Bytes;
using fixtures::Reference;

// A refusal becomes an empty vector and leaves *hasAlpha as the caller set it. A caller that
// presets the flag to the opposite of what it expects therefore also proves that the decoder wrote
// it.
std::vector<uint32_t> Decode(const Bytes& bytes, bool* hasAlpha = nullptr) {
  plat::Image image;
  if (!plat::DecodeImage(bytes.data(), bytes.size(), &image)) return {};
  if (hasAlpha) *hasAlpha = image.hasAlpha;
  // The product is taken in size_t so that it is not cut to 32 bits. A mismatch is reported here,
  // but the pixels are still returned, so the caller's own comparison runs too.
  EXPECT_EQ(image.pixels.size(), static_cast<size_t>(image.width) * image.height);
  return image.pixels;
}

// Packs palette indices into BMP rows, leftmost pixel in the highest bits. Rows are stored in the
// order given, so the caller lists the bottom row first for an ordinary bitmap. The packing
// assumes that each index fits in the given number of bits, and that no index straddles two bytes,
// which holds for 1, 4 and 8 bits.
Bytes IndexedRows(uint32_t bits, const std::vector<std::vector<uint8_t>>& rowsBottomUp) {
  Bytes data;
  for (const auto& row : rowsBottomUp) {
    // BMP rows end on a 4-byte boundary, so the bit count is rounded up to whole 32-bit words.
    // Three 4-bit pixels take 12 bits: (12 + 31) / 32 * 4 gives 4 bytes.
    Bytes packed((row.size() * bits + 31) / 32 * 4, 0);
    for (size_t x = 0; x < row.size(); ++x) {
      size_t bit = x * bits;
      // With 4 bits, the row 4, 0, 5 uses shifts of 4, 0 and 4, giving 0x40, 0x50 and two zero
      // padding bytes. The OR keeps the neighbour already stored in the same byte.
      packed[bit / 8] |= static_cast<uint8_t>(row[x] << (8 - bits - bit % 8));
    }
    data.insert(data.end(), packed.begin(), packed.end());
  }
  return data;
}

// Stores the same picture at each depth and expects the same pixels back, apart from the 16-bit
// forms, whose channels are too narrow to keep the values exactly.
TEST(BmpTest, EveryDepthDecodesToTheReference) {
  const std::vector<uint32_t>& ref = Reference();
  std::vector<uint32_t> palette = {ref[4], ref[0], ref[1], ref[2], ref[3], ref[5]};  // index 0 is black
  // These are positions in the reordered palette, not in the reference. The bottom row 4, 0, 5
  // therefore means ref[3], ref[4], ref[5], and the top row 1, 2, 3 means ref[0], ref[1], ref[2].
  const std::vector<std::vector<uint8_t>> indices = {{4, 0, 5}, {1, 2, 3}};          // bottom row first

  Bytes rows32;
  Bytes rows16;
  Bytes rows565;
  // Counts down because an ordinary BMP stores its bottom row first.
  for (int y = 1; y >= 0; --y) {
    for (int x = 0; x < 3; ++x) {
      uint32_t c = ref[static_cast<size_t>(y) * 3 + x];
      fixtures::Put32(rows32, c & 0x00FFFFFFu);  // the fourth byte is not alpha
      uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      fixtures::Put16(rows16, (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
      fixtures::Put16(rows565, (r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
    }
    // Three 16-bit pixels take 6 bytes, so two zero bytes bring each row to the 4-byte boundary.
    // The 32-bit rows are 12 bytes and need none.
    rows16.insert(rows16.end(), 2, 0);
    rows565.insert(rows565.end(), 2, 0);
  }
  Bytes masks565;
  for (uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) fixtures::Put32(masks565, m);
  // Five-bit channels lose their low bits: 0x80,0x40,0x20 survive, 0xFF becomes 0xFF.
  Bytes topDown = fixtures::Bmp24Reference();
  // Offset 22 holds the height in the BMP header, and a negative height marks rows stored from the
  // top. The pixels start at 54, after the 14-byte and 40-byte headers, and a row takes 9 bytes
  // padded to 12.
  fixtures::Set32(topDown, 22, static_cast<uint32_t>(-2));
  // Swap the two rows so that the top-down file holds the same picture.
  std::rotate(topDown.begin() + 54, topDown.begin() + 54 + 12, topDown.end());

  // Five- and six-bit channels scale to 0..255: 0x80, 0x40, 0x20 come back a little off.
  std::vector<uint32_t> ref555 = ref, ref565 = ref;
  // Channels scale by 255 / 31 or 255 / 63 with the fraction dropped. 0x80 becomes 16 in five
  // bits, and 16 * 255 / 31 is 131, or 0x83. 0x40 becomes 8 and returns as 65, or 0x41, but in the
  // six-bit green it becomes 16 and returns as 64, or 0x40.
  ref555[5] = 0xFF834120u;
  ref565[5] = 0xFF834020u;
  // The expected member is a reference, so the vectors it names must outlive the table. In the
  // 4-bit run-length data the literal run of three packs into two bytes, already a 16-bit unit, so
  // it has no padding. The pair 2, 0x12 then alternates its two nibbles, giving indices 1 and 2.
  const struct {
    const char* what;
    Bytes file;
    const std::vector<uint32_t>& expected;
  } cases[] = {
      {"24-bit", fixtures::Bmp24Reference(), ref},
      {"24-bit top-down", topDown, ref},
      {"32-bit", fixtures::Bmp(3, 2, 32, 0, {}, rows32), ref},
      {"16-bit 5-5-5", fixtures::Bmp(3, 2, 16, 0, {}, rows16), ref555},
      {"16-bit bit fields 5-6-5", fixtures::Bmp(3, 2, 16, 3, {}, rows565, masks565), ref565},
      {"8-bit palette", fixtures::Bmp(3, 2, 8, 0, palette, IndexedRows(8, indices)), ref},
      {"4-bit palette", fixtures::Bmp(3, 2, 4, 0, palette, IndexedRows(4, indices)), ref},
      // Runs of one, an end of line, a literal run of three padded to 16 bits.
      {"8-bit run-length", fixtures::Bmp(3, 2, 8, 1, palette, {1, 4, 1, 0, 1, 5, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1}), ref},
      {"4-bit run-length", fixtures::Bmp(3, 2, 4, 2, palette, {0, 3, 0x40, 0x50, 0, 0, 2, 0x12, 1, 0x30, 0, 1}), ref},
  };
  for (const auto& c : cases) {
    // Starts as true so that a decoder which leaves the flag alone fails the check below.
    bool alpha = true;
    EXPECT_EQ(Decode(c.file, &alpha), c.expected) << c.what;
    EXPECT_FALSE(alpha) << c.what;
  }

  // One bit per pixel: a 2 by 2 checker.
  EXPECT_EQ(Decode(fixtures::Bmp(2, 2, 1, 0, {0xFF000000u, 0xFFFFFFFFu}, IndexedRows(1, {{1, 0}, {0, 1}}))),
            (std::vector<uint32_t>{0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u}));
  // A run-length picture leaves the pixels it moves over at palette colour 0.
  EXPECT_EQ(Decode(fixtures::Bmp(3, 2, 8, 1, palette, {0, 2, 1, 1, 2, 2, 0, 1})),
            (std::vector<uint32_t>{ref[4], ref[1], ref[1], ref[4], ref[4], ref[4]}));
}

TEST(BmpTest, InconsistentBitmapsAreRefused) {
  std::vector<uint32_t> palette = {0xFF000000u, 0xFFFFFFFFu};
  // Each file breaks one rule and keeps the rest plausible. Three rows of 24-bit pixels need 36
  // bytes but get 24, a run of 4 meets a width of 3, and the "no end mark" data fills both rows
  // but never ends with 0, 1. The huge bitmap has a well-formed body, so its dimensions are what
  // must stop it.
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {
      {"index beyond the palette", fixtures::Bmp(3, 2, 8, 0, palette, IndexedRows(8, {{0, 1, 2}, {0, 1, 1}}))},
      {"more colours than the depth holds", fixtures::Bmp(1, 1, 1, 0, {0, 0, 0}, {0, 0, 0, 0})},
      {"palette past the data", fixtures::Bmp(1, 1, 8, 0, palette, {0, 0, 0, 0}, {}, 200)},
      {"rows past the end", fixtures::Bmp(3, 3, 24, 0, {}, Bytes(24, 0))},
      {"run past the row", fixtures::Bmp(3, 2, 8, 1, palette, {4, 1, 0, 1})},
      {"move past the picture", fixtures::Bmp(3, 2, 8, 1, palette, {0, 2, 1, 5, 0, 1})},
      {"literal run past the data", fixtures::Bmp(3, 2, 8, 1, palette, {0, 3, 1})},
      {"no end mark", fixtures::Bmp(3, 2, 8, 1, palette, {3, 1, 0, 0, 3, 1})},
      {"run-length top-down", fixtures::Bmp(3, -2, 8, 1, palette, {0, 1})},
      {"zero width", fixtures::Bmp(0, 2, 24, 0, {}, Bytes(16, 0))},
      {"huge", fixtures::Bmp(100000, 100000, 8, 1, palette, {0, 1})},
      {"unknown depth", fixtures::Bmp(1, 1, 7, 0, {}, Bytes(4, 0))},
      {"unknown compression", fixtures::Bmp(1, 1, 24, 9, {}, Bytes(4, 0))},
  };
  for (const auto& c : cases) EXPECT_TRUE(Decode(c.file).empty()) << c.what;
}

// Writes the 3 by 2 picture as blue, green, red and, at 32 bits, alpha. TGA rows are packed
// without padding, unlike the BMP rows above. The size is fixed in the loops, so pixels must hold
// at least six values.
Bytes TrueColorPixels(uint32_t depth, bool bottomUp, const std::vector<uint32_t>& pixels) {
  Bytes data;
  for (int r = 0; r < 2; ++r) {
    int y = bottomUp ? 1 - r : r;
    for (int x = 0; x < 3; ++x) {
      uint32_t c = pixels[static_cast<size_t>(y) * 3 + x];
      data.insert(data.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)});
      if (depth == 32) data.push_back(static_cast<uint8_t>(c >> 24));
    }
  }
  return data;
}

TEST(TgaTest, EveryKindDecodesToTheReference) {
  // In the run-length data, the low seven bits of a packet header hold the count less one, and the
  // top bit marks a run. 0x80 repeats one pixel once, 0x01 introduces two literal pixels and 0x02
  // three.
  const std::vector<uint32_t>& ref = Reference();
  std::vector<uint32_t> translucent = ref;
  translucent[1] = 0x8000FF00u;
  translucent[4] = 0x00000000u;
  // RLE over the bottom row then the top: one repeated black is not in the
  // reference, so use raw packets and a run of the two whites.
  Bytes rle24 = {0x80 | 0, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x20, 0x40, 0x80,
                 0x02,     0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00};
  // The map is in reference order, so an index equals a reference position. The bottom row, 3 to
  // 5, comes first to suit the bottom-up case, while the run-length case is top-down and starts at
  // 0.
  Bytes mappedRows = {3, 4, 5, 0, 1, 2};
  std::vector<uint32_t> map = {ref[0], ref[1], ref[2], ref[3], ref[4], ref[5]};
  // Each value is distinct so that mirroring shows. Read from right to left, 0x10, 0x20, 0x30
  // comes out as 0x30, 0x20, 0x10, with each grey copied into three channels and full alpha added.
  Bytes grey = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};

  const struct {
    const char* what;
    Bytes file;
    std::vector<uint32_t> expected;
    bool alpha;
  } cases[] = {
      {"24-bit bottom-up", fixtures::Tga(2, 24, 0, TrueColorPixels(24, true, ref)), ref, false},
      {"32-bit top-down with alpha", fixtures::Tga(2, 32, 0x28, TrueColorPixels(32, false, translucent)), translucent,
       true},
      {"24-bit run-length", fixtures::Tga(10, 24, 0, rle24), ref, false},
      {"colour-mapped", fixtures::Tga(1, 8, 0, mappedRows, map, 24), ref, false},
      {"colour-mapped run-length", fixtures::Tga(9, 8, 0x20, {0x02, 0, 1, 2, 0x02, 3, 4, 5}, map, 24), ref, false},
      {"grey, right to left",
       fixtures::Tga(3, 8, 0x30, grey),
       {0xFF303030u, 0xFF202020u, 0xFF101010u, 0xFF606060u, 0xFF505050u, 0xFF404040u},
       false},
  };
  for (const auto& c : cases) {
    // Preset to the wrong answer, so the comparison passes only if the decoder sets the flag.
    bool alpha = !c.alpha;
    EXPECT_EQ(Decode(c.file, &alpha), c.expected) << c.what;
    EXPECT_EQ(alpha, c.alpha) << c.what;
  }
  // 16 bits: 1-5-5-5 with the alpha bit.
  Bytes sixteen;
  // The top bit expands to alpha 0 or 255 and does not alter the colour: 0x03E0 is full green with
  // zero alpha, and 0x8000 is opaque black while 0x0000 is transparent black.
  for (uint32_t v : {0xFC00u, 0x03E0u, 0x801Fu, 0xFFFFu, 0x8000u, 0x0000u}) fixtures::Put16(sixteen, v);
  EXPECT_EQ(Decode(fixtures::Tga(2, 16, 0x21, sixteen)),
            (std::vector<uint32_t>{0xFFFF0000u, 0x0000FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF000000u, 0x00000000u}));
}

TEST(TgaTest, InconsistentTargasAreRefused) {
  std::vector<uint32_t> map = {0xFF000000u, 0xFFFFFFFFu};
  // Sizes sit close to the limit where that matters. Six 24-bit pixels need 18 bytes, so 17 is one
  // short, while the unknown kind gets its full 18 and can fail only on its kind. Header 0x86 asks
  // for a run of seven in a picture of six, and 0x05 promises six literal pixels but supplies one.
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {
      {"pixels past the end", fixtures::Tga(2, 24, 0, Bytes(17, 0))},
      {"run past the picture", fixtures::Tga(10, 24, 0, {0x86, 1, 2, 3})},
      {"packet past the data", fixtures::Tga(10, 24, 0, {0x05, 1, 2, 3})},
      {"index beyond the map", fixtures::Tga(1, 8, 0, {0, 1, 2, 0, 1, 0}, map, 24)},
      {"map past the end", fixtures::Tga(1, 8, 0, {}, std::vector<uint32_t>(300, 0), 32)},
      {"mapped without a map", fixtures::Tga(1, 8, 0, Bytes(6, 0))},
      {"unknown depth", fixtures::Tga(2, 12, 0, Bytes(18, 0))},
      {"unknown kind", fixtures::Tga(4, 24, 0, Bytes(18, 0))},
      {"no size", fixtures::Tga(2, 24, 0, Bytes(18, 0), {}, 0, 0, 2)},
      {"a few bytes", Bytes{0, 0, 2, 0}},
  };
  for (const auto& c : cases) EXPECT_TRUE(Decode(c.file).empty()) << c.what;
}

// A 4 by 4 DXT colour block: c0 red, c1 blue, indices 0,1,2,3 in each row.
Bytes ColorBlock(uint16_t c0, uint16_t c1) {
  // The block is eight bytes: two 5-6-5 end colours, then sixteen 2-bit indices. The rows are
  // identical, so a picture cut from the block shows the same pattern on each line. The order of
  // the two arguments picks the DXT1 mode.
  Bytes b;
  fixtures::Put16(b, c0);
  fixtures::Put16(b, c1);
  fixtures::Put32(b, 0xE4E4E4E4u);  // 3,2,1,0 from the high bits: x = 0..3 take indices 0,1,2,3
  return b;
}

TEST(DdsTest, UncompressedAndCompressedSurfaces) {
  const std::vector<uint32_t>& ref = Reference();
  const uint32_t argbMasks[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u};
  Bytes argb;
  std::vector<uint32_t> translucent = ref;
  translucent[2] = 0x400000FFu;
  for (uint32_t c : translucent) fixtures::Put32(argb, c);
  Bytes rgb;
  for (uint32_t c : ref)
    rgb.insert(rgb.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)});
  // A zero alpha mask means that the surface has no alpha, so the decoder must fill in 0xFF and
  // report none.
  const uint32_t rgbMasks[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0};
  bool alpha = false;
  EXPECT_EQ(Decode(fixtures::Dds(3, 2, 0x41, 0, 32, argbMasks, argb), &alpha), translucent);
  EXPECT_TRUE(alpha);
  EXPECT_EQ(Decode(fixtures::Dds(3, 2, 0x40, 0, 24, rgbMasks, rgb), &alpha), ref);
  EXPECT_FALSE(alpha);

  const uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu;
  // Blends are per channel with the fraction dropped: two thirds of 255 is 170 (0xAA), one third
  // is 85 (0x55), and half is 127 (0x7F).
  const uint32_t twoThirds = 0xFFAA0055u, oneThird = 0xFF5500AAu, half = 0xFF7F007Fu;
  // DXT1, four-colour mode (c0 > c1), cut to a 3 by 2 picture.
  EXPECT_EQ(Decode(fixtures::Dds(3, 2, 0x4, fixtures::FourCc("DXT1"), 0, nullptr, ColorBlock(0xF800, 0x001F))),
            (std::vector<uint32_t>{red, blue, twoThirds, red, blue, twoThirds}));
  // DXT1, three-colour mode: index 3 is transparent black.
  EXPECT_EQ(Decode(fixtures::Dds(4, 1, 0x4, fixtures::FourCc("DXT1"), 0, nullptr, ColorBlock(0x001F, 0xF800))),
            (std::vector<uint32_t>{blue, red, half, 0x00000000u}));
  // DXT3: explicit 4-bit alpha, low nibble first: 15, 0, 15, 8.
  Bytes dxt3 = {0x0F, 0x8F, 0, 0, 0, 0, 0, 0};
  // The same colour block follows the alpha half in DXT3 and DXT5, making 16 bytes. A 4-bit alpha
  // a widens to a * 17, so 8 becomes 0x88.
  Bytes block = ColorBlock(0xF800, 0x001F);
  dxt3.insert(dxt3.end(), block.begin(), block.end());
  EXPECT_EQ(Decode(fixtures::Dds(4, 1, 0x4, fixtures::FourCc("DXT3"), 0, nullptr, dxt3)),
            (std::vector<uint32_t>{red, blue & 0x00FFFFFFu, twoThirds, (oneThird & 0x00FFFFFFu) | 0x88000000u}));
  // DXT5: interpolated alpha; a0 = 255, a1 = 0, indices 0, 1, 2, 7.
  uint64_t alphaBits = 0 | 1ull << 3 | 2ull << 6 | 7ull << 9;
  Bytes dxt5 = {255, 0};
  // Sixteen 3-bit indices fill 48 bits, stored lowest byte first. With ends 255 and 0, index 2
  // gives 6 * 255 / 7 = 218 and index 7 gives 255 / 7 = 36, both rounded down.
  for (int i = 0; i < 6; ++i) dxt5.push_back(static_cast<uint8_t>(alphaBits >> (8 * i)));
  dxt5.insert(dxt5.end(), block.begin(), block.end());
  EXPECT_EQ(Decode(fixtures::Dds(4, 1, 0x4, fixtures::FourCc("DXT5"), 0, nullptr, dxt5)),
            (std::vector<uint32_t>{red, blue & 0x00FFFFFFu, (twoThirds & 0x00FFFFFFu) | 218u << 24,
                                   (oneThird & 0x00FFFFFFu) | 36u << 24}));

  // Refused: too few blocks for the size, unknown codes, pixels past the end.
  EXPECT_TRUE(Decode(fixtures::Dds(5, 1, 0x4, fixtures::FourCc("DXT1"), 0, nullptr, block)).empty());
  // A 4 by 4 DXT5 picture needs 16 bytes and block has 8. The DXT2 case gets enough data, so its
  // code is the reason for refusal. The 3 by 3 surface needs 36 bytes and has 24.
  EXPECT_TRUE(Decode(fixtures::Dds(4, 4, 0x4, fixtures::FourCc("DXT5"), 0, nullptr, block)).empty());
  EXPECT_TRUE(Decode(fixtures::Dds(4, 4, 0x4, fixtures::FourCc("DXT2"), 0, nullptr, dxt5)).empty());
  EXPECT_TRUE(Decode(fixtures::Dds(3, 3, 0x41, 0, 32, argbMasks, argb)).empty());
  EXPECT_TRUE(Decode(fixtures::Dds(3, 2, 0x41, 0, 12, argbMasks, argb)).empty());
}

TEST(PngJpegTest, DecodeThroughTheirLibraries) {
  // Colour under partial alpha must come back unchanged: 0x7F804020 would lose its channel values
  // if the decoder multiplied them by alpha.
  std::vector<uint32_t> translucent = Reference();
  translucent[4] = 0x00000000u;
  translucent[5] = 0x7F804020u;
  bool alpha = false;
  EXPECT_EQ(Decode(fixtures::Png(translucent, 3, 2, false), &alpha), translucent);
  EXPECT_TRUE(alpha);
  EXPECT_EQ(Decode(fixtures::Png(translucent, 3, 2, true), &alpha), translucent);

  Bytes jpeg = fixtures::Jpeg(16, 8, 200, 100, 50);
  std::vector<uint32_t> flat = Decode(jpeg, &alpha);
  ASSERT_EQ(flat.size(), 128u);
  EXPECT_FALSE(alpha);
  // JPEG is lossy, so even a flat colour may shift slightly. Each channel is allowed to be off by
  // two, but alpha must be exactly full.
  for (uint32_t p : flat) {
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 200, 2);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 100, 2);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 50, 2);
  }
  // Truncated files are refused, not filled in.
  Bytes png = fixtures::Png(translucent, 3, 2, false);
  // The closing PNG chunk is 12 bytes long, so dropping 20 also cuts into the chunk before it.
  EXPECT_TRUE(Decode(Bytes(png.begin(), png.end() - 20)).empty());
  EXPECT_TRUE(Decode(Bytes(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2))).empty());
}

// Gives each test its own device. A failed assertion in SetUp stops the test body from running, so
// the tests can use device_ without checking again. Textures held by locals in a body are released
// before the device member goes.
class TextureLoadTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(device_.Get(), nullptr); }
  TestDevice device_;
};

// The cache's parameters: the picture's size, the whole chain, A8R8G8B8, and
// opaque black keyed out to transparent black before the mips are made.
TEST_F(TextureLoadTest, KeyedTextureWithFullChain) {
  Bytes bmp = fixtures::Bmp24Reference();
  std::unique_ptr<plat::Texture> keyed(
      plat::CreateTextureFromFileInMemoryEx(device_.Get(), bmp.data(), bmp.size(), plat::kKeyedTextureParams));
  ASSERT_NE(keyed, nullptr);
  EXPECT_EQ(keyed->GetFormat(), plat::kFormatA8R8G8B8);
  // A 3 by 2 picture halves to 1 by 1, so the full chain has two levels.
  ASSERT_EQ(keyed->LevelCount(), 2u);
  EXPECT_EQ(keyed->Width(0), 3u);
  EXPECT_EQ(keyed->Height(0), 2u);
  std::vector<uint32_t> expected = Reference();
  expected[4] = 0x00000000u;
  EXPECT_EQ(std::vector<uint32_t>(keyed->LevelPixels(0), keyed->LevelPixels(0) + 6), expected);
  EXPECT_EQ(keyed->Width(1), 1u);
  EXPECT_EQ(keyed->Height(1), 1u);
  // The 2 by 2 block at the top left: red, green, white, transparent black.
  EXPECT_EQ(keyed->LevelPixels(1)[0], 0xBF808040u);

  // The library defaults: no key, the picture's own format.
  std::unique_ptr<plat::Texture> plain(
      plat::CreateTextureFromFileInMemoryEx(device_.Get(), bmp.data(), bmp.size(), plat::TextureLoadParams{}));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetFormat(), plat::kFormatX8R8G8B8);
  EXPECT_EQ(plain->LevelPixels(0)[4], 0xFF000000u);

  // A translucent black pixel is not the key.
  std::vector<uint32_t> translucent = Reference();
  // The key compares the whole pixel, alpha included, so black at half alpha must survive
  // unchanged.
  translucent[4] = 0x80000000u;
  Bytes png = fixtures::Png(translucent, 3, 2, false);
  std::unique_ptr<plat::Texture> alpha(
      plat::CreateTextureFromFileInMemoryEx(device_.Get(), png.data(), png.size(), plat::kKeyedTextureParams));
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(alpha->LevelPixels(0)[4], 0x80000000u);

  Bytes junk = {1, 2, 3};
  EXPECT_EQ(plat::CreateTextureFromFileInMemoryEx(device_.Get(), junk.data(), junk.size(), plat::kKeyedTextureParams),
            nullptr);
  EXPECT_EQ(plat::CreateTextureFromFile(device_.Get(), "no\\such\\picture.bmp"), nullptr);
}

// A cube face is the picture resized to the face with point sampling and no key.
TEST_F(TextureLoadTest, CubeFaceFromPicture) {
  std::unique_ptr<plat::CubeTexture> cube(device_->CreateCubeTexture(6, 1, plat::kFormatX8R8G8B8));
  ASSERT_NE(cube, nullptr);
  Bytes bmp = fixtures::Bmp24Reference();
  ASSERT_TRUE(plat::LoadCubeFaceFromFileInMemory(cube.get(), plat::kCubeFacePositiveY, 0, bmp.data(), bmp.size(),
                                                 plat::kFilterPoint, 0));
  const uint32_t* face = cube->FacePixels(plat::kCubeFacePositiveY, 0);
  const std::vector<uint32_t>& ref = Reference();
  for (uint32_t y = 0; y < 6; ++y) {
    // Each source pixel covers a block 2 wide and 3 high. Face pixel (5, 4) takes ref[1 * 3 + 2],
    // the bottom right corner. Point sampling copies values, so the match is exact.
    for (uint32_t x = 0; x < 6; ++x) EXPECT_EQ(face[y * 6 + x], ref[(y / 3) * 3 + x / 2]) << x << "," << y;
  }
  // Twenty bytes end inside the BMP headers, so the load must report failure.
  EXPECT_FALSE(plat::LoadCubeFaceFromFileInMemory(cube.get(), plat::kCubeFaceNegativeZ, 0, bmp.data(), 20,
                                                  plat::kFilterPoint, 0));
}

}  // namespace
