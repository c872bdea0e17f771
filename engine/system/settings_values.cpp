/*
 * Sets the values the settings hold until other code writes them: full screen at 640 by 480, full
 * effects, built-in songs.
 */
#include "engine/system/settings_values.h"

int32_t gEffectLevel = 0;
int32_t gShadow = 1;
int32_t gEnvironmentMapping = 1;
int32_t gAfterimage = 1;
int32_t gWindowed = 0;
int32_t gResolution = kResolution640x480;
int32_t gShipColor = kShipRedBlue;
int32_t gViewMode = kView3D;
int32_t gMusicChoice[kMusicChoiceCount] = {kMusicDefault, kMusicDefault, kMusicDefault,
                                           kMusicDefault, kMusicDefault, kMusicDefault};
