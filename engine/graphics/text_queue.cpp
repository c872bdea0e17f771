/*
 * Collects text requests during a frame and draws them together as textured quads from one glyph
 * sheet. QueueText stores each request already scaled to the screen; FlushTextQueue sorts the
 * requests by layer, writes six vertices per character into the vertex buffer, draws them and
 * empties the queue. MeasureText and BuildTextVertices both take their advances from GlyphWidth,
 * so measured and drawn proportional text agree. The constructor reads the texture cache and the
 * device, so both should be set up first.
 */
#include "engine/graphics/text_queue.h"

#include <cstring>

#include "engine/graphics/descending_sort.h"
#include "engine/graphics/device.h"
#include "engine/graphics/texture_cache.h"
#include "engine/system/frame_state.h"
#include "platform/video.h"

TextQueue* gTextQueue = nullptr;

namespace {

constexpr const char* kGlyphSheetName = "ascii16g.bmp";
constexpr float kGlyphCell = 15.0f;
constexpr int kFirstWidthCode = 0x20;
constexpr int kLastWidthCode = 0xDD;
constexpr int kOutsideTableWidth = 15;
constexpr RenderStateMask kTextStates = kMaskSrcBlend | kMaskDestBlend | kMaskAlphaBlendEnable;

// Advance widths at scale 1 for codes 0x20 to 0xDD.
constexpr uint8_t kGlyphWidths[kLastWidthCode - kFirstWidthCode + 1] = {
    8,  2,  5,  12, 9,  11, 10, 2,  5,  5,  8,  8,  3,  5,  2,  7,   // 0x20
    7,  7,  7,  7,  8,  7,  7,  8,  7,  7,  2,  3,  5,  5,  5,  7,   // 0x30
    13, 9,  7,  9,  9,  8,  7,  10, 10, 8,  9,  8,  7,  11, 10, 12,  // 0x40
    8,  13, 9,  9,  10, 9,  9,  14, 11, 10, 9,  4,  7,  4,  7,  10,  // 0x50
    4,  7,  7,  7,  8,  7,  7,  7,  7,  2,  5,  7,  2,  10, 6,  7,   // 0x60
    7,  7,  6,  6,  6,  6,  6,  10, 8,  8,  7,  5,  2,  5,  8,  14,  // 0x70
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,  // 0x80
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,  // 0x90
    15, 15, 15, 15, 15, 15, 9,  15, 3,  15, 15, 15, 15, 15, 15, 15,  // 0xA0
    15, 13, 13, 13, 13, 12, 10, 10, 10, 10, 4,  4,  6,  6,  11, 12,  // 0xB0
    12, 12, 12, 11, 11, 11, 11, 9,  15, 11, 11, 11, 11, 10, 10, 10,  // 0xC0
    10, 10, 3,  3,  5,  5,  9,  10, 10, 10, 10, 9,  9,  9,           // 0xD0
};

// Pixels (at scale 1) by which a glyph sits below the line.
int BaselineDrop(uint8_t code) {
  switch (code) {
    case ',':
      return 1;
    case 'g':
      return 4;
    case 'j':
    case 'p':
    case 'q':
    case 'y':
    case 0xB5:
    case 0xCD:
      return 3;
    default:
      return 0;
  }
}

uint32_t PackColor(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  // The casts come before the shifts because a uint8_t would be promoted to signed int, where an
  // alpha of 128 or more shifted by 24 reaches the sign bit.
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
         static_cast<uint32_t>(b);
}

// Appends the six vertices (two triangles) of one glyph quad.
ScreenVertex* AppendGlyph(ScreenVertex* v, uint8_t code, float left, float top, float width, float height,
                          uint32_t color) {
  // The sheet is a 16 by 16 grid starting at code 32. 'A' (65) gives cell 33, which is column 1 of
  // row 2. Codes below 32 wrap round to the last two rows.
  const uint8_t cell = static_cast<uint8_t>(code - 32);
  const float u0 = static_cast<float>(cell % 16) / 16.0f;
  // The 1/256 terms trim each cell to 15/256 of the sheet each way, dropping its top row and its
  // right column.
  const float v0 = static_cast<float>(cell / 16) / 16.0f + 1.0f / 256.0f;
  const float u1 = u0 + 1.0f / 16.0f - 1.0f / 256.0f;
  const float v1 = v0 + 1.0f / 16.0f - 1.0f / 256.0f;
  const float right = left + width;
  const float bottom = top + height;
  const ScreenVertex lt{left, top, 0.0f, 1.0f, color, 0, u0, v0};
  const ScreenVertex rb{right, bottom, 0.0f, 1.0f, color, 0, u1, v1};
  const ScreenVertex rt{right, top, 0.0f, 1.0f, color, 0, u1, v0};
  const ScreenVertex lb{left, bottom, 0.0f, 1.0f, color, 0, u0, v1};
  // Both triangles share the diagonal from left top to right bottom; a triangle list has to repeat
  // those two corners.
  v[0] = lt;
  v[1] = rb;
  v[2] = rt;
  v[3] = rb;
  v[4] = lt;
  v[5] = lb;
  return v + 6;
}

}  // namespace

int GlyphWidth(uint8_t code) {
  // Keeps the index inside the table, which starts at 0x20: 'A' (0x41) reads entry 33, a width of
  // 9.
  if (code < kFirstWidthCode || code > kLastWidthCode) return kOutsideTableWidth;
  return kGlyphWidths[code - kFirstWidthCode];
}

// Adds width, spacing and 1 per character, including the gap after the last one. "AB" with spacing
// 0 at scale 1 gives 10 + 8 = 18. The screen scale is not included, so the result is in the same
// units as the x passed to QueueText. Fixed-pitch text advances differently and is not covered.
int16_t MeasureText(const char* text, uint16_t length, uint8_t spacing, float scale) {
  float width = 0.0f;
  for (uint16_t i = 0; i < length; ++i) {
    const uint8_t code = static_cast<uint8_t>(text[i]);
    width += static_cast<float>(GlyphWidth(code) + spacing + 1) * scale;
  }
  return static_cast<int16_t>(width);
}

// Fills the field from the right and needs length + 1 characters in buffer. With length 5 and a
// blank pad, 42 becomes three blanks and "42". A value too long for the field keeps its low
// digits: 12345 in length 3 gives "345".
void FormatNumber(uint32_t value, char* buffer, uint32_t length, char pad) {
  uint32_t rest = value;
  bool first = true;
  for (uint32_t i = length; i > 0; --i) {
    // The first test makes a value of 0 print one digit instead of nothing but padding.
    if (rest == 0 && !first) {
      buffer[i - 1] = pad;
    } else {
      buffer[i - 1] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    }
    first = false;
  }
  buffer[length] = '\0';
}

TextQueue::TextQueue() {
  if (gTextureCache != nullptr) fontTexture = gTextureCache->GetCachedTexture(kGlyphSheetName);
  if (gDevice != nullptr) {
    vertexBuffer = gDevice->CreateVertexBuffer(kTextVertexCount * sizeof(ScreenVertex), kScreenVertexFvf);
  }
}

TextQueue::~TextQueue() {
  delete vertexBuffer;
  vertexBuffer = nullptr;
  // Pairs with the GetCachedTexture call in the constructor.
  if (gTextureCache != nullptr) gTextureCache->ReleaseCachedTexture(kGlyphSheetName);
  fontTexture = nullptr;
}

void TextQueue::QueueText(const char* text, uint16_t length, int16_t x, int16_t y, uint8_t r, uint8_t g, uint8_t b,
                          uint8_t spacing, uint8_t alpha, float scaleX, float scaleY, uint8_t layer, uint8_t fixedPitch,
                          uint8_t dimLeadingZeros) {
  // A full queue drops the text without telling the caller.
  if (count >= kTextQueueCapacity) return;
  TextItem& item = items[count];
  item.text = text;
  item.length = length;
  // Positions arrive in unscaled units and are cut to whole pixels: x 101 at a screen scale of 1.5
  // is stored as 151.
  item.x = static_cast<int16_t>(static_cast<float>(x) * gScaleX);
  item.y = static_cast<int16_t>(static_cast<float>(y) * gScaleY);
  item.r = r;
  item.g = g;
  item.b = b;
  item.alpha = alpha;
  item.spacing = spacing;
  item.scaleX = scaleX * gScaleX;
  item.scaleY = scaleY * gScaleY;
  item.layer = layer;
  item.fixedPitch = fixedPitch;
  item.dimLeadingZeros = dimLeadingZeros;
  ++count;
}

void TextQueue::QuickSortTextKeys(int lo, int hi) { QuickSortDescendingKeys(keys, order, lo, hi); }

// Orders by layer, highest first, so text in a lower layer is drawn later and lies on top. The
// items stay in place; the sort moves just the keys and the indices in order.
void TextQueue::SortTextItems() {
  for (int i = 0; i < count; ++i) {
    keys[i] = items[i].layer;
    order[i] = static_cast<int16_t>(i);
  }
  if (count > 1) QuickSortTextKeys(0, count - 1);
}

// Writes at most kTextMaxCharacters glyphs, so out needs room for six times that many vertices.
// The limit covers all items together, and as the highest layers come first, the lowest ones are
// cut when it is reached.
int TextQueue::BuildTextVertices(ScreenVertex* out) {
  SortTextItems();
  ScreenVertex* v = out;
  int written = 0;
  for (int n = 0; n < count && written < kTextMaxCharacters; ++n) {
    const TextItem& item = items[order[n]];
    const float cellWidth = item.scaleX * kGlyphCell;
    const float cellHeight = item.scaleY * kGlyphCell;
    const uint32_t normal = PackColor(item.alpha, item.r, item.g, item.b);
    const uint32_t dim = PackColor(item.alpha, item.r >> 1, item.g >> 1, item.b >> 1);
    const float pitch = static_cast<float>(item.spacing + 11) * item.scaleX;
    bool leading = item.dimLeadingZeros != 0;
    float penX = static_cast<float>(item.x);
    const float penY = static_cast<float>(item.y);
    for (int k = 0; k < item.length && written < kTextMaxCharacters; ++k) {
      const uint8_t code = static_cast<uint8_t>(item.text[k]);
      const int width = GlyphWidth(code);
      if (item.fixedPitch != 0) {
        // Each character gets a fixed slot counted from the item's x, and the glyph is centred in
        // 10 pixels. At scaleX 1 with spacing 0 the third character starts 2 * 11 = 22 pixels in,
        // plus (10 - 7) / 2 = 1 for a 7-wide digit.
        penX = static_cast<float>(item.x) + pitch * static_cast<float>(k) + static_cast<float>((10 - width) / 2);
      }
      // The first character other than '0' ends the dimming for the rest of the text, and the last
      // character is exempt. "0070" dims two zeros; "000" dims two and leaves the last in full
      // colour.
      leading = leading && code == '0' && k != item.length - 1;
      const float drop = static_cast<float>(BaselineDrop(code)) * gScaleY;
      v = AppendGlyph(v, code, penX, penY + drop, cellWidth, cellHeight, leading ? dim : normal);
      ++written;
      if (item.fixedPitch == 0) {
        penX += static_cast<float>(width + item.spacing + 1) * item.scaleX;
      }
    }
  }
  return static_cast<int>(v - out);
}

void TextQueue::FlushTextQueue() {
  if (count == 0) return;
  gDevice->SetTexture(0, fontTexture);
  gDevice->SetTextureStageState(0, plat::kTssMagFilter, plat::kFilterLinear);
  gDevice->SetTextureStageState(0, plat::kTssMinFilter, plat::kFilterLinear);
  gDevice->SetTextureStageState(0, plat::kTssMipFilter, plat::kFilterNone);
  PushRenderStates(&kTextStates);
  gDevice->SetRenderState(plat::kRsSrcBlend, plat::kBlendSrcAlpha);
  gDevice->SetRenderState(plat::kRsDestBlend, plat::kBlendInvSrcAlpha);
  gDevice->SetRenderState(plat::kRsAlphaBlendEnable, 1);

  int vertices = 0;
  void* data = vertexBuffer != nullptr ? vertexBuffer->Lock() : nullptr;
  if (data != nullptr) {
    vertices = BuildTextVertices(static_cast<ScreenVertex*>(data));
    vertexBuffer->Unlock();
  }
  // Opens and closes its own scene, so the flush has to be called outside one. gFrameDrawn is set
  // only if the scene really began.
  if (IsDrawingFrame() && gDevice->BeginScene()) {
    gDevice->SetStreamSource(0, vertexBuffer, sizeof(ScreenVertex));
    gDevice->SetVertexShader(kScreenVertexFvf);
    gDevice->DrawPrimitive(plat::kPrimTriangleList, 0, vertices / 3);
    gDevice->EndScene();
    gFrameDrawn = 1;
  }
  PopRenderStates(&kTextStates);
  // Emptied even when the frame was not drawn, so text must be queued again for each flush and
  // cannot pile up over skipped frames.
  count = 0;
}

void QueueTextLine(const char* text, int x, int y, uint8_t r, uint8_t g, uint8_t b, int spacing, float scaleX,
                   float scaleY, uint8_t layer, uint8_t fixedPitch, uint8_t dimLeadingZeros) {
  if (gTextQueue == nullptr) return;
  // The length is narrowed to 16 bits, so a text may have at most 65535 characters. Alpha is fixed
  // at 255; translucent text has to go through QueueText.
  gTextQueue->QueueText(text, static_cast<uint16_t>(std::strlen(text)), static_cast<int16_t>(x),
                        static_cast<int16_t>(y), r, g, b, static_cast<uint8_t>(spacing), 255, scaleX, scaleY, layer,
                        fixedPitch, dimLeadingZeros);
}
