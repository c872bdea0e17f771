// The preview-model loader of the front-end screens: the model as loaded,
// its bounds, texture names held to their lengths, and a failed load that
// keeps the model already shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "content/generator/picture.h"
#include "frontend/title.h"
#include "platform/mesh.h"
#include "tests/game/model_fixture.h"

namespace {

class PreviewModelTest : public ModelTest {
 protected:
  void TearDown() override {
    ReleaseTitleShip();
    ModelTest::TearDown();
  }
};

TEST_F(PreviewModelTest, KeepsAModelOfTheDrawingFormatAsLoadedAndClonesOthers) {
  // Normals that no recomputation would give.
  plat::XMeshDesc own = SquareModel(1, 0, 0);
  own.normals = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  AddModel("model\\own.x", own);
  plat::XMeshDesc bare = SquareModel(0, 0, 1);
  bare.normals.clear();
  bare.texCoords.clear();
  bare.positions.push_back({5, 5, 0});  // unused by any face, counted by the bounds
  AddModel("model\\bare.x", bare);

  ASSERT_EQ(LoadTitleShip(".\\DATA\\OWN.X", ".\\DATA\\"), 1);
  ASSERT_NE(gTitleShip.mesh, nullptr);
  EXPECT_EQ(gTitleShip.mesh->GetFVF(), plat::kMeshFvfPositionNormalTex1);
  const float* v = reinterpret_cast<const float*>(gTitleShip.mesh->Vertices());
  EXPECT_EQ(v[3], 1.0f);
  EXPECT_EQ(v[5], 0.0f);
  EXPECT_EQ(gTitleShip.materialCount, 1u);
  EXPECT_EQ(gTitleShip.materials[0].diffuse.r, 1.0f);
  EXPECT_EQ(gTitleShip.textures[0], nullptr);

  ASSERT_EQ(LoadTitleShip(".\\DATA\\BARE.X", nullptr), 1);
  EXPECT_EQ(gTitleShip.mesh->GetFVF(), plat::kMeshFvfPositionNormalTex1);
  v = reinterpret_cast<const float*>(gTitleShip.mesh->Vertices());
  EXPECT_NEAR(v[5], 1.0f, 1e-5f);  // computed: the square faces +z
  EXPECT_EQ(gTitleShip.materials[0].diffuse.b, 1.0f);
  EXPECT_EQ(gTitleShip.boxMax, Vec3(5, 5, 0));
  EXPECT_EQ(gTitleShip.boxMin, Vec3(-1, -1, 0));
  EXPECT_NEAR(gTitleShip.sphereCentre.x, 1.0f, 1e-5f);  // mean of the five positions

  // A model that is not there leaves the one shown in place.
  plat::Mesh* shown = gTitleShip.mesh;
  EXPECT_EQ(LoadTitleShip(".\\DATA\\MISSING.X", ".\\DATA\\"), 0);
  EXPECT_EQ(gTitleShip.mesh, shown);
  ReleaseTitleShip();
  EXPECT_EQ(gTitleShip.mesh, nullptr);
  ReleaseTitleShip();  // nothing left: harmless
}

TEST_F(PreviewModelTest, TextureNamesOverThirtyOneCharactersAreNotLoaded) {
  const std::filesystem::path saved = std::filesystem::current_path();
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / ("korvan_preview_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "DATA");
  const std::string fits(27, 'a');    // 31 characters with ".bmp"
  const std::string longer(28, 'b');  // 32
  const datagen::Bytes bmp = datagen::EncodeBmp(datagen::Picture(4, 4, 0xFF00FF00u));
  for (const std::string& name : {fits, longer}) {
    std::ofstream(dir / "DATA" / (name + ".bmp"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  }
  std::filesystem::current_path(dir);

  plat::XMeshDesc mesh = SquareModel(1, 1, 1);
  mesh.materials.resize(2, mesh.materials[0]);
  mesh.materials[0].textureName = "art\\" + fits + ".bmp";
  mesh.materials[1].textureName = longer + ".bmp";
  mesh.faceMaterials = {0, 1};
  AddModel("model\\skin.x", mesh);
  const int loaded = LoadTitleShip(".\\DATA\\SKIN.X", ".\\DATA\\");
  std::filesystem::current_path(saved);
  std::filesystem::remove_all(dir);

  ASSERT_EQ(loaded, 1);
  ASSERT_EQ(gTitleShip.materialCount, 2u);
  EXPECT_NE(gTitleShip.textures[0], nullptr);
  EXPECT_EQ(gTitleShip.textures[1], nullptr);
}

}  // namespace
