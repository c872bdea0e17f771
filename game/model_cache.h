// The shared model cache.
#pragma once

#include <cstdint>

extern int32_t gModelsLoaded;  // the cache holds the preload list

void ReleaseModelCache();
