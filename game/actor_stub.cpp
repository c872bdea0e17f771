// Stand-ins until the actor pool, the model cache and the stage drawing land.
#include "game/actor.h"
#include "game/model_cache.h"
#include "game/stage_draw.h"

int32_t gModelsLoaded = 0;
plat::VertexBuffer* gGridVertexBuffer = nullptr;
plat::VertexBuffer* gFloorVertexBuffer = nullptr;

void FreeAllActors() {}
void ReleaseModelCache() { gModelsLoaded = 0; }
