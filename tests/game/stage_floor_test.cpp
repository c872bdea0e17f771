/*
 * Checks the ground geometry vertex by vertex: the straight grid, the bent grid of stage 3 and the
 * textured floor. Each test places the camera rig, calls one builder and reads the shared vertex
 * buffer back, since the builders lay their vertices out around the rig's position. The buffers
 * have to exist before a build; without them the build and draw calls do nothing.
 */
#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/graphics/camera.h"
#include "tests/game/ground_fixture.h"

namespace {

class StageFloorTest : public GroundTest {
 protected:
  static void PlaceRig(float x, float z) { gCameraRig->position = {x, 0, z}; }
};

// Compares exactly, which works because the expected coordinates are whole or half numbers that a
// float holds without rounding. A failure is reported here, not at the caller's line.
void ExpectAt(const GroundVertex& v, float x, float y, float z) {
  EXPECT_EQ(v.x, x);
  EXPECT_EQ(v.y, y);
  EXPECT_EQ(v.z, z);
}

TEST_F(StageFloorTest, SetUpMakesTheGroundBuffers) {
  // Both values start out wrong, so the checks below prove that the set-up writes them.
  gHeadlight = 0;
  gFarDistance = 5000.0f;
  ASSERT_EQ(SetupStageRendering(), 1);
  EXPECT_EQ(gHeadlight, 1);
  EXPECT_EQ(gFarDistance, 500.0f);
  ASSERT_NE(gGridVertexBuffer, nullptr);
  ASSERT_NE(gFloorVertexBuffer, nullptr);
  // Seven fields of four bytes: position, two colours and two texture coordinates.
  EXPECT_EQ(sizeof(GroundVertex), 28u);
  EXPECT_EQ(gGridVertexBuffer->Size(), 588u * 28u);
  EXPECT_EQ(gFloorVertexBuffer->Size(), 1568u * 28u);
  EXPECT_EQ(gGridVertexBuffer->Fvf(), 0x1C2u);
  EXPECT_EQ(plat::VertexSize(0x1C2), 28u);
}

TEST_F(StageFloorTest, GroundGridAroundTheRig) {
  PlaceRig(0, -75);
  // The rig's z of -75 snaps to -50, and the near edge lies 150 from that, at 100. The 29 lines
  // across span 28 * 50 = 1400, the 15 along 14 * 50 = 700, which makes 2 * (29 + 15) = 88
  // vertices.
  BuildGroundGrid(255, 64, 32);
  const GroundVertex* v = Vertices(gGridVertexBuffer);
  // 29 lines across from the far edge, then 15 along.
  ExpectAt(v[0], -350, 0, -1300);
  ExpectAt(v[1], 350, 0, -1300);
  ExpectAt(v[56], -350, 0, 100);
  ExpectAt(v[57], 350, 0, 100);
  ExpectAt(v[58], -350, 0, -1300);
  ExpectAt(v[59], -350, 0, 100);
  ExpectAt(v[86], 350, 0, -1300);
  ExpectAt(v[87], 350, 0, 100);
  for (int i = 0; i < 88; ++i) {
    EXPECT_EQ(v[i].diffuse, 0xFFFF4020u);
    EXPECT_EQ(v[i].specular, 0u);
    EXPECT_EQ(v[i].u, 0.0f);
    EXPECT_EQ(v[i].v, 0.0f);
  }
}

TEST_F(StageFloorTest, GridSnapsTowardZeroAndStaysFixedInTheWorld) {
  struct Case {
    float rigX;
    float rigZ;
    float nearZ;
  };
  // Only z snaps, in steps of 50 with the remainder cut off: -49.9 becomes 0 and gives 150,
  // -1234.5 becomes -1200 and gives -1050. The rig's x is used as it is, so 30 puts the left edge
  // at -320.
  const Case cases[] = {{0, 0, 150},   {0, -49.9f, 150}, {0, -50, 100},
                        {0, -75, 100}, {0, 75, 200},     {30, -1234.5f, -1050}};
  for (const Case& c : cases) {
    PlaceRig(c.rigX, c.rigZ);
    BuildGroundGrid(1, 2, 3);
    const GroundVertex* v = Vertices(gGridVertexBuffer);
    EXPECT_EQ(v[57].z, c.nearZ) << c.rigZ;
    EXPECT_EQ(v[0].z, c.nearZ - 1400) << c.rigZ;
    EXPECT_EQ(v[58].x, c.rigX - 350) << c.rigZ;
  }
}

TEST_F(StageFloorTest, Stage3PatternRepeatsEveryTile) {
  PlaceRig(0, -75);
  BuildStage3Grid(0, 0, 255);
  const GroundVertex* v = Vertices(gGridVertexBuffer);
  // First tile at (-350, 300): its six bent lines.
  const float first[12][2] = {{-350, 300}, {-350, 200}, {-350, 200}, {-300, 150}, {-300, 150}, {-300, 50},
                              {-300, 50},  {-350, 0},   {-300, 150}, {-250, 200}, {-300, 50},  {-250, 0}};
  for (int i = 0; i < 12; ++i) ExpectAt(v[i], first[i][0], 0, first[i][1]);
  float minX = 1e9f, maxX = -1e9f;
  std::set<std::tuple<float, float, float, float>> segments;
  for (int i = 0; i < 432; i += 2) {
    minX = std::min({minX, v[i].x, v[i + 1].x});
    maxX = std::max({maxX, v[i].x, v[i + 1].x});
    segments.insert({v[i].x, v[i].z, v[i + 1].x, v[i + 1].z});
    EXPECT_EQ(v[i].diffuse, 0xFF0000FFu);
  }
  EXPECT_EQ(minX, -350);
  EXPECT_EQ(maxX, 250);
  // 6 columns of 6 tiles with 6 lines each; a line built twice would make the set smaller.
  EXPECT_EQ(segments.size(), 216u);
  // The tile 100 across and 300 along is the first one moved.
  ExpectAt(v[12], -350, 0, 0);
  ExpectAt(v[6 * 12], -250, 0, 300);
  // Moving the rig 300 along moves the pattern by one tile.
  PlaceRig(0, -375);
  BuildStage3Grid(0, 0, 255);
  ExpectAt(Vertices(gGridVertexBuffer)[0], -350, 0, 0);
}

TEST_F(StageFloorTest, FloorTilesAndTheirTextureCorners) {
  PlaceRig(0, -400);
  BuildFloor(240, 240, 240);
  const GroundVertex* v = Vertices(gFloorVertexBuffer);
  struct Corner {
    float x, z, u, v;
  };
  // Row 0 (far -350, near 0): the right quad, then the left quad.
  const Corner row0[12] = {{350, -350, 0, 0}, {0, -350, 1, 0},    {350, 0, 0, 1},  {0, -350, 1, 0},
                           {0, 0, 1, 1},      {350, 0, 0, 1},     {0, -350, 0, 0}, {-350, -350, 1, 0},
                           {0, 0, 0, 1},      {-350, -350, 1, 0}, {-350, 0, 1, 1}, {0, 0, 0, 1}};
  // Each quad is two triangles and carries the whole texture: u grows toward negative x, v toward
  // the near edge. At -1.5 the floor lies below the grid's plane at 0.
  for (int i = 0; i < 12; ++i) {
    ExpectAt(v[i], row0[i].x, -1.5f, row0[i].z);
    EXPECT_EQ(v[i].u, row0[i].u) << i;
    EXPECT_EQ(v[i].v, row0[i].v) << i;
  }
  // The last row lies three tiles further on.
  ExpectAt(v[36], 350, -1.5f, -1400);
  ExpectAt(v[47], 0, -1.5f, -1050);
  for (int i = 0; i < 48; ++i) {
    EXPECT_EQ(v[i].diffuse, 0xFFF0F0F0u);
    EXPECT_EQ(v[i].specular, 0u);
  }
}

TEST_F(StageFloorTest, WithoutBuffersNothingHappens) {
  ReleaseStageRendering();
  EXPECT_EQ(gGridVertexBuffer, nullptr);
  // Nothing is left to compare; the test passes when these five calls return without touching the
  // missing buffers.
  BuildGroundGrid(1, 1, 1);
  BuildStage3Grid(1, 1, 1);
  BuildFloor(1, 1, 1);
  DrawGroundGrid();
  DrawFloor();
}

}  // namespace
