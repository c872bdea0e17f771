// The row menus' cursor wrap and marker blink.
#include "frontend/menu_cursor.h"

namespace {

int32_t NextRow(int32_t row, int rowCount) { return row >= rowCount - 1 ? 0 : row + 1; }

int32_t PreviousRow(int32_t row, int rowCount) { return row <= 0 ? rowCount - 1 : row - 1; }

}  // namespace

bool MoveMenuCursor(int32_t* cursor, InputWord repeated, int rowCount, const int32_t* rowEnabled) {
  int32_t (*step)(int32_t, int) = nullptr;
  if ((repeated & kInputDown) != 0) {
    step = NextRow;
  } else if ((repeated & kInputUp) != 0) {
    step = PreviousRow;
  } else {
    return false;
  }
  int32_t row = *cursor;
  do {
    row = step(row, rowCount);
  } while (rowEnabled != nullptr && rowEnabled[row] == 0);
  *cursor = row;
  return true;
}

bool MenuMarkerShown(int32_t* blink, int32_t period) {
  const int32_t shown = *blink;
  *blink -= 1;
  if (*blink < 0) *blink = period;
  return shown > period / 2;
}
