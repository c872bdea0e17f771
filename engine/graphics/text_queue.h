// The text queue: nearly every on-screen string (menus, scores, captions,
// read-outs) is queued here during a logic frame and drawn at its end from one
// 16 by 16 glyph sheet, "ascii16g.bmp", with a proportional width table, in a
// single draw call. Positions and scales are queued in 640 by 480 terms.
#pragma once

#include <cstdint>

#include "engine/graphics/vertices.h"

namespace plat {
class Texture;
class VertexBuffer;
}  // namespace plat

constexpr int kTextQueueCapacity = 256;
constexpr int kTextMaxCharacters = 2000;
constexpr int kTextVerticesPerCharacter = 6;
constexpr int kTextVertexCount = kTextMaxCharacters * kTextVerticesPerCharacter;  // 12000

// One queued string. The characters are not copied: the caller's text must
// stay unchanged until the end of the frame.
struct TextItem {
  const char* text;
  uint16_t length;  // characters to draw; no terminator needed
  int16_t x, y;     // top-left in back-buffer pixels
  uint8_t r, g, b;
  uint8_t alpha;
  uint8_t spacing;       // extra pixels between characters, before scaling
  float scaleX, scaleY;  // glyph scale including the screen scale
  uint8_t layer;         // greater layers are drawn first: layer 0 ends on top
  uint8_t fixedPitch;    // every character takes the same advance, centred in it
  uint8_t dimLeadingZeros;
};

class TextQueue {
 public:
  // Takes the glyph sheet from the texture cache and creates the vertex buffer.
  TextQueue();
  // Releases the vertex buffer and then the glyph sheet.
  ~TextQueue();
  TextQueue(const TextQueue&) = delete;
  TextQueue& operator=(const TextQueue&) = delete;

  // Queues a string at (x, y) in 640 by 480 terms; does nothing with 256
  // strings already queued this frame.
  void QueueText(const char* text, uint16_t length, int16_t x, int16_t y, uint8_t r, uint8_t g, uint8_t b,
                 uint8_t spacing, uint8_t alpha, float scaleX, float scaleY, uint8_t layer, uint8_t fixedPitch,
                 uint8_t dimLeadingZeros);

  // Once per logic frame: sorts by layer, fills the vertex buffer, draws it on
  // drawing frames, and empties the queue whether drawn or not.
  void FlushTextQueue();

  // Writes the quads of the queued strings in drawing order into out (room for
  // kTextVertexCount) and returns the number of vertices written. Sorts first.
  int BuildTextVertices(ScreenVertex* out);

  TextItem items[kTextQueueCapacity] = {};
  int16_t count = 0;
  int16_t keys[kTextQueueCapacity] = {};
  int16_t order[kTextQueueCapacity] = {};
  plat::VertexBuffer* vertexBuffer = nullptr;
  plat::Texture* fontTexture = nullptr;

 private:
  void SortTextItems();
  void QuickSortTextKeys(int lo, int hi);
};

extern TextQueue* gTextQueue;

// Advance width of a character code at scale 1; codes outside the sheet's
// width table (below 0x20 or above 0xDD) advance by 15.
int GlyphWidth(uint8_t code);

// The width of proportional text in the caller's own units: the sum of
// (width + spacing + 1) * scale over the characters, truncated.
int16_t MeasureText(const char* text, uint16_t length, uint8_t spacing, float scale);

// Writes exactly `length` characters and a terminator at buffer[length]: the
// lowest `length` decimal digits of value, right-aligned, padded with `pad`.
void FormatNumber(uint32_t value, char* buffer, uint32_t length, char pad);

// Queues a terminated text, opaque; the text must stay unchanged until the
// frame's end. Nothing without a text queue.
void QueueTextLine(const char* text, int x, int y, uint8_t r, uint8_t g, uint8_t b, int spacing, float scaleX,
                   float scaleY, uint8_t layer = 255, uint8_t fixedPitch = 0, uint8_t dimLeadingZeros = 1);
