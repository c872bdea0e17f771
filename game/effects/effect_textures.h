// The pictures that the stage's effects draw with. The families that spawn
// them take their names from here, and the stage set-up loads every one of
// them before its first frame, so that no frame of a running stage waits for
// a picture to load.
#pragma once

inline constexpr const char* kFireTexture = "tex\\effect1.tga";        // red fire
inline constexpr const char* kSmokeTexture = "tex\\effect2.dds";       // cyan fire, smoke and rings
inline constexpr const char* kLightTexture = "tex\\o_light.tga";       // flashes and the bomb lights
inline constexpr const char* kChargeFlashTexture = "tex\\charge.dds";  // the charge flash
inline constexpr const char* kChargeGlowTexture = "tex\\charge.tga";   // the glow of a charging salvo
inline constexpr const char* kGlowTexture = "tex\\b_light.tga";        // glows attached to actors
inline constexpr const char* kLaserTexture = "tex\\laser.tga";         // the glow of laser bolts
inline constexpr const char* kWarningTexture = "tex\\warning.tga";     // the boss warning

inline constexpr const char* kEffectTextures[] = {
    kFireTexture,       kSmokeTexture, kLightTexture, kChargeFlashTexture,
    kChargeGlowTexture, kGlowTexture,  kLaserTexture, kWarningTexture,
};
