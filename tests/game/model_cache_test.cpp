/*
 * Checks how models get from the model directory into gModelCache and from there to actors. The
 * tests add models with AddModel; shared ones go through LoadModelCache, whose list ends in a row
 * of null pointers, while a private one is loaded by SpawnActor itself. Row i of a list becomes
 * row i of the cache, so the fixed indices in the checks follow the order of each list. ModelTest
 * brings the device and the actor pool, and empties the pool and the cache after each test.
 */
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "app/app.h"
#include "content/generator/picture.h"
#include "frontend/settings.h"
#include "platform/video.h"
#include "tests/game/model_fixture.h"

namespace {

using ModelCacheTest = ModelTest;

// Eight corners of a box from (-1, -2, -3) to (1, 2, 3) and one more vertex
// that pulls the mean off the centre; positions only.
plat::XMeshDesc LopsidedBox() {
  plat::XMeshDesc mesh;
  // Bits 0, 1 and 2 of i choose the signs of x, y and z: i = 5 gives (1, -2, 3).
  for (int i = 0; i < 8; ++i) {
    mesh.positions.push_back({(i & 1) ? 1.0f : -1.0f, (i & 2) ? 2.0f : -2.0f, (i & 4) ? 3.0f : -3.0f});
  }
  // The eight corners sum to zero, so this repeat of corner 7 alone moves the mean, to (1, 2, 3) /
  // 9, and leaves the box as it was.
  mesh.positions.push_back({1, 2, 3});
  mesh.faces = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  return mesh;
}

TEST_F(ModelCacheTest, ABadRowLeavesOnlyItselfEmpty) {
  AddModel("model\\box.x", LopsidedBox());
  AddModel("model\\square.x", SquareModel(0, 1, 0));
  // The missing model comes first, so a loader that stopped at it or closed the gap would fail the
  // checks on rows 1 and 2.
  const ModelPreloadEntry list[] = {{"model\\", "model\\missing.x", 3},
                                    {"model\\", "model\\box.x", 2},
                                    {"model\\", "model\\square.x", 1},
                                    {nullptr, nullptr, 0}};
  LoadModelCache(list);

  EXPECT_EQ(gModelCache[0].mesh, nullptr);
  ASSERT_NE(gModelCache[1].mesh, nullptr);
  ASSERT_NE(gModelCache[2].mesh, nullptr);
  EXPECT_EQ(gModelCache[3].file, nullptr);
  EXPECT_EQ(gModelCache[1].capacity, 2);

  const ActorType missing = MakeTestType(kCategoryEnemy, 1, "model\\missing.x", kFlagSharedModel);
  const ActorType square = MakeTestType(kCategoryEnemy, 1, "model\\square.x", kFlagSharedModel);
  EXPECT_EQ(SpawnActor(&missing, 0, 0, 0, nullptr, nullptr), nullptr);
  // The failed spawn must not count as a use of the row.
  EXPECT_EQ(gModelCache[0].useCount, 0);
  Actor* a = SpawnActor(&square, 0, 0, 0, nullptr, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->mesh, gModelCache[2].mesh);
  EXPECT_EQ(a->materialCount, 1u);
  // The row's capacity is 1 and the first actor holds it, so a second spawn gives no actor.
  EXPECT_EQ(SpawnActor(&square, 0, 0, 0, nullptr, nullptr), nullptr);

  ReleaseModelCache();
  EXPECT_EQ(gModelsLoaded, 0);
  EXPECT_EQ(gModelCache[1].file, nullptr);
  EXPECT_EQ(gModelCache[1].mesh, nullptr);
}

TEST_F(ModelCacheTest, BoundsComeFromTheVerticesAsLoaded) {
  AddModel("model\\box.x", LopsidedBox());
  const ModelPreloadEntry list[] = {{"model\\", "model\\box.x", 1}, {nullptr, nullptr, 0}};
  LoadModelCache(list);
  const ModelCacheEntry& e = gModelCache[0];
  ASSERT_NE(e.mesh, nullptr);
  // Mean of the nine vertices; radius to the farthest.
  const Vec3 centre = {1.0f / 9, 2.0f / 9, 3.0f / 9};
  EXPECT_NEAR(e.sphereCenter.x, centre.x, 1e-5f);
  EXPECT_NEAR(e.sphereCenter.y, centre.y, 1e-5f);
  EXPECT_NEAR(e.sphereCenter.z, centre.z, 1e-5f);
  // The farthest vertex is (-1, -2, -3), at 10/9 of the square root of 14, about 4.157.
  EXPECT_NEAR(e.sphereRadius, Vec3Length(Vec3(-1, -2, -3) - centre), 1e-4f);
  EXPECT_EQ(e.boxMin, Vec3(-1, -2, -3));
  EXPECT_EQ(e.boxMax, Vec3(1, 2, 3));
  // Without normals and texture coordinates the mesh is cloned to the
  // drawing format and given normals; a mesh without materials has one.
  EXPECT_EQ(e.mesh->GetFVF(), plat::kMeshFvfPositionNormalTex1);
  // In this format each vertex starts with three position floats, so floats 3 to 5 are the first
  // normal.
  const float* first = reinterpret_cast<const float*>(e.mesh->Vertices());
  EXPECT_NEAR(std::sqrt(first[3] * first[3] + first[4] * first[4] + first[5] * first[5]), 1.0f, 1e-4f);
  EXPECT_EQ(e.materialCount, 1u);
  EXPECT_EQ(e.textures[0], nullptr);
}

TEST_F(ModelCacheTest, PrivateModelBelongsToTheActor) {
  AddModel("model\\square.x", SquareModel(1, 0, 0));
  // Without kFlagSharedModel the actor loads the file for itself; no cache row is filled here, and
  // the use counter stays null.
  ActorType own = MakeTestType(kCategoryEnemy, 1, "model\\square.x");
  own.modelDirectory = "model\\";
  Actor* a = SpawnActor(&own, 0, 0, 0, nullptr, nullptr);
  ASSERT_NE(a->mesh, nullptr);
  EXPECT_EQ(a->cacheUseCount, nullptr);
  EXPECT_NEAR(a->sphereRadius, std::sqrt(2.0f), 1e-5f);
  // A second actor loads its own copy.
  Actor* b = SpawnActor(&own, 0, 0, 0, nullptr, nullptr);
  EXPECT_NE(a->mesh, b->mesh);
  FreeActor(a);
  EXPECT_EQ(a->mesh, nullptr);
  // Unlike FreeActor above, this drops the mesh but leaves the actor live in its slot.
  ReleaseActorModel(b);
  EXPECT_EQ(b->state, kActorLive);
  EXPECT_EQ(b->mesh, nullptr);
}

TEST_F(ModelCacheTest, TextureNamesFromTheModelLoseTheirDirectories) {
  // A loose picture under model\ in a working directory of our own.
  const std::filesystem::path saved = std::filesystem::current_path();
  // The process id keeps test processes that run at the same time out of each other's directory.
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / ("korvan_model_textures_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "model");
  const datagen::Bytes bmp = datagen::EncodeBmp(datagen::Picture(4, 4, 0xFFFF0000u));
  // The unnamed stream closes at the end of the statement, so the file is complete before the
  // loader reads it.
  std::ofstream(dir / "model" / "skin.bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  std::filesystem::current_path(dir);

  plat::XMeshDesc mesh = SquareModel(1, 1, 1);
  mesh.materials.resize(4, mesh.materials[0]);
  mesh.materials[0].textureName = "C:\\art\\skin.bmp";
  mesh.materials[1].textureName = "../../model/skin.bmp";
  mesh.materials[2].textureName = "..";
  mesh.materials[3].textureName = "missing.bmp";
  // The two faces use materials 0 and 1 only, yet all four materials must be counted below.
  mesh.faceMaterials = {0, 1};
  AddModel("model\\skinned.x", mesh);
  const ModelPreloadEntry list[] = {{"model\\", "model\\skinned.x", 1}, {nullptr, nullptr, 0}};
  LoadModelCache(list);
  // The working directory goes back before the checks, since a failed ASSERT returns at once and
  // would leave the process in the temporary directory.
  std::filesystem::current_path(saved);
  std::filesystem::remove_all(dir);

  const ModelCacheEntry& e = gModelCache[0];
  ASSERT_NE(e.mesh, nullptr);
  ASSERT_EQ(e.materialCount, 4u);
  EXPECT_NE(e.textures[0], nullptr);
  EXPECT_NE(e.textures[1], nullptr);  // read from model\, not from two levels up
  EXPECT_EQ(e.textures[2], nullptr);
  EXPECT_EQ(e.textures[3], nullptr);
}

}  // namespace
