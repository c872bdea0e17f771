// The system font: Japanese (Shift-JIS) texts, which the glyph sheet of the
// text queue cannot show, drawn at once by the screens that need them. The
// object lives from start-up to shutdown; screens create its font when they
// open and release it when they close or before the device is made again.
#pragma once

#include <cstdint>

namespace plat {
class Device;
class Font;
}  // namespace plat

class SystemFont {
 public:
  SystemFont() = default;
  virtual ~SystemFont();
  SystemFont(const SystemFont&) = delete;
  SystemFont& operator=(const SystemFont&) = delete;

  // Creates the Gothic font with the given cell (every screen passes 8 by 16).
  // 0 when no face could be opened, negative when the drawing font could not be
  // made on the device, else positive.
  virtual int32_t CreateSystemFont(plat::Device* device, int cellWidth, int cellHeight);
  // Draws the whole terminated text from (x, y) to the bottom right of the
  // screen, tabs expanded, in the colour 0xAARRGGBB. Inside a scene.
  virtual void DrawSystemText(const char* text, int x, int y, uint32_t argb);
  // Releases the font when there is one.
  virtual void ReleaseSystemFont();

  plat::Font* font = nullptr;
};

extern SystemFont* gSystemFont;
