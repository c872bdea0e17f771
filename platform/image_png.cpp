// PNG pictures through libpng: every colour type and depth, expanded to
// 8-bit ARGB, transparency chunks becoming alpha.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "platform/image_internal.h"

namespace plat {

namespace {

// A read position over the caller's bytes, which are not copied. `at` never passes `size`, so size
// - at cannot wrap.
struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  PngSource* src = static_cast<PngSource*>(png_get_io_ptr(png));
  // png_error does not return, so a short read never reaches the copy.
  if (length > src->size - src->at) png_error(png, "truncated");
  std::memcpy(out, src->data + src->at, length);
  src->at += length;
}

void OnPngError(png_structp png, png_const_charp) { longjmp(png_jmpbuf(png), 1); }
void OnPngWarning(png_structp, png_const_charp) {}

// Everything that must survive the jump back from an error lives here.
struct PngDecode {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<uint8_t> rgba;
  std::vector<png_bytep> rows;
};

bool Run(PngDecode& d, PngSource& src, Image* out) {
  // Errors inside the libpng calls below land here. The buffers live in the caller's PngDecode, so
  // the jump skips no destructor of theirs.
  if (setjmp(png_jmpbuf(d.png))) return false;
  png_set_read_fn(d.png, &src, ReadFromMemory);
  png_set_user_limits(d.png, kMaxImageSide, kMaxImageSide);
  png_read_info(d.png, d.info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0;
  png_get_IHDR(d.png, d.info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
  if (!StartImage(out, width, height)) return false;
  out->hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(d.png, d.info, PNG_INFO_tRNS);
  // The transforms from here on bring every colour type to four bytes, R, G, B, A: palettes and
  // small greys are expanded, tRNS becomes alpha, 16-bit samples lose their low byte and grey is
  // tripled.
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(d.png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(d.png);
  if (png_get_valid(d.png, d.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(d.png);
  if (depth == 16) png_set_strip_16(d.png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(d.png);
  // Adds an opaque fourth byte where no alpha channel is present; rows that have alpha by now are
  // left as they are.
  png_set_filler(d.png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(d.png);
  png_read_update_info(d.png, d.info);
  // Confirms the transforms gave four bytes per pixel, as the buffer is sized on that and libpng
  // writes whole rows into it.
  if (png_get_rowbytes(d.png, d.info) != static_cast<size_t>(width) * 4) return false;
  d.rgba.resize(static_cast<size_t>(width) * height * 4);
  d.rows.resize(height);
  // The pointers go into rgba, so it must have its final size first. All rows are handed over
  // together because interlaced pictures revisit them in several passes.
  for (png_uint_32 y = 0; y < height; ++y) d.rows[y] = d.rgba.data() + static_cast<size_t>(y) * width * 4;
  png_read_image(d.png, d.rows.data());
  png_read_end(d.png, nullptr);
  return true;
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, Image* out) {
  // This only peeks at the signature: the source still starts at 0, and libpng reads those 8 bytes
  // again.
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
  PngDecode d;
  d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (!d.png) return false;
  d.info = png_create_info_struct(d.png);
  PngSource src{data, size, 0};
  bool ok = d.info && Run(d, src, out);
  // Runs after success and failure alike; the pixels are in d.rgba, not in libpng's structs, so
  // they outlast it.
  png_destroy_read_struct(&d.png, d.info ? &d.info : nullptr, nullptr);
  if (!ok) return false;
  for (size_t i = 0; i < out->pixels.size(); ++i) {
    const uint8_t* p = &d.rgba[4 * i];
    out->pixels[i] = Argb(p[3], p[0], p[1], p[2]);
  }
  return true;
}

}  // namespace plat
