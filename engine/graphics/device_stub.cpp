// Stand-in for the render-state stack until the device module lands.
#include "engine/graphics/device.h"

int PushRenderStates(const RenderStateMask*) { return 1; }
int PopRenderStates(const RenderStateMask*) { return 1; }
void SetScreenBrightness(int, int, int) {}
int LoadSkyCube(const char*, const char*, const char*, const char*, const char*, const char*) { return 1; }
void DisableEnvironmentMap() {}
