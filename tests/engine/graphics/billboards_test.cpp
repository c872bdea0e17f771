/*
 * Checks the billboard list from spawning to built quads, then the fixed pools of particle sets
 * and bomb lights. A billboard is spawned, positioned and animated, a draw call culls it and
 * collects it into order and keys, and a separate sort arranges those two arrays by distance.
 * BuildBillboard needs no draw: it turns one billboard into a world matrix and four vertices. The
 * list belongs to the fixture, but the camera, screen size, frame counters and pools are globals,
 * so they are set before use.
 */
#include "engine/graphics/billboards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/app.h"
#include "engine/graphics/camera.h"

namespace {

// One frame, centred on the billboard's position: the offset of -2 plus the size of 4 spans -2 to
// 2 on both axes.
const AnimFrame kGlow[] = {
    {.uRight = 1.0f, .vBottom = 1.0f, .width = 4.0f, .height = 4.0f, .offsetX = -2.0f, .offsetY = -2.0f}};

// The camera at the origin looking down -z (the view is the identity), at
// 640 by 480, on a logic frame that is not drawn so that DrawBillboards only
// culls and collects.
class BillboardListTest : public testing::Test {
 protected:
  // The eye and view are saved before they are overwritten so that TearDown can put them back. The
  // identity view makes world coordinates equal view coordinates, which lets the tests write
  // positions directly in view space.
  void SetUp() override {
    savedEye_ = gCameraEye;
    savedView_ = gViewMatrix;
    gCameraEye = {0.0f, 0.0f, 0.0f};
    gViewMatrix = Matrix::Identity();
    gScreenWidth = 640.0f;
    gScreenHeight = 480.0f;
    gFrameRate = 30;
    gFrameCounter = 1;
  }
  void TearDown() override {
    gCameraEye = savedEye_;
    gViewMatrix = savedView_;
    gFrameRate = 60;
    gFrameCounter = 0;
  }

  // The animate step matters: a billboard that is spawned and positioned but not animated serves
  // as the hidden one in the culling test.
  int Shown(float x, float y, float z) {
    const int b = list_->SpawnBillboard(nullptr, kGlow, 1, 1);
    list_->SetBillboardPosition(b, x, y, z);
    list_->AnimateBillboard(b);
    return b;
  }
  bool OffScreen(int b) const { return (list_->billboards[b].flags & kBillboardOffScreen) != 0; }

  // The view-space x at depth z that projects to screen x sx.
  static float ViewXFor(float sx, float z) {
    // The angle is 30 degrees in radians, half of the 60-degree vertical field of view.
    const float t = static_cast<float>(std::tan(0.5235988));
    // Inverts the projection. The leading minus cancels the negative depth, so screen x 600 at z
    // -50 gives 280 * 0.7698 / 320 * 50, about 33.68 to the right.
    return -(sx - 320.0f) * (t * 640.0f / 480.0f) / 320.0f * z;
  }
  static float ViewYFor(float sy, float z) {
    const float t = static_cast<float>(std::tan(0.5235988));
    // No leading minus here, because screen y grows downward while view y grows upward: screen y
    // 100 at z -50 gives about +16.84.
    return (sy - 240.0f) * t / 240.0f * z;
  }

  // GoogleTest builds a new fixture for each test, so every test starts with its own list.
  std::unique_ptr<BillboardList> list_ = std::make_unique<BillboardList>();
  Vec3 savedEye_;
  Matrix savedView_;
};

TEST_F(BillboardListTest, ProjectionMatchesTheScreenAndRejectsDepths) {
  float p[2];
  const Vec3 centre{0.0f, 0.0f, -50.0f};
  ProjectToViewport(&centre, p);
  EXPECT_FLOAT_EQ(p[0], 320.0f);
  EXPECT_FLOAT_EQ(p[1], 240.0f);
  const Vec3 right{ViewXFor(600.0f, -50.0f), ViewYFor(100.0f, -50.0f), -50.0f};
  ProjectToViewport(&right, p);
  EXPECT_NEAR(p[0], 600.0f, 1e-3f);
  EXPECT_NEAR(p[1], 100.0f, 1e-3f);
  // Behind the eye, at it, too close in front and beyond 500 units: each depth must give -10000 in
  // both coordinates.
  for (float z : {1.0f, 0.0f, -0.05f, -500.5f}) {
    const Vec3 v{0.0f, 0.0f, z};
    ProjectToViewport(&v, p);
    EXPECT_EQ(p[0], -10000.0f) << z;
    EXPECT_EQ(p[1], -10000.0f) << z;
  }
}

TEST_F(BillboardListTest, CullingKeepsAOneScreenMargin) {
  // With W = 640 and H = 480 the limits are -640 and 1280 across, -640 and 1120 down. The cases
  // sit 10 pixels to either side of each limit; the vertical margin is also the screen's width,
  // not its height.
  struct Case {
    float sx, sy;
    bool off;
  };
  // On screen exactly for -W <= x < 2W and -W <= y < H + W.
  const Case cases[] = {
      {320.0f, 240.0f, false},  {-630.0f, 240.0f, false}, {-650.0f, 240.0f, true},
      {1270.0f, 240.0f, false}, {1290.0f, 240.0f, true},  {320.0f, -630.0f, false},
      {320.0f, -650.0f, true},  {320.0f, 1110.0f, false}, {320.0f, 1130.0f, true},
  };
  for (const Case& c : cases) {
    // Emptying the list first leaves one billboard per case, so the count can only be 0 or 1.
    list_->ResetBillboards();
    const int b = Shown(ViewXFor(c.sx, -20.0f), ViewYFor(c.sy, -20.0f), -20.0f);
    list_->DrawBillboards();
    EXPECT_EQ(OffScreen(b), c.off) << c.sx << ", " << c.sy;
    EXPECT_EQ(list_->count, c.off ? 0 : 1);
  }

  // Behind the camera, or more than 500 units in front: off screen and not
  // listed. Hidden billboards are culled too but never listed.
  list_->ResetBillboards();
  const int behind = Shown(0.0f, 0.0f, 10.0f);
  const int far = Shown(0.0f, 0.0f, -501.0f);
  const int hidden = list_->SpawnBillboard(nullptr, kGlow, 1, 1);
  list_->SetBillboardPosition(hidden, 0.0f, 0.0f, -600.0f);
  list_->DrawBillboards();
  EXPECT_TRUE(OffScreen(behind));
  EXPECT_TRUE(OffScreen(far));
  EXPECT_TRUE(OffScreen(hidden));
  EXPECT_EQ(list_->count, 0);

  // Brought back into view, a billboard loses the flag.
  list_->SetBillboardPosition(far, 0.0f, 0.0f, -400.0f);
  // The other two are still out of range, so the one brought back is the whole list.
  list_->DrawBillboards();
  EXPECT_FALSE(OffScreen(far));
  EXPECT_EQ(list_->count, 1);
}

TEST_F(BillboardListTest, WorldCornersAreNeverCulledAndKeyOnTheirCentre) {
  const int b = Shown(0.0f, 0.0f, 50.0f);  // the position lies behind the camera
  const Vec3 c0{8.0f, 2.0f, 3.0f}, c1{8.0f, -2.0f, 3.0f}, c2{12.0f, 2.0f, 3.0f}, c3{12.0f, -2.0f, 3.0f};
  list_->SetBillboardCorners(b, &c0, &c1, &c2, &c3);
  list_->SetBillboardFlags(b, kBillboardWorldCorners);
  list_->DrawBillboards();
  EXPECT_FALSE(OffScreen(b));
  ASSERT_EQ(list_->count, 1);
  EXPECT_EQ(list_->order[0], &list_->billboards[b]);
  // Keys are squared distances from the eye, with no square root taken. The corners average to
  // (10, 0, 3), giving 100 + 0 + 9; the billboard's own position would have given 2500.
  EXPECT_FLOAT_EQ(list_->keys[0], 100.0f + 9.0f);  // centre (10, 0, 3)

  Matrix world;
  WorldVertex v[4];
  BillboardList::BuildBillboard(list_->billboards[b], &world, v);
  // The corners are already in world space, so the matrix must not move them again, and vertex i
  // takes corner i.
  EXPECT_EQ(world, Matrix::Identity());
  EXPECT_EQ(v[2].x, 12.0f);
  EXPECT_EQ(v[1].y, -2.0f);
}

TEST_F(BillboardListTest, SortRunsFarToNear) {
  // Spawned out of depth order, so the sort has to move entries. The keys are 100, 10000 and 9 +
  // 1600 = 1609.
  const int near = Shown(0.0f, 0.0f, -10.0f);
  const int far = Shown(0.0f, 0.0f, -100.0f);
  const int middle = Shown(3.0f, 0.0f, -40.0f);
  list_->DrawBillboards();
  ASSERT_EQ(list_->count, 3);
  // Sorting works on what the draw call collected, so it has to come after it. Keys and order must
  // move together, or a key would describe another billboard.
  list_->SortBillboardKeys();
  EXPECT_EQ(list_->order[0], &list_->billboards[far]);
  EXPECT_EQ(list_->order[1], &list_->billboards[middle]);
  EXPECT_EQ(list_->order[2], &list_->billboards[near]);
  EXPECT_FLOAT_EQ(list_->keys[0], 10000.0f);
  EXPECT_FLOAT_EQ(list_->keys[2], 100.0f);
}

TEST_F(BillboardListTest, OrientationRows) {
  const int b = Shown(10.0f, 0.0f, -10.0f);
  Billboard& bb = list_->billboards[b];
  Matrix world;
  WorldVertex v[4];
  // Captures the matrix by reference, so each call reads the latest build. Rows 0 to 2 are right,
  // up and look; row 3 is the position.
  auto row = [&](int r) { return Vec3{world.m[r][0], world.m[r][1], world.m[r][2]}; };

  struct Case {
    Vec3 direction;
    Vec3 right;
  };
  // Facing straight up or down takes a fixed right vector; otherwise
  // right = normalise(up x look).
  const Case cases[] = {{{0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
                        {{0.0f, -3.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
                        {{2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},
                        {{0.0f, 0.0f, -1.0f}, {-1.0f, 0.0f, 0.0f}}};
  list_->SetBillboardOrientation(b, kBillboardFaceDirection);
  for (const Case& c : cases) {
    list_->SetBillboardDirection(b, c.direction.x, c.direction.y, c.direction.z);
    BillboardList::BuildBillboard(bb, &world, v);
    // For direction (2, 0, 0), up x look is (0, 1, 0) x (1, 0, 0) = (0, 0, -1). A vertical look is
    // parallel to up, so that product would be zero and could not be normalised, hence the fixed
    // vectors.
    EXPECT_EQ(row(0), c.right) << c.direction.x << "," << c.direction.y << "," << c.direction.z;
    EXPECT_EQ(row(2), Vec3Normalize(c.direction));
    EXPECT_EQ(row(3), bb.position);
  }

  // Facing the camera: look runs from the billboard to the eye.
  list_->SetBillboardOrientation(b, kBillboardFaceCamera);
  BillboardList::BuildBillboard(bb, &world, v);
  const Vec3 look = Vec3Normalize(gCameraEye - bb.position);
  EXPECT_EQ(row(2), look);
  EXPECT_NEAR(Vec3Dot(row(0), look), 0.0f, 1e-6f);
  EXPECT_NEAR(Vec3Dot(row(1), look), 0.0f, 1e-6f);
  // Eye and billboard are at the same height, so look is level and up stays vertical.
  EXPECT_NEAR(row(1).y, 1.0f, 1e-6f);

  // Upright keeps the world's up axis even when the camera is above.
  list_->SetBillboardPosition(b, 0.0f, -10.0f, -10.0f);
  list_->SetBillboardOrientation(b, kBillboardUpright);
  BillboardList::BuildBillboard(bb, &world, v);
  EXPECT_EQ(row(1), Vec3(0.0f, 1.0f, 0.0f));

  // A given matrix replaces the rotation but not the position.
  Matrix turn = MatrixRotationY(0.5f);
  // A translation that must not show up in row 3 of the result.
  turn.m[3][0] = 99.0f;
  // The billboard holds a plain pointer, so the matrix has to stay alive for as long as the
  // billboard is built from it.
  bb.orientationMatrix = &turn;
  list_->SetBillboardOrientation(b, kBillboardFaceCamera);
  BillboardList::BuildBillboard(bb, &world, v);
  EXPECT_EQ(row(0), Vec3(turn.m[0][0], turn.m[0][1], turn.m[0][2]));
  EXPECT_EQ(row(3), bb.position);
}

TEST_F(BillboardListTest, LocalQuadGrowsDownwardAndTurns) {
  const int b = Shown(0.0f, 0.0f, -10.0f);
  Billboard& bb = list_->billboards[b];
  list_->SetBillboardScale(b, 2.0f);
  list_->SetBillboardColor(b, 1.0f, 0.0f, 0.5f);
  list_->SetBillboardAlpha(b, 1.0f);
  Matrix world;
  WorldVertex v[4];
  BillboardList::BuildBillboard(bb, &world, v);
  // Offset (-2, -2) and size 4 at scale 2: x from -4 to 4, y from 4 down to -4.
  const float corners[4][2] = {{-4, 4}, {-4, -4}, {4, 4}, {4, -4}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i].x, corners[i][0]);
    EXPECT_EQ(v[i].y, corners[i][1]);
    EXPECT_EQ(v[i].z, 0.0f);
    // The colour is packed as alpha, red, green, blue, and fractions are cut off: 0.5 * 255 =
    // 127.5 becomes 0x7F.
    EXPECT_EQ(v[i].diffuse, 0xFFFF007Fu);
  }
  EXPECT_EQ(v[1].v, 1.0f);
  EXPECT_EQ(v[2].u, 1.0f);

  // Turns add up. If the second call replaced the first, the corner would end at about (-5.66, 0)
  // instead.
  list_->RotateBillboard(b, 45.0f);
  list_->RotateBillboard(b, 45.0f);
  BillboardList::BuildBillboard(bb, &world, v);
  EXPECT_NEAR(v[0].x, -4.0f, 1e-5f);  // (-4, 4) turned by 90 degrees
  EXPECT_NEAR(v[0].y, -4.0f, 1e-5f);
}

TEST_F(BillboardListTest, FullListAndOutOfRangeIndices) {
  for (int i = 0; i < kBillboardCapacity; ++i) {
    ASSERT_EQ(list_->SpawnBillboard(nullptr, kGlow, 1, 1), i);
  }
  EXPECT_EQ(list_->CountBillboards(), kBillboardCapacity);
  const int failed = list_->SpawnBillboard(nullptr, kGlow, 1, 1);
  EXPECT_EQ(failed, -1);
  // One index below the range and one just past it. Passing on the -1 of a failed spawn must be
  // harmless: setters do nothing and getters report a free slot.
  for (int index : {failed, kBillboardCapacity}) {
    list_->SetBillboardPosition(index, 1.0f, 2.0f, 3.0f);
    list_->MoveBillboard(index, 1.0f, 2.0f, 3.0f);
    list_->SetBillboardScale(index, 9.0f);
    list_->SetBillboardFlags(index, kBillboardWorldCorners);
    list_->AnimateBillboard(index);
    list_->FreeBillboard(index);
    // The value 7 shows that the getter leaves its outputs untouched for a bad index.
    float x = 7.0f, y = 7.0f, z = 7.0f;
    list_->GetBillboardPosition(index, &x, &y, &z);
    EXPECT_EQ(x, 7.0f);
    EXPECT_EQ(list_->GetBillboardState(index), kAnimFree);
    EXPECT_EQ(list_->GetBillboardFrames(index), nullptr);
    EXPECT_EQ(list_->GetBillboardFrame(index), -1);
  }
  // The first and last slots keep their spawn values, so bad indices were not clamped to the
  // nearest valid one.
  EXPECT_EQ(list_->billboards[0].position, Vec3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(list_->billboards[kBillboardCapacity - 1].scaleX, 1.0f);
  EXPECT_EQ(list_->CountBillboards(), kBillboardCapacity);

  list_->FreeBillboard(3);
  EXPECT_EQ(list_->CountBillboards(), kBillboardCapacity - 1);
  // With one hole in a full list, the freed index is handed out again.
  EXPECT_EQ(list_->SpawnBillboard(nullptr, kGlow, 1, 1), 3);
  // Moves are relative, so two steps of (1, 2, 3) from the origin end at (2, 4, 6).
  list_->MoveBillboard(3, 1.0f, 2.0f, 3.0f);
  list_->MoveBillboard(3, 1.0f, 2.0f, 3.0f);
  float x, y, z;
  list_->GetBillboardPosition(3, &x, &y, &z);
  EXPECT_EQ(Vec3(x, y, z), Vec3(2.0f, 4.0f, 6.0f));
}

TEST(ParticlePools, AllocateUntilFullThenReset) {
  ResetParticleSets();
  for (int i = 0; i < kParticleSetCount; ++i) ASSERT_EQ(AllocParticleSet(), i);
  EXPECT_EQ(AllocParticleSet(), -1);
  // Clearing inUse is all it takes to free a set; the next allocation finds it as the only free
  // one.
  gParticleSets[123].inUse = 0;  // an owner gives its set back
  EXPECT_EQ(AllocParticleSet(), 123);
  // Stale entries in a set, to show that a reset clears the contents as well as the use marks: -1
  // for no billboard, 0 for no owner.
  gParticleSets[5].billboards[7] = 42;
  gParticleSets[5].owners[7] = 99;
  ResetParticleSets();
  EXPECT_EQ(AllocParticleSet(), 0);
  EXPECT_EQ(gParticleSets[5].billboards[7], -1);
  EXPECT_EQ(gParticleSets[5].owners[7], 0);

  for (int i = 0; i < kBombLightCount; ++i) ASSERT_EQ(AllocBombLight(), i);
  EXPECT_EQ(AllocBombLight(), -1);
  gBombLights[0].billboard = 17;
  // The same reset also covers the bomb lights.
  ResetParticleSets();
  EXPECT_EQ(gBombLights[0].billboard, -1);
  EXPECT_EQ(AllocBombLight(), 0);
  // The pools are global, so they are left empty for whatever test runs next.
  ResetParticleSets();
}

}  // namespace
