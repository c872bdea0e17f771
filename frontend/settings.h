// The settings and their screen.
#pragma once

#include <cstdint>

enum ViewMode : int32_t {
  kView3D = 0,
  kViewTop = 1,
};

extern int32_t gViewMode;
// Reflective models show the sky cube (a setting, 1 = on).
extern int32_t gEnvironmentMapping;
