// The settings and their screen.
#pragma once

#include <cstdint>

enum ViewMode : int32_t {
  kView3D = 0,
  kViewTop = 1,
};

extern int32_t gViewMode;
// Effect level 0 to 2: at 1 and above only half the billboards are drawn on
// each drawing frame.
extern int32_t gEffectLevel;
// Reflective models show the sky cube (a setting, 1 = on).
extern int32_t gEnvironmentMapping;

enum ScreenResolution : int32_t {
  kResolution320x240 = 0,
  kResolution640x480 = 1,
  kResolution1280x960 = 2,
};

enum ShipColor : int32_t {
  kShipRedBlue = 0,
  kShipBlackYellow = 1,
  kShipGreenOrange = 2,
};

// A music choice: a CD track number from 1 up, or one of these.
enum MusicChoice : int32_t {
  kMusicDefault = -2,  // the built-in song
  kMusicOff = -1,
  kMusicMidi = 0,  // the loose MIDI file
};

constexpr int kMusicChoiceCount = 6;  // stages 1 to 3, boss, last boss, name entry

extern int32_t gResolution;
extern int32_t gShipColor;
extern int32_t gAfterimage;
// Ground shadows under the actors (1 on, 0 off).
extern int32_t gShadow;
extern int32_t gWindowed;
extern int32_t gMusicChoice[kMusicChoiceCount];

// Fills the settings from setting.dat, or the defaults.
void LoadSettings();
