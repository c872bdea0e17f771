#include "content/generator/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "engine/graphics/text_queue.h"

#ifndef KORVAN_FONT_DIR
#define KORVAN_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace datagen {

namespace {

// What each code above the printable ASCII range shows: symbols for 0x7F to
// 0x9F, the Latin-1 letters and signs of the same code from 0xA1 on.
char32_t CharacterOf(int code) {
  static const char32_t kSymbols[33] = {U'\u25A0', U'\u2190', U'\u2191', U'\u2192', U'\u2193', U'\u2194', U'\u2195',
                                        U'\u25A1', U'\u25B2', U'\u25B3', U'\u25BC', U'\u25BD', U'\u25C6', U'\u25C7',
                                        U'\u25CB', U'\u25CF', U'\u2605', U'\u2606', U'\u2660', U'\u2663', U'\u2665',
                                        U'\u2666', U'\u266A', U'\u266B', U'\u263A', U'\u263C', U'\u2302', U'\u2713',
                                        U'\u2715', U'\u2295', U'\u2297', U'\u221E', U'\u00A7'};
  if (code < 0x7F) return static_cast<char32_t>(code);
  if (code <= 0x9F) return kSymbols[code - 0x7F];
  if (code == 0xA0) return U'\u2022';
  if (code == 0xAD) return U'\u2013';
  return static_cast<char32_t>(code);
}

class FontLibrary {
 public:
  FontLibrary() {
    if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("FreeType cannot start");
  }
  ~FontLibrary() {
    for (FT_Face f : faces_)
      if (f) FT_Done_Face(f);
    FT_Done_FreeType(library_);
  }
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  FT_Face Face(FontStyle style) {
    const int i = style == FontStyle::kBold ? 1 : 0;
    if (!faces_[i]) {
      const std::string path = std::string(KORVAN_FONT_DIR) + (i ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
      if (FT_New_Face(library_, path.c_str(), 0, &faces_[i]) != 0)
        throw std::runtime_error("cannot open the font " + path + " (install fonts-dejavu-core)");
    }
    return faces_[i];
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face faces_[2] = {nullptr, nullptr};
};

FontLibrary& Fonts() {
  static FontLibrary library;
  return library;
}

struct GlyphImage {
  int width = 0, height = 0, left = 0, top = 0;
  float advance = 0.0f;
  std::vector<float> coverage;
  float At(int x, int y) const { return coverage[static_cast<size_t>(y) * width + x]; }
};

GlyphImage RenderGlyph(FontStyle style, char32_t ch, int pixelSize) {
  FT_Face face = Fonts().Face(style);
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
  FT_UInt index = FT_Get_Char_Index(face, ch);
  if (index == 0) index = FT_Get_Char_Index(face, U'\u25A0');
  GlyphImage g;
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING) != 0 ||
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
    throw std::runtime_error("a glyph cannot be drawn");
  const FT_Bitmap& bm = face->glyph->bitmap;
  g.width = static_cast<int>(bm.width);
  g.height = static_cast<int>(bm.rows);
  g.left = face->glyph->bitmap_left;
  g.top = face->glyph->bitmap_top;
  g.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
  g.coverage.resize(static_cast<size_t>(g.width) * g.height);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      g.coverage[static_cast<size_t>(y) * g.width + x] = bm.buffer[y * bm.pitch + x] / 255.0f;
  return g;
}

// The box [x0, x1) x [y0, y1) of the glyph pixels with ink; empty (x1 <= x0)
// when it has none.
struct InkBox {
  int x0, y0, x1, y1;
};

InkBox InkBoxOf(const GlyphImage& g) {
  InkBox box{g.width, g.height, 0, 0};
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      if (g.At(x, y) > 0.0f) {
        box.x0 = std::min(box.x0, x);
        box.y0 = std::min(box.y0, y);
        box.x1 = std::max(box.x1, x + 1);
        box.y1 = std::max(box.y1, y + 1);
      }
  return box;
}

// Samples the glyph's ink box [x0, x1) x [y0, y1) (glyph pixels) into the
// target box [tx0, tx1) x [ty0, ty1) (sheet pixels), averaging the glyph
// pixels that fall into each target pixel.
void FitInto(const GlyphImage& g, int x0, int y0, int x1, int y1, float tx0, float ty0, float tx1, float ty1,
             Picture& sheet, int cellX, int cellY) {
  const float sx = (tx1 - tx0) / static_cast<float>(x1 - x0);
  const float sy = (ty1 - ty0) / static_cast<float>(y1 - y0);
  const int outW = static_cast<int>(std::ceil(tx1)), outH = static_cast<int>(std::ceil(ty1));
  std::vector<float> sum(static_cast<size_t>(outW) * outH, 0.0f);
  constexpr int kSub = 4;  // sub-samples per glyph pixel and axis
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const float c = g.At(x, y);
      for (int j = 0; j < kSub; ++j)
        for (int i = 0; i < kSub; ++i) {
          const float px = tx0 + (static_cast<float>(x - x0) + (static_cast<float>(i) + 0.5f) / kSub) * sx;
          const float py = ty0 + (static_cast<float>(y - y0) + (static_cast<float>(j) + 0.5f) / kSub) * sy;
          const int ox = static_cast<int>(px), oy = static_cast<int>(py);
          if (ox < 0 || oy < 0 || ox >= outW || oy >= outH) continue;
          sum[static_cast<size_t>(oy) * outW + ox] += c;
        }
    }
  // Each target pixel's coverage is the mean over the target pixel's whole area.
  const float perPixel = static_cast<float>(kSub * kSub) / (sx * sy);
  for (int y = 0; y < outH; ++y)
    for (int x = 0; x < outW; ++x) {
      float v = sum[static_cast<size_t>(y) * outW + x] / perPixel;
      if (v <= 0.0f) continue;
      v = std::min(1.0f, v * 1.25f);  // a little heavier, so thin strokes survive the small size
      const std::uint8_t level = static_cast<std::uint8_t>(v * 255.0f + 0.5f);
      if (level == 0) continue;
      // Parts of one glyph fitted one by one may share a pixel: the strongest ink stays.
      if (level <= (sheet.At(cellX + x, cellY + y) & 0xFFu)) continue;
      sheet.Set(cellX + x, cellY + y, 0xFF000000u | (level << 16) | (level << 8) | level);
    }
}

// The letters of the sheet: A to Z, a to z, the micro sign and the Latin-1
// capitals but the multiplication sign.
bool IsLetter(int code) {
  return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || code == 0xB5 ||
         (code >= 0xC0 && code <= 0xDD && code != 0xD7);
}

// Where a glyph's ink was fitted in its cell, in sheet pixels from the cell's
// corner.
struct FittedBox {
  float left, top, right, bottom;
};

// Draws the glyph of `character` into the cell at (cellX, cellY) as the sheet
// shows `code`: on the code's baseline, within its advance.
FittedBox DrawGlyph(Picture& sheet, int code, char32_t character, int cellX, int cellY) {
  constexpr int kOversample = 4;
  constexpr int kPixelSize = 15;
  const GlyphImage g = RenderGlyph(FontStyle::kBook, character, kPixelSize * kOversample);
  const auto [x0, y0, x1, y1] = InkBoxOf(g);
  if (x1 <= x0 || y1 <= y0) throw std::runtime_error("a glyph of the sheet has no ink");
  // The baseline lies on the cell's bottom edge, raised by the glyph's drop so
  // that the moved quad puts every glyph on one line.
  const float baseline = 16.0f - static_cast<float>(GlyphDrop(code));
  float top = baseline - static_cast<float>(g.top - y0) / kOversample;
  float bottom = baseline - static_cast<float>(g.top - y1) / kOversample;
  // Glyphs reaching past the sampled rows 1 to 15 are moved into them, and
  // squeezed when they are taller than the cell. A letter hanging below the
  // cell keeps its baseline, so that it stands on one line with the others:
  // as many whole rows above the baseline as it hangs below take in the ink
  // from there down, pressed to fit (the bowl's overshoot). J's hook would
  // fade so to a faint foot: it takes the whole rows above the baseline that
  // it hangs below, nearly its own height, the stem above it is pressed
  // instead, and it reaches a column further left, so that its curl shows
  // beside the stem.
  int foldRow = y1;        // the first glyph row of the part below the fold
  float fold = bottom;     // the sheet row where that part starts
  float hookReach = 0.0f;  // and how far left of the ink box it reaches
  if (bottom - top > 15.0f) {
    top = 1.0f;
    bottom = 16.0f;
  } else if (bottom > 16.0f && IsLetter(code)) {
    const float hang = bottom - 16.0f;
    bottom = 16.0f;
    if (code == 'J') {
      foldRow = g.top;
      fold = bottom - std::floor(hang);
      hookReach = 1.0f;
    } else {
      const int foldRows = static_cast<int>(std::ceil(hang));
      foldRow = std::max(y0 + 1, g.top - foldRows * kOversample);
      fold = top + static_cast<float>(foldRow - y0) / kOversample;
    }
  } else if (bottom > 16.0f) {
    top -= bottom - 16.0f;
    bottom = 16.0f;
  } else if (top < 1.0f) {
    bottom += 1.0f - top;
    top = 1.0f;
  }
  if (bottom - top < 1.0f) top = bottom - 1.0f;  // hairlines get a whole texel
  // Horizontally the ink keeps its own width where the advance has room for
  // it (a pixel of air left on wide glyphs), is squeezed where it has not, and
  // is centred in the advance.
  const int advance = GlyphAdvance(code);
  const float room = advance >= 6 ? static_cast<float>(advance) - 1.0f : static_cast<float>(advance);
  const float natural = static_cast<float>(x1 - x0) / kOversample;
  const float inkWidth = std::min(room, std::max(natural * 1.15f, 1.0f));
  const float left = std::floor((static_cast<float>(advance) - inkWidth) * 0.5f);
  if (foldRow < y1) {
    FitInto(g, x0, y0, x1, foldRow, left, top, left + inkWidth, fold, sheet, cellX, cellY);
    FitInto(g, x0, foldRow, x1, y1, left - hookReach, fold, left + inkWidth, bottom, sheet, cellX, cellY);
  } else {
    FitInto(g, x0, y0, x1, y1, left, top, left + inkWidth, bottom, sheet, cellX, cellY);
  }
  return {left, top, left + inkWidth, bottom};
}

// Inks a straight stroke of the given half width from (ax, ay) to (bx, by)
// (sheet pixels from the cell's corner, round ends) into the cell's columns
// 0 to columns - 1 and rows 1 to 15; a pixel keeps the stronger ink.
void StrokeInto(Picture& sheet, int cellX, int cellY, int columns, float ax, float ay, float bx, float by,
                float halfWidth) {
  constexpr int kSub = 4;  // sub-samples per pixel and axis
  const float dx = bx - ax, dy = by - ay;
  const float lengthSquared = dx * dx + dy * dy;
  for (int y = 1; y < 16; ++y)
    for (int x = 0; x < columns; ++x) {
      int inside = 0;
      for (int j = 0; j < kSub; ++j)
        for (int i = 0; i < kSub; ++i) {
          const float px = static_cast<float>(x) + (static_cast<float>(i) + 0.5f) / kSub;
          const float py = static_cast<float>(y) + (static_cast<float>(j) + 0.5f) / kSub;
          const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / lengthSquared, 0.0f, 1.0f);
          const float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
          if (ex * ex + ey * ey <= halfWidth * halfWidth) ++inside;
        }
      const std::uint32_t level = static_cast<std::uint32_t>(255 * inside / (kSub * kSub));
      if (level == 0 || level <= (sheet.At(cellX + x, cellY + y) & 0xFFu)) continue;
      sheet.Set(cellX + x, cellY + y, 0xFF000000u | (level << 16) | (level << 8) | level);
    }
}

// Q as small type draws it: O's bowl with its foot as heavy as its sides, so
// that the bowl shows closed at the small sizes of the names, and a tail that
// starts inside the bowl, crosses its lower right and runs out to the end of
// the advance on the baseline. Q has no room below the cell, so the font's
// own tail, which hangs under the bowl, cannot be used.
void DrawQ(Picture& sheet, int cellX, int cellY) {
  const FittedBox bowl = DrawGlyph(sheet, 'O', CharacterOf('O'), cellX, cellY);
  const float width = bowl.right - bowl.left, height = bowl.bottom - bowl.top;
  const int advance = GlyphAdvance('Q');
  StrokeInto(sheet, cellX, cellY, advance, bowl.left + 0.3f * width, bowl.bottom - 1.0f, bowl.left + 0.7f * width,
             bowl.bottom - 1.0f, 1.0f);
  StrokeInto(sheet, cellX, cellY, advance, bowl.left + 0.5f * width, bowl.top + 0.5f * height,
             static_cast<float>(advance) - 0.2f, bowl.bottom - 0.5f, 1.0f);
}

}  // namespace

int GlyphAdvance(int code) { return (code >= 0x20 && code <= 0xDD) ? GlyphWidth(static_cast<uint8_t>(code)) : 0; }

int GlyphDrop(int code) {
  // clang-format off
  switch (code) {
    case ',': return 1;
    case 'g': return 4;
    case 'j': case 'p': case 'q': case 'y': case 0xB5: case 0xCD: return 3;
    default: return 0;
  }
  // clang-format on
}

Picture BuildGlyphSheet() {
  Picture sheet(256, 256, 0xFF000000u);
  for (int code = 0x21; code <= 0xDD; ++code) {
    const int cellX = ((code - 32) % 16) * 16, cellY = ((code - 32) / 16) * 16;
    if (code == 'Q') {
      DrawQ(sheet, cellX, cellY);
    } else {
      DrawGlyph(sheet, code, CharacterOf(code), cellX, cellY);
    }
  }
  return sheet;
}

Mask RenderTextMask(FontStyle style, const std::u32string& text, int pixelSize, int width, int height) {
  struct Placed {
    GlyphImage glyph;
    float pen;
  };
  std::vector<Placed> placed;
  float pen = 0.0f;
  int top = 0, bottom = 0;
  float minX = 1e9f, maxX = -1e9f;
  for (char32_t ch : text) {
    GlyphImage g = RenderGlyph(style, ch, pixelSize);
    if (g.width > 0) {
      minX = std::min(minX, pen + static_cast<float>(g.left));
      maxX = std::max(maxX, pen + static_cast<float>(g.left + g.width));
      top = std::max(top, g.top);
      bottom = std::max(bottom, g.height - g.top);
    }
    const float advance = g.advance;
    placed.push_back({std::move(g), pen});
    pen += advance;
  }
  Mask mask(width, height);
  if (maxX <= minX) return mask;
  // Scale to fit 90% of the width and 80% of the height, then centre.
  const float textW = maxX - minX, textH = static_cast<float>(top + bottom);
  const float scale = std::min({1.0f, width * 0.9f / textW, height * 0.8f / textH});
  // Lay the text out again at the size that fits, so that glyphs are drawn at
  // their own resolution rather than shrunk.
  if (scale < 0.98f && pixelSize > 8)
    return RenderTextMask(style, text, std::max(8, static_cast<int>(static_cast<float>(pixelSize) * scale)), width,
                          height);
  const float offX = (static_cast<float>(width) - textW * scale) * 0.5f - minX * scale;
  const float offY = (static_cast<float>(height) - textH * scale) * 0.5f + static_cast<float>(top) * scale;
  for (const Placed& p : placed) {
    const GlyphImage& g = p.glyph;
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x) {
        const float c = g.At(x, y);
        if (c <= 0.0f) continue;
        const float fx = offX + (p.pen + static_cast<float>(g.left + x)) * scale;
        const float fy = offY + static_cast<float>(y - g.top) * scale;
        // The scale is at most 1 here, so each glyph pixel lands on one mask pixel.
        const int mx = static_cast<int>(std::floor(fx)), my = static_cast<int>(std::floor(fy));
        if (mx < 0 || my < 0 || mx >= width || my >= height) continue;
        mask.Ref(mx, my) = std::max(mask.At(mx, my), c);
      }
  }
  return mask;
}

Mask BlurMask(const Mask& m, int radius) {
  Mask a = m;
  Mask b(m.width, m.height);
  const float norm = 1.0f / static_cast<float>(2 * radius + 1);
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x) {
        float s = 0.0f;
        for (int k = -radius; k <= radius; ++k) s += a.At(x + k, y);
        b.Ref(x, y) = s * norm;
      }
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x) {
        float s = 0.0f;
        for (int k = -radius; k <= radius; ++k) s += b.At(x, y + k);
        a.Ref(x, y) = s * norm;
      }
  }
  return a;
}

}  // namespace datagen
