// Text from outside the game (a name from disc or from the environment, a
// library's error) written on one line of standard error.
#pragma once

#include <string>

namespace plat {

// Each control character in `text` as a visible escape instead, so that
// nothing in it acts on the terminal (a line break, ESC, BEL): "\x1b" for
// the C0 ones and DEL, "\u009b" for the C1 ones (two bytes in UTF-8).
std::string EscapeControls(const std::string& text);

}  // namespace plat
