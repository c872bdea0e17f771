// The ranking and name entry.
#pragma once

void ReleaseRankingShip();
