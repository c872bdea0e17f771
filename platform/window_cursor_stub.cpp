// Stand-in for the cursor count until the window module lands.
#include "platform/window.h"

namespace plat {
int ShowCursor(bool show) {
  static int count = 0;
  count += show ? 1 : -1;
  return count;
}
}  // namespace plat
