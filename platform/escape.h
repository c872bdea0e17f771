// Text from outside the game (a name from disc or from the environment, a
// library's error) written on one line of standard error.
#pragma once

#include <string>

namespace plat {

// `text` with each byte that would not show as printable UTF-8 written as a
// visible escape instead, so that nothing in it acts on the terminal (a line
// break, ESC, BEL, a CSI of an 8-bit terminal): "\x1b" for the C0 controls,
// DEL and any byte outside a valid UTF-8 sequence (a lone C1 byte, an
// overlong form, a surrogate, a sequence cut short), "\u009b" for a C1
// control in UTF-8 (two bytes). Valid printable UTF-8 is kept as it is.
std::string EscapeControls(const std::string& text);

}  // namespace plat
