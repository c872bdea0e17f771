// The main window (stand-in declarations until the window module lands).
#pragma once

namespace plat {
// Raises or lowers the cursor display count; returns the new count.
int ShowCursor(bool show);
}  // namespace plat
