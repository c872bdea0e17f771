/*
 * Owns at most one platform font: creating replaces the one held, drawing without one does
 * nothing, and the destructor releases what remains.
 */
#include "engine/graphics/system_font.h"

#include "engine/system/frame_state.h"
#include "platform/font.h"

SystemFont* gSystemFont = nullptr;

SystemFont::~SystemFont() { ReleaseSystemFont(); }

int32_t SystemFont::CreateSystemFont(plat::Device* device, int cellWidth, int cellHeight) {
  ReleaseSystemFont();
  return plat::CreateFont(device, cellWidth, cellHeight, &font);
}

void SystemFont::DrawSystemText(const char* text, int x, int y, uint32_t argb) {
  if (font == nullptr) return;
  plat::DrawFontText(font, text, x, y, static_cast<int>(gScreenWidth), static_cast<int>(gScreenHeight), argb);
}

void SystemFont::ReleaseSystemFont() {
  if (font != nullptr) plat::ReleaseFont(font);
  // Clearing the pointer lets the release be repeated, as the destructor may do.
  font = nullptr;
}
