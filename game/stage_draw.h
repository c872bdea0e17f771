// The stage's floor and grid.
#pragma once

namespace plat {
class VertexBuffer;
}

extern plat::VertexBuffer* gGridVertexBuffer;
extern plat::VertexBuffer* gFloorVertexBuffer;
