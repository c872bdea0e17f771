// The game's device: creation and its failures, the state after creation and
// after a reset, the render-state stack, brightness, the environment map.
#include "engine/graphics/device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "frontend/settings.h"
#include "platform/maths.h"
#include "tests/harness/harness.h"

namespace {

// The three texts are searched for byte for byte in captured stderr, so this source must keep the
// encoding the game prints them in. In the failure table kUnsupported comes last wherever boxes
// are shown.
const char kUnsupported[] = "解像度が対応していません。強制終了します。";
const char kPalette[] = "２５６色モードではプレイできません";
const char kNoCube[] = "ＨＡＬ未対応のため終了します";

// Each test starts with a window but no device: OpenGraphics is left to the test body, so that
// flags and faults can be set before it.
class GameDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness::OpenTestWindow());
    gWindowed = 1;
    gScreenWidth = 320.0f;
    gScreenHeight = 240.0f;
    gDeviceErrorShown = 0;
    gWindowedUnavailable = 0;
    // PushRenderStates and PopRenderStates work from this depth. A count left over from an earlier
    // test would shift the frames, and the mask test reads frame 0 directly.
    gRenderStateDepth = 0;
  }
  void TearDown() override {
    // The device goes before its window. This also runs after bodies that have closed the device
    // themselves and after failed openings, so CloseGraphics has to accept having nothing open.
    CloseGraphics();
    plat::SetGraphicsTestFaults(plat::GraphicsTestFaults{});
    harness::CloseTestWindow();
  }
};

TEST_F(GameDeviceTest, OpenGivesTheBackBufferSizeAndTheStartingState) {
  ASSERT_EQ(OpenGraphics(), 1);
  ASSERT_NE(gDevice, nullptr);
  EXPECT_EQ(gDevice->BackBufferWidth(), 320u);
  EXPECT_EQ(gDevice->BackBufferHeight(), 240u);
  EXPECT_TRUE(gPresentParams.windowed);
  EXPECT_EQ(gPresentParams.backBufferCount, 1u);
  EXPECT_EQ(gPresentParams.autoDepthStencilFormat, plat::kFormatD24S8);
  EXPECT_NE(gPresentParams.flags & plat::kPresentFlagLockableBackBuffer, 0u);

  EXPECT_EQ(gDevice->GetRenderState(plat::kRsCullMode), plat::kCullCw);
  EXPECT_EQ(gDevice->GetRenderState(plat::kRsAmbient), 0x00AAAAAAu);
  EXPECT_EQ(gDevice->GetRenderState(plat::kRsSpecularEnable), 1u);
  EXPECT_EQ(gDevice->GetRenderState(plat::kRsLighting), 1u);
  EXPECT_EQ(gDevice->GetTextureStageState(0, plat::kTssAlphaOp), plat::kTopModulate);
  EXPECT_EQ(gDevice->GetTextureStageState(0, plat::kTssColorArg2), plat::kTaDiffuse);
  EXPECT_EQ(gDevice->GetTextureStageState(1, plat::kTssColorArg1), plat::kTaCurrent);
  EXPECT_EQ(gDevice->GetTextureStageState(1, plat::kTssColorArg2), plat::kTaTexture);
  EXPECT_EQ(gDevice->GetTextureStageState(1, plat::kTssColorOp), plat::kTopDisable);

  plat::Light light;
  ASSERT_TRUE(gDevice->GetLight(0, &light));
  // The direction is expected normalised: (1, -4, -1) has length sqrt(18), about 4.243, so x is
  // about 0.236 and y about -0.943.
  Vec3 expected = Vec3Normalize(Vec3(1.0f, -4.0f, -1.0f));
  EXPECT_FLOAT_EQ(light.direction.x, expected.x);
  EXPECT_FLOAT_EQ(light.direction.y, expected.y);
  EXPECT_FLOAT_EQ(light.range, 1000.0f);
  ASSERT_TRUE(gDevice->GetLight(1, &light));
  EXPECT_FLOAT_EQ(light.diffuse.r, 0.4f);
  EXPECT_FLOAT_EQ(light.ambient.g, 0.1f);
  EXPECT_FLOAT_EQ(light.direction.z, -1.0f);
  EXPECT_TRUE(gDevice->GetLightEnable(0));
  EXPECT_TRUE(gDevice->GetLightEnable(1));
  plat::Material material;
  gDevice->GetMaterial(&material);
  EXPECT_FLOAT_EQ(material.diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(material.diffuse.a, 0.0f);
  EXPECT_FLOAT_EQ(material.specular.b, 0.7f);
  EXPECT_FLOAT_EQ(material.power, 30.0f);

  // The first picture is black.
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(gDevice->ReadBackBuffer(&pixels, nullptr, nullptr));
  EXPECT_EQ(pixels[0], 0xFF000000u);

  EXPECT_EQ(CloseGraphics(), 1);
  EXPECT_EQ(gDevice, nullptr);
  EXPECT_EQ(gGraphicsSystem, nullptr);
}

// Runs its cases in one test body, with SetUp and TearDown called by hand around each. The
// framework makes its own calls as well, so the first SetUp here finds the window already open and
// the framework's TearDown finds it already closed.
TEST_F(GameDeviceTest, CreationFailuresShowTheirBoxesAndLeaveNothingOpen) {
  struct Case {
    const char* name;
    plat::GraphicsTestFaults faults;
    int32_t windowed;
    int result;
    std::vector<const char*> boxes;  // in the order shown
    int32_t errorShown;
    int32_t windowedUnavailable;
  };
  plat::GraphicsTestFaults none;
  plat::GraphicsTestFaults noSystem;
  noSystem.failCreate = true;
  plat::GraphicsTestFaults noMode;
  noMode.displayModeFails = true;
  plat::GraphicsTestFaults palette;
  palette.paletteDesktop = true;
  plat::GraphicsTestFaults noCube;
  noCube.noCubeTextures = true;
  plat::GraphicsTestFaults noDevice;
  // Counts attempts: with 2 both the first try and the fallback fail, with 1 only the first does
  // and the device with software vertex processing opens.
  noDevice.failDeviceCreations = 2;
  plat::GraphicsTestFaults softwareOnly;
  softwareOnly.failDeviceCreations = 1;
  // A palettised desktop marks windowed play unavailable in both modes, but it stops only the
  // windowed start; full screen still opens and shows no box.
  const Case cases[] = {
      {"no graphics system", noSystem, 1, 0, {}, 0, 0},
      {"display mode unreadable", noMode, 1, 0, {kUnsupported}, 0, 0},
      {"palettised desktop, windowed", palette, 1, 0, {kPalette, kUnsupported}, 1, 1},
      {"palettised desktop, full screen", palette, 0, 1, {}, 0, 1},
      {"no cube textures", noCube, 1, 0, {kNoCube, kUnsupported}, 1, 0},
      {"no device of either kind", noDevice, 1, 0, {kUnsupported}, 0, 0},
      {"software vertex processing", softwareOnly, 1, 1, {}, 0, 0},
      {"nothing wrong", none, 1, 1, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    // Has to follow SetUp, which sets gWindowed back to 1, and the faults have to be in place
    // before OpenGraphics.
    gWindowed = c.windowed;
    plat::SetGraphicsTestFaults(c.faults);
    testing::internal::CaptureStderr();
    int result = OpenGraphics();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(gDeviceErrorShown, c.errorShown) << c.name;
    EXPECT_EQ(gWindowedUnavailable, c.windowedUnavailable) << c.name;
    // The search position moves just past each hit, which makes the order count: in the windowed
    // palette case kUnsupported must turn up after kPalette. A missing text leaves the position
    // alone, so the ones after it are still looked for.
    size_t at = 0;
    for (const char* box : c.boxes) {
      size_t found = err.find(box, at);
      EXPECT_NE(found, std::string::npos) << c.name << ": " << box;
      at = found == std::string::npos ? at : found + 1;
    }
    // With no boxes expected the loop above checks nothing, so the absence of kUnsupported, which
    // ends each listed sequence, is tested instead.
    if (c.boxes.empty()) {
      EXPECT_EQ(err.find(kUnsupported), std::string::npos) << c.name;
    }
    if (c.result == 0) {
      EXPECT_EQ(gDevice, nullptr) << c.name;
      EXPECT_EQ(gGraphicsSystem, nullptr) << c.name;
    } else {
      EXPECT_NE(gDevice, nullptr) << c.name;
    }
    TearDown();
  }
}

TEST_F(GameDeviceTest, TwoSampleMultisamplingSwitchesToDiscardAndKeepsAWindowedStartWindowed) {
  plat::GraphicsTestFaults faults;
  faults.offerTwoSamples = true;
  plat::SetGraphicsTestFaults(faults);
  for (int32_t windowed : {1, 0}) {
    gWindowed = windowed;
    ASSERT_EQ(OpenGraphics(), 1) << windowed;
    EXPECT_EQ(gPresentParams.multiSampleType, 2u);
    EXPECT_EQ(gPresentParams.swapEffect, plat::kSwapDiscard);
    EXPECT_EQ(gPresentParams.windowed, windowed == 1);
    EXPECT_EQ(gDevice->BackBufferWidth(), 320u);
    CloseGraphics();
  }
  // Without the offer the same call uses no multisampling and the copy swap effect. gWindowed is
  // still 0 from the last pass, so this is a full-screen start.
  plat::SetGraphicsTestFaults(plat::GraphicsTestFaults{});
  ASSERT_EQ(OpenGraphics(), 1);
  EXPECT_EQ(gPresentParams.multiSampleType, 0u);
  EXPECT_EQ(gPresentParams.swapEffect, plat::kSwapCopyVSync);
}

TEST_F(GameDeviceTest, ResetAfterLossTakesTheStartingStateAgain) {
  ASSERT_EQ(OpenGraphics(), 1);
  // Moved away from the game's starting values, so that finding those at the end proves they were
  // set again and not simply left over.
  gDevice->SetRenderState(plat::kRsCullMode, plat::kCullNone);
  gDevice->SetRenderState(plat::kRsAmbient, 0);
  gDevice->LightEnable(1, false);
  gDevice->SetTextureStageState(0, plat::kTssColorOp, plat::kTopModulate2x);

  // While the loss lasts Reset is refused. Once it ends the level is kNotReset, not kOk, and a
  // Reset with the same parameters goes through.
  gDevice->SimulateLoss(true);
  EXPECT_EQ(gDevice->TestCooperativeLevel(), plat::CooperativeLevel::kLost);
  EXPECT_FALSE(gDevice->Reset(gPresentParams));
  gDevice->SimulateLoss(false);
  ASSERT_EQ(gDevice->TestCooperativeLevel(), plat::CooperativeLevel::kNotReset);
  ASSERT_TRUE(gDevice->Reset(gPresentParams));
  // The reset itself brings the device's own defaults ...
  EXPECT_EQ(gDevice->GetRenderState(plat::kRsCullMode), plat::kCullCcw);
  EXPECT_FALSE(gDevice->GetLightEnable(0));
  // Must come after Reset, which would wipe it out: the checks above read kCullCcw and light 0 off
  // straight after the reset.
  InitDeviceState();
  // ... and the game's state is applied over them.
  EXPECT_EQ(gDevice->GetRenderState(plat::kRsCullMode), plat::kCullCw);
  EXPECT_EQ(gDevice->GetRenderState(plat::kRsAmbient), 0x00AAAAAAu);
  EXPECT_EQ(gDevice->GetRenderState(plat::kRsZFunc), plat::kCmpLessEqual);
  EXPECT_EQ(gDevice->GetRenderState(plat::kRsAlphaBlendEnable), 0u);
  EXPECT_TRUE(gDevice->GetLightEnable(0));
  EXPECT_TRUE(gDevice->GetLightEnable(1));
  EXPECT_EQ(gDevice->GetTextureStageState(0, plat::kTssColorOp), plat::kTopModulate);
  EXPECT_EQ(gDevice->TestCooperativeLevel(), plat::CooperativeLevel::kOk);
  EXPECT_TRUE(gDevice->Present());
}

TEST_F(GameDeviceTest, StackHoldsThirtyTwoFramesAndRefusesBeyond) {
  ASSERT_EQ(OpenGraphics(), 1);
  const RenderStateMask cull = kMaskCullMode;
  // Cull mode 1 + i % 3 runs 1, 2, 3, 1 and so on, so neighbouring frames hold different values
  // and a pop from the wrong neighbour shows.
  for (uint32_t i = 0; i < 32; ++i) {
    gDevice->SetRenderState(plat::kRsCullMode, 1 + i % 3);
    ASSERT_EQ(PushRenderStates(&cull), 1) << i;
  }
  EXPECT_EQ(gRenderStateDepth, 32);
  // The 33rd push must be refused without touching the top frame. The first pop below checks that,
  // as it expects frame 31's own value, 1 + 31 % 3 = 2; frames 30 and 29 then give 1 and 3.
  gDevice->SetRenderState(plat::kRsCullMode, plat::kCullNone);
  EXPECT_EQ(PushRenderStates(&cull), 0);
  EXPECT_EQ(gRenderStateDepth, 32);
  for (int i = 31; i >= 0; --i) {
    ASSERT_EQ(PopRenderStates(&cull), 1);
    EXPECT_EQ(gDevice->GetRenderState(plat::kRsCullMode), 1u + static_cast<uint32_t>(i) % 3u);
  }
  // A known value is set first, to show that popping an empty stack returns 0 and writes nothing
  // to the device.
  gDevice->SetRenderState(plat::kRsCullMode, plat::kCullCcw);
  EXPECT_EQ(PopRenderStates(&cull), 0);
  EXPECT_EQ(gRenderStateDepth, 0);
  EXPECT_EQ(gDevice->GetRenderState(plat::kRsCullMode), plat::kCullCcw);
}

TEST_F(GameDeviceTest, MasksSaveOnlyTheTenStatesTheirBitsName) {
  ASSERT_EQ(OpenGraphics(), 1);
  // The before and during values differ in every row, so a state that came back can be told from
  // one left alone.
  struct Saved {
    plat::RenderState state;
    uint32_t before, during;
  } saved[] = {
      {plat::kRsZEnable, 1, 0},           {plat::kRsShadeMode, 2, 1},      {plat::kRsZWriteEnable, 1, 0},
      {plat::kRsSrcBlend, 5, 2},          {plat::kRsDestBlend, 6, 2},      {plat::kRsCullMode, 2, 1},
      {plat::kRsAlphaBlendEnable, 1, 0},  {plat::kRsSpecularEnable, 1, 0}, {plat::kRsLighting, 1, 0},
      {plat::kRsAmbient, 0xAAAAAA, 0x10},
  };
  // Every bit set: the ten states come back, the others (named by bits of
  // their own) keep what was set in between.
  for (const Saved& s : saved) gDevice->SetRenderState(s.state, s.before);
  const RenderStateMask all = {0xFFFFFFFFu, 0xFFFFFFFFu};
  ASSERT_EQ(PushRenderStates(&all), 1);
  for (const Saved& s : saved) gDevice->SetRenderState(s.state, s.during);
  gDevice->SetRenderState(plat::kRsZFunc, plat::kCmpAlways);  // bit 10 of w0
  gDevice->SetRenderState(plat::kRsAlphaTestEnable, 1);       // bit 5 of w0
  gDevice->SetRenderState(plat::kRsNormalizeNormals, 1);      // a bit of w1
  ASSERT_EQ(PopRenderStates(&all), 1);
  for (const Saved& s : saved) EXPECT_EQ(gDevice->GetRenderState(s.state), s.before) << s.state;
  EXPECT_EQ(gDevice->GetRenderState(plat::kRsZFunc), plat::kCmpAlways);
  EXPECT_EQ(gDevice->GetRenderState(plat::kRsAlphaTestEnable), 1u);
  EXPECT_EQ(gDevice->GetRenderState(plat::kRsNormalizeNormals), 1u);

  // The sprite mask with foreign bits: only the blend factors and blend
  // enable are saved and restored; the frame's other fields stay as they were.
  constexpr RenderStateMask kForeignBits = {0x2u | 0x20000u, 0x4000u};
  const RenderStateMask sprites = kMaskSrcBlend | kMaskDestBlend | kMaskAlphaBlendEnable | kForeignBits;
  // With the depth at 0 the next push fills frame 0. The planted 0x77 has to survive it; a push
  // that also stored the cull mode would put 2 there.
  gRenderStateStack[0].cullMode = 0x77;
  for (const Saved& s : saved) gDevice->SetRenderState(s.state, s.before);
  ASSERT_EQ(PushRenderStates(&sprites), 1);
  EXPECT_EQ(gRenderStateStack[0].cullMode, 0x77u);
  EXPECT_EQ(gRenderStateStack[0].srcBlend, 5u);
  for (const Saved& s : saved) gDevice->SetRenderState(s.state, s.during);
  ASSERT_EQ(PopRenderStates(&sprites), 1);
  // Three states go back to their before value and the other seven keep the during one: source
  // blend reads 5 again, while cull mode stays 1.
  for (const Saved& s : saved) {
    bool restored =
        s.state == plat::kRsSrcBlend || s.state == plat::kRsDestBlend || s.state == plat::kRsAlphaBlendEnable;
    EXPECT_EQ(gDevice->GetRenderState(s.state), restored ? s.before : s.during) << s.state;
  }
}

// Each named bit pushed alone saves its own state and no other: the masks
// written with the names save what their names say.
TEST_F(GameDeviceTest, EachNamedBitSavesItsOwnStateAlone) {
  ASSERT_EQ(OpenGraphics(), 1);
  const struct {
    RenderStateMask bit;
    plat::RenderState state;
    uint32_t before, during;
  } kBits[] = {
      {kMaskZEnable, plat::kRsZEnable, 1, 0},
      {kMaskShadeMode, plat::kRsShadeMode, 2, 1},
      {kMaskZWriteEnable, plat::kRsZWriteEnable, 1, 0},
      {kMaskSrcBlend, plat::kRsSrcBlend, 5, 2},
      {kMaskDestBlend, plat::kRsDestBlend, 6, 2},
      {kMaskCullMode, plat::kRsCullMode, 2, 1},
      {kMaskAlphaBlendEnable, plat::kRsAlphaBlendEnable, 1, 0},
      {kMaskSpecularEnable, plat::kRsSpecularEnable, 1, 0},
      {kMaskLighting, plat::kRsLighting, 1, 0},
      {kMaskAmbient, plat::kRsAmbient, 0xAAAAAA, 0x10},
  };
  // Ten pushes with ten reads each. The states are set to before ahead of each push, because the
  // previous round left nine of them at during. With kMaskSrcBlend pushed, source blend returns to
  // 5 while destination blend stays at 2.
  for (const auto& pushed : kBits) {
    for (const auto& b : kBits) gDevice->SetRenderState(b.state, b.before);
    ASSERT_EQ(PushRenderStates(&pushed.bit), 1) << pushed.state;
    for (const auto& b : kBits) gDevice->SetRenderState(b.state, b.during);
    ASSERT_EQ(PopRenderStates(&pushed.bit), 1) << pushed.state;
    for (const auto& b : kBits)
      EXPECT_EQ(gDevice->GetRenderState(b.state), b.state == pushed.state ? b.before : b.during)
          << "pushed " << pushed.state << ", read " << b.state;
  }
}

TEST_F(GameDeviceTest, BrightnessRampsInFullScreenOnly) {
  ASSERT_EQ(OpenGraphics(), 1);
  plat::GammaRamp ramp;
  // Windowed: neither the kept ramp nor the device's changes.
  gGammaRamp.red[7] = 1234;
  SetScreenBrightness(-255, -255, -255);
  EXPECT_EQ(gGammaRamp.red[7], 1234);
  gDevice->GetGammaRamp(&ramp);
  // The factor 257 spreads 8 bits over 16 (255 * 257 = 65535), so the untouched entry 128 holds
  // 32896. Had the call above taken effect, it would be 0.
  EXPECT_EQ(ramp.red[128], 128 * 257);

  // Only the flag changes; the device stays the one opened in a window. SetScreenBrightness has to
  // go by the flag's present value.
  gWindowed = 0;
  // Entry i of a channel is expected to be i + amount, held to 0 to 255, times 255. Green at 250
  // with 10 gives 260, held to 255, so 65025; red at 11 with -10 gives 1, so 255. The top value is
  // thus 255 * 255, not 65535.
  struct Case {
    int r, g, b;
    int index;
    uint16_t red, green, blue;
  } cases[] = {
      {0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 255, 65025, 65025, 65025},
      {0, 0, 0, 100, 25500, 25500, 25500},
      {-255, -255, -255, 255, 0, 0, 0},
      {255, 255, 255, 0, 65025, 65025, 65025},
      {255, 255, 255, 1, 65025, 65025, 65025},
      {-10, 10, 0, 10, 0, 20 * 255, 10 * 255},
      {-10, 10, 0, 11, 255, 21 * 255, 11 * 255},
      {-10, 10, 0, 250, 240 * 255, 65025, 250 * 255},
  };
  for (const Case& c : cases) {
    SetScreenBrightness(c.r, c.g, c.b);
    gDevice->GetGammaRamp(&ramp);
    EXPECT_EQ(ramp.red[c.index], c.red) << c.r << " at " << c.index;
    EXPECT_EQ(ramp.green[c.index], c.green) << c.g << " at " << c.index;
    EXPECT_EQ(ramp.blue[c.index], c.blue) << c.b << " at " << c.index;
    EXPECT_EQ(gGammaRamp.red[c.index], c.red);
  }
  // A darkened picture is presented through the ramp.
  gDevice->Clear(plat::kClearTarget, 0xFF808080u, 1.0f, 0);
  EXPECT_TRUE(gDevice->Present());
}

TEST_F(GameDeviceTest, EnvironmentMapBindsTheSkyCubeWhenTheSettingIsOn) {
  ASSERT_EQ(OpenGraphics(), 1);
  ASSERT_EQ(
      LoadSkyCube("tex\\side.bmp", "tex\\side.bmp", "tex\\sky.bmp", "tex\\sky.bmp", "tex\\side.bmp", "tex\\side.bmp"),
      1);
  ASSERT_NE(gEnvCubeTexture, nullptr);
  // Loading again (the next stage) replaces the cube; the leak check of the
  // test run sees the first one released.
  ASSERT_EQ(LoadSkyCube("a", "b", "c", "d", "e", "f"), 1);
  ASSERT_NE(gEnvCubeTexture, nullptr);
  EXPECT_EQ(gEnvCubeTexture->Edge(), 256u);
  EXPECT_EQ(gEnvCubeTexture->LevelCount(), 1u);

  // With the setting off EnableEnvironmentMap has to leave stage 0 alone: no texture, and the
  // colour operation still the starting one.
  gEnvironmentMapping = 0;
  EnableEnvironmentMap();
  EXPECT_EQ(gDevice->GetTexture(0), nullptr);
  EXPECT_EQ(gDevice->GetTextureStageState(0, plat::kTssColorOp), plat::kTopModulate);

  gEnvironmentMapping = 1;
  EnableEnvironmentMap();
  EXPECT_EQ(gDevice->GetTexture(0), gEnvCubeTexture);
  EXPECT_EQ(gDevice->GetTextureStageState(0, plat::kTssColorOp), plat::kTopModulate2x);
  EXPECT_EQ(gDevice->GetTextureStageState(0, plat::kTssAlphaOp), plat::kTopModulate2x);
  // A cube map is looked up by a three-component direction, so the generated reflection vector
  // needs kTtffCount3.
  EXPECT_EQ(gDevice->GetTextureStageState(0, plat::kTssTexCoordIndex), plat::kTciCameraSpaceReflectionVector);
  EXPECT_EQ(gDevice->GetTextureStageState(0, plat::kTssTextureTransformFlags), plat::kTtffCount3);
  EXPECT_EQ(gDevice->GetRenderState(plat::kRsNormalizeNormals), 1u);
  DisableEnvironmentMap();
  EXPECT_EQ(gDevice->GetTexture(0), nullptr);
  EXPECT_EQ(gDevice->GetTextureStageState(0, plat::kTssColorOp), plat::kTopModulate);
  EXPECT_EQ(gDevice->GetTextureStageState(0, plat::kTssTexCoordIndex), 0u);
  EXPECT_EQ(gDevice->GetTextureStageState(0, plat::kTssTextureTransformFlags), plat::kTtffDisable);
  EXPECT_EQ(gDevice->GetRenderState(plat::kRsNormalizeNormals), 0u);
  // Released after DisableEnvironmentMap has unbound it and before TearDown closes the device. The
  // pointer is nulled because LoadSkyCube releases the cube it replaces and would otherwise free
  // this one twice.
  delete gEnvCubeTexture;
  gEnvCubeTexture = nullptr;
}

}  // namespace

namespace {

// The device already exists when a test body begins, so these tests do not call OpenGraphics.
class GameDeviceInGameTest : public harness::GameTest {};

TEST_F(GameDeviceInGameTest, FrameUpkeepResetsALostDeviceAndAppliesTheGameStateAgain) {
  ASSERT_NE(gDevice, nullptr);
  gDevice->SetRenderState(plat::kRsCullMode, plat::kCullNone);
  gDevice->SetRenderState(plat::kRsAmbient, 0);
  gDevice->LightEnable(0, false);

  // PresentAndClear carries the whole recovery: the first call after the loss raises gDeviceLost,
  // the next one only waits, and the call after the loss has ended resets the device, applies the
  // game's state and clears the flag.
  gDevice->SimulateLoss(true);
  PresentAndClear();
  EXPECT_EQ(gDeviceLost, 1);
  PresentAndClear();  // still lost: no reset is tried
  EXPECT_EQ(gDeviceLost, 1);
  EXPECT_EQ(gDevice->GetRenderState(plat::kRsCullMode), plat::kCullNone);

  gDevice->SimulateLoss(false);
  PresentAndClear();
  EXPECT_EQ(gDeviceLost, 0);
  EXPECT_EQ(gDevice->TestCooperativeLevel(), plat::CooperativeLevel::kOk);
  EXPECT_EQ(gDevice->GetRenderState(plat::kRsCullMode), plat::kCullCw);
  EXPECT_EQ(gDevice->GetRenderState(plat::kRsAmbient), 0x00AAAAAAu);
  EXPECT_TRUE(gDevice->GetLightEnable(0));
  EXPECT_EQ(gDevice->GetTextureStageState(0, plat::kTssAlphaOp), plat::kTopModulate);
}

TEST_F(GameDeviceInGameTest, SkyCubeFacesComeFromTheTextureArchiveByName) {
  delete gEnvCubeTexture;
  gEnvCubeTexture = nullptr;
  // The last name has no picture. That leaves its face unfilled, but the call still returns 1.
  ASSERT_EQ(
      LoadSkyCube("tex\\side.bmp", "tex\\side.bmp", "tex\\sky.bmp", "tex\\sky.bmp", "tex\\side.bmp", "nothing.bmp"), 1);
  ASSERT_NE(gEnvCubeTexture, nullptr);
  const size_t count = 256 * 256;
  auto face = [](plat::CubeFace f) {
    const uint32_t* p = gEnvCubeTexture->FacePixels(f, 0);
    return std::vector<uint32_t>(p, p + count);
  };
  // The face's first pixel repeated 65536 times: a match shows the face is one flat value, without
  // fixing which value that is.
  const std::vector<uint32_t> unfilled(count, face(plat::kCubeFaceNegativeZ)[0]);
  EXPECT_EQ(face(plat::kCubeFaceNegativeZ), unfilled);  // its name is not in the archive
  EXPECT_NE(face(plat::kCubeFacePositiveX), unfilled);
  EXPECT_NE(face(plat::kCubeFacePositiveY), unfilled);
  // Arguments 1, 2 and 5 name the side picture, 3 and 4 the sky, which ties them to the X faces,
  // positive Z and the Y faces.
  EXPECT_EQ(face(plat::kCubeFacePositiveX), face(plat::kCubeFaceNegativeX));
  EXPECT_EQ(face(plat::kCubeFacePositiveX), face(plat::kCubeFacePositiveZ));
  EXPECT_EQ(face(plat::kCubeFacePositiveY), face(plat::kCubeFaceNegativeY));
  EXPECT_NE(face(plat::kCubeFacePositiveX), face(plat::kCubeFacePositiveY));
  delete gEnvCubeTexture;
  gEnvCubeTexture = nullptr;
}

}  // namespace
