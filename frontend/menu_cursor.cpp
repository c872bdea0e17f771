// The row menus' cursor wrap and marker blink.
#include "frontend/menu_cursor.h"

namespace {

// Testing with >= also brings a row beyond the end back to 0. With 4 rows, 3 goes to 0.
int32_t NextRow(int32_t row, int rowCount) { return row >= rowCount - 1 ? 0 : row + 1; }

int32_t PreviousRow(int32_t row, int rowCount) { return row <= 0 ? rowCount - 1 : row - 1; }

}  // namespace

// Down wins when both directions are set. The cursor is written once an enabled row is found, so
// it does not rest on a disabled one in between.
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

ListMove MoveListCursor(int32_t* cursor, int32_t* top, InputWord repeated, int rowCount, int visibleRows) {
  const bool down = (repeated & kInputDown) != 0;
  if (!down && (repeated & kInputUp) == 0) return ListMove::kStill;
  if (rowCount <= 0) {
    *cursor = 0;
    *top = 0;
    return ListMove::kMoved;
  }
  // Must be worked out before the move, while the cursor still shows which edge it stood on.
  const bool wraps = down ? *cursor >= rowCount - 1 : *cursor <= 0;
  MoveMenuCursor(cursor, repeated, rowCount);
  // With 10 visible rows and top 0, moving down to row 10 sets top to 1.
  if (down && wraps) {
    *top = 0;
  } else if (down && *cursor >= *top + visibleRows) {
    *top = *cursor - visibleRows + 1;
  } else if (!down && wraps) {
    return ListMove::kWrappedToLast;
  } else if (!down && *cursor < *top) {
    *top = *cursor;
  }
  return ListMove::kMoved;
}

bool MenuMarkerShown(int32_t* blink, int32_t period) {
  const int32_t shown = *blink;
  *blink -= 1;
  if (*blink < 0) *blink = period;
  return shown > period / 2;
}
