// The ground of a stage: a floor of large textured tiles and a grid of lines
// over it, both rebuilt around the camera rig on every drawn frame.
#pragma once

#include <cstdint>

namespace plat {
class VertexBuffer;
}

// Position, diffuse, specular and one texture coordinate pair: 28 bytes.
struct GroundVertex {
  float x, y, z;
  uint32_t diffuse;
  uint32_t specular;
  float u, v;
};

constexpr uint32_t kGroundVertexFormat = 0x1C2;
constexpr int kGridVertexCapacity = 588;
constexpr int kFloorVertexCapacity = 1568;
constexpr int kGroundGridLines = 44;
constexpr int kStage3GridLines = 216;
constexpr int kFloorTriangles = 16;

extern plat::VertexBuffer* gGridVertexBuffer;
extern plat::VertexBuffer* gFloorVertexBuffer;

// Headlight on, far distance 500, and the two ground buffers.
int SetupStageRendering();
// Releases the two ground buffers (stage tear-down).
void ReleaseStageRendering();
void BuildGroundGrid(int r, int g, int b);
void BuildStage3Grid(int r, int g, int b);
void DrawGroundGrid();
void BuildFloor(int r, int g, int b);
void DrawFloor();
