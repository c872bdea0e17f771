// The main window (stand-in declarations until the window module lands).
#pragma once

namespace plat {

struct Window;

// Raises or lowers the cursor display count; returns the new count.
int ShowCursor(bool show);

// A warning box with no caption, owned by the window (may be null). The text
// also goes to standard error; without a display only that is done.
void ShowMessageBox(Window* owner, const char* text);

}  // namespace plat
