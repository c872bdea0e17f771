// Stand-ins for the title screen's parts until they land.
#include "frontend/title.h"

int32_t gTitleMenuOpen = 0;
void RunDemoLogoTask(Task*) {}
void ReleaseTitleShip() {}
