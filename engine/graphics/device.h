// The rendering device of the game: creation with its presentation
// parameters, the state every scene starts from, the render-state stack that
// drawing routines bracket their changes with, screen brightness and the
// environment cube for reflective models.
#pragma once

#include <cstdint>

#include "platform/video.h"

// The ten render states a stack frame saves, in this order.
struct RenderStateFrame {
  uint32_t zEnable;
  uint32_t zWriteEnable;
  uint32_t cullMode;
  uint32_t shadeMode;
  uint32_t srcBlend;
  uint32_t destBlend;
  uint32_t alphaBlendEnable;
  uint32_t specularEnable;
  uint32_t lighting;
  uint32_t ambient;
};

// A 64-bit set (w0 low, w1 high): bit n is the n-th render state of the
// device's render-state list in list order. Only the bits of the ten saved
// states count.
struct RenderStateMask {
  uint32_t w0;
  uint32_t w1;
};

constexpr RenderStateMask operator|(RenderStateMask a, RenderStateMask b) { return {a.w0 | b.w0, a.w1 | b.w1}; }

// The bits of the ten saved states; a mask is the states it saves joined with
// "|". Every other bit names a state the stack does not save.
constexpr RenderStateMask kMaskZEnable = {0x1, 0};
constexpr RenderStateMask kMaskShadeMode = {0x4, 0};
constexpr RenderStateMask kMaskZWriteEnable = {0x10, 0};
constexpr RenderStateMask kMaskSrcBlend = {0x80, 0};
constexpr RenderStateMask kMaskDestBlend = {0x100, 0};
constexpr RenderStateMask kMaskCullMode = {0x200, 0};
constexpr RenderStateMask kMaskAlphaBlendEnable = {0x4000, 0};
constexpr RenderStateMask kMaskSpecularEnable = {0x10000, 0};
constexpr RenderStateMask kMaskLighting = {0, 0x1000};
constexpr RenderStateMask kMaskAmbient = {0, 0x2000};

constexpr int32_t kRenderStateStackSize = 32;

extern plat::GraphicsSystem* gGraphicsSystem;
extern plat::Device* gDevice;
extern plat::PresentParams gPresentParams;
extern int32_t gWindowedUnavailable;
extern int32_t gDeviceErrorShown;
extern plat::Light gMainLight;
extern plat::Light gHeadlightLight;
extern plat::Material gDefaultMaterial;
extern plat::CubeTexture* gEnvCubeTexture;
extern plat::GammaRamp gGammaRamp;
extern RenderStateFrame gRenderStateStack[kRenderStateStackSize];
extern int32_t gRenderStateDepth;

int OpenGraphics();
int CreateRenderDevice();
int CloseGraphics();
void InitDeviceState();
void SetDefaultRenderStates();
int PushRenderStates(const RenderStateMask* mask);
int PopRenderStates(const RenderStateMask* mask);
// Offsets from -255 to +255 per channel; 0, 0, 0 is neutral.
void SetScreenBrightness(int red, int green, int blue);
int LoadSkyCube(const char* positiveX, const char* negativeX, const char* positiveY, const char* negativeY,
                const char* positiveZ, const char* negativeZ);
void EnableEnvironmentMap();
void DisableEnvironmentMap();
