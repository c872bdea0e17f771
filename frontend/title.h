// The logo and title screens.
#pragma once

void ReleaseTitleShip();
