// The system font over FreeType, with the face found through fontconfig and
// Shift-JIS (code page 932) decoded with iconv.
#include "platform/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/video.h"

namespace plat {

namespace {

// Side of the square atlas in texels. The row step in AddGlyph takes the locked level to be
// exactly this many pixels wide, with no padding between rows.
constexpr uint32_t kAtlasSize = 512;
// Must name the same fields in the same order as FontVertex, because the device reads the raw
// vertex bytes by this code. XYZRHW marks positions as already in screen pixels.
constexpr uint32_t kFontFvf = kFvfXyzRhw | kFvfDiffuse | kFvfSpecular | kFvfTex1;

struct FontVertex {
  float x, y, z, rhw;
  uint32_t diffuse;
  uint32_t specular;
  float u, v;
};

// Where a rasterised glyph sits in the atlas and how it stands on the pen.
struct Glyph {
  uint32_t atlasX = 0, atlasY = 0;
  int width = 0, height = 0;  // bitmap size in pixels
  int bearingX = 0;           // bitmap left edge from the pen
  int bearingY = 0;           // bitmap top edge above the baseline
  int advance = 0;
};

// The file of the system's Gothic face: IPAGothic, or whatever Japanese face
// fontconfig offers in its place.
std::string FindGothicFontFile() {
  std::string path;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic:lang=ja"));
  if (pattern == nullptr) return path;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (match != nullptr) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
      // The string belongs to the matched pattern, so it is copied before the pattern is
      // destroyed. Without a match the path stays empty, which CreateFont treats as no font.
      path = reinterpret_cast<const char*>(file);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return path;
}

// Decodes Shift-JIS into code points; a byte that starts no valid character
// is skipped.
std::vector<char32_t> DecodeShiftJis(const char* text) {
  std::vector<char32_t> out;
  const size_t length = std::strlen(text);
  if (length == 0) return out;
  // Naming the byte order keeps iconv from writing a byte order mark and makes its output fit
  // char32_t on a little-endian machine.
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (size_t i = 0; i < length; ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c < 0x80) out.push_back(c);
    }
    return out;
  }
  std::vector<char32_t> buffer(length + 1);
  char* in = const_cast<char*>(text);
  size_t inLeft = length;
  char* outPtr = reinterpret_cast<char*>(buffer.data());
  size_t outLeft = buffer.size() * sizeof(char32_t);
  while (inLeft > 0) {
    // iconv moves in and outPtr past what it managed to convert, so after an error the loop
    // resumes at the bad sequence with the earlier output kept. For a text ending in the lone lead
    // byte 0x83, the call fails there, the byte is skipped, inLeft becomes 0 and the loop ends.
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) break;
    ++in;  // an invalid or cut-off sequence: skip its first byte
    --inLeft;
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  iconv_close(cd);
  const size_t produced = (buffer.size() * sizeof(char32_t) - outLeft) / sizeof(char32_t);
  out.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(produced));
  return out;
}

}  // namespace

// Owns the FreeType library, the face and the atlas texture, but not the device, which must still
// exist when Draw runs. Draw decodes the text, has CacheGlyphs put missing glyphs into the atlas,
// then builds one triangle list from the cached entries and draws it in a single call.
class Font {
 public:
  Font(Device* targetDevice, FT_Library fontLibrary, FT_Face fontFace, Texture* glyphAtlas, int width, int height)
      : device(targetDevice),
        library(fontLibrary),
        face(fontFace),
        atlas(glyphAtlas),
        cellWidth(width),
        cellHeight(height) {
    // Read from the sized face, so FT_Set_Pixel_Sizes must come before construction. The metric is
    // in 1/64 pixel: 1280 becomes 20.
    ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    ClearAtlas();
  }

  ~Font() {
    delete atlas;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
  }

  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  void Draw(const char* text, int left, int top, int right, int bottom, uint32_t argb);

 private:
  void ClearAtlas() {
    // The table and the shelf position describe the texture's contents, so they are reset together
    // with it; old entries would point at texels that new glyphs overwrite.
    glyphs.clear();
    shelfX = shelfY = shelfHeight = 0;
    uint32_t* pixels = atlas->LockLevel(0);
    if (pixels != nullptr) std::memset(pixels, 0, sizeof(uint32_t) * kAtlasSize * kAtlasSize);
    atlas->UnlockLevel(0);
  }
  // Rasterises a glyph into the atlas; false when the atlas has no room.
  bool AddGlyph(char32_t code, uint32_t* pixels);
  const Glyph* FindGlyph(char32_t code) const {
    auto it = glyphs.find(code);
    return it == glyphs.end() ? nullptr : &it->second;
  }
  // Makes sure every character of the text is in the atlas.
  void CacheGlyphs(const std::vector<char32_t>& codes);

  Device* device;
  FT_Library library;
  FT_Face face;
  Texture* atlas;
  int cellWidth, cellHeight;
  int ascent = 0;
  std::unordered_map<char32_t, Glyph> glyphs;
  // Glyphs are packed left to right in rows called shelves: shelfX is the next free column, shelfY
  // the top of the current row, shelfHeight its tallest glyph plus a one-texel gap.
  uint32_t shelfX = 0, shelfY = 0, shelfHeight = 0;
  std::vector<FontVertex> vertices;
};

// The caller must hold the atlas lock, since pixels points into the locked level.
bool Font::AddGlyph(char32_t code, uint32_t* pixels) {
  Glyph glyph;
  // A character that fails to load still reaches the table below, as an empty glyph with no
  // advance, so it is not loaded again by the next Draw.
  if (FT_Load_Char(face, code, FT_LOAD_RENDER) == 0) {
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.bearingX = slot->bitmap_left;
    glyph.bearingY = slot->bitmap_top;
    // The advance is in 1/64 pixel, and adding 32 rounds it to the nearest: 10.5 pixels is 672,
    // and (672 + 32) >> 6 gives 11.
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const auto w = static_cast<uint32_t>(glyph.width);
    const auto h = static_cast<uint32_t>(glyph.height);
    if (w > 0 && h > 0) {
      if (w + 1 > kAtlasSize || h + 1 > kAtlasSize) return true;  // too large to cache: skip it
      // The extra texel separates neighbours. With shelfX 500 and a width of 16, 500 + 17 exceeds
      // 512, so the glyph moves to column 0 of a new shelf.
      if (shelfX + w + 1 > kAtlasSize) {
        shelfX = 0;
        shelfY += shelfHeight;
        shelfHeight = 0;
      }
      if (shelfY + h + 1 > kAtlasSize) return false;
      glyph.atlasX = shelfX;
      glyph.atlasY = shelfY;
      for (uint32_t y = 0; y < h; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        uint32_t* dst = pixels + static_cast<size_t>(shelfY + y) * kAtlasSize + shelfX;
        for (uint32_t x = 0; x < w; ++x) {
          uint32_t coverage = 0;
          if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            coverage = (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
          } else {
            coverage = row[x];
          }
          // White with the coverage as alpha: modulating by the vertex colour in Draw then gives
          // the text colour, its alpha scaled by the coverage.
          dst[x] = coverage << 24 | 0x00FFFFFFu;
        }
      }
      shelfX += w + 1;
      if (h + 1 > shelfHeight) shelfHeight = h + 1;
    }
  }
  glyphs[code] = glyph;
  return true;
}

// Loads what is missing in up to two passes. When the atlas fills up in the first, it is cleared
// and the second starts again from the text's first character, since the clear also dropped glyphs
// this text had already found.
void Font::CacheGlyphs(const std::vector<char32_t>& codes) {
  uint32_t* pixels = nullptr;
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool full = false;
    for (char32_t code : codes) {
      if (code == U'\t' || code == U'\n' || code == U'\r' || FindGlyph(code) != nullptr) continue;
      if (pixels == nullptr) pixels = atlas->LockLevel(0);
      if (pixels == nullptr) return;
      if (!AddGlyph(code, pixels)) {
        full = true;
        break;
      }
    }
    // Unlocked before ClearAtlas, which takes the lock itself; the pointer is not kept past the
    // unlock.
    if (pixels != nullptr) atlas->UnlockLevel(0);
    pixels = nullptr;
    if (!full) return;
    ClearAtlas();  // start over with only this text's glyphs
  }
}

void Font::Draw(const char* text, int left, int top, int right, int bottom, uint32_t argb) {
  const std::vector<char32_t> codes = DecodeShiftJis(text);
  // Caching finishes before the first quad is built: a clear halfway through would move glyphs
  // whose texture coordinates were already in the vertex list.
  CacheGlyphs(codes);

  vertices.clear();
  const int tabWidth = 8 * cellWidth;
  int penX = left;
  int lineTop = top;
  const auto clipLeft = static_cast<float>(left), clipTop = static_cast<float>(top);
  const auto clipRight = static_cast<float>(right), clipBottom = static_cast<float>(bottom);
  for (size_t i = 0; i < codes.size(); ++i) {
    const char32_t code = codes[i];
    if (code == U'\r' || code == U'\n') {
      if (code == U'\r' && i + 1 < codes.size() && codes[i + 1] == U'\n') ++i;
      penX = left;
      lineTop += cellHeight;
      continue;
    }
    if (code == U'\t') {
      // Stops are measured from left, not from the screen edge. With 8-pixel cells a tab at 70
      // pixels goes to (70 / 64 + 1) * 64 = 128, and one standing exactly on a stop moves to the
      // next.
      penX = left + ((penX - left) / tabWidth + 1) * tabWidth;
      continue;
    }
    const Glyph* glyph = FindGlyph(code);
    if (glyph == nullptr) continue;
    if (glyph->width > 0 && glyph->height > 0) {
      // Whole pixels, shifted by half a pixel so that texels meet pixel centres.
      float x0 = static_cast<float>(penX + glyph->bearingX);
      float y0 = static_cast<float>(lineTop + ascent - glyph->bearingY);
      float x1 = x0 + static_cast<float>(glyph->width);
      float y1 = y0 + static_cast<float>(glyph->height);
      float u0 = static_cast<float>(glyph->atlasX);
      float v0 = static_cast<float>(glyph->atlasY);
      float u1 = u0 + static_cast<float>(glyph->width);
      float v1 = v0 + static_cast<float>(glyph->height);
      // Clipping trims the quad and its texture coordinates alike, at one texel per pixel, so the
      // glyph is cut and not squeezed. With x0 = 98, clipLeft = 100 and u0 = 40, the quad starts
      // at 100 and u0 becomes 42.
      if (x0 < clipLeft) {
        u0 += clipLeft - x0;
        x0 = clipLeft;
      }
      if (y0 < clipTop) {
        v0 += clipTop - y0;
        y0 = clipTop;
      }
      if (x1 > clipRight) {
        u1 -= x1 - clipRight;
        x1 = clipRight;
      }
      if (y1 > clipBottom) {
        v1 -= y1 - clipBottom;
        y1 = clipBottom;
      }
      if (x0 < x1 && y0 < y1) {
        constexpr float kTexel = 1.0f / static_cast<float>(kAtlasSize);
        const float sx0 = x0 - 0.5f, sy0 = y0 - 0.5f, sx1 = x1 - 0.5f, sy1 = y1 - 0.5f;
        const FontVertex lt{sx0, sy0, 0.0f, 1.0f, argb, 0, u0 * kTexel, v0 * kTexel};
        const FontVertex rt{sx1, sy0, 0.0f, 1.0f, argb, 0, u1 * kTexel, v0 * kTexel};
        const FontVertex lb{sx0, sy1, 0.0f, 1.0f, argb, 0, u0 * kTexel, v1 * kTexel};
        const FontVertex rb{sx1, sy1, 0.0f, 1.0f, argb, 0, u1 * kTexel, v1 * kTexel};
        vertices.insert(vertices.end(), {lt, rt, lb, rt, rb, lb});
      }
    }
    penX += glyph->advance;
  }
  // A text of blanks, or one clipped away entirely, ends here before device state is touched.
  if (vertices.empty()) return;

  // Draw with states of our own and give the caller's back afterwards.
  static constexpr RenderState kStates[] = {kRsAlphaBlendEnable, kRsSrcBlend,        kRsDestBlend, kRsZEnable,
                                            kRsCullMode,         kRsAlphaTestEnable, kRsFogEnable, kRsStencilEnable};
  // Pairs with kStates by index, so both lists must change together; the two stage arrays below
  // work the same way.
  static constexpr uint32_t kValues[] = {1, kBlendSrcAlpha, kBlendInvSrcAlpha, 0, kCullNone, 0, 0, 0};
  static constexpr TextureStageState kStageStates[] = {kTssColorOp,
                                                       kTssColorArg1,
                                                       kTssColorArg2,
                                                       kTssAlphaOp,
                                                       kTssAlphaArg1,
                                                       kTssAlphaArg2,
                                                       kTssMagFilter,
                                                       kTssMinFilter,
                                                       kTssMipFilter,
                                                       kTssTexCoordIndex,
                                                       kTssTextureTransformFlags};
  static constexpr uint32_t kStageValues[] = {kTopModulate, kTaTexture, kTaDiffuse,   kTopModulate,
                                              kTaTexture,   kTaDiffuse, kFilterPoint, kFilterPoint,
                                              kFilterNone,  0,          kTtffDisable};
  constexpr size_t kStateCount = sizeof(kStates) / sizeof(kStates[0]);
  constexpr size_t kStageCount = sizeof(kStageStates) / sizeof(kStageStates[0]);
  uint32_t savedStates[kStateCount];
  uint32_t savedStage[kStageCount];
  for (size_t i = 0; i < kStateCount; ++i) {
    savedStates[i] = device->GetRenderState(kStates[i]);
    device->SetRenderState(kStates[i], kValues[i]);
  }
  for (size_t i = 0; i < kStageCount; ++i) {
    savedStage[i] = device->GetTextureStageState(0, kStageStates[i]);
    device->SetTextureStageState(0, kStageStates[i], kStageValues[i]);
  }
  BaseTexture* savedTexture = device->GetTexture(0);
  const uint32_t savedFvf = device->GetVertexShader();

  device->SetTexture(0, atlas);
  device->SetVertexShader(kFontFvf);
  device->DrawPrimitiveUP(kPrimTriangleList, static_cast<uint32_t>(vertices.size() / 3), vertices.data(),
                          sizeof(FontVertex));

  device->SetVertexShader(savedFvf);
  device->SetTexture(0, savedTexture);
  for (size_t i = 0; i < kStageCount; ++i) {
    device->SetTextureStageState(0, kStageStates[i], savedStage[i]);
  }
  for (size_t i = 0; i < kStateCount; ++i) device->SetRenderState(kStates[i], savedStates[i]);
}

int CreateFont(Device* device, int cellWidth, int cellHeight, Font** out) {
  *out = nullptr;
  if (cellWidth <= 0 || cellHeight <= 0) return 0;
  const std::string path = FindGothicFontFile();
  if (path.empty()) return 0;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return 0;
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
    FT_Done_FreeType(library);
    return 0;
  }
  // The cell height spans ascent and descent; the cell width is a half-width
  // character, half the em.
  float ratio = 1.0f;
  // descender is negative below the baseline, so the subtraction adds the two extents. With 1000
  // units per em, 880 and -320 the span is 1200 and the ratio 0.833; a cell 24 high and 12 wide
  // then asks for 20 by 20 pixels.
  const int span = face->ascender - face->descender;
  if (FT_IS_SCALABLE(face) && span > 0) {
    ratio = static_cast<float>(face->units_per_EM) / static_cast<float>(span);
  }
  const auto pixelHeight = static_cast<FT_UInt>(lroundf(static_cast<float>(cellHeight) * ratio));
  const auto pixelWidth = static_cast<FT_UInt>(lroundf(static_cast<float>(2 * cellWidth) * ratio));
  if (FT_Set_Pixel_Sizes(face, pixelWidth, pixelHeight) != 0) {
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
  }
  // A missing device ends in the same -1 as a failed texture. The face and library are released by
  // hand because no Font exists yet to own them.
  Texture* atlas = device != nullptr ? device->CreateTexture(kAtlasSize, kAtlasSize, 1, kFormatA8R8G8B8) : nullptr;
  if (atlas == nullptr) {
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return -1;
  }
  *out = new Font(device, library, face, atlas, cellWidth, cellHeight);
  return 1;
}

void DrawFontText(Font* font, const char* text, int left, int top, int right, int bottom, uint32_t argb) {
  if (font == nullptr || text == nullptr) return;
  font->Draw(text, left, top, right, bottom, argb);
}

void ReleaseFont(Font* font) { delete font; }

}  // namespace plat
