// The rendering device of the game: creation with the presentation
// parameters, the state after creation and every reset, the render-state
// stack, brightness and the sky cube.
#include "engine/graphics/device.h"

#include "engine/resources/archives.h"
#include "engine/system/frame_state.h"
#include "engine/system/settings_values.h"
#include "platform/end_requests.h"
#include "platform/image.h"
#include "platform/maths.h"
#include "platform/window.h"

// Brings up the graphics system and then the device, and holds both in globals that the drawing
// code shares. OpenGraphics runs the creation and, once it succeeds, InitDeviceState, which sets
// lights, material, render states, texture stages and a neutral gamma ramp. Drawing code then
// brackets its changes with PushRenderStates and PopRenderStates, which must pair up with the same
// mask. The environment map has its own pair of switches, because the states it changes are not on
// that stack.
plat::GraphicsSystem* gGraphicsSystem = nullptr;
plat::Device* gDevice = nullptr;
plat::PresentParams gPresentParams;
int32_t gWindowedUnavailable = 0;
int32_t gDeviceErrorShown = 0;
plat::Light gMainLight;
plat::Light gHeadlightLight;
plat::Material gDefaultMaterial;
plat::CubeTexture* gEnvCubeTexture = nullptr;
plat::GammaRamp gGammaRamp;
RenderStateFrame gRenderStateStack[kRenderStateStackSize];
int32_t gRenderStateDepth = 0;

namespace {

const char kUnsupportedResolutionText[] = "解像度が対応していません。強制終了します。";
const char kPaletteDesktopText[] = "２５６色モードではプレイできません";
const char kNoCubeTexturesText[] = "ＨＡＬ未対応のため終了します";

// The render states a stack frame saves, by their bit in the mask, in the
// order they are saved and restored.
struct StackedState {
  RenderStateMask bit;
  plat::RenderState state;
  // A member pointer lets one table drive both saving and restoring, so the order of the rows need
  // not match the order of the fields in RenderStateFrame.
  uint32_t RenderStateFrame::*field;
};

constexpr StackedState kStackedStates[] = {
    {kMaskZEnable, plat::kRsZEnable, &RenderStateFrame::zEnable},
    {kMaskShadeMode, plat::kRsShadeMode, &RenderStateFrame::shadeMode},
    {kMaskZWriteEnable, plat::kRsZWriteEnable, &RenderStateFrame::zWriteEnable},
    {kMaskSrcBlend, plat::kRsSrcBlend, &RenderStateFrame::srcBlend},
    {kMaskDestBlend, plat::kRsDestBlend, &RenderStateFrame::destBlend},
    {kMaskCullMode, plat::kRsCullMode, &RenderStateFrame::cullMode},
    {kMaskAlphaBlendEnable, plat::kRsAlphaBlendEnable, &RenderStateFrame::alphaBlendEnable},
    {kMaskSpecularEnable, plat::kRsSpecularEnable, &RenderStateFrame::specularEnable},
    {kMaskLighting, plat::kRsLighting, &RenderStateFrame::lighting},
    {kMaskAmbient, plat::kRsAmbient, &RenderStateFrame::ambient},
};

// Both words have to be tested: lighting and ambient have their bits in w1 only, with w0 at 0.
bool MaskHas(const RenderStateMask& mask, const StackedState& s) {
  return (mask.w0 & s.bit.w0) != 0 || (mask.w1 & s.bit.w1) != 0;
}

int ClampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

plat::ColorValue Rgba(float r, float g, float b, float a) { return plat::ColorValue{r, g, b, a}; }

void ShowWarning(const char* text) { plat::ShowMessageBox(gWindow, text); }

}  // namespace

// Returns 1 with a device ready to draw, or 0 with the graphics system released again.
int OpenGraphics() {
  gGraphicsSystem = plat::GraphicsSystem::Create();
  if (gGraphicsSystem == nullptr) return 0;
  if (CreateRenderDevice() == 0) {
    // Given up for a request to end, the device has no failure to tell.
    if (!plat::DeviceGivenUpForEnd()) ShowWarning(kUnsupportedResolutionText);
    // CreateRenderDevice fails only before it holds a device, so the system is all there is to
    // release.
    delete gGraphicsSystem;
    gGraphicsSystem = nullptr;
    return 0;
  }
  InitDeviceState();
  return 1;
}

int CreateRenderDevice() {
  plat::DisplayMode mode;
  if (!gGraphicsSystem->GetDisplayMode(&mode)) return 0;
  // A palette desktop rules out windowed play only. The flag is recorded in full screen too, where
  // creation goes on with a display format of its own.
  if (mode.format == plat::kFormatP8 || mode.format == plat::kFormatA8P8) {
    gWindowedUnavailable = 1;
    if (gWindowed == 1) {
      ShowWarning(kPaletteDesktopText);
      gDeviceErrorShown = 1;
      return 0;
    }
  }

  // Starting from fresh parameters keeps a second creation from inheriting flags or multisampling
  // from the first.
  gPresentParams = plat::PresentParams{};
  gPresentParams.backBufferCount = 1;
  gPresentParams.swapEffect = plat::kSwapCopyVSync;
  // The back buffer always has the size of the chosen resolution. A windowed
  // device does not take the window's client area: after a resolution change
  // the window is resized only once the device exists, and the old client
  // area would leave the picture drawn for the new size cut off.
  gPresentParams.backBufferWidth = static_cast<uint32_t>(gScreenWidth);
  gPresentParams.backBufferHeight = static_cast<uint32_t>(gScreenHeight);
  if (gWindowed == 0) {
    gPresentParams.backBufferFormat = plat::kFormatX8R8G8B8;
    gPresentParams.fullScreenRefreshRate = 0;
    gPresentParams.windowed = false;
  } else {
    // A window shares the desktop, so its back buffer takes the desktop's current format.
    gPresentParams.backBufferFormat = mode.format;
    gPresentParams.windowed = true;
  }
  gPresentParams.enableAutoDepthStencil = true;
  gPresentParams.autoDepthStencilFormat = plat::kFormatD24S8;

  // Two-sample multisampling where the device offers it; a windowed start
  // keeps its windowed presentation.
  if (gGraphicsSystem->SupportsMultiSample(plat::kFormatR8G8B8, false, 2)) {
    gPresentParams.multiSampleType = 2;
    // Direct3D allows multisampling only with the discard swap effect, so this replaces the copy
    // effect chosen above.
    gPresentParams.swapEffect = plat::kSwapDiscard;
  }
  gPresentParams.flags |= plat::kPresentFlagLockableBackBuffer;

  plat::Caps caps;
  // Cube texture support is checked before the device is created, so a refusal here leaves nothing
  // to undo.
  if (!gGraphicsSystem->GetCaps(&caps)) return 0;
  if (!caps.cubeTextures) {
    ShowWarning(kNoCubeTexturesText);
    gDeviceErrorShown = 1;
    return 0;
  }

  gDevice = gGraphicsSystem->CreateDevice(gPresentParams, plat::kHardwareVertexProcessing);
  // Software vertex processing is the fallback when the hardware kind is refused; only a second
  // refusal counts as failure.
  if (gDevice == nullptr) gDevice = gGraphicsSystem->CreateDevice(gPresentParams, plat::kSoftwareVertexProcessing);
  if (gDevice == nullptr) return 0;

  // One cleared frame is presented at once, so the screen starts opaque black. Depth 1.0 is the
  // far end of the range.
  gDevice->Clear(plat::kClearTarget | plat::kClearZBuffer | plat::kClearStencil, 0xFF000000u, 1.0f, 0);
  gDevice->Present();
  return 1;
}

// The device goes before the system that created it. Both pointers are nulled, so a repeated call
// does nothing and OpenGraphics can run again.
int CloseGraphics() {
  if (gDevice != nullptr) {
    delete gDevice;
    gDevice = nullptr;
  }
  if (gGraphicsSystem != nullptr) {
    delete gGraphicsSystem;
    gGraphicsSystem = nullptr;
  }
  return 1;
}

// Needs a live gDevice. A Direct3D reset loses lights, material and states, so all of them are set
// again from here, not just the ones that changed.
void InitDeviceState() {
  gMainLight = plat::Light{};
  gMainLight.type = plat::kLightDirectional;
  gMainLight.diffuse = Rgba(1.0f, 1.0f, 1.0f, 0.0f);
  gMainLight.specular = Rgba(1.0f, 1.0f, 1.0f, 0.0f);
  gMainLight.ambient = Rgba(1.0f, 1.0f, 1.0f, 0.0f);
  gMainLight.position = Vec3(0.0f, 0.0f, 0.0f);
  // The vector has length 4.24, so the light travels along about (0.24, -0.94, -0.24), steeply
  // downward.
  gMainLight.direction = Vec3Normalize(Vec3(1.0f, -4.0f, -1.0f));
  gMainLight.range = 1000.0f;
  gDevice->SetLight(0, gMainLight);
  gDevice->LightEnable(0, true);

  gHeadlightLight = plat::Light{};
  gHeadlightLight.type = plat::kLightDirectional;
  gHeadlightLight.diffuse = Rgba(0.4f, 0.4f, 0.4f, 0.0f);
  gHeadlightLight.specular = Rgba(0.4f, 0.4f, 0.4f, 0.0f);
  gHeadlightLight.ambient = Rgba(0.1f, 0.1f, 0.1f, 0.0f);
  gHeadlightLight.position = Vec3(0.0f, 0.0f, 0.0f);
  // Only a starting direction: ApplyCamera overwrites it in this same struct while the headlight
  // is on, and switches the light off otherwise.
  gHeadlightLight.direction = Vec3Normalize(Vec3(0.0f, 0.0f, -1.0f));
  gHeadlightLight.range = 100.0f;
  gDevice->SetLight(1, gHeadlightLight);
  gDevice->LightEnable(1, true);

  // The alphas are never written: they keep their start value 0.
  gDefaultMaterial.diffuse = Rgba(1.0f, 1.0f, 1.0f, gDefaultMaterial.diffuse.a);
  gDefaultMaterial.ambient = Rgba(0.1f, 0.1f, 0.1f, gDefaultMaterial.ambient.a);
  gDefaultMaterial.specular = Rgba(0.7f, 0.7f, 0.7f, gDefaultMaterial.specular.a);
  gDefaultMaterial.emissive = Rgba(0.0f, 0.0f, 0.0f, gDefaultMaterial.emissive.a);
  gDefaultMaterial.power = 30.0f;
  gDevice->SetMaterial(gDefaultMaterial);

  SetDefaultRenderStates();

  // Stage 0 multiplies the texture by the diffuse colour, for colour and alpha alike. Stage 1 gets
  // only its arguments here; its operations are left as they are.
  gDevice->SetTextureStageState(0, plat::kTssColorOp, plat::kTopModulate);
  gDevice->SetTextureStageState(0, plat::kTssColorArg1, plat::kTaTexture);
  gDevice->SetTextureStageState(0, plat::kTssColorArg2, plat::kTaDiffuse);
  gDevice->SetTextureStageState(0, plat::kTssAlphaOp, plat::kTopModulate);
  gDevice->SetTextureStageState(0, plat::kTssAlphaArg1, plat::kTaTexture);
  gDevice->SetTextureStageState(0, plat::kTssAlphaArg2, plat::kTaDiffuse);
  gDevice->SetTextureStageState(1, plat::kTssColorArg1, plat::kTaCurrent);
  gDevice->SetTextureStageState(1, plat::kTssColorArg2, plat::kTaTexture);
  gDevice->SetTextureStageState(1, plat::kTssAlphaArg1, plat::kTaCurrent);
  gDevice->SetTextureStageState(1, plat::kTssAlphaArg2, plat::kTaTexture);

  SetScreenBrightness(0, 0, 0);
}

void SetDefaultRenderStates() {
  gDevice->SetRenderState(plat::kRsZEnable, 1);
  gDevice->SetRenderState(plat::kRsZWriteEnable, 1);
  gDevice->SetRenderState(plat::kRsCullMode, plat::kCullCw);
  gDevice->SetRenderState(plat::kRsShadeMode, plat::kShadeGouraud);
  gDevice->SetRenderState(plat::kRsSpecularEnable, 1);
  gDevice->SetRenderState(plat::kRsLighting, 1);
  // 0xAA is 170, or 0.67 of full. With the default material's ambient of 0.1 this adds about 0.07
  // to each channel.
  gDevice->SetRenderState(plat::kRsAmbient, 0x00AAAAAAu);
}

// Returns 0 with nothing saved when all 32 frames are in use. The caller must then skip its pop,
// which would otherwise take the frame of an outer push.
int PushRenderStates(const RenderStateMask* mask) {
  if (gRenderStateDepth >= kRenderStateStackSize) return 0;
  RenderStateFrame& frame = gRenderStateStack[gRenderStateDepth];
  for (const StackedState& s : kStackedStates) {
    // Fields outside the mask keep what an earlier push left in the frame, so popping with a wider
    // mask would restore stale values.
    if (MaskHas(*mask, s)) frame.*s.field = gDevice->GetRenderState(s.state);
  }
  gRenderStateDepth += 1;
  return 1;
}

// Restores the newest frame, so nested pushes have to be undone in reverse order. An empty stack
// returns 0 and leaves the device untouched.
int PopRenderStates(const RenderStateMask* mask) {
  if (gRenderStateDepth < 1) return 0;
  const RenderStateFrame& frame = gRenderStateStack[gRenderStateDepth - 1];
  for (const StackedState& s : kStackedStates) {
    if (MaskHas(*mask, s)) gDevice->SetRenderState(s.state, frame.*s.field);
  }
  gRenderStateDepth -= 1;
  return 1;
}

void SetScreenBrightness(int red, int green, int blue) {
  // A gamma ramp acts on the whole display, so a windowed game leaves it alone.
  if (gWindowed == 1) return;
  for (int i = 0; i < 256; ++i) {
    // With an offset of 16, entry 0 becomes 16 * 255 = 4080, and entries from 239 up are clamped
    // to 255 * 255 = 65025, which still fits 16 bits.
    gGammaRamp.red[i] = static_cast<uint16_t>(ClampByte(i + red) * 255);
    gGammaRamp.green[i] = static_cast<uint16_t>(ClampByte(i + green) * 255);
    gGammaRamp.blue[i] = static_cast<uint16_t>(ClampByte(i + blue) * 255);
  }
  gDevice->SetGammaRamp(gGammaRamp);
}

int LoadSkyCube(const char* positiveX, const char* negativeX, const char* positiveY, const char* negativeY,
                const char* positiveZ, const char* negativeZ) {
  // A cube left from an earlier load (the next stage loads again) is
  // released rather than lost.
  delete gEnvCubeTexture;
  // Each face is 256 pixels square with a single mip level, which is why the faces below are
  // loaded into level 0.
  gEnvCubeTexture = gDevice->CreateCubeTexture(256, 1, plat::kFormatX8R8G8B8);
  if (gEnvCubeTexture == nullptr) return 0;
  // Each name is tied to its face here, since this order, Y before X, differs from that of the
  // parameters.
  struct Face {
    plat::CubeFace face;
    const char* name;
  } const faces[6] = {
      {plat::kCubeFacePositiveY, positiveY}, {plat::kCubeFaceNegativeY, negativeY},
      {plat::kCubeFacePositiveX, positiveX}, {plat::kCubeFaceNegativeX, negativeX},
      {plat::kCubeFacePositiveZ, positiveZ}, {plat::kCubeFaceNegativeZ, negativeZ},
  };
  for (const Face& f : faces) {
    const DirectoryEntry* entry = FindTextureEntry(f.name);
    if (entry == nullptr) continue;  // the face stays unfilled
    plat::LoadCubeFaceFromFileInMemory(gEnvCubeTexture, f.face, 0, entry->data, entry->size);
  }
  gEnvCubeTexture->PreLoad();
  // Success means that the cube exists; faces whose entry was not found do not change the result.
  return 1;
}

// Replaces the texture of stage 0 with the cube and looks it up by the reflection vector, which
// has three components. DisableEnvironmentMap has to follow, or later models are drawn with these
// settings.
void EnableEnvironmentMap() {
  if (gEnvironmentMapping == 0) return;
  gDevice->SetTexture(0, gEnvCubeTexture);
  // Doubling offsets the darkening of a plain product: 0.5 * 0.5 gives 0.25, doubled to 0.5.
  gDevice->SetTextureStageState(0, plat::kTssColorOp, plat::kTopModulate2x);
  gDevice->SetTextureStageState(0, plat::kTssAlphaOp, plat::kTopModulate2x);
  gDevice->SetTextureStageState(0, plat::kTssTexCoordIndex, plat::kTciCameraSpaceReflectionVector);
  gDevice->SetTextureStageState(0, plat::kTssTextureTransformFlags, plat::kTtffCount3);
  // Reflection vectors depend on the normals, which a scaled world matrix would leave at the wrong
  // length.
  gDevice->SetRenderState(plat::kRsNormalizeNormals, 1);
}

void DisableEnvironmentMap() {
  // The setting must not change between the two calls: turned off in between, it would leave the
  // cube's states in place.
  if (gEnvironmentMapping == 0) return;
  // No earlier texture is restored, so the next draw has to set its own. The operations return to
  // the modulate that InitDeviceState chose.
  gDevice->SetTexture(0, nullptr);
  gDevice->SetTextureStageState(0, plat::kTssColorOp, plat::kTopModulate);
  gDevice->SetTextureStageState(0, plat::kTssAlphaOp, plat::kTopModulate);
  gDevice->SetTextureStageState(0, plat::kTssTexCoordIndex, 0);
  gDevice->SetTextureStageState(0, plat::kTssTextureTransformFlags, plat::kTtffDisable);
  gDevice->SetRenderState(plat::kRsNormalizeNormals, 0);
}
