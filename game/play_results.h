// The results of a run, kept across its stages.
#pragma once

#include <cstdint>

extern int32_t gStageIndex;
