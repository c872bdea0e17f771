// JPEG pictures through libjpeg, decoded to RGB.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "platform/image_internal.h"

namespace plat {

namespace {

// The base must stay the first member: libjpeg hands back a pointer to it, which the callbacks
// cast to the whole struct.
struct JpegError {
  jpeg_error_mgr base;
  jmp_buf jump;
  bool warned;
};

// libjpeg does not expect this handler to return, so it jumps back to the setjmp in Run, which
// then reports failure.
void OnJpegError(j_common_ptr cinfo) { longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }
void OnJpegMessage(j_common_ptr) {}
// A warning means damaged data (a truncated file among them): refuse it.
void OnJpegEmit(j_common_ptr cinfo, int level) {
  if (level < 0) reinterpret_cast<JpegError*>(cinfo->err)->warned = true;
}

// Owned by DecodeJpeg, outside Run, so that the row buffer and the libjpeg state are still there
// to be released after a jump.
struct JpegDecode {
  jpeg_decompress_struct cinfo;
  JpegError error;
  std::vector<uint8_t> row;
};

bool Run(JpegDecode& d, const uint8_t* data, size_t size, Image* out) {
  if (setjmp(d.error.jump)) return false;
  jpeg_mem_src(&d.cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
  if (jpeg_read_header(&d.cinfo, TRUE) != JPEG_HEADER_OK) return false;
  // Asks for three bytes per pixel, grey pictures included; a conversion libjpeg does not support
  // ends in the error jump.
  d.cinfo.out_color_space = JCS_RGB;
  if (!StartImage(out, d.cinfo.image_width, d.cinfo.image_height)) return false;
  jpeg_start_decompress(&d.cinfo);
  if (d.cinfo.output_components != 3 || d.cinfo.output_width != out->width || d.cinfo.output_height != out->height) {
    return false;
  }
  d.row.resize(static_cast<size_t>(out->width) * 3);
  while (d.cinfo.output_scanline < d.cinfo.output_height) {
    // Taken before the read, because jpeg_read_scanlines advances output_scanline.
    uint32_t y = d.cinfo.output_scanline;
    JSAMPROW rows[1] = {d.row.data()};
    if (jpeg_read_scanlines(&d.cinfo, rows, 1) != 1) return false;
    uint32_t* dst = out->pixels.data() + static_cast<size_t>(y) * out->width;
    for (uint32_t x = 0; x < out->width; ++x) dst[x] = Argb(0xFF, d.row[3 * x], d.row[3 * x + 1], d.row[3 * x + 2]);
  }
  jpeg_finish_decompress(&d.cinfo);
  return true;
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, Image* out) {
  if (size < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF) return false;
  JpegDecode d;
  // jpeg_std_error fills in the whole base, so the handlers are replaced after it, and all of it
  // is in place before the decompressor is created.
  d.cinfo.err = jpeg_std_error(&d.error.base);
  d.error.base.error_exit = OnJpegError;
  d.error.base.output_message = OnJpegMessage;
  d.error.base.emit_message = OnJpegEmit;
  d.error.warned = false;
  jpeg_create_decompress(&d.cinfo);
  // Warnings do not stop the decoding; they are judged here, once Run is over.
  bool ok = Run(d, data, size, out) && !d.error.warned;
  jpeg_destroy_decompress(&d.cinfo);
  out->hasAlpha = false;
  return ok;
}

}  // namespace plat
