// Stand-ins until the title and ranking screens land: no preview ships.
#include "frontend/ranking.h"
#include "frontend/title.h"

void ReleaseTitleShip() {}
void ReleaseRankingShip() {}
