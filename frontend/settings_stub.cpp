// Stand-in until the settings screen lands: the defaults, except that the
// game starts windowed.
#include "frontend/settings.h"

int32_t gWindowed = 1;

void LoadSettings() {}
