// What the game's process starts with, and takes along when its program is
// started again in it (exec): its standard descriptors, the descriptors it
// was given, and the file of its program.
#pragma once

#include <string>

namespace plat {

// The first thing the program does. A standard descriptor (input, output,
// error) it was started without is opened on /dev/null, so that no file
// the game opens later takes its number and has lines written into it (a
// lock file, the X connection). The other descriptors open now are the
// ones the program was given, noted for an exec.
void TakeProcessStart();

// Before an exec: every descriptor opened since the start (the game's, its
// libraries') closes at the exec, so that only what the program was given
// reaches the program started again. Left so where the exec fails: nothing
// of the game's own runs a program.
void CloseOpenedDescriptorsAtExec();

// The path to start the program again from: the file it was started from,
// under its own name (so the process keeps its name), or /proc/self/exe
// where that path now names another file, or none.
std::string OwnProgramPath();

}  // namespace plat
