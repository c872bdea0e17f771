// The player's settings screen and setting.dat: the values (their globals in
// engine/system/settings_values.h and the modules named there), stored as
// kSettingsFieldCount int32, little-endian, in the order of kSettingsFileFields
// below.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/system/settings_values.h"

struct Task;

constexpr int kSettingsFieldCount = 16;

// The screen's rows, top to bottom: ten values, a blank and the music heading
// the cursor passes over, then the six music choices.
enum SettingsRow : int32_t {
  kRowEffectLevel = 0,
  kRowShadow = 1,
  kRowEnvironmentMapping = 2,
  kRowAfterimage = 3,
  kRowFrameRate = 4,
  kRowScreenMode = 5,
  kRowResolution = 6,
  kRowShipColor = 7,
  kRowViewMode = 8,
  kRowStartStage = 9,
  kRowBlank = 10,
  kRowMusicHeading = 11,
  kRowMusicStage1 = 12,
  kRowMusicStage2 = 13,
  kRowMusicStage3 = 14,
  kRowMusicBoss = 15,
  kRowMusicLastBoss = 16,
  kRowMusicNameEntry = 17,
};
constexpr int kSettingsRowCount = kRowMusicNameEntry + 1;

// One value of setting.dat: the global that holds it, named, and the value
// that a missing or unread file and a value outside its choices give it.
struct SettingsFileField {
  int32_t* value;
  const char* name;
  int32_t defaultValue;
};

// The settings in file order.
extern const SettingsFileField kSettingsFileFields[kSettingsFieldCount];

// The screen's texts: a label for each row, then a help text (Shift-JIS) for
// each, in row order.
extern const char* const gSettingsRowText[2 * kSettingsRowCount];
extern const int32_t gSettingsRowEnabled[kSettingsRowCount];

extern std::FILE* gSettingsFile;    // the file being written when the screen is left
extern int32_t gSettingsMenuInput;  // the frame's auto-repeated menu input

// At start-up: setting.dat, or the defaults for every field but resolution
// and ship colour, which keep their values. A value outside its field's
// choices (frame rate 60, 30, 20 or 15, on/off 0 or 1, music -2 up to a CD
// track) falls back to the field's default.
void LoadSettings();
// 1 when every value was read, else 0 (the values read so far stay).
int ReadSettingsFile();
// Writes every value in file order; after a failed value the rest is still
// written. A failure shows in the stream's error indicator: the save that
// owns the stream says it, once.
void WriteSettingsFile(std::FILE* file);

void RunSettingsScene();
void RunSettingsMenuTask(Task* task);
void DrawSettingsValues();
void DrawOnOffChoice(int value, int row);
