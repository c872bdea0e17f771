// The system font: Japanese (Shift-JIS) text drawn with the system's Gothic
// face. Glyphs are rasterised on first use, cached in a texture, and drawn by
// the device as textured quads in back-buffer pixels.
#pragma once

#include <cstdint>

namespace plat {

class Device;
class Font;

// Opens the Gothic face with a cell of cellWidth by cellHeight pixels (the
// width is that of a half-width character) and prepares it for drawing with
// the device. Returns 1 with *out set; 0 when no face could be opened; -1 when
// the face opened but the glyph cache could not be created on the device.
int CreateFont(Device* device, int cellWidth, int cellHeight, Font** out);

// Draws a terminated Shift-JIS text in the colour 0xAARRGGBB into the
// rectangle from (left, top) to (right, bottom), clipped to it. Tabs advance
// to the next stop of eight half-width cells from the left edge; line feeds
// start a new line. Call it inside the device's begin and end of a scene.
void DrawFontText(Font* font, const char* text, int left, int top, int right, int bottom, uint32_t argb);

void ReleaseFont(Font* font);

}  // namespace plat
