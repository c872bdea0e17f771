// The cursor of the front end's and the developer tools' row menus: its wrap
// over the rows and the blink of the ">" marker beside it. Each menu keeps
// its own cursor and blink counter, reads its own repeated input word and
// draws its own rows and marker.
#pragma once

#include <cstdint>

#include "engine/input/input.h"

// The blink period of the title's, the test menu's and the settings' marker.
constexpr int32_t kMenuMarkerPeriod = 30;

// Moves the cursor one row for the frame's repeated input word: down to the
// next row (from the last back to the first), up to the row before (from the
// first to the last). When rowEnabled is given the cursor passes over the
// rows it marks 0; at least one row must be enabled. True when it moved.
bool MoveMenuCursor(int32_t* cursor, InputWord repeated, int rowCount, const int32_t* rowEnabled = nullptr);

// What MoveListCursor did.
enum class ListMove : uint8_t {
  kStill,
  kMoved,
  kWrappedToLast,
};
// The cursor of a list shown `visibleRows` rows at a time from *top, moved as
// MoveMenuCursor moves it over rowCount rows. The window follows it a row at
// a time and goes back to the first row when the cursor wraps there; when it
// wraps up to the last row, placing the window is the caller's (kWrappedToLast).
// An empty list keeps its cursor and window at 0.
ListMove MoveListCursor(int32_t* cursor, int32_t* top, InputWord repeated, int rowCount, int visibleRows);

// Counts the marker's blink down by a frame; true when the marker shows this
// frame, which it does while the count read is above half the period. Below
// 0 the count starts again at the period: at 30, 15 frames shown of every 31.
bool MenuMarkerShown(int32_t* blink, int32_t period);
