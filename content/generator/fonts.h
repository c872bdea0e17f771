// Text drawn from the free DejaVu fonts through FreeType: the glyph sheet of
// the text queue and the lettering of the logos and banners.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/generator/picture.h"

namespace datagen {

// A coverage mask, 0 to 1 per pixel, rows top to bottom.
struct Mask {
  int width = 0;
  int height = 0;
  std::vector<float> value;

  Mask() = default;
  Mask(int w, int h) : width(w), height(h), value(static_cast<size_t>(w) * h, 0.0f) {}
  float At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0.0f;
    return value[static_cast<size_t>(y) * width + x];
  }
  float& Ref(int x, int y) { return value[static_cast<size_t>(y) * width + x]; }
};

enum class FontStyle { kBook, kBold };

// The text's glyphs laid out on one line, centred in a mask of the given size
// and scaled down to fit its width with a margin.
Mask RenderTextMask(FontStyle style, const std::u32string& text, int pixelSize, int width, int height);

// A box blur of the mask repeated three times (close to a Gaussian).
Mask BlurMask(const Mask& m, int radius);

// The advance of codes 0x20 to 0xDD at scale 1, from the text queue's own
// width table, and how far the text queue moves each glyph's quad down.
int GlyphAdvance(int code);
int GlyphDrop(int code);

// "ascii16g.bmp": 16 by 16 cells of 16 pixels; the glyph of code c lies in
// cell column (c - 32) % 16, row (c - 32) / 16, drawn within the cell's
// columns 0 to advance - 1 and rows 1 to 15 (the texels a 15 by 15 quad samples).
Picture BuildGlyphSheet();

}  // namespace datagen
