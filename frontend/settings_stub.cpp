// Stand-in for the settings until the settings screen lands.
#include "frontend/settings.h"

int32_t gWindowed = 1;
int32_t gViewMode = kView3D;
int32_t gEffectLevel = 0;
int32_t gEnvironmentMapping = 1;
