// Writes the device's back buffer to a PNG file (tests and the screenshots
// of the documentation).
#pragma once

#include <string>

bool WriteBackBufferPng(const std::string& path);
