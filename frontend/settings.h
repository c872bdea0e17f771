// The settings and their screen.
#pragma once

#include <cstdint>

enum ViewMode : int32_t {
  kView3D = 0,
  kViewTop = 1,
};

// 1 windowed, 0 full screen.
extern int32_t gWindowed;
extern int32_t gViewMode;
// Effect level 0 to 2: at 1 and above only half the billboards are drawn on
// each drawing frame.
extern int32_t gEffectLevel;
// Reflective models show the sky cube (a setting, 1 = on).
extern int32_t gEnvironmentMapping;
