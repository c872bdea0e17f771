// The actor pool.
#pragma once

void FreeAllActors();
