// The developer screenshot: L held and R pressed saves the back buffer as a
// 24-bit BMP picture, ".\scshot.bmp" in the working directory (each shot
// replaces the last). No scene calls it; a caller calls it once per logic
// frame after the frame's drawing and before the next present.
#pragma once

#include <cstdint>
#include <cstdio>

void SaveScreenshot();

// The 14-byte file header and the 40-byte info header for a picture of
// width by height pixels, as two writes; 1 when both were written, else 0
// with the game's text for the write that failed in *failedWrite (when given).
int WriteBmpHeaders(std::FILE* file, int32_t width, int32_t height, const char** failedWrite = nullptr);

// The bytes of one row in the file: 3 per pixel, padded to a multiple of 4.
uint32_t BmpStride(int32_t width);

// Writes the headers and the rows of pixels (0x??RRGGBB, `pitch` pixels from
// one row to the next, the top row first) bottom-up as B, G, R bytes.
// Returns 1 when every write succeeded; else stops at the first that failed
// and returns 0, with its text in *failedWrite as WriteBmpHeaders gives it.
int WriteBmpPicture(std::FILE* file, const uint32_t* pixels, int32_t width, int32_t height, uint32_t pitch,
                    const char** failedWrite = nullptr);
