// The rendering device of the game.
#include "engine/graphics/device.h"

plat::GraphicsSystem* gDirect3D = nullptr;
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
