// The main window and its message boxes.
#pragma once

namespace plat {

struct Window;

// A warning box with no caption, owned by the window (may be null). The text
// also goes to standard error; without a display only that is done.
void ShowMessageBox(Window* owner, const char* text);

}  // namespace plat
