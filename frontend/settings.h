// The settings and their file.
#pragma once

#include <cstdint>

extern int32_t gWindowed;  // 1 windowed, 0 full screen

// Fills the settings from setting.dat, or the defaults.
void LoadSettings();
