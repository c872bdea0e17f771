// Stand-in for the ranking screen's model release until the ranking lands.
#include "frontend/ranking.h"

void ReleaseRankingShip() {}
