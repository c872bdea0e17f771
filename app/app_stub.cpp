// Stand-ins for the frame's device rebuild and window update until they land.
#include "app/app.h"

int RecreateDevice() { return 0; }
void UpdateMainWindow() {}
