// The rendering device, headless: pixels read back from the back buffer.
#include "platform/video.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/maths.h"
#include "tests/harness/harness.h"
#include "tests/platform/test_device.h"

namespace {

using plat::Device;

// Laid out to match kScreenFvf field for field, with no padding: 16 bytes of position, 8 of
// colours and 8 of texture coordinates make the 32 bytes that sizeof passes as the stride. The
// brace lists in the tests fill it by position, so a reordered field would change their meaning
// without a compile error.
struct ScreenVertex {  // 0x1C4
  float x, y, z, rhw;
  uint32_t diffuse, specular;
  float u, v;
};
constexpr uint32_t kScreenFvf = plat::kFvfXyzRhw | plat::kFvfDiffuse | plat::kFvfSpecular | plat::kFvfTex1;

// The same layout without rhw, so 28 bytes, for positions that go through the world, view and
// projection matrices.
struct ColorVertex {  // 0x1C2
  float x, y, z;
  uint32_t diffuse, specular;
  float u, v;
};
constexpr uint32_t kColorFvf = plat::kFvfXyz | plat::kFvfDiffuse | plat::kFvfSpecular | plat::kFvfTex1;

// Carries a normal in place of the two colours. Its drawn colour comes from the light and
// material, and is plain white when lighting is off.
struct MeshVertex {  // 0x112
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
constexpr uint32_t kMeshFvf = plat::kFvfXyz | plat::kFvfNormal | plat::kFvfTex1;

// Gives a test the hidden window and a 160 by 120 device with default states. The device can be
// replaced through Open or changed through Reset, so the helpers ask device_ for its size instead
// of remembering one.
class VideoTest : public ::testing::Test {
 protected:
  // A fatal failure here, including one inside Open, makes googletest skip the test body, so the
  // tests use device_ without checking it for null.
  void SetUp() override {
    ASSERT_TRUE(harness::OpenTestWindow());
    Open(160, 120);
  }
  // Googletest runs this after a failed SetUp too, when the pointers may still be null; resetting
  // them is then harmless. The device goes before the system that made it, and both go before the
  // window closes, which is why this isn't left to the member destructors.
  void TearDown() override {
    device_.reset();
    system_.reset();
    harness::CloseTestWindow();
  }

  // Also called in the middle of a test, to replace the device. The old device is destroyed first
  // because it came from the old system. What was set on it is gone afterwards: render states,
  // camera and bound texture have to be set again on the new one.
  void Open(uint32_t width, uint32_t height) {
    device_.reset();
    system_.reset(plat::GraphicsSystem::Create());
    ASSERT_NE(system_, nullptr);
    // Kept in the fixture so that a test can hand the same parameters to Reset, or alter the size
    // in them first.
    params_ = TestDevice::Params(width, height);
    device_.reset(system_->CreateDevice(params_, plat::kHardwareVertexProcessing));
    ASSERT_NE(device_, nullptr);
  }

  // Reads the whole back buffer again on each call, top row first. It checks with EXPECT because
  // the ASSERT macros return without a value and so don't compile in a function that returns one.
  std::vector<uint32_t> Pixels() {
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;
    EXPECT_TRUE(device_->ReadBackBuffer(&pixels, &w, &h));
    EXPECT_EQ(w, device_->BackBufferWidth());
    EXPECT_EQ(h, device_->BackBufferHeight());
    return pixels;
  }
  // Row-major lookup: on the 160 wide device (5, 7) is element 7 * 160 + 5 = 1125. The width is
  // the current device's, so the pixels must have been read since the last Open or Reset, and x
  // and y must lie inside the picture, as the index isn't checked.
  uint32_t Pixel(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y) {
    return pixels[static_cast<size_t>(y) * device_->BackBufferWidth() + x];
  }

  // A screen-space rectangle as a two-triangle strip.
  void DrawRect(float x0, float y0, float x1, float y1, uint32_t color, float z = 0.5f, float u0 = 0.0f,
                float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f) {
    // Strip order is upper left, upper right, lower left, lower right. The first triangle
    // therefore runs clockwise on screen and passes the default cull mode, which drops
    // counter-clockwise ones. Pixel centres lie on whole coordinates, so a rectangle from 10 to 30
    // covers pixels 10 to 29.
    ScreenVertex quad[4] = {
        {x0, y0, z, 1.0f, color, 0, u0, v0},
        {x1, y0, z, 1.0f, color, 0, u1, v0},
        {x0, y1, z, 1.0f, color, 0, u0, v1},
        {x1, y1, z, 1.0f, color, 0, u1, v1},
    };
    device_->SetVertexShader(kScreenFvf);
    // Needs an open scene. A failure here returns from DrawRect alone: the test is marked as
    // failed, but its body runs on.
    ASSERT_TRUE(device_->DrawPrimitiveUP(plat::kPrimTriangleStrip, 2, quad, sizeof(ScreenVertex)));
  }

  // The aspect ratio comes from the current back buffer, so this has to be called again after a
  // change of size. With the 60 degree field of view, 120 rows and the eye 10 away, one unit is 60
  // / (10 * tan 30°), about 10.4 pixels, which is how the tests below choose their probe pixels.
  void SetCamera(Vec3 eye, Vec3 at) {
    float w = static_cast<float>(device_->BackBufferWidth());
    float h = static_cast<float>(device_->BackBufferHeight());
    device_->SetTransform(plat::kTransformView, MatrixLookAtRH(eye, at, Vec3(0.0f, 1.0f, 0.0f)));
    device_->SetTransform(plat::kTransformProjection, MatrixPerspectiveFovRH(kPi / 3.0f, w / h, 0.1f, 100.0f));
  }

  // Declared before device_ because members are destroyed in reverse order: the device is then
  // gone before its system even without TearDown.
  std::unique_ptr<plat::GraphicsSystem> system_;
  std::unique_ptr<Device> device_;
  plat::PresentParams params_;
};

// Shift 16 gives red, 8 green and 0 blue: Channel(0xFF3366CC, 8) is 0x66, or 102. The result is
// signed so that EXPECT_NEAR can subtract two channels without wrapping.
int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

TEST_F(VideoTest, ClearFillsTheTargetAndKeepsItWhenOnlyDepthIsCleared) {
  ASSERT_TRUE(device_->Clear(plat::kClearTarget | plat::kClearZBuffer | plat::kClearStencil, 0xFF0AC81Eu, 1.0f, 0));
  for (uint32_t p : Pixels()) ASSERT_EQ(p, 0xFF0AC81Eu);
  // The white colour passed here has to be ignored, because the target flag is missing.
  ASSERT_TRUE(device_->Clear(plat::kClearZBuffer, 0xFFFFFFFFu, 1.0f, 0));
  EXPECT_EQ(Pixel(Pixels(), 5, 5), 0xFF0AC81Eu);
  // The picture survives a present.
  ASSERT_TRUE(device_->Present());
  EXPECT_EQ(Pixel(Pixels(), 159, 119), 0xFF0AC81Eu);
}

TEST_F(VideoTest, ScreenRectangleCoversExactlyItsPixels) {
  device_->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
  // A new device has lighting on; the tests that give their vertices a colour of their own turn it
  // off.
  device_->SetRenderState(plat::kRsLighting, 0);
  ASSERT_TRUE(device_->BeginScene());
  // Both edges run through pixel centres. The left and top ones take their pixels in and the right
  // and bottom ones leave theirs out, so 20 by 20 pixels are covered, 400 in all.
  DrawRect(10.0f, 20.0f, 30.0f, 40.0f, 0xFFFF0000u);
  ASSERT_TRUE(device_->EndScene());
  std::vector<uint32_t> pixels = Pixels();
  int covered = 0;
  for (uint32_t y = 0; y < 120; ++y) {
    for (uint32_t x = 0; x < 160; ++x) {
      bool inside = x >= 10 && x < 30 && y >= 20 && y < 40;
      uint32_t expected = inside ? 0xFFFF0000u : 0xFF000000u;
      ASSERT_EQ(Pixel(pixels, x, y), expected) << x << "," << y;
      covered += inside ? 1 : 0;
    }
  }
  EXPECT_EQ(covered, 400);
}

TEST_F(VideoTest, TexelsLandOnPixelsWithTheHalfPixelOffsetAndTopRowFirst) {
  std::unique_ptr<plat::Texture> texture(device_->CreateTexture(2, 2, 1, plat::kFormatX8R8G8B8));
  ASSERT_NE(texture, nullptr);
  // Upper row red and green, lower row blue and white. Four different colours make a mirrored or
  // upside-down upload visible.
  const uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  ASSERT_TRUE(texture->WriteLevel(0, texels));
  device_->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
  device_->SetRenderState(plat::kRsLighting, 0);
  device_->SetTexture(0, texture.get());
  device_->BeginScene();
  // The edges now lie between pixels. Pixel 4 samples at u = (4 - 3.5) / 4 = 0.125 and pixel 5 at
  // 0.375, both in the left texel; pixel 6 is at 0.625, in the right one. Each texel fills 2 by 2
  // pixels, and the white vertex colour leaves it unchanged when the two are multiplied.
  DrawRect(3.5f, 5.5f, 7.5f, 9.5f, 0xFFFFFFFFu);  // 4x4 pixels from (4, 6)
  device_->EndScene();
  std::vector<uint32_t> pixels = Pixels();
  EXPECT_EQ(Pixel(pixels, 4, 6), 0xFFFF0000u);
  EXPECT_EQ(Pixel(pixels, 5, 7), 0xFFFF0000u);
  EXPECT_EQ(Pixel(pixels, 6, 6), 0xFF00FF00u);
  EXPECT_EQ(Pixel(pixels, 4, 8), 0xFF0000FFu);
  EXPECT_EQ(Pixel(pixels, 7, 9), 0xFFFFFFFFu);
  // Column 3 lies left of the edge at 3.5, and column 8 right of the one at 7.5.
  EXPECT_EQ(Pixel(pixels, 3, 6), 0xFF000000u);
  EXPECT_EQ(Pixel(pixels, 8, 9), 0xFF000000u);
}

TEST_F(VideoTest, TexturesOutliveTheirDeviceAndDrawOnTheNextOne) {
  std::unique_ptr<plat::Texture> texture(device_->CreateTexture(1, 1, 1, plat::kFormatX8R8G8B8));
  const uint32_t texel = 0xFF3366CCu;
  texture->WriteLevel(0, &texel);
  device_->SetRenderState(plat::kRsLighting, 0);
  device_->SetTexture(0, texture.get());
  device_->BeginScene();
  DrawRect(0.0f, 0.0f, 8.0f, 8.0f, 0xFFFFFFFFu);  // uploaded into this device's context
  device_->EndScene();
  // Destroys the device that the texture was made by and drawn on, while the test still owns the
  // texture.
  Open(64, 48);  // a new device, as a change of screen mode makes
  // The new device starts from default states with nothing bound, so the lighting and the texture
  // are set again.
  device_->SetRenderState(plat::kRsLighting, 0);
  device_->SetTexture(0, texture.get());
  device_->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
  device_->BeginScene();
  DrawRect(0.0f, 0.0f, 8.0f, 8.0f, 0xFFFFFFFFu);
  device_->EndScene();
  EXPECT_EQ(Pixel(Pixels(), 4, 4), 0xFF3366CCu);
}

// Once uploaded, a texture's pixels are GL's: reads and locks, a reset and
// the next device all find them as they were written, alpha included.
TEST_F(VideoTest, UploadedTexturesGiveTheirPixelsBackToReadsLocksResetsAndTheNextDevice) {
  // Zero levels asks for the full chain: 4 by 2, 2 by 1 and 1 by 1, hence the count of 3 below.
  std::unique_ptr<plat::Texture> flat(device_->CreateTexture(4, 2, 0, plat::kFormatA8R8G8B8));
  std::unique_ptr<plat::CubeTexture> cube(device_->CreateCubeTexture(2, 1, plat::kFormatX8R8G8B8));
  ASSERT_NE(flat, nullptr);
  ASSERT_NE(cube, nullptr);
  ASSERT_EQ(flat->LevelCount(), 3u);
  // The expected contents, filled alongside the textures. A later change to a texture has to be
  // made here as well, or expectPixels fails.
  std::vector<std::vector<uint32_t>> levels(3), faces(6);
  for (uint32_t level = 0; level < 3; ++level) {
    for (uint32_t i = 0; i < flat->Width(level) * flat->Height(level); ++i) {
      // Gives each texel of a level its own value: level 0 starts at 0x10203040 and its texel 1 is
      // 0x11233547. A shifted row, a swapped level or an alpha forced to 0xFF would all show in
      // the comparison.
      levels[level].push_back(0x10203040u * (level + 1) + 0x01030507u * i);  // alphas other than 0xFF
    }
    ASSERT_TRUE(flat->WriteLevel(level, levels[level].data()));
  }
  for (uint32_t face = 0; face < 6; ++face) {
    for (uint32_t i = 0; i < 4; ++i) faces[face].push_back(0xFF000000u | (0x112233u * (face + 1) + i));
    ASSERT_TRUE(cube->WriteFace(static_cast<plat::CubeFace>(face), 0, faces[face].data()));
  }
  device_->SetRenderState(plat::kRsLighting, 0);
  // Draws the flat texture texel for pixel into the upper left corner.
  auto drawFlat = [&] {
    // Set on each call, because Reset and a new device turn lighting back on. The lambda reaches
    // the device through the fixture, so it also works after Open has replaced it.
    device_->SetRenderState(plat::kRsLighting, 0);
    device_->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
    device_->SetTexture(0, flat.get());
    device_->BeginScene();
    // Half a pixel up and left puts the edges between pixels: 4 by 2 texels cover 4 by 2 pixels,
    // and pixel (x, y) shows levels[0][y * 4 + x].
    DrawRect(-0.5f, -0.5f, 3.5f, 1.5f, 0xFFFFFFFFu);
    device_->EndScene();
    return Pixels();
  };
  // Compares the three levels and six faces with the expected copies. The trace names the step in
  // a failure message, since the same lines run after several of them.
  auto expectPixels = [&](const char* when) {
    SCOPED_TRACE(when);
    for (uint32_t level = 0; level < 3; ++level) {
      const uint32_t* pixels = flat->LevelPixels(level);
      ASSERT_NE(pixels, nullptr);
      EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + levels[level].size()), levels[level]) << "level " << level;
    }
    for (uint32_t face = 0; face < 6; ++face) {
      const uint32_t* pixels = cube->FacePixels(static_cast<plat::CubeFace>(face), 0);
      ASSERT_NE(pixels, nullptr);
      EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + 4), faces[face]) << "face " << face;
    }
  };
  // Both uploaded.
  device_->SetTexture(0, cube.get());
  device_->BeginScene();
  DrawRect(0.0f, 0.0f, 2.0f, 2.0f, 0xFFFFFFFFu);
  device_->EndScene();
  std::vector<uint32_t> shown = drawFlat();
  // The back buffer's format has no alpha and reads back as opaque, so the texel's own alpha is
  // replaced by 0xFF before the comparison.
  EXPECT_EQ(Pixel(shown, 1, 0), levels[0][1] | 0xFF000000u);
  expectPixels("after the upload");

  // A lock after the upload: the pixels to change, and the change is drawn.
  drawFlat();
  uint32_t* locked = flat->LockLevel(0);
  ASSERT_NE(locked, nullptr);
  // The lock has to hand out the current pixels and not an empty buffer, because the test changes
  // one texel and expects the other seven to stay.
  EXPECT_EQ(locked[5], levels[0][5]);
  // Writes the new value to the texture and to the expected copy in one step.
  locked[2] = levels[0][2] = 0xFF00FF00u;
  flat->UnlockLevel(0);
  shown = drawFlat();
  EXPECT_EQ(Pixel(shown, 2, 0), 0xFF00FF00u);
  EXPECT_EQ(Pixel(shown, 1, 1), levels[0][5] | 0xFF000000u);
  expectPixels("after a lock");

  // The same size as before, so what this tests is the texture's survival and not a change of the
  // picture.
  ASSERT_TRUE(device_->Reset(params_));
  drawFlat();
  expectPixels("after a reset");

  Open(160, 120);  // a new device, as a change of screen mode makes
  // Read before anything is drawn on the new device: the pixels must have come through the old
  // device's end, without a new upload to help.
  expectPixels("on the next device");
  shown = drawFlat();
  // Pixel (3, 1) is texel 1 * 4 + 3 = 7, the last of level 0.
  EXPECT_EQ(Pixel(shown, 3, 1), levels[0][7] | 0xFF000000u);
}

// Uploading a texture, or reading one back, between two draws binds it for
// a moment: the next draw still shows the texture set for it.
TEST_F(VideoTest, AnUploadOrReadBackBetweenDrawsLeavesTheSetTextureDrawn) {
  auto solid = [&](uint32_t argb) {
    plat::Texture* texture = device_->CreateTexture(1, 1, 1, plat::kFormatX8R8G8B8);
    texture->WriteLevel(0, &argb);
    return std::unique_ptr<plat::Texture>(texture);
  };
  std::unique_ptr<plat::Texture> shown = solid(0xFF3366CCu);
  std::unique_ptr<plat::Texture> other = solid(0xFF00FF00u);
  device_->SetRenderState(plat::kRsLighting, 0);
  device_->SetTexture(0, other.get());
  device_->BeginScene();
  // One pixel, far from the two probed later. What counts is that both textures have been uploaded
  // before the cases begin, so that the texture work in a case comes from its own step.
  DrawRect(100.0f, 100.0f, 101.0f, 101.0f, 0xFFFFFFFFu);  // uploads the other one
  device_->EndScene();
  device_->SetTexture(0, shown.get());
  device_->BeginScene();
  DrawRect(100.0f, 100.0f, 101.0f, 101.0f, 0xFFFFFFFFu);  // and this one, in the set stages
  device_->EndScene();
  // The two cases use different texels, so a colour left over from the first can't satisfy the
  // second.
  struct Case {
    const char* what;
    uint32_t texel;
    std::function<void()> between;
  } const cases[] = {
      {"an upload", 0xFF3366CCu, [&] { solid(0xFFFF0000u)->PreLoad(); }},
      {"a read-back", 0xFF224488u, [&] { EXPECT_EQ(other->LevelPixels(0)[0], 0xFF00FF00u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device_->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
    device_->BeginScene();
    // A texture written anew sets up its own stage alone at the next draw.
    shown->WriteLevel(0, &c.texel);
    DrawRect(0.0f, 0.0f, 4.0f, 4.0f, 0xFFFFFFFFu);
    // Runs between two draws of one scene. In the upload case the temporary texture is also
    // destroyed here, at the end of its statement, before the second draw is made.
    c.between();
    DrawRect(4.0f, 0.0f, 8.0f, 4.0f, 0xFFFFFFFFu);
    device_->EndScene();
    const std::vector<uint32_t> pixels = Pixels();
    // The left square was drawn before the step in between, the right one after it; both must show
    // the newly written texel.
    EXPECT_EQ(Pixel(pixels, 2, 2), c.texel);
    EXPECT_EQ(Pixel(pixels, 6, 2), c.texel);
  }
}

TEST_F(VideoTest, StagesCombineAsTheyAreSet) {
  std::unique_ptr<plat::Texture> texture(device_->CreateTexture(1, 1, 1, plat::kFormatA8R8G8B8));
  // Worked through with the vertex colour 0x204060: modulate gives red 0x40 * 0x20 / 255 = 8,
  // green 0x60 * 0x40 / 255 = 24 and blue 0x80 * 0x60 / 255 = 48, which is 0x081830. The 2x
  // operation doubles that to 0x103060.
  const uint32_t texel = 0x80406080u;
  texture->WriteLevel(0, &texel);
  device_->SetRenderState(plat::kRsLighting, 0);
  // The arguments stay the same for all cases; the operation and whether a texture is bound are
  // what vary. Argument 1 is the texture, so selecting it drops the vertex colour.
  device_->SetTextureStageState(0, plat::kTssColorArg1, plat::kTaTexture);
  device_->SetTextureStageState(0, plat::kTssColorArg2, plat::kTaDiffuse);
  struct Case {
    const char* name;
    bool bound;
    uint32_t op;
    uint32_t expected;  // colour channels only
  } cases[] = {
      {"unbound passes the vertex colour", false, plat::kTopModulate, 0x204060u},
      {"modulate", true, plat::kTopModulate, 0x081830u},
      {"modulate 2x", true, plat::kTopModulate2x, 0x103060u},
      {"select texture", true, plat::kTopSelectArg1, 0x406080u},
      {"disabled", true, plat::kTopDisable, 0x204060u},
  };
  for (const Case& c : cases) {
    device_->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
    device_->SetTexture(0, c.bound ? texture.get() : nullptr);
    device_->SetTextureStageState(0, plat::kTssColorOp, c.op);
    device_->BeginScene();
    DrawRect(0.0f, 0.0f, 16.0f, 16.0f, 0xFF204060u);
    device_->EndScene();
    uint32_t p = Pixel(Pixels(), 8, 8);
    // Blue, green and red in turn; alpha isn't compared. The tolerance of 2 leaves room for
    // rounding in the multiplication.
    for (int shift : {0, 8, 16}) {
      EXPECT_NEAR(Channel(p, shift), Channel(c.expected, shift), 2) << c.name;
    }
  }
}

TEST_F(VideoTest, CullModesFollowTheWindingOnScreen) {
  // (10,10) (50,10) (10,50) runs clockwise on screen; the reverse order runs
  // counter-clockwise. Projected triangles follow the same rule.
  struct Case {
    uint32_t cull;
    bool reversed;
    bool visible;
  } cases[] = {
      {plat::kCullCcw, false, true}, {plat::kCullCcw, true, false}, {plat::kCullCw, false, false},
      {plat::kCullCw, true, true},   {plat::kCullNone, true, true},
  };
  device_->SetRenderState(plat::kRsLighting, 0);
  // One unit is about 10.4 pixels here, so the world triangle has its corners near (49, 29), (111,
  // 29) and (49, 91), and the probe at (70, 50) lies well inside it.
  SetCamera(Vec3(0.0f, 0.0f, 10.0f), Vec3(0.0f, 0.0f, 0.0f));
  for (const Case& c : cases) {
    device_->SetRenderState(plat::kRsCullMode, c.cull);
    // Screen-space triangle.
    ScreenVertex screen[3] = {{10, 10, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0},
                              {50, 10, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0},
                              {10, 50, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0}};
    // World triangle: left-top, right-top, left-bottom as seen by the camera.
    ColorVertex world[3] = {
        {-3, 3, 0, 0xFFFFFFFFu, 0, 0, 0}, {3, 3, 0, 0xFFFFFFFFu, 0, 0, 0}, {-3, -3, 0, 0xFFFFFFFFu, 0, 0, 0}};
    // Swapping two corners reverses the winding but covers the same area, so the same probe pixel
    // serves both orders.
    if (c.reversed) {
      std::swap(screen[1], screen[2]);
      std::swap(world[1], world[2]);
    }
    device_->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
    device_->BeginScene();
    device_->SetVertexShader(kScreenFvf);
    device_->DrawPrimitiveUP(plat::kPrimTriangleList, 1, screen, sizeof(ScreenVertex));
    device_->EndScene();
    // Compares two truth values, so a triangle that shows when it should be culled fails just like
    // one that is missing.
    EXPECT_EQ(Pixel(Pixels(), 15, 15) == 0xFFFFFFFFu, c.visible) << "screen " << c.cull << c.reversed;
    device_->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
    device_->BeginScene();
    device_->SetVertexShader(kColorFvf);
    device_->DrawPrimitiveUP(plat::kPrimTriangleList, 1, world, sizeof(ColorVertex));
    device_->EndScene();
    EXPECT_EQ(Pixel(Pixels(), 70, 50) == 0xFFFFFFFFu, c.visible) << "world " << c.cull << c.reversed;
  }
}

TEST_F(VideoTest, LitTriangleTakesDiffuseAmbientAndSpecular) {
  SetCamera(Vec3(0.0f, 0.0f, 10.0f), Vec3(0.0f, 0.0f, 0.0f));
  plat::Light light;
  light.type = plat::kLightDirectional;
  light.diffuse = {0.5f, 0.5f, 0.5f, 0.0f};
  // The direction is the way the light travels. It runs against the normals, which point at the
  // camera along +z, so the diffuse term has its full strength.
  light.direction = Vec3(0.0f, 0.0f, -1.0f);  // straight at the triangle
  light.range = 1000.0f;
  device_->SetLight(0, light);
  device_->LightEnable(0, true);
  plat::Material material;
  // Red alone reflects the diffuse light: 1.0 * 0.5 of 255 is about 128. The ambient state adds
  // 0x20 = 32 to the three channels, so red comes to 160 and green and blue stay at 32.
  material.diffuse = {1.0f, 0.0f, 0.0f, 1.0f};
  material.ambient = {1.0f, 1.0f, 1.0f, 0.0f};
  device_->SetMaterial(material);
  device_->SetRenderState(plat::kRsAmbient, 0x00202020u);
  device_->SetRenderState(plat::kRsCullMode, plat::kCullNone);
  MeshVertex triangle[3] = {{-4, 4, 0, 0, 0, 1, 0, 0}, {4, 4, 0, 0, 0, 1, 0, 0}, {-4, -4, 0, 0, 0, 1, 0, 0}};
  device_->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
  device_->BeginScene();
  device_->SetVertexShader(kMeshFvf);
  ASSERT_TRUE(device_->DrawPrimitiveUP(plat::kPrimTriangleList, 1, triangle, sizeof(MeshVertex)));
  device_->EndScene();
  // The corners fall near (38, 18), (122, 18) and (38, 102). (65, 45) is inside; (120, 100) is
  // beyond the slanted edge and keeps the clear colour.
  uint32_t p = Pixel(Pixels(), 65, 45);
  EXPECT_NEAR(Channel(p, 16), 128 + 32, 2);
  EXPECT_NEAR(Channel(p, 8), 32, 2);
  EXPECT_NEAR(Channel(p, 0), 32, 2);
  EXPECT_EQ(Pixel(Pixels(), 120, 100), 0xFF000000u);

  // Turning the light away leaves the ambient term; lighting off gives white.
  light.direction = Vec3(0.0f, 0.0f, 1.0f);
  device_->SetLight(0, light);
  device_->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
  device_->BeginScene();
  // The same triangle by way of the indexed call. The index array is a temporary that lives until
  // the end of this statement, which is long enough for the call but no longer.
  device_->DrawIndexedPrimitiveUP(plat::kPrimTriangleList, 0, 3, 1, std::array<uint16_t, 3>{0, 1, 2}.data(), triangle,
                                  sizeof(MeshVertex));
  device_->EndScene();
  EXPECT_NEAR(Channel(Pixel(Pixels(), 65, 45), 16), 32, 2);
  device_->SetRenderState(plat::kRsLighting, 0);
  // No clear comes before this draw. The triangle lands at the depth already stored, and the
  // default less-or-equal comparison lets it replace the earlier one.
  device_->BeginScene();
  device_->DrawPrimitiveUP(plat::kPrimTriangleList, 1, triangle, sizeof(MeshVertex));
  device_->EndScene();
  EXPECT_EQ(Pixel(Pixels(), 65, 45), 0xFFFFFFFFu);
}

TEST_F(VideoTest, ScreenDepthSharesTheProjectedDepthScale) {
  SetCamera(Vec3(0.0f, 0.0f, 10.0f), Vec3(0.0f, 0.0f, 0.0f));
  device_->SetRenderState(plat::kRsLighting, 0);
  device_->SetRenderState(plat::kRsCullMode, plat::kCullNone);
  Matrix projection;
  device_->GetTransform(plat::kTransformProjection, &projection);
  // The depth of the world plane z = 0 seen from 10 away.
  Vec4 clip = Vec3Transform(Vec3(0.0f, 0.0f, -10.0f), projection);
  // The perspective divide gives the value the depth buffer holds for the plane. DrawRect's z is
  // used as it is, so the two can be compared directly.
  float depth = clip.z / clip.w;
  // At about 10.4 pixels a unit, 9 units reach some 94 pixels from the centre, past the 80 and 60
  // to the screen's edges, so the green quad lies behind both rectangles.
  ColorVertex quad[4] = {{-9, 9, 0, 0xFF00FF00u, 0, 0, 0},
                         {9, 9, 0, 0xFF00FF00u, 0, 0, 0},
                         {-9, -9, 0, 0xFF00FF00u, 0, 0, 0},
                         {9, -9, 0, 0xFF00FF00u, 0, 0, 0}};
  device_->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
  device_->BeginScene();
  device_->SetVertexShader(kColorFvf);
  device_->DrawPrimitiveUP(plat::kPrimTriangleStrip, 2, quad, sizeof(ColorVertex));
  DrawRect(0.0f, 0.0f, 40.0f, 40.0f, 0xFFFF0000u, depth - 0.001f);       // in front
  // Drawn last and still hidden: the probe inside it must stay green, which shows that the depth
  // test and not the drawing order decides.
  DrawRect(100.0f, 60.0f, 140.0f, 100.0f, 0xFF0000FFu, depth + 0.001f);  // behind
  device_->EndScene();
  std::vector<uint32_t> pixels = Pixels();
  EXPECT_EQ(Pixel(pixels, 20, 20), 0xFFFF0000u);
  EXPECT_EQ(Pixel(pixels, 120, 80), 0xFF00FF00u);
}

// Draws a scene of many small draws from memory: screen quads and world
// quads, each world quad with its own world matrix, blended.
void DrawManyQuads(Device* device) {
  // Sets the states it depends on, so two calls give the same scene. They stay set when it
  // returns, as does the last world matrix. The blending adds each colour, weighted by its alpha,
  // to what is there, so a lost or doubled quad changes the picture.
  device->SetRenderState(plat::kRsLighting, 0);
  device->SetRenderState(plat::kRsCullMode, plat::kCullNone);
  device->SetRenderState(plat::kRsAlphaBlendEnable, 1);
  device->SetRenderState(plat::kRsSrcBlend, plat::kBlendSrcAlpha);
  device->SetRenderState(plat::kRsDestBlend, plat::kBlendOne);
  device->BeginScene();
  for (int i = 0; i < 200; ++i) {
    float fi = static_cast<float>(i);
    Matrix world =
        MatrixMultiply(MatrixRotationZ(fi * 0.1f), MatrixTranslation(sinf(fi) * 5.0f, cosf(fi * 0.7f) * 4.0f, 0.0f));
    // A new matrix before each world quad: draws collected into one batch must keep the matrix
    // that was set when they were made.
    device->SetTransform(plat::kTransformWorld, world);
    // The alpha 0x40 adds about a quarter of the colour. i * 37 reaches 199 * 37 = 7363, or
    // 0x1CC3, so the colours vary in green and blue and red stays 0.
    uint32_t color = 0x40000000u | (static_cast<uint32_t>(i * 37) & 0xFFFFFFu);
    ColorVertex quad[4] = {
        {-1, 1, 0, color, 0, 0, 0}, {1, 1, 0, color, 0, 0, 0}, {-1, -1, 0, color, 0, 0, 0}, {1, -1, 0, color, 0, 0, 0}};
    device->SetVertexShader(kColorFvf);
    device->DrawPrimitiveUP(plat::kPrimTriangleStrip, 2, quad, sizeof(ColorVertex));
    // True for 0, 4, and so on to 196: 50 screen rectangles among the 200 world quads, 250 draws
    // in all. They split the world quads into 51 runs, so the vertex format comes in 101 runs.
    if (i % 4 == 0) {
      ScreenVertex rect[4] = {{fi * 0.7f, fi * 0.5f, 0.5f, 1, color, 0, 0, 0},
                              {fi * 0.7f + 12, fi * 0.5f, 0.5f, 1, color, 0, 0, 0},
                              {fi * 0.7f, fi * 0.5f + 9, 0.5f, 1, color, 0, 0, 0},
                              {fi * 0.7f + 12, fi * 0.5f + 9, 0.5f, 1, color, 0, 0, 0}};
      device->SetVertexShader(kScreenFvf);
      device->DrawPrimitiveUP(plat::kPrimTriangleStrip, 2, rect, sizeof(ScreenVertex));
    }
  }
  device->EndScene();
}

TEST_F(VideoTest, CollectedDrawsSurviveFormatsDecodedMeanwhile) {
  device_->SetRenderState(plat::kRsLighting, 0);
  device_->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
  device_->BeginScene();
  DrawRect(0.0f, 0.0f, 10.0f, 10.0f, 0xFFFF00FFu);  // collected, not yet drawn
  // Nine counts of texture coordinates by four extra fields make 36 formats to decode while the
  // rectangle is still waiting. The sizes are dropped; what matters is that the waiting draw still
  // has its own format when the scene ends.
  for (uint32_t tex = 0; tex <= 8; ++tex) {
    for (uint32_t extra : std::array<uint32_t, 4>{0u, plat::kFvfNormal, plat::kFvfDiffuse, plat::kFvfSpecular}) {
      plat::VertexSize(plat::kFvfXyz | extra | (tex << plat::kFvfTexCountShift));
    }
  }
  device_->EndScene();
  EXPECT_EQ(Pixel(Pixels(), 5, 5), 0xFFFF00FFu);
}

TEST_F(VideoTest, CollectedDrawsGiveTheSamePixelsAsSingleDraws) {
  SetCamera(Vec3(0.0f, 0.0f, 20.0f), Vec3(0.0f, 0.0f, 0.0f));
  device_->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
  // The count runs on over the device's life, so the test takes differences, starting after the
  // clear.
  uint64_t before = device_->GlDrawCount();
  DrawManyQuads(device_.get());
  uint64_t batchedDraws = device_->GlDrawCount() - before;
  std::vector<uint32_t> batched = Pixels();

  // Applies to this device, so the second pass sends the same calls one by one. The batched
  // picture has to be read before this, as the next clear wipes it.
  device_->SetBatchingEnabled(false);
  device_->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
  before = device_->GlDrawCount();
  DrawManyQuads(device_.get());
  uint64_t singleDraws = device_->GlDrawCount() - before;
  std::vector<uint32_t> single = Pixels();

  // 200 world quads and 50 screen rectangles. The collected pass needs about one draw for each of
  // the 101 runs of one format, and the limit of 110 leaves a little room.
  EXPECT_EQ(singleDraws, 250u);
  EXPECT_LT(batchedDraws, 110u);  // one per change of vertex format
  ASSERT_EQ(batched.size(), single.size());
  size_t differing = 0;
  for (size_t i = 0; i < batched.size(); ++i) differing += batched[i] != single[i] ? 1 : 0;
  EXPECT_EQ(differing, 0u);
  // Guards the comparison above, which two empty pictures would pass as well.
  int lit = 0;
  for (uint32_t p : single) lit += p != 0xFF000000u ? 1 : 0;
  EXPECT_GT(lit, 2000);
}

// Each level of a 16-texel texture in its own colour, drawn through all of
// them (linear magnification, minification and mip filter): level 0, the
// only one with red, shows exactly where the draw magnifies the texture,
// and no red at all where it is minified by two levels or more.
TEST_F(VideoTest, MipLevelsShowWhereTheTextureIsMinifiedAndLevelZeroWhereMagnified) {
  // Below level 0 the red channel is 0, so red alone tells whether level 0 had a part in a pixel,
  // even when linear filtering mixes two levels.
  const uint32_t levelColors[5] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF00FFFFu, 0xFF008080u};
  // Five levels are the full chain of 16, 8, 4, 2 and 1 texels a side.
  std::unique_ptr<plat::Texture> texture(device_->CreateTexture(16, 16, 5, plat::kFormatX8R8G8B8));
  ASSERT_NE(texture, nullptr);
  for (uint32_t level = 0; level < 5; ++level) {
    std::vector<uint32_t> texels(texture->Width(level) * texture->Height(level), levelColors[level]);
    ASSERT_TRUE(texture->WriteLevel(level, texels.data()));
  }
  // From 20 away a unit is about 5.2 pixels: the close quad, 8 units wide, spreads 16 texels over
  // some 42 pixels and is magnified.
  SetCamera(Vec3(0.0f, 0.0f, 20.0f), Vec3(0.0f, 0.0f, 0.0f));
  device_->SetRenderState(plat::kRsLighting, 0);
  device_->SetRenderState(plat::kRsCullMode, plat::kCullNone);
  device_->SetTexture(0, texture.get());
  for (plat::TextureStageState state : {plat::kTssMagFilter, plat::kTssMinFilter, plat::kTssMipFilter}) {
    device_->SetTextureStageState(0, state, plat::kFilterLinear);
  }
  // Reports a failed draw but returns from the lambda alone, so the probes after it still run.
  auto worldQuad = [this](Vec3 a, Vec3 b, Vec3 c, Vec3 d) {  // strip order, u and v from 0 to 1
    ColorVertex quad[4] = {{a.x, a.y, a.z, 0xFFFFFFFFu, 0, 0, 0},
                           {b.x, b.y, b.z, 0xFFFFFFFFu, 0, 1, 0},
                           {c.x, c.y, c.z, 0xFFFFFFFFu, 0, 0, 1},
                           {d.x, d.y, d.z, 0xFFFFFFFFu, 0, 1, 1}};
    device_->SetVertexShader(kColorFvf);
    ASSERT_TRUE(device_->DrawPrimitiveUP(plat::kPrimTriangleStrip, 2, quad, sizeof(ColorVertex)));
  };
  struct Probe {
    uint32_t x, y;
    bool levelZero;  // else minified: no red
  };
  // A quad of a quarter of the size puts 16 texels on 4 pixels, 4 texels a pixel, and log2(4) = 2
  // levels down is free of red. A glDraws of 0 means that the number of draws isn't checked for
  // that case.
  struct Case {
    const char* name;
    std::function<void()> draw;
    std::vector<Probe> probes;
    uint64_t glDraws = 0;  // of a collected run of quads, where it matters
  } cases[] = {
      {"screen quad of twice the texture's size", [&] { DrawRect(10, 10, 42, 42, 0xFFFFFFFFu); }, {{26, 26, true}}},
      {"screen quad of the texture's size", [&] { DrawRect(80, 10, 96, 26, 0xFFFFFFFFu); }, {{88, 18, true}}},
      {"screen quad of a quarter of its size", [&] { DrawRect(60, 10, 64, 14, 0xFFFFFFFFu); }, {{62, 12, false}}},
      {"small magnified and minified quads collected into one draw",
       [&] {
         // Minified between two magnified ones: sharing one draw must not give the middle quad
         // level 0, nor the outer two a smaller level.
         DrawRect(10, 60, 42, 92, 0xFFFFFFFFu);
         DrawRect(60, 60, 64, 64, 0xFFFFFFFFu);
         DrawRect(70, 60, 102, 92, 0xFFFFFFFFu);
       },
       {{26, 76, true}, {62, 62, false}, {86, 76, true}},
       1},
      {"large magnified quads around a minified one",
       [&] {
         // Here the outer quads are large, and the count of 3 requires that the minified quad
         // between them isn't merged with either.
         DrawRect(0, 0, 80, 120, 0xFFFFFFFFu);
         DrawRect(100, 10, 104, 14, 0xFFFFFFFFu);
         DrawRect(110, 20, 160, 120, 0xFFFFFFFFu);
       },
       {{40, 60, true}, {102, 12, false}, {135, 70, true}},
       3},
      {"world quad facing the camera close up",
       [&] { worldQuad(Vec3(-4, 4, 0), Vec3(4, 4, 0), Vec3(-4, -4, 0), Vec3(4, -4, 0)); },
       {{80, 60, true}}},
      {"world quad facing the camera far off",
       [&] { worldQuad(Vec3(-1, 1, -80), Vec3(1, 1, -80), Vec3(-1, -1, -80), Vec3(1, -1, -80)); },
       {{80, 60, false}}},
      {"ground from behind the camera to far ahead",
       [&] { worldQuad(Vec3(-10, -2, 40), Vec3(10, -2, 40), Vec3(-10, -2, -80), Vec3(10, -2, -80)); },
       {{80, 115, true}, {80, 63, false}}},
  };
  for (const Case& c : cases) {
    device_->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
    ASSERT_TRUE(device_->BeginScene());
    // Read once the scene is open and compared after EndScene, so that draws still collected when
    // c.draw() returns are counted too.
    const uint64_t drawsBefore = device_->GlDrawCount();
    c.draw();
    ASSERT_TRUE(device_->EndScene());
    // Large magnified quads keep their cheaper filter in draws of their own;
    // small ones share one draw with the minified quad and its mip filter.
    if (c.glDraws != 0) {
      EXPECT_EQ(device_->GlDrawCount() - drawsBefore, c.glDraws) << c.name;
    }
    const std::vector<uint32_t> pixels = Pixels();
    for (const Probe& probe : c.probes) {
      const uint32_t p = Pixel(pixels, probe.x, probe.y);
      if (probe.levelZero) {
        EXPECT_EQ(p, levelColors[0]) << c.name << " at " << probe.x << "," << probe.y;
      } else {
        // The black background has no red either, so a quad that was not drawn would pass the next
        // check without this one.
        EXPECT_NE(p, 0xFF000000u) << c.name << " at " << probe.x << "," << probe.y << " not drawn";
        EXPECT_EQ(Channel(p, 16), 0) << c.name << " at " << probe.x << "," << probe.y;
      }
    }
  }
}

TEST_F(VideoTest, ReflectionVectorPicksTheCubeFaceFacingIt) {
  std::unique_ptr<plat::CubeTexture> cube(device_->CreateCubeTexture(8, 1, plat::kFormatX8R8G8B8));
  ASSERT_NE(cube, nullptr);
  // In the order of the face numbers: +X, -X, +Y, -Y, +Z, -Z. The opposite faces are a bright and
  // a dark shade of one colour, so a flipped sign shows as well as a wrong axis.
  const uint32_t faceColors[6] = {0xFFFF0000u, 0xFF800000u, 0xFF00FF00u, 0xFF008000u, 0xFF0000FFu, 0xFF000080u};
  for (uint32_t face = 0; face < 6; ++face) {
    std::vector<uint32_t> pixels(64, faceColors[face]);
    // This face is split, blue on the left and yellow on the right, to show that the picture
    // inside a face isn't mirrored.
    if (face == plat::kCubeFacePositiveZ) {
      for (int y = 0; y < 8; ++y) {
        for (int x = 4; x < 8; ++x) pixels[y * 8 + x] = 0xFFFFFF00u;  // right half
      }
    }
    ASSERT_TRUE(cube->WriteFace(static_cast<plat::CubeFace>(face), 0, pixels.data()));
  }
  SetCamera(Vec3(0.0f, 0.0f, 5.0f), Vec3(0.0f, 0.0f, 0.0f));
  device_->SetRenderState(plat::kRsLighting, 0);
  device_->SetRenderState(plat::kRsCullMode, plat::kCullNone);
  device_->SetTexture(0, cube.get());
  // The coordinates come from the view direction and the normal, not from the vertices, whose u
  // and v are 0. Three components have to reach the cube lookup, which the next line asks for.
  device_->SetTextureStageState(0, plat::kTssTexCoordIndex, plat::kTciCameraSpaceReflectionVector);
  device_->SetTextureStageState(0, plat::kTssTextureTransformFlags, plat::kTtffCount3);
  device_->SetTextureStageState(0, plat::kTssColorOp, plat::kTopSelectArg1);
  // One over the square root of 2, so that two such components make a unit normal tilted by 45
  // degrees. At the centre the view runs along (0, 0, -1); reflected about (s, 0, s) it becomes
  // (1, 0, 0), which picks the +X face.
  const float s = 0.70710677f;
  struct Case {
    Vec3 normal;
    uint32_t centre;  // the face seen at the centre of the screen
  } cases[] = {
      {Vec3(0, 0, 1), 0xFFFFFF00u},   // +Z, its right half (u > 0.5 just right of centre)
      {Vec3(s, 0, s), 0xFFFF0000u},   // +X
      {Vec3(-s, 0, s), 0xFF800000u},  // -X
      {Vec3(0, s, s), 0xFF00FF00u},   // +Y
      {Vec3(0, -s, s), 0xFF008000u},  // -Y
  };
  for (const Case& c : cases) {
    MeshVertex quad[4];
    const float corners[4][2] = {{-3, 3}, {3, 3}, {-3, -3}, {3, -3}};
    for (int i = 0; i < 4; ++i) quad[i] = {corners[i][0], corners[i][1], 0, c.normal.x, c.normal.y, c.normal.z, 0, 0};
    device_->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
    device_->BeginScene();
    device_->SetVertexShader(kMeshFvf);
    device_->DrawPrimitiveUP(plat::kPrimTriangleStrip, 2, quad, sizeof(MeshVertex));
    device_->EndScene();
    std::vector<uint32_t> pixels = Pixels();
    // Two pixels right of the centre rather than on it, because the +Z face changes colour exactly
    // at its middle.
    EXPECT_EQ(Pixel(pixels, 82, 60), c.centre) << c.normal.x << "," << c.normal.y;
  }
  // The left half of the +Z face shows left of the centre.
  MeshVertex quad[4] = {
      {-3, 3, 0, 0, 0, 1, 0, 0}, {3, 3, 0, 0, 0, 1, 0, 0}, {-3, -3, 0, 0, 0, 1, 0, 0}, {3, -3, 0, 0, 0, 1, 0, 0}};
  // Drawn over the last case's quad without a clear; the equal depth passes the less-or-equal
  // test. The vertex format is still the one set in the loop.
  device_->BeginScene();
  device_->DrawPrimitiveUP(plat::kPrimTriangleStrip, 2, quad, sizeof(MeshVertex));
  device_->EndScene();
  EXPECT_EQ(Pixel(Pixels(), 70, 60), 0xFF0000FFu);
}

TEST_F(VideoTest, LossRefusesPresentAndResetUntilRestoredThenResetRestoresDefaults) {
  // Three states are moved off their defaults first, so the checks after the reset can tell
  // restored values from untouched ones.
  device_->SetRenderState(plat::kRsCullMode, plat::kCullNone);
  device_->SetRenderState(plat::kRsAlphaBlendEnable, 1);
  device_->SetTextureStageState(0, plat::kTssColorOp, plat::kTopModulate2x);
  EXPECT_EQ(device_->TestCooperativeLevel(), plat::CooperativeLevel::kOk);
  device_->SimulateLoss(true);
  EXPECT_EQ(device_->TestCooperativeLevel(), plat::CooperativeLevel::kLost);
  EXPECT_FALSE(device_->Present());
  EXPECT_FALSE(device_->Reset(params_));
  // The end of the loss isn't enough: the device reports kNotReset and goes on refusing to present
  // until a reset succeeds.
  device_->SimulateLoss(false);
  EXPECT_EQ(device_->TestCooperativeLevel(), plat::CooperativeLevel::kNotReset);
  EXPECT_FALSE(device_->Present());
  // A reset may change the size. The last pixel of the new picture, (63, 47), is checked below,
  // and Pixels compares the reported size with the device's.
  params_.backBufferWidth = 64;
  params_.backBufferHeight = 48;
  ASSERT_TRUE(device_->Reset(params_));
  EXPECT_EQ(device_->TestCooperativeLevel(), plat::CooperativeLevel::kOk);
  EXPECT_EQ(device_->BackBufferWidth(), 64u);
  // From here to the address mode these are the defaults a reset brings back, the ones a new
  // device's user can count on. Texture stage 1 reads coordinate set 1, not set 0.
  EXPECT_EQ(device_->GetRenderState(plat::kRsCullMode), plat::kCullCcw);
  EXPECT_EQ(device_->GetRenderState(plat::kRsAlphaBlendEnable), 0u);
  EXPECT_EQ(device_->GetRenderState(plat::kRsSrcBlend), plat::kBlendOne);
  EXPECT_EQ(device_->GetRenderState(plat::kRsDestBlend), plat::kBlendZero);
  EXPECT_EQ(device_->GetRenderState(plat::kRsZFunc), plat::kCmpLessEqual);
  EXPECT_EQ(device_->GetTextureStageState(0, plat::kTssColorOp), plat::kTopModulate);
  EXPECT_EQ(device_->GetTextureStageState(1, plat::kTssTexCoordIndex), 1u);
  EXPECT_EQ(device_->GetTextureStageState(0, plat::kTssAddressU), plat::kAddressWrap);
  device_->Clear(plat::kClearTarget, 0xFF123456u, 1.0f, 0);
  EXPECT_EQ(Pixel(Pixels(), 63, 47), 0xFF123456u);
  EXPECT_TRUE(device_->Present());
}

TEST_F(VideoTest, DrawsThatCannotBeMadeFail) {
  device_->SetVertexShader(kColorFvf);
  ColorVertex v[3] = {};
  EXPECT_FALSE(device_->DrawPrimitiveUP(plat::kPrimTriangleList, 1, v, sizeof v[0]));  // outside a scene
  device_->BeginScene();
  EXPECT_FALSE(device_->DrawPrimitive(plat::kPrimLineList, 0, 1));  // no stream
  std::unique_ptr<plat::VertexBuffer> buffer(device_->CreateVertexBuffer(4 * sizeof(ColorVertex), kColorFvf));
  ASSERT_NE(buffer, nullptr);
  EXPECT_NE(buffer->Lock(), nullptr);
  buffer->Unlock();
  device_->SetStreamSource(0, buffer.get(), sizeof(ColorVertex));
  // Two lines take vertices 0 to 3, exactly what the buffer holds. Starting at vertex 1 they would
  // need vertex 4, so the next call has to refuse.
  EXPECT_TRUE(device_->DrawPrimitive(plat::kPrimLineList, 0, 2));
  EXPECT_FALSE(device_->DrawPrimitive(plat::kPrimLineList, 1, 2));  // past the end
  buffer.reset();                                                   // unbinds itself
  EXPECT_FALSE(device_->DrawPrimitive(plat::kPrimLineList, 0, 1));
  const uint16_t indices[3] = {0, 1, 7};
  // The call declares 3 vertices, so index 7 lies outside them. The whole draw is refused, not
  // just the bad corner.
  EXPECT_FALSE(device_->DrawIndexedPrimitiveUP(plat::kPrimTriangleList, 0, 3, 1, indices, v, sizeof v[0]));
  device_->SetVertexShader(0x1000);
  EXPECT_FALSE(device_->DrawPrimitiveUP(plat::kPrimTriangleList, 1, v, sizeof v[0]));
  device_->EndScene();
  // These sizes equal sizeof for the three vertex structs above: 16 + 8 + 8, 12 + 8 + 8 and 12 +
  // 12 + 8 bytes.
  EXPECT_EQ(plat::VertexSize(0x1C4), 32u);
  EXPECT_EQ(plat::VertexSize(0x1C2), 28u);
  EXPECT_EQ(plat::VertexSize(0x112), 32u);
}

// Logic without drawing: every call answers as it does when drawn, refusals
// included, while no pixel changes; a draw collected before the switch is
// still drawn, and drawing comes back when it is turned off.
TEST_F(VideoTest, SkippedDrawWorkAnswersEveryCallAndLeavesThePictureAlone) {
  // The switch is a free function, not a setting of this device. A failed ASSERT leaves the test
  // early, so a destructor turns drawing back on for the tests that run after it.
  struct DrawAgain {
    ~DrawAgain() { plat::SkipDrawWork(false); }
  } drawAgain;
  device_->SetRenderState(plat::kRsLighting, 0);
  ASSERT_TRUE(device_->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0));
  ASSERT_TRUE(device_->BeginScene());
  DrawRect(0.0f, 0.0f, 10.0f, 10.0f, 0xFF00FF00u);  // collected, not yet drawn
  plat::SkipDrawWork(true);
  EXPECT_TRUE(plat::DrawWorkSkipped());
  // Taken after the switch: none of the calls from here to the Present may raise it, though
  // several of them report success.
  const uint64_t draws = device_->GlDrawCount();
  DrawRect(20.0f, 20.0f, 60.0f, 60.0f, 0xFFFF0000u);
  ScreenVertex v[4] = {};
  const uint16_t indices[3] = {0, 1, 7};
  // Index 7 is outside the 4 vertices given, so this must fail even though nothing would be drawn.
  // Index 3 in the next list is the highest one allowed.
  EXPECT_FALSE(device_->DrawIndexedPrimitiveUP(plat::kPrimTriangleList, 0, 4, 1, indices, v, sizeof v[0]));
  const uint16_t inside[3] = {0, 1, 3};
  EXPECT_TRUE(device_->DrawIndexedPrimitiveUP(plat::kPrimTriangleList, 0, 4, 1, inside, v, sizeof v[0]));
  EXPECT_FALSE(device_->DrawPrimitiveUP(plat::kPrimTriangleList, 1, v, 4));  // stride below the format's
  EXPECT_FALSE(device_->DrawPrimitive(plat::kPrimLineList, 0, 1));           // no stream
  ASSERT_TRUE(device_->EndScene());
  EXPECT_FALSE(device_->DrawPrimitiveUP(plat::kPrimTriangleList, 1, v, sizeof v[0]));  // outside a scene
  EXPECT_TRUE(device_->Clear(plat::kClearTarget, 0xFFFFFFFFu, 1.0f, 0));
  // A clear with no flags is refused while drawing is skipped, whereas the white clear before it
  // reports success and leaves the pixels alone.
  EXPECT_FALSE(device_->Clear(0, 0xFFFFFFFFu, 1.0f, 0));
  EXPECT_TRUE(device_->Present());
  EXPECT_EQ(device_->GlDrawCount(), draws);
  std::vector<uint32_t> pixels = Pixels();
  // Green was collected before the switch and must be there. The red rectangle at (40, 40) and the
  // white clear at (100, 100) must not.
  EXPECT_EQ(Pixel(pixels, 5, 5), 0xFF00FF00u);
  EXPECT_EQ(Pixel(pixels, 40, 40), 0xFF000000u);
  EXPECT_EQ(Pixel(pixels, 100, 100), 0xFF000000u);

  plat::SkipDrawWork(false);
  ASSERT_TRUE(device_->BeginScene());
  DrawRect(20.0f, 20.0f, 60.0f, 60.0f, 0xFFFF0000u);
  ASSERT_TRUE(device_->EndScene());
  EXPECT_EQ(Pixel(Pixels(), 40, 40), 0xFFFF0000u);
}

TEST_F(VideoTest, IndexedDrawsReachTheirVerticesAnywhereInTheArray) {
  // A subset that uses vertices 3 to 6 of seven, as a mesh's second subset does.
  device_->SetRenderState(plat::kRsLighting, 0);
  ScreenVertex v[7] = {};
  const float corners[4][2] = {{20, 20}, {60, 20}, {20, 60}, {60, 60}};
  // Vertices 0 to 2 stay zero. If the indices were taken relative to the first used vertex, or the
  // wrong part of the array were sent, the square would come out in the wrong place.
  for (int i = 0; i < 4; ++i) v[3 + i] = {corners[i][0], corners[i][1], 0.5f, 1.0f, 0xFF00FFFFu, 0, 0, 0};
  // Indices count from the start of the array, so 3 means v[3]. Both triangles run clockwise on
  // screen and pass the default cull mode.
  const uint16_t indices[6] = {3, 4, 5, 5, 4, 6};
  device_->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
  device_->BeginScene();
  device_->SetVertexShader(kScreenFvf);
  // The 3 and the 4 name the range the indices stay in: first vertex 3, four vertices, so 3 to 6.
  // The 2 is the number of triangles.
  ASSERT_TRUE(device_->DrawIndexedPrimitiveUP(plat::kPrimTriangleList, 3, 4, 2, indices, v, sizeof v[0]));
  device_->EndScene();
  std::vector<uint32_t> pixels = Pixels();
  // One probe in each triangle: the shared diagonal runs where x + y = 80, with (21, 21) on one
  // side and (58, 58) on the other.
  EXPECT_EQ(Pixel(pixels, 21, 21), 0xFF00FFFFu);
  EXPECT_EQ(Pixel(pixels, 58, 58), 0xFF00FFFFu);
  EXPECT_EQ(Pixel(pixels, 10, 10), 0xFF000000u);
}

TEST_F(VideoTest, StreamDrawsAndSpecularAdd) {
  // Lines from a buffer, and a screen quad whose specular colour adds to its
  // diffuse colour while specular is on.
  std::unique_ptr<plat::VertexBuffer> buffer(device_->CreateVertexBuffer(2 * sizeof(ScreenVertex), kScreenFvf));
  // The vertices are written straight into the locked buffer, so the pointer is used up to Unlock
  // and not after it.
  auto* lines = static_cast<ScreenVertex*>(buffer->Lock());
  // y = 100 is the centre of row 100, so the line fills that row and leaves row 99 black.
  lines[0] = {0.0f, 100.0f, 0.5f, 1.0f, 0xFF00FF00u, 0, 0, 0};
  lines[1] = {160.0f, 100.0f, 0.5f, 1.0f, 0xFF00FF00u, 0, 0, 0};
  buffer->Unlock();
  device_->SetRenderState(plat::kRsLighting, 0);
  device_->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
  device_->BeginScene();
  device_->SetVertexShader(kScreenFvf);
  device_->SetStreamSource(0, buffer.get(), sizeof(ScreenVertex));
  ASSERT_TRUE(device_->DrawPrimitive(plat::kPrimLineList, 0, 1));
  // Diffuse 0x400000 and specular 0x002000 touch different channels, so their sum 0x402000 shows
  // both parts exactly.
  ScreenVertex quad[4] = {{0, 0, 0.5f, 1, 0xFF400000u, 0xFF002000u, 0, 0},
                          {20, 0, 0.5f, 1, 0xFF400000u, 0xFF002000u, 0, 0},
                          {0, 20, 0.5f, 1, 0xFF400000u, 0xFF002000u, 0, 0},
                          {20, 20, 0.5f, 1, 0xFF400000u, 0xFF002000u, 0, 0}};
  device_->SetRenderState(plat::kRsSpecularEnable, 1);
  device_->DrawPrimitiveUP(plat::kPrimTriangleStrip, 2, quad, sizeof(ScreenVertex));
  device_->EndScene();
  std::vector<uint32_t> pixels = Pixels();
  EXPECT_EQ(Pixel(pixels, 80, 100), 0xFF00FF00u);
  EXPECT_EQ(Pixel(pixels, 80, 99), 0xFF000000u);
  EXPECT_EQ(Pixel(pixels, 10, 10), 0xFF402000u);
}

TEST_F(VideoTest, PresentScalesToTheWindowThroughTheGammaRamp) {
  // Has to be on before a present whose picture ReadPresentedPicture is to return.
  device_->CapturePresents(true);
  device_->Clear(plat::kClearTarget, 0xFFFFFFFFu, 1.0f, 0);
  device_->SetRenderState(plat::kRsLighting, 0);
  device_->BeginScene();
  DrawRect(0.0f, 0.0f, 80.0f, 120.0f, 0xFF80C040u);  // left half
  device_->EndScene();
  struct Case {
    // Ramp entries are 16 bits wide: 255 * 257 = 65535 is full scale, so a step of 257 changes
    // nothing. With a step of 128 the channel 0x80 becomes 128 * 128 / 257, about 64 or 0x40; with
    // 255 white becomes 65025 / 257, about 253 or 0xFD.
    uint16_t step;  // ramp[i] = i * step
    uint32_t left, right;
  } cases[] = {
      {257, 0xFF80C040u, 0xFFFFFFFFu},  // the identity: copied as it is
      {128, 0xFF406020u, 0xFF7F7F7Fu},
      {255, 0xFF7FBF3Fu, 0xFFFDFDFDu},  // the game's neutral brightness
  };
  for (const Case& c : cases) {
    plat::GammaRamp ramp;
    for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<uint16_t>(i * c.step);
    device_->SetGammaRamp(ramp);
    ASSERT_TRUE(device_->Present());
    std::vector<uint32_t> picture;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(device_->ReadPresentedPicture(&picture, &w, &h));
    ASSERT_EQ(w, 640u);  // the window; the back buffer is 160 by 120
    ASSERT_EQ(h, 480u);
    // The back buffer isn't the window's size, so presents go through a scaled copy whatever the
    // ramp is.
    EXPECT_FALSE(device_->DrawsIntoWindow());
    for (int shift : {0, 8, 16}) {
      // The picture is enlarged four times: column 100 comes from column 25, in the coloured left
      // half, and column 500 from column 125, in the white right half.
      EXPECT_NEAR(Channel(picture[200 * w + 100], shift), Channel(c.left, shift), 1) << c.step;
      EXPECT_NEAR(Channel(picture[200 * w + 500], shift), Channel(c.right, shift), 1) << c.step;
    }
    // The back buffer itself is untouched by the ramp.
    EXPECT_EQ(Pixel(Pixels(), 10, 10), 0xFF80C040u);
  }
}

// Frames drawn straight into a window of the back buffer's size (the test
// window is 640 by 480) against frames drawn into the back buffer's own
// framebuffer, which the present copies.
class WindowDrawingTest : public VideoTest {
 protected:
  // Replaces the base SetUp instead of calling it, because that one would open a 160 by 120
  // device, which can't draw into the 640 by 480 window.
  void SetUp() override {
    ASSERT_TRUE(harness::OpenTestWindow());
    Open(640, 480);
  }
  void TearDown() override {
    // The fault settings are not part of the device, so they are put back to their defaults here;
    // otherwise the next test would run with them.
    plat::SetGraphicsTestFaults(plat::GraphicsTestFaults{});
    VideoTest::TearDown();
  }

  // A device whose frames after its first present go into the window or not.
  void OpenDrawingIntoWindow(bool intoWindow) {
    // A swap that is said to lose the picture keeps the device on its own framebuffer. The setting
    // has to be in place before the present, since that is where the way is chosen. A new device
    // starts outside the window in both cases.
    plat::GraphicsTestFaults faults;
    faults.swapLosesPicture = !intoWindow;
    plat::SetGraphicsTestFaults(faults);
    Open(640, 480);
    ASSERT_FALSE(device_->DrawsIntoWindow());  // decided at a present
    ASSERT_TRUE(device_->Present());
    ASSERT_EQ(device_->DrawsIntoWindow(), intoWindow);
  }

  // Changes the setting under the current device, which takes it up at its next present. Starting
  // from a new struct leaves the other settings at their defaults.
  void SetLosesPicture(bool loses) {
    plat::GraphicsTestFaults faults;
    faults.swapLosesPicture = loses;
    plat::SetGraphicsTestFaults(faults);
  }

  // What depends on the row order: rectangles with their edges on pixel
  // edges and through pixel centres, interpolated colours and texels,
  // projected triangles of both windings under each cull mode, a lit
  // triangle, lines, and a clear and a draw in a viewport off the centre.
  std::vector<uint32_t> DrawRowOrderScene() {
    // Lives for this call only, so it is taken off its stage again before the function returns.
    // The scene relies on the default states of a new device; a second call on the same device
    // would start from the lights, blending inputs and cull mode the first one left.
    std::unique_ptr<plat::Texture> texture(device_->CreateTexture(2, 2, 1, plat::kFormatX8R8G8B8));
    const uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    texture->WriteLevel(0, texels);
    device_->Clear(plat::kClearTarget | plat::kClearZBuffer | plat::kClearStencil, 0xFF102030u, 1.0f, 0);
    device_->SetRenderState(plat::kRsLighting, 0);
    device_->BeginScene();
    DrawRect(10.0f, 0.0f, 30.0f, 40.0f, 0xFFFF0000u);  // edges through pixel centres, the top row among them
    // Covers columns 4 to 7 and rows 46 to 479. With the rectangle above it, which starts in row
    // 0, both ends of the row order are touched.
    DrawRect(3.5f, 45.5f, 7.5f, 479.5f, 0xFF00FF00u);  // edges on pixel edges down to the last row
    DrawRect(600.0f, 470.0f, 640.0f, 480.0f, 0xFF0000FFu);
    ScreenVertex shaded[4] = {{40, 10, 0.5f, 1, 0xFFFF0000u, 0, 0, 0},
                              {140, 10, 0.5f, 1, 0xFF00FF00u, 0, 0, 0},
                              {40, 90, 0.5f, 1, 0xFF0000FFu, 0, 0, 0},
                              {140, 90, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0}};
    device_->DrawPrimitiveUP(plat::kPrimTriangleStrip, 2, shaded, sizeof(ScreenVertex));
    device_->SetTexture(0, texture.get());
    device_->SetTextureStageState(0, plat::kTssMagFilter, plat::kFilterLinear);
    DrawRect(150.0f, 10.0f, 181.0f, 47.0f, 0xFFFFFFFFu);
    device_->SetTexture(0, nullptr);
    device_->EndScene();

    SetCamera(Vec3(0.0f, 0.0f, 10.0f), Vec3(0.0f, 0.0f, 0.0f));
    device_->BeginScene();
    for (uint32_t cull : {plat::kCullCcw, plat::kCullCw, plat::kCullNone}) {
      device_->SetRenderState(plat::kRsCullMode, cull);
      // Gives each cull mode a column of its own. As the probes in the test below show, the screen
      // triangles start at 200 for counter-clockwise culling (x = 0), at 160 for clockwise (x =
      // -2) and at 120 for none (x = -4).
      const float x = static_cast<float>(cull) * 2.0f - 6.0f;
      ColorVertex clockwise[3] = {
          {x, 4, 0, 0xFFFFFF00u, 0, 0, 0}, {x + 1.5f, 4, 0, 0xFFFF00FFu, 0, 0, 0}, {x, 2, 0, 0xFF00FFFFu, 0, 0, 0}};
      ColorVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
      // Moves the reversed triangles from rows 4 to 2 down to 1 to -1 in world units, so the two
      // windings don't cover each other.
      for (ColorVertex& v : counter) v.y -= 3.0f;
      device_->SetVertexShader(kColorFvf);
      device_->DrawPrimitiveUP(plat::kPrimTriangleList, 1, clockwise, sizeof(ColorVertex));
      device_->DrawPrimitiveUP(plat::kPrimTriangleList, 1, counter, sizeof(ColorVertex));
      ScreenVertex screen[3] = {{200.0f + x * 20.0f, 300, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0},
                                {230.0f + x * 20.0f, 300, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0},
                                {200.0f + x * 20.0f, 340, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0}};
      device_->SetVertexShader(kScreenFvf);
      device_->DrawPrimitiveUP(plat::kPrimTriangleList, 1, screen, sizeof(ScreenVertex));
    }
    device_->SetRenderState(plat::kRsCullMode, plat::kCullNone);
    ColorVertex lines[4] = {{-6, -4, 0, 0xFFFFFFFFu, 0, 0, 0},
                            {6, -3, 0, 0xFFFF8000u, 0, 0, 0},
                            {-5, -4.5f, 0, 0xFF00FF80u, 0, 0, 0},
                            {-4, 4.5f, 0, 0xFF8000FFu, 0, 0, 0}};
    device_->SetVertexShader(kColorFvf);
    device_->DrawPrimitiveUP(plat::kPrimLineList, 2, lines, sizeof(ColorVertex));
    plat::Light light;
    light.type = plat::kLightDirectional;
    light.diffuse = {0.8f, 0.7f, 0.5f, 0.0f};
    light.specular = {1.0f, 1.0f, 1.0f, 0.0f};
    // Slanted in x and y, with uneven normals in the mesh below, so a vertical flip in the
    // lighting would change the shading.
    light.direction = Vec3(0.3f, -0.4f, -1.0f);
    device_->SetLight(0, light);
    device_->LightEnable(0, true);
    plat::Material material;
    material.diffuse = {1.0f, 0.6f, 0.2f, 1.0f};
    material.ambient = {1.0f, 1.0f, 1.0f, 0.0f};
    material.specular = {0.7f, 0.7f, 0.7f, 0.0f};
    material.power = 30.0f;
    device_->SetMaterial(material);
    // Lighting is on for the mesh triangle alone; the triangle in the viewport brings its own
    // colours.
    device_->SetRenderState(plat::kRsLighting, 1);
    device_->SetRenderState(plat::kRsSpecularEnable, 1);
    device_->SetRenderState(plat::kRsAmbient, 0x00202020u);
    MeshVertex lit[3] = {
        {1, 4, -1, -0.3f, 0.2f, 1, 0, 0}, {6, 3, 0, 0.4f, 0.3f, 1, 0, 0}, {2, -1, 1, 0, -0.5f, 1, 0, 0}};
    device_->SetVertexShader(kMeshFvf);
    device_->DrawPrimitiveUP(plat::kPrimTriangleList, 1, lit, sizeof(MeshVertex));
    device_->SetRenderState(plat::kRsLighting, 0);
    device_->EndScene();

    // Covers columns 420 to 569 and rows 330 to 419. Counted from the bottom instead, the same
    // numbers would give rows 60 to 149, so a mistaken row order can't go unseen.
    device_->SetViewport(plat::Viewport{420, 330, 150, 90, 0.0f, 1.0f});
    device_->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF605040u, 1.0f, 0);
    device_->BeginScene();
    ColorVertex inViewport[3] = {
        {-3, 3, 0, 0xFFFFFFFFu, 0, 0, 0}, {9, 2, 0, 0xFF00FF00u, 0, 0, 0}, {-3, -9, 0, 0xFFFF0000u, 0, 0, 0}};
    device_->SetVertexShader(kColorFvf);
    device_->DrawPrimitiveUP(plat::kPrimTriangleList, 1, inViewport, sizeof(ColorVertex));
    DrawRect(0.0f, 440.0f, 640.0f, 448.0f, 0xFF808080u);  // screen vertices ignore the viewport
    device_->EndScene();
    // The full viewport is restored because a clear is limited to the viewport, and the caller
    // goes on using the device.
    device_->SetViewport(plat::Viewport{0, 0, 640, 480, 0.0f, 1.0f});
    return Pixels();
  }

  // Returns the picture as shown in the window, after the ramp, where Pixels returns the back
  // buffer. Capturing must have been turned on before the present.
  std::vector<uint32_t> Presented() {
    std::vector<uint32_t> picture;
    uint32_t w = 0, h = 0;
    EXPECT_TRUE(device_->ReadPresentedPicture(&picture, &w, &h));
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    return picture;
  }
};

TEST_F(WindowDrawingTest, BothWaysDrawTheSamePixelsAndShowThemAlike) {
  // Indexed by the way of drawing: 0 for the device's own framebuffer, 1 for the window.
  std::vector<uint32_t> drawn[2], shown[2];
  for (bool intoWindow : {false, true}) {
    SCOPED_TRACE(intoWindow);
    // Makes a new device for each pass, so both scenes start from the same default states.
    OpenDrawingIntoWindow(intoWindow);
    // The scene is read back before the present, and the shown picture after it, so a difference
    // can be traced to the drawing or to the copy.
    drawn[intoWindow] = DrawRowOrderScene();
    device_->CapturePresents(true);
    ASSERT_TRUE(device_->Present());
    shown[intoWindow] = Presented();
  }
  size_t differing = 0;
  for (size_t i = 0; i < drawn[0].size(); ++i) differing += drawn[0][i] != drawn[1][i] ? 1 : 0;
  EXPECT_EQ(differing, 0u);
  EXPECT_TRUE(shown[0] == shown[1]);
  // No gamma ramp has been set, so what is shown must equal what was drawn, bit for bit.
  EXPECT_TRUE(shown[1] == drawn[1]);
  // The scene is what it should be: the culled faces are missing, the rest is there.
  const std::vector<uint32_t>& p = drawn[1];
  EXPECT_EQ(Pixel(p, 10, 0), 0xFFFF0000u);
  EXPECT_EQ(Pixel(p, 29, 39), 0xFFFF0000u);
  EXPECT_EQ(Pixel(p, 30, 39), 0xFF102030u);
  EXPECT_EQ(Pixel(p, 4, 479), 0xFF00FF00u);
  EXPECT_EQ(Pixel(p, 639, 479), 0xFF0000FFu);
  // The viewport's corners: 420 is its first column and 419 lies outside; its last pixel is (420 +
  // 150 - 1, 330 + 90 - 1) = (569, 419), and row 420 is outside again.
  EXPECT_EQ(Pixel(p, 420, 335), 0xFF605040u);  // the clear stays in its viewport
  EXPECT_EQ(Pixel(p, 419, 335), 0xFF102030u);
  EXPECT_EQ(Pixel(p, 569, 419), 0xFF605040u);
  EXPECT_EQ(Pixel(p, 569, 420), 0xFF102030u);
  EXPECT_EQ(Pixel(p, 100, 447), 0xFF808080u);
  // The screen triangles run clockwise: culled only where clockwise faces are.
  EXPECT_EQ(Pixel(p, 205, 305), 0xFFFFFFFFu);  // cull counter-clockwise
  EXPECT_EQ(Pixel(p, 165, 305), 0xFF102030u);  // cull clockwise
  EXPECT_EQ(Pixel(p, 125, 305), 0xFFFFFFFFu);  // cull none
}

// The afterimage draws each frame over the last picture: it has to survive
// every present, whichever way the frames before and after it were drawn.
TEST_F(WindowDrawingTest, ThePictureSurvivesEachPresentAndEachChangeOfWay) {
  // The steps run in order on one device, and each picture builds on the one before. The way
  // changes for two reasons: the swap setting, and a ramp other than the identity, which needs a
  // copy to be applied.
  struct Step {
    const char* name;
    bool losesPicture;
    uint16_t rampStep;  // 257: the identity
    bool intoWindowAfter;
  } steps[] = {
      {"first present", false, 257, true},        {"in the window", false, 257, true},
      {"into the framebuffer", true, 257, false}, {"in the framebuffer", true, 257, false},
      {"back into the window", false, 257, true}, {"a ramp is set", false, 128, false},
      {"the ramp goes", false, 257, true},
  };
  device_->CapturePresents(true);
  // The one clear of the colour in this test. From here on a lost picture can't be hidden by a
  // fresh background.
  device_->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
  device_->SetRenderState(plat::kRsLighting, 0);
  // The shift binds tighter than the or, so red alone depends on i: 0x30 for step 0 up to 0x30 + 6
  // * 0x20 = 0xF0 for step 6, which still fits in its byte. Each rectangle can be told from the
  // others.
  auto colourOf = [](int i) { return 0xFF000000u | (0x30u + 0x20u * static_cast<uint32_t>(i)) << 16 | 0xC000u; };
  for (int i = 0; i < static_cast<int>(std::size(steps)); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE(step.name);
    // Set before the drawing, but it takes effect at this step's present: the frame itself is
    // still drawn the way the step before left behind.
    SetLosesPicture(step.losesPicture);
    plat::GammaRamp ramp;
    for (int v = 0; v < 256; ++v) ramp.red[v] = ramp.green[v] = ramp.blue[v] = static_cast<uint16_t>(v * step.rampStep);
    device_->SetGammaRamp(ramp);
    // Only the depth is cleared: the frame adds one rectangle to the last picture.
    device_->Clear(plat::kClearZBuffer, 0, 1.0f, 0);
    device_->BeginScene();
    // 40 columns wide and 60 apart, so the seven rectangles, from column 20 to 419, stay clear of
    // each other.
    DrawRect(20.0f + 60.0f * static_cast<float>(i), 10.0f, 60.0f + 60.0f * static_cast<float>(i), 470.0f, colourOf(i));
    device_->EndScene();
    ASSERT_TRUE(device_->Present());
    EXPECT_EQ(device_->DrawsIntoWindow(), step.intoWindowAfter);
    const std::vector<uint32_t> shown = Presented();
    const std::vector<uint32_t> back = Pixels();
    // Looks again at the rectangles of all steps so far, not just the new one, as the older ones
    // are what a present could lose.
    for (int k = 0; k <= i; ++k) {
      // The middle of rectangle k, at a different height for each: (40, 10) for the first, which
      // is its top row, and (400, 250) for the seventh. Row 470 is the first below the rectangles.
      const uint32_t x = 40 + 60 * static_cast<uint32_t>(k), y = 10 + 40 * static_cast<uint32_t>(k);
      EXPECT_EQ(Pixel(back, x, y), colourOf(k)) << "rectangle " << k;
      EXPECT_EQ(Pixel(back, x, 470), 0xFF000000u) << "rectangle " << k;
      for (int shift : {0, 8, 16}) {
        // The ramp changes what is shown and not the back buffer. With a step of 128 the green
        // 0xC0 = 192 is expected as 192 * 128 / 257 = 95, while the back buffer still holds 192.
        EXPECT_NEAR(Channel(Pixel(shown, x, y), shift), Channel(colourOf(k), shift) * step.rampStep / 257, 1)
            << "rectangle " << k;
      }
    }
  }
}

TEST_F(WindowDrawingTest, ResetsAndNewDevicesFindTheirWayBackIntoTheWindow) {
  ASSERT_TRUE(device_->Present());
  ASSERT_TRUE(device_->DrawsIntoWindow());
  // The middle size doesn't match the window, so the device has to leave the window and then find
  // its way back when the size fits again.
  struct Case {
    uint32_t width, height;
    bool intoWindowAfterPresent;
  } cases[] = {{640, 480, true}, {320, 240, false}, {640, 480, true}};
  device_->SetRenderState(plat::kRsLighting, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    params_.backBufferWidth = c.width;
    params_.backBufferHeight = c.height;
    ASSERT_TRUE(device_->Reset(params_));
    // A reset has restored the defaults, lighting among them.
    device_->SetRenderState(plat::kRsLighting, 0);
    device_->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
    device_->BeginScene();
    // Wider than high and in the upper left corner, so a flipped or wrongly scaled picture fails
    // one of the three probes: (9, 4) is its last pixel, (10, 5) the first past its corner.
    DrawRect(0.0f, 0.0f, 10.0f, 5.0f, 0xFFFFFFFFu);
    device_->EndScene();
    std::vector<uint32_t> pixels = Pixels();
    EXPECT_EQ(Pixel(pixels, 9, 4), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(pixels, 10, 5), 0xFF000000u);
    EXPECT_EQ(Pixel(pixels, c.width - 1, c.height - 1), 0xFF000000u);
    ASSERT_TRUE(device_->Present());
    EXPECT_EQ(device_->DrawsIntoWindow(), c.intoWindowAfterPresent);
  }
  Open(640, 480);  // a new device, as a change of screen mode makes
  // Holds even at the window's size: a new device starts on its own framebuffer until its first
  // present.
  EXPECT_FALSE(device_->DrawsIntoWindow());
  ASSERT_TRUE(device_->Present());
  EXPECT_TRUE(device_->DrawsIntoWindow());
}

}  // namespace
