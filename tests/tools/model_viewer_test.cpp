// The model viewer, run headless over a folder of .X files the test writes:
// the listing, loading, the grid, the camera, the menu and leaving.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/system/tasks.h"
#include "game/stage_floor.h"
#include "platform/mesh.h"
#include "platform/xfile.h"
#include "tests/frontend/front_end_fixture.h"
#include "tools/effect_viewer.h"
#include "tools/model_viewer.h"

namespace {

// A box from (-hx, y0, -hz) to (hx, y0 + 2hy, hz) in one material.
plat::XMeshDesc BoxModel(float hx, float hy, float hz, float y0, float r, float g, float b) {
  plat::XMeshDesc mesh;
  for (int i = 0; i < 8; ++i) {
    mesh.positions.push_back({(i & 1) ? hx : -hx, y0 + ((i & 2) ? 2.0f * hy : 0.0f), (i & 4) ? hz : -hz});
  }
  mesh.faces = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  plat::XMaterialDesc material;
  material.faceColor[0] = r;
  material.faceColor[1] = g;
  material.faceColor[2] = b;
  material.faceColor[3] = 1.0f;
  mesh.materials = {material};
  mesh.faceMaterials.assign(12, 0);
  return mesh;
}

class ModelViewerTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    const std::filesystem::path dir = std::filesystem::path(harness::WorkDir()) / "XFILE";
    std::filesystem::create_directories(dir);
    // Radius 9 about the centroid: (1, 4, 8) half-extents, standing at y -4.
    Write(dir / "A_BOX.X", plat::WriteBinaryXFile(BoxModel(1.0f, 4.0f, 8.0f, -4.0f, 1.0f, 0.0f, 0.0f)));
    // Radius below 2.
    Write(dir / "b_small.x", plat::WriteBinaryXFile(BoxModel(0.5f, 0.5f, 0.5f, 1.0f, 0.0f, 1.0f, 0.0f)));
    Write(dir / "c.X", std::vector<uint8_t>{'x', 'o', 'f', ' ', 'j', 'u', 'n', 'k'});
    Write(dir / "notes.txt", std::vector<uint8_t>{'n'});
    gXFileCurrent = 0;
    harness::EnterScene(kSceneXFileViewer, kSceneTestMenu);
    harness::RunFrames(3);  // set-up, load, framing
  }
  void TearDown() override {
    harness::HoldInput(0);
    harness::GameTest::TearDown();
  }
  static void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static InputWord Mask(int button) { return gButtonMasks.masks[button]; }
  // A press of `word` for one frame, then one frame with nothing held.
  static void Press(InputWord word) {
    harness::QueueInput({word, 0});
    harness::RunFrames(2);
  }
  // Opens the chooser, moves down `downs` rows and picks the row.
  static void Choose(int downs) {
    Press(Mask(kButtonX));
    harness::RunFrames(1);  // the menu's set-up
    Press(Mask(kButtonA));  // into the chooser
    for (int i = 0; i < downs; ++i) Press(0x800);
    Press(Mask(kButtonA));
    harness::RunFrames(1);
  }
};

const GroundVertex* GridVertices() {
  return gGridVertexBuffer ? static_cast<const GroundVertex*>(gGridVertexBuffer->Lock()) : nullptr;
}

TEST_F(ModelViewerTest, ListsTheXFilesSortedAndStandsTheFirstOnItsGrid) {
  ASSERT_EQ(gXFileCount, 3);
  EXPECT_STREQ(gXFileList[0], "A_BOX.X");
  EXPECT_STREQ(gXFileList[1], "b_small.x");
  EXPECT_STREQ(gXFileList[2], "c.X");

  ASSERT_NE(gXFileModel.mesh, nullptr);
  EXPECT_EQ(gXFileWidth, 2.0f);
  EXPECT_EQ(gXFileHeight, 8.0f);
  EXPECT_EQ(gXFileDepth, 16.0f);
  EXPECT_EQ(gXFileVertexCount, 8);
  EXPECT_EQ(gXFileFaceCount, 12);
  EXPECT_EQ(gXFileModelOffset.y, 4.0f);
  EXPECT_NEAR(gXFileModel.sphereRadius, 9.0f, 1e-4f);
  EXPECT_EQ(gXFileGridSpacing, 4.0f);
  const GroundVertex* v = GridVertices();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v[0].x, -60.0f);
  EXPECT_EQ(v[0].z, -60.0f);
  EXPECT_EQ(v[121].x, 60.0f);
  EXPECT_EQ(v[123].z, 60.0f);
  EXPECT_EQ(v[60].diffuse, 0xFF707070u);
  EXPECT_EQ(v[0].diffuse, 0xFF303030u);
  gGridVertexBuffer->Unlock();

  // Framed on the middle of the standing model, 1.2 x its largest extent away.
  EXPECT_EQ(gCameraTarget.y, 4.0f);
  EXPECT_NEAR(gCameraEye.z, 19.2f, 1e-4f);
  EXPECT_NEAR(gXFileDistance, 19.2f, 1e-4f);
  EXPECT_NEAR(gXFileZoomUnit, 0.16f, 1e-6f);
}

// A small model gets spacing 1; a file that cannot be read keeps the model
// shown; neither reframes the camera. The chooser lists only the 3 files.
TEST_F(ModelViewerTest, ChooserLoadsAnotherFileAndABadFileKeepsTheModel) {
  Press(Mask(kButtonX));
  harness::RunFrames(1);
  Press(Mask(kButtonA));
  const std::vector<FrameText> texts = RunFrameTexts();
  EXPECT_NE(FindText(texts, " 1:"), nullptr);
  EXPECT_NE(FindText(texts, " 3:"), nullptr);
  EXPECT_EQ(FindText(texts, " 4:"), nullptr);
  ASSERT_NE(FindText(texts, "b_small.x"), nullptr);
  EXPECT_EQ(FindText(texts, "b_small.x")->x, 80);
  Press(0x800);
  Press(Mask(kButtonA));
  harness::RunFrames(1);
  EXPECT_EQ(gXFileCurrent, 1);
  EXPECT_EQ(gXFileMenuOpen, 0);
  EXPECT_EQ(gXFileWidth, 1.0f);
  EXPECT_EQ(gXFileGridSpacing, 1.0f);
  EXPECT_EQ(gXFileModelOffset.y, -1.0f);
  EXPECT_NEAR(gXFileDistance, 19.2f, 1e-4f);

  Choose(1);
  EXPECT_EQ(gXFileCurrent, 2);
  ASSERT_NE(gXFileModel.mesh, nullptr);
  EXPECT_EQ(gXFileWidth, 1.0f);
  EXPECT_EQ(gXFileGridSpacing, 1.0f);
}

TEST_F(ModelViewerTest, InformationPageShowsTheModelAndBClosesIt) {
  Press(Mask(kButtonX));
  EXPECT_EQ(gXFileMenuOpen, 1);
  const std::vector<FrameText> texts = RunFrameTexts();
  const FrameText* name = FindText(texts, "A_BOX.X");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->x, 144);
  EXPECT_EQ(name->y, 16);
  EXPECT_EQ(name->r, 255);
  EXPECT_EQ(name->g, 128);
  EXPECT_NE(FindText(texts, "16.00"), nullptr);
  EXPECT_NE(FindText(texts, "12"), nullptr);
  EXPECT_NE(FindText(texts, "Anim No."), nullptr);
  // The camera waits while the menu is open: its read-outs are gone.
  EXPECT_EQ(FindText(texts, "19.200"), nullptr);
  harness::HoldInput(0x800);
  harness::RunFrames(5);
  EXPECT_EQ(gXFilePitchVelocity, 0.0f);
  harness::HoldInput(0);
  Press(Mask(kButtonB));
  EXPECT_EQ(gXFileMenuOpen, 0);
  harness::HoldInput(0x800);
  harness::RunFrames(5);
  EXPECT_NEAR(gXFilePitchVelocity, 0.5f, 1e-4f);
}

// Zoom steps scale with the model's depth; Z resets and reframes.
TEST_F(ModelViewerTest, ZoomInZoomUnitsAndZResets) {
  harness::HoldInput(Mask(kButtonL) | 0x2000);
  harness::RunFrames(10);
  EXPECT_NEAR(gXFileZoomVelocity, -0.32f, 1e-4f);
  EXPECT_NEAR(gXFileDistance, 19.2f - 0.032f * 55.0f, 1e-3f);
  EXPECT_NE(gXFileCameraAngles.y, 0.0f);
  harness::HoldInput(Mask(kButtonL));
  harness::RunFrames(60);
  EXPECT_EQ(gXFileDistance, 0.2f);
  EXPECT_EQ(gXFileZoomVelocity, 0.0f);
  harness::HoldInput(0);
  Press(Mask(kButtonZ));
  harness::RunFrames(1);
  EXPECT_EQ(gXFileCameraAngles, Vec3(0.0f, 0.0f, 0.0f));
  EXPECT_NEAR(gXFileDistance, 19.2f, 1e-4f);
}

TEST_F(ModelViewerTest, YAloneTogglesTheEnvironmentMapAndCTurnsTheModel) {
  ASSERT_EQ(gXFileEnvToggle, 1);
  Press(Mask(kButtonY) | Mask(kButtonC));
  EXPECT_EQ(gXFileEnvToggle, 1);
  EXPECT_EQ(gXFileAutoRotate, 1);
  const float angle = gXFileModelAngle;
  harness::RunFrames(10);
  EXPECT_NEAR(gXFileModelAngle - angle, 10 * 0.0174533f, 1e-4f);
  Press(Mask(kButtonY));
  EXPECT_EQ(gXFileEnvToggle, 0);
  Press(Mask(kButtonY));
  EXPECT_EQ(gXFileEnvToggle, 1);
}

TEST_F(ModelViewerTest, LeavesOnlyOnExactlyABCAndReleasesItsResources) {
  harness::HoldInput(7 | 0x400);
  harness::RunFrames(3);
  EXPECT_EQ(gCurrentScene, kSceneXFileViewer);
  harness::HoldInput(7);
  harness::RunFrames(2);
  EXPECT_EQ(gCurrentScene, kSceneTestMenu);
  EXPECT_EQ(gXFileModel.mesh, nullptr);
  EXPECT_EQ(gGridVertexBuffer, nullptr);
  EXPECT_EQ(gEnvCubeTexture, nullptr);
}

// Untextured red box in the middle of the screen once the reflection is off.
TEST_F(ModelViewerTest, ScreenShowsTheLoadedModel) {
  Press(Mask(kButtonY));
  ASSERT_EQ(gXFileEnvToggle, 0);
  harness::RunFrames(2);
  uint32_t w = 0, h = 0;
  const std::vector<uint32_t> pixels = harness::ReadPixels(&w, &h);
  ASSERT_FALSE(pixels.empty());
  const uint32_t p = harness::Pixel(pixels, static_cast<int>(w / 2), static_cast<int>(h / 2));
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  EXPECT_GT(r, g + 40) << std::hex << p;
  EXPECT_GT(r, b + 40) << std::hex << p;
  // The background stays at the sides.
  EXPECT_EQ(harness::Pixel(pixels, 4, static_cast<int>(h / 2)) & 0xFFFFFFu, 0x505050u);
}

// Eight files, two more than the chooser's six rows: its window follows the
// cursor a row at a time, and a wrap up opens it on the last six files.
class ModelViewerLongListTest : public ModelViewerTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    const std::filesystem::path dir = std::filesystem::path(harness::WorkDir()) / "XFILE";
    std::filesystem::create_directories(dir);
    for (int i = 0; i < 8; ++i) {
      const float size = static_cast<float>(i + 1);
      char name[8];
      std::snprintf(name, sizeof name, "M%d.X", i);
      Write(dir / name, plat::WriteBinaryXFile(BoxModel(size, size, size, 0.0f, 1.0f, 1.0f, 1.0f)));
    }
    gXFileCurrent = 0;
    harness::EnterScene(kSceneXFileViewer, kSceneTestMenu);
    harness::RunFrames(3);
  }
};

TEST_F(ModelViewerLongListTest, ChooserWindowFollowsTheCursorAndItsWraps) {
  ASSERT_EQ(gXFileCount, 8);
  Press(Mask(kButtonX));
  harness::RunFrames(1);
  Press(Mask(kButtonA));  // into the chooser, on the first file
  struct Step {
    InputWord move;
    int presses;
    const char* firstShown;  // the number on the window's top row
    const char* cursor;      // the number drawn bright
  };
  const Step steps[] = {
      {0x400, 1, " 3:", " 8:"},  // up from the first file: the last, the last six shown
      {0x800, 1, " 1:", " 1:"},  // down from the last: back to the top
      {0x800, 5, " 1:", " 6:"},  // the sixth row still in the window
      {0x800, 1, " 2:", " 7:"},  // the seventh scrolls it by one
      {0x400, 1, " 2:", " 6:"},  // up inside the window: no scroll
      {0x400, 5, " 1:", " 1:"},  // up past its top: it follows
  };
  for (const Step& step : steps) {
    for (int i = 0; i < step.presses; ++i) Press(step.move);
    const std::vector<FrameText> texts = RunFrameTexts();
    const FrameText* top = nullptr;
    const FrameText* bright = nullptr;
    for (const FrameText& t : texts) {
      if (t.x != 32 || t.text.size() != 3 || t.text[2] != ':') continue;
      if (t.y == 16) top = &t;
      if (t.r == 255) bright = &t;
    }
    ASSERT_NE(top, nullptr) << step.cursor;
    ASSERT_NE(bright, nullptr) << step.cursor;
    EXPECT_EQ(top->text, step.firstShown) << step.cursor;
    EXPECT_EQ(bright->text, step.cursor);
  }
  Press(Mask(kButtonA));
  harness::RunFrames(1);
  EXPECT_EQ(gXFileCurrent, 0);
}

}  // namespace

namespace {

// No ".\XFILE\" folder: an empty list, no model, the camera left unframed,
// and a chooser with no rows whose A loads nothing.
TEST(ModelViewerEmptyTest, NoFolderShowsOnlyTheGridAndAnEmptyChooser) {
  ASSERT_TRUE(harness::StartGame());
  gXFileCurrent = 0;
  harness::EnterScene(kSceneXFileViewer, kSceneTestMenu);
  harness::RunFrames(4);
  EXPECT_EQ(gXFileCount, 0);
  EXPECT_EQ(gXFileModel.mesh, nullptr);
  EXPECT_EQ(gXFileWidth, 0.0f);
  EXPECT_EQ(gXFileGridSpacing, 1.0f);
  EXPECT_EQ(gTaskList[1].step, kViewerCameraFrame);  // the camera still waits to frame
  const InputWord x = gButtonMasks.masks[kButtonX], a = gButtonMasks.masks[kButtonA];
  harness::QueueInput({x, 0, 0, a, 0});
  harness::RunFrames(5);
  const std::vector<FrameText> texts = RunFrameTexts();
  EXPECT_EQ(FindText(texts, " 1:"), nullptr);
  harness::QueueInput({a, 0});
  harness::RunFrames(3);
  EXPECT_EQ(gXFileMenuOpen, 0);
  EXPECT_EQ(gXFileReload, 0);
  EXPECT_EQ(gXFileModel.mesh, nullptr);
  EXPECT_EQ(gCurrentScene, kSceneXFileViewer);
  harness::StopGame();
}

}  // namespace
