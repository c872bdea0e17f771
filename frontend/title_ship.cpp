// The title's fighter: a preview model of the chosen colour rolling before the
// background, the afterimage quad that leaves trails behind it, the logo, and
// the preview-model loader the front-end screens share.
#include "engine/graphics/billboards.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/sprites.h"
#include "engine/system/frame_state.h"
#include "engine/system/tasks.h"
#include "frontend/settings.h"
#include "frontend/title.h"
#include "game/model_cache.h"
#include "platform/mesh.h"
#include "platform/video.h"

PreviewModel gTitleShip;

namespace {

// The ship task sets the ship up once, then rolls and draws it every frame.
enum ShipTaskStep : uint8_t {
  kShipTaskSetUp = 0,
  kShipTaskRoll = 1,
};

// A texture's file name holds at most 31 characters and its whole path at
// most 127; a longer one is not loaded.
constexpr size_t kPreviewNameLimit = 32;
constexpr size_t kPreviewPathLimit = 128;

const char* const kTitleShipFiles[3] = {".\\DATA\\MYSHIP.X", ".\\DATA\\MYSHIP2.X", ".\\DATA\\MYSHIP3.X"};
constexpr float kTitleRollPerFrame = 0.0174533f;  // one degree per logic frame

// The full-screen trail quad's frame, made once per program run.
AnimFrame gTrailFrame;
bool gTrailFrameMade = false;
const AnimFrame kTitleLogoFrame = {.uRight = 1.0f,
                                   .vBottom = 1.0f,
                                   .width = 400.0f,
                                   .height = 128.0f,
                                   .offsetX = 1.0f,
                                   .offsetY = 1.0f,
                                   .duration = -1};

int32_t gTrailSprite = -1;

const char* TitleShipFile() {
  int32_t colour = gShipColor;
  if (colour < kShipRedBlue || colour > kShipGreenOrange) colour = kShipRedBlue;
  return kTitleShipFiles[colour];
}

void SpawnTrailQuad() {
  if (!gTrailFrameMade) {
    gTrailFrame = {.uRight = 1.0f, .vBottom = 1.0f, .width = gScreenWidth, .height = gScreenHeight, .duration = -1};
    gTrailFrameMade = true;
  }
  gTrailSprite = gSpriteList->SpawnSprite(nullptr, &gTrailFrame, 1, 0, 0);
  gSpriteList->SetSpriteFrame(gTrailSprite, 0);
  gSpriteList->SetSpriteColor(gTrailSprite, 208.0f / 255.0f, 112.0f / 255.0f, 64.0f / 255.0f);
  gSpriteList->SetSpriteAlpha(gTrailSprite, 0.2f);
  gSpriteList->SendSpriteToBack(gTrailSprite);
  // Hidden from the sprite pass: only the ship task draws it, first.
  gSpriteList->HideSprite(gTrailSprite);
  if (gAfterimage != 0) gSkipColorClear = 1;
}

void SetTitleLight() {
  plat::Light light;
  light.type = plat::kLightDirectional;
  light.diffuse = {0.6f, 0.6f, 0.6f, 0.0f};
  light.specular = {0.6f, 0.6f, 0.6f, 0.0f};
  light.ambient = {0.6f, 0.6f, 0.6f, 0.0f};
  light.direction = Vec3Normalize({5.0f, 1.0f, 0.0f});
  light.range = 100.0f;
  gDevice->SetLight(2, light);
  gDevice->LightEnable(2, true);
}

void SetUpTitleShip() {
  LoadTitleShip(TitleShipFile(), ".\\DATA\\");
  gTitleShip.position = {0.0f, 0.0f, 0.0f};
  gTitleShip.angle = 0.0f;
  SpawnTrailQuad();
  SpawnPicture("logo.tga", &kTitleLogoFrame, 216.0f, 16.0f);
  SetTitleLight();
}

void RollTitleShip() {
  ApplyCamera();
  gTitleShip.world = MatrixRotationYawPitchRoll(kPi, 0.0f, gTitleShip.angle);
  gTitleShip.world.m[3][0] = gTitleShip.position.x;
  gTitleShip.world.m[3][1] = gTitleShip.position.y;
  gTitleShip.world.m[3][2] = gTitleShip.position.z;
  gDevice->SetTransform(plat::kTransformWorld, gTitleShip.world);
  gTitleShip.angle += kTitleRollPerFrame;
}

void DrawTitleScene() {
  gDevice->SetRenderState(plat::kRsShadeMode, plat::kShadeGouraud);
  gSpriteList->DrawSpriteNow(gTrailSprite);
  EnableEnvironmentMap();
  if (gTitleShip.mesh != nullptr) {
    for (uint32_t i = 0; i < gTitleShip.materialCount; ++i) {
      gDevice->SetMaterial(gTitleShip.materials[i]);
      gTitleShip.mesh->DrawSubset(gDevice, i);
    }
  }
  DisableEnvironmentMap();
  gDevice->SetRenderState(plat::kRsLighting, 0);
  gDevice->SetRenderState(plat::kRsCullMode, plat::kCullNone);
  gBillboardList->DrawBillboards();
  gSpriteList->DrawSprites();
}

}  // namespace

// ---- Preview models ----------------------------------------------------------

namespace {

int TakePreviewModel(PreviewModel* model, ModelData& loaded) {
  // Outside play no model needs its adjacency.
  delete loaded.adjacency;
  ReleasePreviewModel(model);
  model->mesh = loaded.mesh;
  model->materialCount = loaded.materialCount;
  model->materials = loaded.materials;
  model->textures = loaded.textures;
  model->sphereCentre = loaded.sphereCenter;
  model->sphereRadius = loaded.sphereRadius;
  model->boxMin = loaded.boxMin;
  model->boxMax = loaded.boxMax;
  return 1;
}

}  // namespace

int LoadPreviewModel(PreviewModel* model, const char* path, const char* textureDir) {
  ModelData loaded;
  if (!LoadModel(path, textureDir, &loaded, kPreviewNameLimit, kPreviewPathLimit)) return 0;
  return TakePreviewModel(model, loaded);
}

int LoadLoosePreviewModel(PreviewModel* model, const char* path, const char* textureDir) {
  ModelData loaded;
  if (!LoadLooseModel(path, textureDir, &loaded, kPreviewNameLimit, kPreviewPathLimit)) return 0;
  return TakePreviewModel(model, loaded);
}

void ReleasePreviewModel(PreviewModel* model) {
  if (model->mesh == nullptr) return;
  ModelData held;
  held.mesh = model->mesh;
  held.materialCount = model->materialCount;
  held.materials = model->materials;
  held.textures = model->textures;
  ReleaseModel(held);
  model->mesh = nullptr;
  model->materials = nullptr;
  model->textures = nullptr;
}

int LoadTitleShip(const char* path, const char* textureDir) { return LoadPreviewModel(&gTitleShip, path, textureDir); }

void ReleaseTitleShip() { ReleasePreviewModel(&gTitleShip); }

// ---- Ship task ---------------------------------------------------------------

namespace {

void RollAndDrawTitleShip() {
  RollTitleShip();
  DrawFrontEndFrame(DrawTitleScene);
}

// The first frame sets the ship up, then rolls and draws it.
void StartTitleShip(Task* task) {
  SetUpTitleShip();
  task->step = kShipTaskRoll;
  RollAndDrawTitleShip();
}

}  // namespace

void RunTitleShipTask(Task* task) {
  switch (task->step) {
    case kShipTaskSetUp:
      StartTitleShip(task);
      break;
    case kShipTaskRoll:
      RollAndDrawTitleShip();
      break;
    default:  // no other step is set; a release build goes on rolling
      ReportUnknownTaskStep(task);
      RollAndDrawTitleShip();
      break;
  }
}
