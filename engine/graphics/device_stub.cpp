// Stand-ins for the device services play calls until they land.
#include "engine/graphics/device.h"

void SetScreenBrightness(int, int, int) {}
int LoadSkyCube(const char*, const char*, const char*, const char*, const char*, const char*) { return 1; }
void DisableEnvironmentMap() {}
