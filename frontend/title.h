// The logo and title screens: the presents picture at start-up, the title
// with its rolling fighter, smoke, logo and main menu, the attract-demo timer,
// and the preview models that the front-end screens show outside play.
#pragma once

#include <cstdint>

#include "engine/input/input.h"
#include "engine/system/frame_state.h"
#include "game/actor.h"
#include "platform/maths.h"

struct Task;

namespace plat {
class Mesh;
class Texture;
struct Material;
}  // namespace plat

// gTitleMenuOpen (engine/system/frame_state.h) says whether the title opens
// with its menu shown.

// ---- Logo scene --------------------------------------------------------------

// The scene's phases (its function is in the scene table): set up, fade in,
// hold, fade out, wait in black, leave.
enum LogoPhase : int32_t {
  kLogoSetUp = 0,
  kLogoFadeIn = 1,
  kLogoHold = 2,
  kLogoFadeOut = 3,
  kLogoBlack = 4,
  kLogoLeave = 5,
};

void RunLogoTask(Task* task);

// ---- Title scene -------------------------------------------------------------

// The scene (its function is in the scene table) clears the screen for a
// frame, sets up, runs until a menu row or the demo fade leads away, then
// leaves.
enum TitlePhase : int32_t {
  kTitleClear = 0,
  kTitleSetUp = 1,
  kTitleRunning = 2,
  kTitleLeave = 3,
};

constexpr int kTitleMenuRows = 6;
constexpr int kTitleQuitRow = 5;
// Frames the prompt may show at 640 by 480 before the demo starts.
constexpr int32_t kTitleIdleLimit = 1080;

extern const SceneMenuEntry gTitleMenu[kTitleMenuRows];

// The title's state: kept in file globals, readable for the tests.
extern SceneId gTitleNextScene;      // the scene entered when the title leaves
extern int32_t gTitleIdleFrames;     // frames at the prompt; held at 0 with the menu open
extern int32_t gTitleFade;           // offset of the closing fade to white, 0 to 376
extern int32_t gTitleMenuCursor;     // 0 to 5; kept between visits
extern InputWord gTitleRepeatInput;  // the auto-repeated input word of the frame

namespace title_words {
// The particle set of the title's smoke actor.
constexpr IntWord kWordTitleParticleSet{60};
}  // namespace title_words
// The smoke actor: it takes a particle set, then adds and drifts its puffs.
extern const ActorType TitleParticlesType;

void RunTitleShipTask(Task* task);
void RunTitleMenuTask(Task* task);

// ---- Preview models ----------------------------------------------------------

// A model loaded whole from a .X file for display outside the actor system.
struct PreviewModel {
  plat::Mesh* mesh = nullptr;  // null when no model is loaded
  uint32_t materialCount = 0;
  plat::Material* materials = nullptr;  // new[] copies of the file's materials
  plat::Texture** textures = nullptr;   // one per material; null where none loaded
  Vec3 sphereCentre{0.0f, 0.0f, 0.0f};
  float sphereRadius = 0.0f;
  Vec3 boxMin{0.0f, 0.0f, 0.0f};
  Vec3 boxMax{0.0f, 0.0f, 0.0f};
  Matrix world;
  Vec3 position{0.0f, 0.0f, 0.0f};
  float angle = 0.0f;  // radians
};

extern PreviewModel gTitleShip;

// Loads a packed model (found in the model archive by its base name) into
// the record, with its textures from textureDir (or the names as stored when
// textureDir is null). 1 when loaded; 0 when the model is missing or cannot
// be read, the record's current model then staying in place.
int LoadPreviewModel(PreviewModel* model, const char* path, const char* textureDir);
// The same for a loose .X file (a game file name) outside the archives.
int LoadLoosePreviewModel(PreviewModel* model, const char* path, const char* textureDir);
// Releases the record's mesh, materials and textures; nothing when empty.
void ReleasePreviewModel(PreviewModel* model);

int LoadTitleShip(const char* path, const char* textureDir);
void ReleaseTitleShip();

// ---- Drawing -----------------------------------------------------------------

// The front-end screens' drawing bracket: on drawing frames only, between
// begin and end of scene with the shade, blend, cull and lighting states
// saved around `draw`; sets gFrameDrawn. Nothing when the scene cannot begin.
void DrawFrontEndFrame(void (*draw)());

// SpawnPicture (engine/graphics/sprites.h) makes the screens' pictures.
