/*
 * Builds and draws the ground from two vertex buffers, one for the grid lines and one for the
 * floor tiles. SetupStageRendering makes the buffers; a builder then locks one, writes coloured
 * vertices placed around the camera rig and unlocks it, and the matching draw function renders a
 * fixed number of primitives from its start. Those fixed counts have to equal what the builders
 * write. Along z the ground moves in whole steps, so its pattern seems to stand still while the
 * rig travels over it.
 */
#include "game/stage_floor.h"

#include <cmath>

#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "game/camera_rig.h"
#include "game/play_results.h"

plat::VertexBuffer* gGridVertexBuffer = nullptr;
plat::VertexBuffer* gFloorVertexBuffer = nullptr;

namespace {

constexpr float kGridStep = 50.0f;
constexpr float kFloorTile = 350.0f;
// The grid lines lie at y = 0, so the floor sits a little below them and the two never share a
// plane.
constexpr float kFloorHeight = -1.5f;
constexpr RenderStateMask kGroundStates = kMaskShadeMode | kMaskDestBlend | kMaskLighting;

// The rig travels towards -z; the ground snaps to whole steps toward zero.
float Snap(float z, float step) { return truncf(z / step) * step; }

// Masking keeps each channel inside its own byte, so a value past 255 wraps instead of spilling
// into its neighbour. (255, 64, 0) gives 0xFFFF4000.
uint32_t OpaqueColor(int r, int g, int b) {
  return 0xFF000000u | (static_cast<uint32_t>(r & 0xFF) << 16) | (static_cast<uint32_t>(g & 0xFF) << 8) |
         static_cast<uint32_t>(b & 0xFF);
}

// Writes vertices one after another into a locked buffer.
class VertexWriter {
 public:
  // There is no bounds check: the builder must stay within the buffer's capacity. The grids write
  // 88 or 432 vertices of 588, the floor 48 of 1568.
  VertexWriter(GroundVertex* out, uint32_t color) : out_(out), color_(color) {}
  void Put(float x, float y, float z, float u, float v) { out_[count_++] = {x, y, z, color_, 0u, u, v}; }
  void Line(float x0, float z0, float x1, float z1) {
    Put(x0, 0.0f, z0, 0.0f, 0.0f);
    Put(x1, 0.0f, z1, 0.0f, 0.0f);
  }

 private:
  GroundVertex* out_;
  uint32_t color_;
  int count_ = 0;
};

// Null stands for a missing buffer as well as a failed lock; the builders then return without
// calling Unlock.
GroundVertex* LockGround(plat::VertexBuffer* buffer) {
  return buffer ? static_cast<GroundVertex*>(buffer->Lock()) : nullptr;
}

void DrawGround(plat::VertexBuffer* buffer, plat::PrimitiveType type, uint32_t count) {
  if (buffer == nullptr) return;
  PushRenderStates(&kGroundStates);
  gDevice->SetRenderState(plat::kRsShadeMode, plat::kShadeFlat);
  gDevice->SetRenderState(plat::kRsDestBlend, plat::kBlendOne);
  gDevice->SetRenderState(plat::kRsLighting, 0);
  gDevice->SetStreamSource(0, buffer, sizeof(GroundVertex));
  gDevice->SetVertexShader(kGroundVertexFormat);
  // The count is in primitives, not vertices: 44 lines read 88 vertices, 16 triangles read 48.
  gDevice->DrawPrimitive(type, 0, count);
  PopRenderStates(&kGroundStates);
}

void ReleaseBuffer(plat::VertexBuffer** buffer) {
  delete *buffer;
  *buffer = nullptr;
}

}  // namespace

int SetupStageRendering() {
  gHeadlight = 1;
  gFarDistance = 500.0f;
  // Frees the buffers of an earlier setup first, so calling this again does not leak them.
  ReleaseStageRendering();
  gGridVertexBuffer = gDevice->CreateVertexBuffer(kGridVertexCapacity * sizeof(GroundVertex), kGroundVertexFormat);
  gFloorVertexBuffer = gDevice->CreateVertexBuffer(kFloorVertexCapacity * sizeof(GroundVertex), kGroundVertexFormat);
  return 1;
}

void ReleaseStageRendering() {
  ReleaseBuffer(&gGridVertexBuffer);
  ReleaseBuffer(&gFloorVertexBuffer);
}

// A 700 by 1400 grid of 50-unit squares that reaches 150 units behind the rig.
void BuildGroundGrid(int r, int g, int b) {
  GroundVertex* vertices = LockGround(gGridVertexBuffer);
  if (vertices == nullptr) return;
  const Vec3 rig = CameraRigPosition();
  const float left = rig.x - 7.0f * kGridStep;
  const float right = rig.x + 7.0f * kGridStep;
  // With the rig at z = -120 the snap gives -100, so the grid runs from 50 down to -1350 and stays
  // there until the rig reaches -150.
  const float nearZ = Snap(rig.z, kGridStep) + 3.0f * kGridStep;
  const float farZ = nearZ - 28.0f * kGridStep;
  VertexWriter out(vertices, OpaqueColor(r, g, b));
  // 29 lines across and 15 along make the 44 of kGroundGridLines.
  for (int i = 0; i <= 28; ++i) out.Line(left, farZ + i * kGridStep, right, farZ + i * kGridStep);
  for (int i = 0; i <= 14; ++i) out.Line(left + i * kGridStep, farZ, left + i * kGridStep, nearZ);
  gGridVertexBuffer->Unlock();
}

// 36 tiles of six bent lines, 100 units across and 300 along.
void BuildStage3Grid(int r, int g, int b) {
  GroundVertex* vertices = LockGround(gGridVertexBuffer);
  if (vertices == nullptr) return;
  const Vec3 rig = CameraRigPosition();
  const float s = kGridStep;
  const float left = rig.x - 7.0f * s;
  const float top = Snap(rig.z, 6.0f * s) + 6.0f * s;
  VertexWriter out(vertices, OpaqueColor(r, g, b));
  for (int i = 0; i <= 5; ++i) {
    for (int j = 0; j <= 5; ++j) {
      const float x = left + 2.0f * s * i;
      const float z = top - 6.0f * s * j;
      // The six lines close into six-sided cells with the neighbouring tiles: the path ends at z -
      // 300, where the next tile begins, and the last two lines reach the column 100 units over.
      // 36 tiles of six lines make the 216 of kStage3GridLines.
      out.Line(x, z, x, z - 2.0f * s);
      out.Line(x, z - 2.0f * s, x + s, z - 3.0f * s);
      out.Line(x + s, z - 3.0f * s, x + s, z - 5.0f * s);
      out.Line(x + s, z - 5.0f * s, x, z - 6.0f * s);
      out.Line(x + s, z - 3.0f * s, x + 2.0f * s, z - 2.0f * s);
      out.Line(x + s, z - 5.0f * s, x + 2.0f * s, z - 6.0f * s);
    }
  }
  gGridVertexBuffer->Unlock();
}

void DrawGroundGrid() {
  DrawGround(gGridVertexBuffer, plat::kPrimLineList, gStageIndex == 2 ? kStage3GridLines : kGroundGridLines);
}

// Four rows of two 350-unit quads meeting on the rig's track (x = 0); each
// quad shows the whole texture once.
void BuildFloor(int r, int g, int b) {
  GroundVertex* vertices = LockGround(gFloorVertexBuffer);
  if (vertices == nullptr) return;
  const Vec3 rig = CameraRigPosition();
  // Only the outer edges follow the rig sideways, the seam stays at x = 0: at rig x = 40 the quads
  // reach 390 and -310.
  const float right = rig.x + kFloorTile;
  const float left = rig.x - kFloorTile;
  const float nearZ = Snap(rig.z, kFloorTile) + kFloorTile;
  const float farZ = nearZ - kFloorTile;
  const float y = kFloorHeight;
  VertexWriter out(vertices, OpaqueColor(r, g, b));
  for (int o = 0; o <= 3; ++o) {
    const float zf = farZ - o * kFloorTile;
    const float zn = nearZ - o * kFloorTile;
    out.Put(right, y, zf, 0.0f, 0.0f);
    out.Put(0.0f, y, zf, 1.0f, 0.0f);
    out.Put(right, y, zn, 0.0f, 1.0f);
    out.Put(0.0f, y, zf, 1.0f, 0.0f);
    out.Put(0.0f, y, zn, 1.0f, 1.0f);
    out.Put(right, y, zn, 0.0f, 1.0f);
    // The texture runs the same way in both quads, from 0 on the right to 1 on the left, so it is
    // not mirrored at the seam.
    out.Put(0.0f, y, zf, 0.0f, 0.0f);
    out.Put(left, y, zf, 1.0f, 0.0f);
    out.Put(0.0f, y, zn, 0.0f, 1.0f);
    out.Put(left, y, zf, 1.0f, 0.0f);
    out.Put(left, y, zn, 1.0f, 1.0f);
    out.Put(0.0f, y, zn, 0.0f, 1.0f);
  }
  gFloorVertexBuffer->Unlock();
}

void DrawFloor() { DrawGround(gFloorVertexBuffer, plat::kPrimTriangleList, kFloorTriangles); }
