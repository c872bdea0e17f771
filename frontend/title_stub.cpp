// Stand-in for the title's play-facing parts until the title lands.
#include "frontend/title.h"

int32_t gTitleMenuOpen = 0;
void RunDemoLogoTask(Task*) {}
