// Stand-in for the render-state stack until the device module lands.
#include "engine/graphics/device.h"

int PushRenderStates(const RenderStateMask*) { return 1; }
int PopRenderStates(const RenderStateMask*) { return 1; }

// Stand-in for the environment cube's switches until the device module lands.
#include "frontend/settings.h"

void EnableEnvironmentMap() {
  if (gEnvironmentMapping == 0) return;
  gDevice->SetTexture(0, gEnvCubeTexture);
  gDevice->SetTextureStageState(0, plat::kTssColorOp, plat::kTopModulate2x);
  gDevice->SetTextureStageState(0, plat::kTssAlphaOp, plat::kTopModulate2x);
  gDevice->SetTextureStageState(0, plat::kTssTexCoordIndex, plat::kTciCameraSpaceReflectionVector);
  gDevice->SetTextureStageState(0, plat::kTssTextureTransformFlags, plat::kTtffCount3);
  gDevice->SetRenderState(plat::kRsNormalizeNormals, 1);
}

void DisableEnvironmentMap() {
  if (gEnvironmentMapping == 0) return;
  gDevice->SetTexture(0, nullptr);
  gDevice->SetTextureStageState(0, plat::kTssColorOp, plat::kTopModulate);
  gDevice->SetTextureStageState(0, plat::kTssAlphaOp, plat::kTopModulate);
  gDevice->SetTextureStageState(0, plat::kTssTexCoordIndex, 0);
  gDevice->SetTextureStageState(0, plat::kTssTextureTransformFlags, plat::kTtffDisable);
  gDevice->SetRenderState(plat::kRsNormalizeNormals, 0);
}
void SetScreenBrightness(int, int, int) {}
int LoadSkyCube(const char*, const char*, const char*, const char*, const char*, const char*) { return 1; }
