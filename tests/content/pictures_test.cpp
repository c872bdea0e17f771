// The pictures of the generated set, decoded as the texture cache decodes
// them, checked where the game samples them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "content/generator/fonts.h"
#include "engine/graphics/text_queue.h"
#include "platform/image.h"
#include "tests/content/data_set_fixture.h"
#include "tests/harness/harness.h"

namespace content_test {
namespace {

plat::Image Decode(const std::string& name) {
  plat::Image image;
  const DirectoryEntry* e = FindTextureEntry(name.c_str());
  if (e) plat::DecodeImage(e->data, e->size, &image);
  return image;
}

uint32_t At(const plat::Image& im, uint32_t x, uint32_t y) { return im.pixels[static_cast<size_t>(y) * im.width + x]; }
int Brightest(uint32_t argb) { return std::max({(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF}); }
int Alpha(uint32_t argb) { return static_cast<int>(argb >> 24); }
// Drawn at all: not removed by the colour key, with some colour and opacity.
bool Visible(uint32_t argb) { return argb != 0xFF000000u && Alpha(argb) >= 32 && Brightest(argb) >= 32; }
// Removed or transparent: the colour key clears opaque black.
bool Clear(uint32_t argb) { return argb == 0xFF000000u || Alpha(argb) == 0; }

using Pictures = MountedDataSet;

TEST_F(Pictures, EveryPictureDecodes) {
  for (const std::string& name : TextureNames()) {
    const plat::Image im = Decode(name);
    EXPECT_GT(im.width, 0u) << name;
    EXPECT_GT(im.height, 0u) << name;
  }
  for (const char* loose : {"model\\panel.bmp", "model\\hull.bmp", "model\\rock.bmp", ".\\DATA\\panel.bmp"}) {
    const std::vector<uint8_t> bytes = ReadLoose(loose);
    plat::Image im;
    EXPECT_TRUE(plat::DecodeImage(bytes.data(), bytes.size(), &im)) << loose;
  }
  // The smoke and fire sheet is blended by its alpha.
  EXPECT_TRUE(Decode("tex\\effect2.dds").hasAlpha);
}

struct Region {
  const char* texture;
  float u0, v0, u1, v1;
};

// Every animation cell and sprite rectangle the effects draw has art, and the
// art keeps off the cell's rim so that filtering does not pull in the
// neighbouring cell.
TEST_F(Pictures, EveryAnimationCellAndGlowHasArt) {
  std::vector<Region> regions;
  for (int i = 0; i < 8; ++i) {
    regions.push_back({"tex\\effect1.tga", 0.125f * i, 0.0f, 0.125f * (i + 1), 0.125f});  // fire strip A
    regions.push_back({"tex\\effect2.dds", 0.125f * i, 0.875f, 0.125f * (i + 1), 1.0f});  // fire strip B
  }
  for (int i = 0; i < 6; ++i) regions.push_back({"tex\\effect2.dds", 0.125f * i, 0.125f, 0.125f * (i + 1), 0.25f});
  regions.push_back({"tex\\effect2.dds", 0.75f, 0.125f, 1.0f, 0.375f});  // the ground ring
  for (const char* glow : {"tex\\o_light.tga", "tex\\b_light.tga", "tex\\laser.tga", "tex\\charge.tga"})
    regions.push_back({glow, 0.0f, 0.0f, 1.0f, 1.0f});
  for (const Region& r : regions) {
    const plat::Image im = Decode(r.texture);
    ASSERT_GT(im.width, 0u) << r.texture;
    const auto x0 = static_cast<uint32_t>(r.u0 * im.width), x1 = static_cast<uint32_t>(r.u1 * im.width);
    const auto y0 = static_cast<uint32_t>(r.v0 * im.height), y1 = static_cast<uint32_t>(r.v1 * im.height);
    int visible = 0;
    for (uint32_t y = y0; y < y1; ++y)
      for (uint32_t x = x0; x < x1; ++x) {
        if (Visible(At(im, x, y))) ++visible;
        if (x == x0 || y == y0 || x == x1 - 1 || y == y1 - 1) {
          EXPECT_TRUE(Clear(At(im, x, y))) << r.texture << " rim at " << x << ", " << y;
        }
      }
    EXPECT_GE(visible, static_cast<int>((x1 - x0) * (y1 - y0) / 20)) << r.texture << " at u " << r.u0 << " v " << r.v0;
  }
  // Cells no animation uses stay empty.
  const plat::Image fire = Decode("tex\\effect1.tga");
  for (uint32_t y = fire.height / 8; y < fire.height; ++y)
    for (uint32_t x = 0; x < fire.width; ++x) ASSERT_TRUE(Clear(At(fire, x, y))) << x << ", " << y;
}

// Each character's glyph lies inside its cell's sampled 15 by 15 texels and
// within the advance the text layout gives it.
TEST_F(Pictures, EveryGlyphHasInkWithinItsAdvance) {
  const plat::Image sheet = Decode("ascii16g.bmp");
  ASSERT_EQ(sheet.width, 256u);
  ASSERT_EQ(sheet.height, 256u);
  for (int code = 0x20; code <= 0xDD; ++code) {
    const uint32_t cx = ((code - 32) % 16) * 16, cy = ((code - 32) / 16) * 16;
    const int advance = GlyphWidth(static_cast<uint8_t>(code));
    int inside = 0, outside = 0;
    for (uint32_t y = 0; y < 16; ++y)
      for (uint32_t x = 0; x < 16; ++x) {
        if (Brightest(At(sheet, cx + x, cy + y)) < 48) continue;
        const bool sampled = y >= 1 && x < 15 && static_cast<int>(x) < advance;
        (sampled ? inside : outside) += 1;
      }
    EXPECT_EQ(outside, 0) << "code " << code;
    // Every glyph but the blank has ink.
    EXPECT_EQ(inside >= 2, code != 0x20) << "code " << code << ": " << inside << " inked texels";
  }
  // Rows past the last code are empty.
  for (uint32_t y = 12 * 16; y < 256; ++y)
    for (uint32_t x = 0; x < 256; ++x) ASSERT_EQ(At(sheet, x, y), 0xFF000000u);
}

// The rows and columns of a glyph's cell that hold strong ink.
struct InkBox {
  int top = 16, bottom = -1, left = 16, right = -1;
};

InkBox InkOf(const plat::Image& sheet, int code, int x0 = 0, int x1 = 16) {
  const uint32_t cx = ((code - 32) % 16) * 16, cy = ((code - 32) / 16) * 16;
  InkBox box;
  for (int y = 0; y < 16; ++y)
    for (int x = x0; x < x1; ++x) {
      if (Brightest(At(sheet, cx + x, cy + y)) < 128) continue;
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
    }
  return box;
}

// Every capital stands on O's line and reaches O's height, the ones whose
// tail or hook hangs below the line too; the accented capitals stand on it.
TEST_F(Pictures, CapitalsStandOnOneLine) {
  const plat::Image sheet = Decode("ascii16g.bmp");
  ASSERT_EQ(sheet.width, 256u);
  const InkBox o = InkOf(sheet, 'O');
  ASSERT_GE(o.top, 1);
  ASSERT_EQ(o.bottom, 15);
  for (int code = 'A'; code <= 'Z'; ++code) {
    const InkBox box = InkOf(sheet, code);
    EXPECT_NEAR(box.top, o.top, 1) << static_cast<char>(code);
    EXPECT_NEAR(box.bottom, o.bottom, 1) << static_cast<char>(code);
  }
  for (int code = 0xC0; code <= 0xDD; ++code) {
    if (code == 0xD7 || datagen::GlyphDrop(code) != 0) continue;  // the sign, and the one moved down
    EXPECT_NEAR(InkOf(sheet, code).bottom, o.bottom, 1) << "code " << code;
  }
}

// Glyphs as the menus draw them: queued through the running game's text
// queue and read back from the back buffer.
class GlyphsOnScreen : public harness::GameTest {
 protected:
  struct Ink {
    std::vector<std::pair<int, int>> pixels;  // (x, y) from the queued position
    InkBox box;
  };

  struct Colour {
    uint8_t r, g, b;
  };
  static constexpr Colour kYellow = {255, 255, 0};

  // The strong ink of each character of the text, each queued alone in one
  // frame at scaleX by scaleY in a colour of full and empty channels: every
  // full channel at least half lit, every empty one dark.
  std::vector<Ink> Draw(const char* text, float scaleX, float scaleY = 1.0f, Colour colour = kYellow) {
    harness::RunFrames(2);
    const int count = static_cast<int>(std::strlen(text));
    for (int i = 0; i < count; ++i)
      gTextQueue->QueueText(text + i, 1, static_cast<int16_t>(kLeft + kStep * i), kTop, colour.r, colour.g, colour.b, 0,
                            255, scaleX, scaleY, 0, 0, 0);
    harness::RunFrames(1);
    uint32_t width = 0, height = 0;
    const std::vector<uint32_t> screen = harness::ReadPixels(&width, &height);
    std::vector<Ink> inks(static_cast<size_t>(count));
    if (static_cast<int>(width) < kLeft + kStep * count || static_cast<int>(height) < kTop + kStep) {
      ADD_FAILURE() << "a screen of " << width << " by " << height;
      return inks;
    }
    for (int i = 0; i < count; ++i) {
      Ink& ink = inks[static_cast<size_t>(i)];
      for (int y = 0; y < kStep; ++y)
        for (int x = 0; x < kStep; ++x) {
          const uint32_t p = harness::Pixel(screen, kLeft + kStep * i + x, kTop + y);
          if (!Inked((p >> 16) & 0xFF, colour.r) || !Inked((p >> 8) & 0xFF, colour.g) || !Inked(p & 0xFF, colour.b))
            continue;
          ink.pixels.emplace_back(x, y);
          ink.box.top = std::min(ink.box.top, y);
          ink.box.bottom = std::max(ink.box.bottom, y);
          ink.box.left = std::min(ink.box.left, x);
          ink.box.right = std::max(ink.box.right, x);
        }
    }
    return inks;
  }

  static bool Inked(uint32_t channel, uint8_t full) { return full != 0 ? channel >= 128 : channel < 64; }

  static constexpr int kLeft = 40, kTop = 40, kStep = 30;
};

// Q's tail shows outside the bowl, at scale 1 and at the width of the main
// menu's rows, while its bowl stands where O's does.
TEST_F(GlyphsOnScreen, QShowsItsTailOutsideTheBowl) {
  for (float scaleX : {1.0f, 1.2f}) {
    const std::vector<Ink> inks = Draw("OQ", scaleX);
    const InkBox o = inks[0].box, q = inks[1].box;
    ASSERT_GE(o.bottom - o.top, 9) << scaleX;
    const int lowerThird = o.bottom - (o.bottom - o.top + 1) / 3 + 1;
    int outside = 0, bowlBottom = -1;
    for (const auto& [x, y] : inks[1].pixels) {
      if (y > o.bottom || (x > o.right && y >= lowerThird)) ++outside;
      if (x <= (o.left + o.right) / 2) bowlBottom = std::max(bowlBottom, y);
    }
    EXPECT_GE(outside, 3) << scaleX;
    EXPECT_EQ(q.top, o.top) << scaleX;
    EXPECT_EQ(bowlBottom, o.bottom) << scaleX;
    EXPECT_EQ(q.left, o.left) << scaleX;
  }
}

// A name is drawn in red at 1 (the name entry and the save screen) and at
// 0.8 (the ranking's rows), in white too, and its Q must not read as an omega:
// Q's bowl is closed at its foot, strongly inked on O's bottom row, and its
// tail has ink inside the bowl's outline (where O is open) as well as
// outside it, to the right.
TEST_F(GlyphsOnScreen, QReadsAsQWhereNamesAreDrawn) {
  for (float scale : {1.0f, 0.8f})
    for (Colour colour : {Colour{255, 0, 0}, Colour{255, 255, 255}}) {
      char where[32];
      std::snprintf(where, sizeof where, "scale %.1f in %s", scale, colour.g == 0 ? "red" : "white");
      const std::vector<Ink> inks = Draw("OQ", scale, scale, colour);
      const InkBox o = inks[0].box;
      ASSERT_GE(o.bottom - o.top, 7) << where;
      bool oInk[kStep][kStep] = {}, qInk[kStep][kStep] = {};
      for (const auto& [x, y] : inks[0].pixels) oInk[y][x] = true;
      for (const auto& [x, y] : inks[1].pixels) qInk[y][x] = true;
      // The foot: every column of the middle third of O's bowl has Q's ink on
      // the bowl's bottom row.
      const int third = (o.right - o.left + 1) / 3;
      for (int x = o.left + third; x <= o.right - third; ++x)
        EXPECT_TRUE(qInk[o.bottom][x]) << where << ": no foot at column " << x;
      // Inside: between O's left and right ink on a row, where O has none.
      int inside = 0, outside = 0;
      for (int y = o.top; y <= o.bottom; ++y) {
        int left = kStep, right = -1;
        for (int x = 0; x < kStep; ++x) {
          if (!oInk[y][x]) continue;
          left = std::min(left, x);
          right = std::max(right, x);
        }
        for (int x = left + 1; x < right; ++x) inside += qInk[y][x] && !oInk[y][x];
        for (int x = o.right + 1; x < kStep; ++x) outside += qInk[y][x];
      }
      EXPECT_GE(inside, 2) << where;
      EXPECT_GE(outside, 2) << where;
      EXPECT_EQ(inks[1].box.top, o.top) << where;
      EXPECT_EQ(inks[1].box.bottom, o.bottom) << where;
    }
}

// J's hook curls left of its stem on the bottom rows, in strong ink, while J
// stands on H's line and reaches H's height.
TEST_F(GlyphsOnScreen, JCurlsItsHookLeftOfTheStem) {
  for (float scaleX : {1.0f, 1.2f}) {
    const std::vector<Ink> inks = Draw("HJ", scaleX);
    const InkBox h = inks[0].box, j = inks[1].box;
    ASSERT_GE(h.bottom - h.top, 9) << scaleX;
    EXPECT_EQ(j.top, h.top) << scaleX;
    EXPECT_EQ(j.bottom, h.bottom) << scaleX;
    const int middle = (j.top + j.bottom) / 2;
    int stemLeft = kStep;
    for (const auto& [x, y] : inks[1].pixels)
      if (y == middle) stemLeft = std::min(stemLeft, x);
    int hook = 0;
    for (const auto& [x, y] : inks[1].pixels)
      if (y >= j.bottom - 1 && x <= stemLeft - 2) ++hook;
    EXPECT_GE(hook, 2) << scaleX << ": the stem's left edge at " << stemLeft;
  }
}

// The descenders hang below the line of the capitals by the drop the text
// queue gives them, and the comma by its own.
TEST_F(GlyphsOnScreen, DescendersHangBelowTheLine) {
  const std::vector<Ink> inks = Draw("Hgjpqy,", 1.0f);
  const int line = inks[0].box.bottom;
  const struct {
    char code;
    int hang;
  } kHangs[] = {{'g', 4}, {'j', 3}, {'p', 3}, {'q', 3}, {'y', 3}, {',', 1}};
  for (size_t i = 0; i < std::size(kHangs); ++i)
    EXPECT_EQ(inks[i + 1].box.bottom - line, kHangs[i].hang) << kHangs[i].code;
}

TEST_F(Pictures, PicturesOnBlackShowArtAndKeyTheirBackground) {
  for (const char* name : {"presents.tga", "logo.tga", "gameover.tga", "tex\\warning.tga", "angle.bmp"}) {
    const plat::Image im = Decode(name);
    ASSERT_GT(im.width, 0u) << name;
    EXPECT_EQ(At(im, 0, 0), 0xFF000000u) << name;
    EXPECT_EQ(At(im, im.width - 1, im.height - 1), 0xFF000000u) << name;
    int art = 0;
    for (uint32_t v : im.pixels) art += Visible(v) ? 1 : 0;
    EXPECT_GT(art, static_cast<int>(im.pixels.size() / 25)) << name;
  }
  // The bomb-angle icons: one in each top quarter, nothing below.
  const plat::Image angle = Decode("angle.bmp");
  for (uint32_t cell = 0; cell < 2; ++cell) {
    int art = 0;
    for (uint32_t y = 0; y < angle.height / 2; ++y)
      for (uint32_t x = cell * angle.width / 2; x < (cell + 1) * angle.width / 2; ++x) art += Visible(At(angle, x, y));
    EXPECT_GT(art, 200) << "icon " << cell;
  }
  for (uint32_t y = angle.height / 2; y < angle.height; ++y)
    for (uint32_t x = 0; x < angle.width; ++x) ASSERT_EQ(At(angle, x, y), 0xFF000000u);
}

int ChannelDistance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {0, 8, 16})
    d = std::max(d, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return d;
}

// Floors repeat across the stage and the sides of the sky repeat around it:
// the step from the last column (row) to the first is no bigger than the
// steps within the picture.
double MeanStep(const plat::Image& im, bool across, bool wrap) {
  double sum = 0.0;
  int n = 0;
  for (uint32_t a = 0; a < (across ? im.height : im.width); ++a) {
    const uint32_t last = (across ? im.width : im.height) - 1;
    for (uint32_t b = wrap ? last : 0; b < (wrap ? last + 1 : last); ++b) {
      const uint32_t next = wrap ? 0 : b + 1;
      sum += across ? ChannelDistance(At(im, b, a), At(im, next, a)) : ChannelDistance(At(im, a, b), At(im, a, next));
      ++n;
    }
  }
  return sum / n;
}

TEST_F(Pictures, FloorsTileAndSkyFacesMeetWithoutSeams) {
  for (const char* floor : {"stage1.bmp", "stage2.bmp", "stage3.bmp"}) {
    const plat::Image im = Decode(floor);
    ASSERT_GT(im.width, 1u) << floor;
    for (bool across : {true, false})
      EXPECT_LE(MeanStep(im, across, true), 2.0 * MeanStep(im, across, false) + 1.0)
          << floor << (across ? " across" : " down");
  }
  const plat::Image side = Decode("tex\\side.bmp"), sky = Decode("tex\\sky.bmp");
  ASSERT_GT(side.width, 1u);
  ASSERT_GT(sky.width, 1u);
  EXPECT_LE(MeanStep(side, true, true), 2.0 * MeanStep(side, true, false) + 1.0);
  // The sides' top and bottom rows and the whole rim of the sky face have one
  // colour, so whichever edge of the sky meets whichever side, they match.
  const uint32_t edge = At(sky, 0, 0);
  for (uint32_t i = 0; i < sky.width; ++i) {
    ASSERT_EQ(At(sky, i, 0), edge);
    ASSERT_EQ(At(sky, i, sky.height - 1), edge);
    ASSERT_EQ(At(sky, 0, i), edge);
    ASSERT_EQ(At(sky, sky.width - 1, i), edge);
  }
  for (uint32_t x = 0; x < side.width; ++x) {
    ASSERT_EQ(At(side, x, 0), edge);
    ASSERT_EQ(At(side, x, side.height - 1), edge);
  }
}

}  // namespace
}  // namespace content_test
