// Writes the device's back buffer to a PNG file (tests and the screenshots
// of the documentation).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool WriteBackBufferPng(const std::string& path);
// Writes 0xAARRGGBB pixels, row by row from the top, to a PNG file.
bool WritePixelsPng(const std::string& path, const std::vector<uint32_t>& pixels, uint32_t w, uint32_t h);
