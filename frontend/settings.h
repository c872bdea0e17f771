// The player's settings and their screen: sixteen values kept in separate
// globals that the whole program reads, stored as setting.dat (16 int32,
// little-endian, in the order of kSettingsFileFields below).
#pragma once

#include <cstdint>
#include <cstdio>

struct Task;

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
constexpr int kSettingsFieldCount = 16;
constexpr int kSettingsRowCount = 18;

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
// The frame rate (app/app.h) and the start stage (game/play_results.h) are
// settings too; their globals live with the modules that use them.

// The settings in file order.
extern int32_t* const kSettingsFileFields[kSettingsFieldCount];

// The screen's texts: 18 labels, then 18 help texts (Shift-JIS) in row order.
extern const char* const gSettingsRowText[2 * kSettingsRowCount];
extern const int32_t gSettingsRowEnabled[kSettingsRowCount];

extern std::FILE* gSettingsFile;    // the file being written when the screen is left
extern int32_t gSettingsMenuInput;  // the frame's auto-repeated menu input

// At start-up: setting.dat, or the defaults for every field but resolution
// and ship colour, which keep their values. Values that would index past the
// program's tables fall back to their defaults.
void LoadSettings();
// 1 when all 16 values were read, else 0 (the values read so far stay).
int ReadSettingsFile();
// Writes the 16 values in file order; each failed value is reported and the
// rest still written.
void WriteSettingsFile(std::FILE* file);

void RunSettingsScene();
void RunSettingsMenuTask(Task* task);
void DrawSettingsValues();
void DrawOnOffChoice(int value, int row);
