/*
 * Renders spawned actors through DrawActors and judges the draw mode, blending and reflection by
 * the colour of the screen's centre pixel. The fixture loads a green and a grey square and fixes
 * camera, light and render states, so that a colour can be worked out by hand. A test spawns
 * actors, changes their fields or the global settings, then calls DrawCentre, which clears to
 * blue, draws and reads back. The last test draws without reading pixels and checks the random
 * stream instead.
 */
#include <deque>
#include <vector>

#include "app/app.h"
#include "engine/graphics/device.h"
#include "engine/system/random.h"
#include "frontend/settings.h"
#include "platform/video.h"
#include "tests/game/model_fixture.h"

namespace {

class ActorDrawTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    AddModel("model\\green.x", SquareModel(0, 1, 0));
    AddModel("model\\grey.x", SquareModel(0.5f, 0.5f, 0.5f));
    // The entry with null pointers ends the list.
    const ModelPreloadEntry list[] = {
        {"model\\", "model\\green.x", 8}, {"model\\", "model\\grey.x", 8}, {nullptr, nullptr, 0}};
    LoadModelCache(list);
    SetDrawModeMaterials();
    // The tests overwrite these two globals, so their values are kept here and put back in
    // TearDown.
    savedSkip_ = gSkipColorClear;
    savedEnv_ = gEnvironmentMapping;

    // The square fills the middle of the screen, lit straight on by a white
    // light and nothing else.
    plat::Device* d = gDevice;
    // The camera stands at z = 5 and looks along -z, the same way the light travels, so the square
    // facing it is lit at full strength and shows its plain material colour.
    d->SetTransform(plat::kTransformView, MatrixLookAtRH({0, 0, 5}, {0, 0, 0}, {0, 1, 0}));
    d->SetTransform(plat::kTransformProjection, MatrixPerspectiveFovRH(kPi / 3, 4.0f / 3.0f, 0.1f, 100.0f));
    plat::Light light;
    light.type = plat::kLightDirectional;
    light.diffuse = {1, 1, 1, 1};
    light.direction = {0, 0, -1};
    d->SetLight(0, light);
    d->LightEnable(0, true);
    d->LightEnable(1, false);
    d->SetRenderState(plat::kRsLighting, 1);
    d->SetRenderState(plat::kRsAmbient, 0);
    d->SetRenderState(plat::kRsSpecularEnable, 0);
    d->SetRenderState(plat::kRsCullMode, plat::kCullNone);
    // Without a depth test, a later actor covers an earlier one at the same place, so the centre
    // pixel shows the last one drawn.
    d->SetRenderState(plat::kRsZEnable, 0);
    d->SetRenderState(plat::kRsAlphaBlendEnable, 0);
    d->SetTexture(0, nullptr);
  }
  void TearDown() override {
    gSkipColorClear = savedSkip_;
    gEnvironmentMapping = savedEnv_;
    // The cube is deleted here rather than in its test, so it goes even when an assertion ends
    // that test early. Deleting null is harmless for the tests that make none.
    delete gEnvCubeTexture;
    gEnvCubeTexture = nullptr;
    ModelTest::TearDown();
  }

  // Draws the pool over a blue picture and reads the centre pixel.
  uint32_t DrawCentre() {
    EXPECT_TRUE(gDevice->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF0000FF, 1.0f, 0));
    EXPECT_TRUE(gDevice->BeginScene());
    DrawActors();
    EXPECT_TRUE(gDevice->EndScene());
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;
    EXPECT_TRUE(gDevice->ReadBackBuffer(&pixels, &w, &h));
    // The alpha byte is masked off, leaving 0xRRGGBB. A failed read gives 0, black, which can't be
    // mistaken for the blue of an empty picture.
    return pixels.empty() ? 0 : pixels[(h / 2) * w + w / 2] & 0xFFFFFF;
  }

  Actor* Spawn(uint32_t category, int32_t hitPoints, const char* model, uint32_t flags = 0) {
    // A deque's push_back leaves earlier elements where they are, so the type pointers held by
    // actors spawned before stay valid.
    types_.push_back(MakeTestType(category, hitPoints, model, kFlagSharedModel | flags));
    Actor* a = SpawnActor(&types_.back(), 0, 0, 0, nullptr, nullptr);
    EXPECT_NE(a, nullptr);
    return a;
  }

 private:
  int32_t savedSkip_ = 0;
  int32_t savedEnv_ = 1;
  std::deque<ActorType> types_;  // actors keep pointers to their types
};

int Red(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
int Green(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(uint32_t c) { return static_cast<int>(c & 0xFF); }

TEST_F(ActorDrawTest, OwnColoursAndTheWreck) {
  Actor* a = Spawn(kCategoryEnemy, 10, "model\\green.x");
  uint32_t c = DrawCentre();
  EXPECT_EQ(Red(c), 0);
  EXPECT_GT(Green(c), 240);
  EXPECT_EQ(Blue(c), 0);
  EXPECT_EQ(a->drawMode, kDrawOwn);

  // At 0 hit points an enemy is drawn dark red.
  a->hitPoints = 0;
  c = DrawCentre();
  EXPECT_GE(Red(c), 10);
  EXPECT_LE(Red(c), 15);
  EXPECT_EQ(Green(c), 0);
  EXPECT_EQ(Blue(c), 0);
  EXPECT_EQ(a->drawMode, kDrawWreck);
}

TEST_F(ActorDrawTest, HiddenAndReleasingActorsAreNotDrawn) {
  Actor* a = Spawn(kCategoryEnemy, 10, "model\\green.x");
  a->flags |= kFlagHidden;
  // Pure clear colour means that nothing was drawn over the centre.
  EXPECT_EQ(DrawCentre(), 0x0000FFu);
  // The hidden flag is taken off first, so that the release state alone must keep the actor out of
  // the second picture.
  a->flags &= ~static_cast<uint32_t>(kFlagHidden);
  a->state = kActorRelease;
  EXPECT_EQ(DrawCentre(), 0x0000FFu);
}

TEST_F(ActorDrawTest, ChildCopiesItsSourcesMode) {
  Actor* boss = Spawn(kCategoryEnemy, 10, "model\\grey.x");
  Actor* turret = Spawn(kCategoryNone, -1, "model\\green.x");
  // The turret has no flash timer of its own set, so the flash mode it ends up with has to come
  // from the boss.
  turret->drawModeSource = boss;
  boss->flashTimer = 10;
  boss->age = 1;
  const uint32_t c = DrawCentre();
  EXPECT_EQ(boss->drawMode, kDrawHitFlash);
  EXPECT_EQ(turret->drawMode, kDrawHitFlash);
  // The turret, drawn last, shows the flash material (1, 0.2, 0.1).
  EXPECT_GT(Red(c), 240);
  // 0.2 * 255 = 51 and 0.1 * 255 = 25.5, hence the tolerance of 2.
  EXPECT_NEAR(Green(c), 51, 2);
  EXPECT_NEAR(Blue(c), 25, 2);
}

TEST_F(ActorDrawTest, AfterimageBlendsEveryoneButTheFighter) {
  Actor* enemy = Spawn(kCategoryEnemy, 10, "model\\green.x");
  gSkipColorClear = 1;
  // Source times its own colour plus the picture times its own: green over
  // blue gives cyan.
  uint32_t c = DrawCentre();
  EXPECT_EQ(Red(c), 0);
  EXPECT_GT(Green(c), 240);
  EXPECT_GT(Blue(c), 240);
  // The enemy is freed so that the fighter is alone in the next picture; gSkipColorClear stays 1,
  // and the missing blue shows that the fighter is drawn opaque.
  FreeActor(enemy);

  Spawn(kCategoryPlayerShip, -1, "model\\green.x");
  c = DrawCentre();
  EXPECT_GT(Green(c), 240);
  EXPECT_EQ(Blue(c), 0);
}

TEST_F(ActorDrawTest, AdditiveAddsItsColour) {
  // Although it has 0 hit points, this actor of no category must keep its bright green and not
  // turn into the dark wreck.
  Spawn(kCategoryNone, 0, "model\\green.x", kFlagAdditive);
  const uint32_t c = DrawCentre();
  EXPECT_GT(Green(c), 240);
  EXPECT_GT(Blue(c), 240);
}

TEST_F(ActorDrawTest, ReflectiveActorsShowTheSkyCube) {
  gEnvCubeTexture = gDevice->CreateCubeTexture(4, 1, plat::kFormatX8R8G8B8);
  ASSERT_NE(gEnvCubeTexture, nullptr);
  // One face is 4 by 4 texels, so 16 values fill it.
  const std::vector<uint32_t> red(16, 0xFFFF0000);
  for (uint32_t face = 0; face < 6; ++face)
    gEnvCubeTexture->WriteFace(static_cast<plat::CubeFace>(face), 0, red.data());
  Spawn(kCategoryEnemy, 10, "model\\grey.x", kFlagEnvironmentMapped);

  // Twice the cube's red times the lit grey.
  gEnvironmentMapping = 1;
  uint32_t c = DrawCentre();
  // Red is 2 * 1 * 0.5 = 1, full brightness; green is 2 * 0 * 0.5 = 0.
  EXPECT_GT(Red(c), 240);
  EXPECT_LT(Green(c), 5);
  // The reflective draw must leave texture stage 0 as plain drawing expects it, or the actors
  // drawn afterwards would inherit the cube and its settings.
  EXPECT_EQ(gDevice->GetTexture(0), nullptr);
  EXPECT_EQ(gDevice->GetTextureStageState(0, plat::kTssTexCoordIndex), 0u);
  EXPECT_EQ(gDevice->GetTextureStageState(0, plat::kTssColorOp), plat::kTopModulate);

  // With the setting off the actor keeps its own (untextured) grey.
  gEnvironmentMapping = 0;
  c = DrawCentre();
  // 0.5 * 255 = 127.5, so about 128.
  EXPECT_NEAR(Red(c), 128, 3);
  EXPECT_NEAR(Green(c), 128, 3);
}

TEST_F(ActorDrawTest, DrawingNeverTouchesTheCountedStream) {
  // A damaged enemy asks the effect stream on every subset it draws.
  Actor* a = Spawn(kCategoryEnemy, 100, "model\\green.x");
  a->hitPoints = 1;
  ReseedRandom();
  ASSERT_TRUE(gDevice->BeginScene());
  for (int i = 0; i < 100; ++i) {
    // The age changes on each pass so that effects depending on it are met at a hundred different
    // values.
    a->age = i;
    DrawActors();
  }
  ASSERT_TRUE(gDevice->EndScene());
  EXPECT_EQ(gRandomCallCount, 0);
  // 41 is the first number after reseeding: from state 1, (214013 + 2531011) >> 16 = 41. A single
  // draw from this stream while drawing would have moved it on.
  EXPECT_EQ(NextRandom(), 41);
}

}  // namespace
