// The logo and title screens.
#pragma once

#include <cstdint>

struct Task;

extern int32_t gTitleMenuOpen;  // the title opens with its menu shown

// The small task that shows the logo in a corner during the attract demo.
void RunDemoLogoTask(Task* task);

// Releases the title's preview ship.
void ReleaseTitleShip();
