// The player's settings that the whole program reads, one global each; the
// settings screen (frontend/settings.h) changes them and keeps them in
// setting.dat.
#pragma once

#include <cstdint>

enum ViewMode : int32_t {
  kView3D = 0,
  kViewTop = 1,
};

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

// Effect level 0 to 4, a larger value meaning fewer effects: at 1 and above
// only half the billboards are drawn on each drawing frame.
extern int32_t gEffectLevel;
extern int32_t gShadow;              // ground shadows under the actors (1 on, 0 off)
extern int32_t gEnvironmentMapping;  // reflective models show the sky cube (1 on)
extern int32_t gAfterimage;          // 1 on, 0 off
extern int32_t gWindowed;            // 1 windowed, only at 640 by 480
extern int32_t gResolution;          // a ScreenResolution; takes effect at a game start
extern int32_t gShipColor;           // a ShipColor
extern int32_t gViewMode;            // a ViewMode
extern int32_t gMusicChoice[kMusicChoiceCount];
// The frame rate (engine/system/frame_state.h) and the start stage
// (game/play_results.h) are settings too; their globals live with the modules
// that use them.
