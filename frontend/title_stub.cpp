// Stand-ins for the title and ranking screens' parts until they land.
#include "frontend/ranking.h"
#include "frontend/title.h"

int32_t gTitleMenuOpen = 0;
void RunDemoLogoTask(Task*) {}
void ReleaseTitleShip() {}
void ReleaseRankingShip() {}
