/*
 * Shows a model chosen from the .X files of one folder, standing on a line grid, with an orbit
 * camera and a menu for its figures and the file choice. Scene set-up lists the files and adds a
 * viewer task, which loads and draws, and a camera task, which waits for a mesh, frames it and
 * then follows the controls. X adds a menu task that suspends the camera while it is open. The
 * menu never loads anything itself: it sets gXFileCurrent and gXFileReload, and the viewer task
 * loads on its next run. Leaving frees the model, the grid and the cube texture.
 */
#include "tools/model_viewer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/billboards.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/sprites.h"
#include "engine/input/input.h"
#include "engine/system/frame_state.h"
#include "engine/system/settings_values.h"
#include "engine/system/tasks.h"
#include "frontend/menu_cursor.h"
#include "game/stage_floor.h"
#include "platform/files.h"
#include "platform/mesh.h"
#include "platform/video.h"
#include "tools/effect_viewer.h"

PreviewModel gXFileModel;
char gXFileList[kXFileListCapacity][kXFileNameSize];
int32_t gXFileCount = 0;
int32_t gXFileCurrent = 0;
// Set by the file chooser and cleared by DrawXFileViewer once the load is done, so each choice
// loads once.
int32_t gXFileReload = 0;
float gXFileWidth = 0.0f, gXFileHeight = 0.0f, gXFileDepth = 0.0f;
int32_t gXFileVertexCount = 0, gXFileFaceCount = 0;
Vec3 gXFileModelOffset{0.0f, 0.0f, 0.0f};
float gXFileModelAngle = 0.0f;
int32_t gXFileAutoRotate = 0;
int32_t gXFileEnvToggle = 1;
int32_t gXFileMenuOpen = 0;
float gXFileGridSpacing = 1.0f;
float gXFileDistance = 0.2f;
float gXFileZoomUnit = 0.0f;
float gXFileZoomVelocity = 0.0f;
Vec3 gXFileCameraAngles{0.0f, 0.0f, 0.0f};
float gXFilePitchVelocity = 0.0f, gXFileYawVelocity = 0.0f;
Vec3 gXFileCameraOffset{0.0f, 0.0f, 0.0f};
// Written by StepRunScene before the tasks run and read by both menu pages.
int32_t gXFileRepeatInput = 0;
const char* const gXFileInfoLabels[9] = {"Name",  "Width",     "Height",     "Depth",   "Vertices",
                                         "Faces", "Total Obj", "Total Anim", "Anim No."};

namespace {

// The menu sets up, shows the model's page or the file chooser, then closes.
enum MenuStep : uint8_t {
  kMenuSetUp = 0,
  kMenuInfo = 1,
  kMenuChooser = 2,
  kMenuClose = 3,
};

// The viewer task loads the first model, then draws every frame.
enum ViewerTaskStep : uint8_t {
  kViewerTaskLoad = 0,
  kViewerTaskDraw = 1,
};

// Lighting is not among these, since this file leaves it alone; the grid and the cross save and
// restore it themselves.
constexpr RenderStateMask kModelStates = kMaskShadeMode | kMaskDestBlend;
constexpr uint32_t kDirectionBits = 0x3C00;
constexpr uint32_t kDown = 0x800, kUp = 0x400;
constexpr char kXFileDir[] = ".\\XFILE\\";
constexpr int32_t kMarkerPeriod = 20;
constexpr int kChooserRows = 6;  // the file chooser's window

// Text slots of the queued strings (the read-outs take 1 to 7).
constexpr int kSlotSpacing = 0, kSlotOffsetY = 8, kSlotMenu = 9;

// Lives in the menu task's local storage, so it lasts from frame to frame. SetUpMenu writes all
// four fields before a page reads them.
struct MenuLocal {
  int32_t infoCursor;  // row 0 or 8
  int32_t blink;       // the marker's timer
  int32_t chooserCursor;
  int32_t chooserTop;
};

// Other buttons pressed in the same frame do not matter here, unlike the Y test in StepRunScene,
// which compares the whole word.
bool Pressed(int button) { return (gInputPressed & gButtonMasks.masks[button]) != 0; }

void SetGrey() {
  gClearColor[0] = 80;
  gClearColor[1] = 80;
  gClearColor[2] = 80;
}

void BuildFileList() {
  gXFileCount = 0;
  for (const std::string& name : plat::ListFiles(".\\XFILE\\*.X")) {
    // Files beyond the capacity are left out of the list.
    if (gXFileCount == kXFileListCapacity) break;
    // A name that does not fit its row could not be opened again: left out.
    if (name.size() >= kXFileNameSize) continue;
    std::snprintf(gXFileList[gXFileCount], kXFileNameSize, "%s", name.c_str());
    ++gXFileCount;
  }
}

void StepSetUpScene() {
  SetGrey();
  gSpriteList->ResetSprites();
  gBillboardList->ResetBillboards();
  LoadSkyCube("tex\\side.bmp", "tex\\side.bmp", "tex\\sky.bmp", "tex\\sky.bmp", "tex\\side.bmp", "tex\\side.bmp");
  CreateXFileViewerGrid();
  gEnvironmentMapping = 1;
  gXFileEnvToggle = 1;
  // An earlier visit's model was released when the viewer was left; none
  // of it (its bounds size the grid) carries over to this one.
  gXFileModel = PreviewModel{};
  // Only the list is rebuilt: gXFileCurrent is not reset here, so it may lie past the end of a
  // list that has become shorter. LoadSelectedXFile and the info page check it.
  BuildFileList();
  ResetTasks();
  AddTask(RunXFileViewerTask);
  AddTask(RunXFileViewerCameraTask);
  ResetInputRepeat();
  gInputEnabled = 1;
  // The viewer can be left with the menu open. A flag still set from that visit would keep X from
  // opening the menu again.
  gXFileMenuOpen = 0;
  gXFileReload = 0;
  gSceneStep = kViewerRun;
}

void StepRunScene() {
  gXFileRepeatInput = GetRepeatedInput(0, 20, 3);
  RunTasks();
  // Y counts only when it is the one button newly pressed in this frame.
  if (gInputPressed == gButtonMasks.masks[kButtonY]) {
    gXFileEnvToggle = 1 - gXFileEnvToggle;
    if (gXFileEnvToggle)
      EnableEnvironmentMap();
    else
      DisableEnvironmentMap();
  }
  if (!gXFileMenuOpen && Pressed(kButtonX)) {
    // Added after RunTasks, so the menu first runs in the next frame. The flag keeps a second menu
    // task from being added until CloseMenu clears it.
    AddTask(RunXFileViewerMenuTask);
    gXFileMenuOpen = 1;
    return;
  }
  if (ViewerLeaveHeld()) gSceneStep = kViewerLeave;
}

void StepLeaveScene() {
  // Mapping is switched off before its cube texture is deleted, so the drawing state does not
  // outlast the texture.
  DisableEnvironmentMap();
  delete gEnvCubeTexture;
  gEnvCubeTexture = nullptr;
  delete gGridVertexBuffer;
  gGridVertexBuffer = nullptr;
  ReleaseXFileMesh();
  gCurrentScene = kSceneTestMenu;
  gSceneStep = kSceneSetUp;
}

// The format must hold exactly one floating-point conversion, because a single float is passed to
// it.
void QueueFormatted(int slot, int x, int y, uint8_t r, uint8_t g, uint8_t b, const char* format, float value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  QueueViewerText(slot, text, x, y, r, g, b);
}

void DrawModel() {
  if (gXFileModel.mesh == nullptr) return;
  Matrix world = MatrixRotationY(gXFileModelAngle);
  // Row 3 of the matrix holds the translation, so the model turns about its own vertical axis
  // first and is then moved.
  world.m[3][0] = gXFileModelOffset.x;
  world.m[3][1] = gXFileModelOffset.y;
  world.m[3][2] = gXFileModelOffset.z;
  gDevice->SetTransform(plat::kTransformWorld, world);
  if (gXFileEnvToggle) EnableEnvironmentMap();
  for (uint32_t i = 0; i < gXFileModel.materialCount; ++i) {
    gDevice->SetMaterial(gXFileModel.materials[i]);
    // With the environment map on, the materials' own textures are not bound and stage 0 stays as
    // EnableEnvironmentMap left it.
    if (!gXFileEnvToggle) gDevice->SetTexture(0, gXFileModel.textures[i]);
    gXFileModel.mesh->DrawSubset(gDevice, i);
  }
  // Switched off again so that the grid, cross and sprites are drawn without the map.
  if (gXFileEnvToggle) DisableEnvironmentMap();
}

void DrawViewerScene() {
  if (!gDevice->BeginScene()) return;
  PushRenderStates(&kModelStates);
  gDevice->SetRenderState(plat::kRsShadeMode, plat::kShadeGouraud);
  DrawModel();
  // One degree in radians, so a full turn takes 360 drawn frames. The new angle shows in the next
  // frame.
  if (gXFileAutoRotate) gXFileModelAngle += 0.0174533f;
  // DrawModel leaves its own transform and perhaps a texture behind. Without these two resets the
  // grid would turn with the model and take on its texture.
  gDevice->SetTransform(plat::kTransformWorld, Matrix::Identity());
  gDevice->SetTexture(0, nullptr);
  DrawXFileViewerGrid();
  const uint32_t crossKeys = ViewerMask(kButtonA) | ViewerMask(kButtonL) | ViewerMask(kButtonR) | kDirectionBits;
  // No cross while the menu is open: its pages use A and the directions themselves, and the camera
  // is suspended.
  if (!gXFileMenuOpen && (static_cast<uint32_t>(gInputHeld) & crossKeys)) {
    gDevice->SetTransform(plat::kTransformWorld, Matrix::Identity());
    gDevice->SetTexture(0, nullptr);
    DrawXFileViewerCross();
  }
  gBillboardList->DrawBillboards();
  gSpriteList->DrawSprites();
  PopRenderStates(&kModelStates);
  gDevice->EndScene();
}

// ---- Camera steps ------------------------------------------------------------

void ResetViewerCamera(Task* task) {
  // FrameViewerCamera adds to the eye's z and then takes it as the distance, so the eye has to
  // start from 0 here.
  SetCamera(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  gXFileCameraOffset = Vec3(0.0f, 0.0f, 0.0f);
  gXFileCameraAngles = Vec3(0.0f, 0.0f, 0.0f);
  gXFilePitchVelocity = 0.0f;
  gXFileYawVelocity = 0.0f;
  gXFileZoomVelocity = 0.0f;
  gXFileAutoRotate = 0;
  gXFileModelAngle = 0.0f;
  task->step = kViewerCameraFrame;
}

void FrameViewerCamera(Task* task) {
  // Without a mesh the step stays the same and is tried again on the next run, so the orbit
  // controls start only once a model is loaded.
  if (gXFileModel.mesh == nullptr) return;
  const float middle =
      gXFileModel.boxMin.y + (gXFileModel.boxMax.y - gXFileModel.boxMin.y) / 2.0f + gXFileModelOffset.y;
  // Aims at half the model's height as it stands. For a box from y -1 to 3 with offset 1 this is
  // -1 + 2 + 1 = 2.
  gCameraTarget.y = middle;
  gCameraEye.y = middle;
  // The largest side sets the distance: sides 2, 4 and 1 put the eye at z 4.8. The zoom unit is a
  // hundredth of the depth, here 0.01, so the zoom reaches at most 0.08 a frame.
  const float extent = fmaxf(fmaxf(gXFileWidth, gXFileHeight), gXFileDepth);
  gCameraEye.z += 1.2f * extent;
  ApplyCamera();
  gXFileDistance = gCameraEye.z;
  gXFileZoomUnit = gXFileDepth * 0.01f;
  task->step = kViewerCameraOrbit;
}

void StepViewerCamera(Task* task) {
  // Z goes through reset and framing, one step per run, before the orbit resumes. Choosing another
  // file does not do this, so the camera stays where it was until Z is pressed.
  if (Pressed(kButtonZ)) {
    task->step = kViewerCameraReset;
    return;
  }
  const OrbitControls c{&gXFileDistance,    &gXFileZoomVelocity, &gXFilePitchVelocity,
                        &gXFileYawVelocity, &gXFileCameraAngles, gXFileZoomUnit};
  FollowOrbitControls(c, &gXFileCameraOffset);
}

// ---- Menu steps --------------------------------------------------------------

// The blinking ">" at row `row`: 10 frames shown of every 21.
void QueueMarker(MenuLocal* m, int slot, int row) {
  if (MenuMarkerShown(&m->blink, kMarkerPeriod)) QueueViewerText(slot, ">", 16, 16 + 16 * row, 255, 255, 255);
}

void SetUpMenu(Task* task, MenuLocal* m) {
  SetGrey();
  // The pages read the same buttons as the orbit controls, so the camera must not run until
  // CloseMenu resumes it.
  SuspendTask(RunXFileViewerCameraTask);
  m->infoCursor = 0;
  m->chooserCursor = gXFileCurrent;
  // Puts the current file on the fifth row where the list allows. With 10 files and file 9
  // current, top 5 would leave a row empty and becomes 4; with 3 files it becomes -3, which the
  // second clamp turns into 0.
  int top = m->chooserCursor - 4;
  if (top < 0) top = 0;
  if (gXFileCount - top < kChooserRows) top = gXFileCount - kChooserRows;
  if (top < 0) top = 0;
  m->chooserTop = top;
  m->blink = kMarkerPeriod;
  task->step = kMenuInfo;
}

void RunInfoPage(Task* task, MenuLocal* m) {
  // The cursor knows only rows 0 and 8, so up and down do the same thing.
  if (gXFileRepeatInput & (kDown | kUp)) m->infoCursor = m->infoCursor == 0 ? 8 : 0;
  if (m->infoCursor == 0 && (Pressed(kButtonA) || Pressed(kButtonX))) {
    task->step = kMenuChooser;
  } else if (Pressed(kButtonB)) {
    task->step = kMenuClose;
  }
  // Labels take slots 9 to 17, the name 18, the sizes 19 to 21, the counts 22 and 23, and the
  // marker 24. Added rows must stay below QueueViewerText's 32 slots.
  int slot = kSlotMenu;
  for (int row = 0; row < 9; ++row) {
    const uint8_t c = row == m->infoCursor ? 255 : 192;
    QueueViewerText(slot++, gXFileInfoLabels[row], 32, 16 + 16 * row, c, c, c);
  }
  const char* name = gXFileCurrent < gXFileCount ? gXFileList[gXFileCurrent] : "";
  QueueViewerText(slot++, name, 144, 16, 255, 128, 128);
  const float sizes[3] = {gXFileWidth, gXFileHeight, gXFileDepth};
  for (int i = 0; i < 3; ++i) QueueFormatted(slot++, 144, 32 + 16 * i, 192, 192, 192, "%.2f", sizes[i]);
  const int32_t counts[2] = {gXFileVertexCount, gXFileFaceCount};
  for (int i = 0; i < 2; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", counts[i]);
    QueueViewerText(slot++, text, 144, 80 + 16 * i, 192, 192, 192);
  }
  QueueMarker(m, slot, m->infoCursor);
}

void RunChooser(Task* task, MenuLocal* m) {
  if (MoveListCursor(&m->chooserCursor, &m->chooserTop, gXFileRepeatInput, gXFileCount, kChooserRows) ==
      ListMove::kWrappedToLast) {
    // After a wrap to the last file the window is set so that this file is on the bottom row: with
    // 10 files, cursor 9 gives top 4. Lists shorter than the window start at 0.
    m->chooserTop = m->chooserCursor - (kChooserRows - 1) < 0 ? 0 : m->chooserCursor - (kChooserRows - 1);
  }
  if (Pressed(kButtonA)) {
    // With no files there is nothing to choose.
    if (gXFileCount > 0) {
      gXFileCurrent = m->chooserCursor;
      // Choosing the file already shown loads it again.
      gXFileReload = 1;
    }
    task->step = kMenuClose;
  } else if (Pressed(kButtonB)) {
    // Back to the info page with gXFileCurrent unchanged. SetUpMenu is not run again, so the
    // chooser keeps its cursor and window if reopened.
    task->step = kMenuInfo;
  }
  int slot = kSlotMenu;
  // Two slots a row make at most 12, from 9 to 20, and the marker follows in the next one.
  for (int r = 0; r < kChooserRows && m->chooserTop + r < gXFileCount; ++r) {
    const int index = m->chooserTop + r;
    const uint8_t c = index == m->chooserCursor ? 255 : 192;
    char number[16];
    std::snprintf(number, sizeof number, "%2d:", index + 1);
    QueueViewerText(slot++, number, 32, 16 + 16 * r, c, c, c);
    QueueViewerText(slot++, gXFileList[index], 80, 16 + 16 * r, c, c, c);
  }
  // The marker needs the row within the window: cursor 7 with top 4 is row 3, at y 64.
  QueueMarker(m, slot, m->chooserCursor - m->chooserTop);
}

void CloseMenu(Task* task) {
  SetGrey();
  ResumeTask(RunXFileViewerCameraTask);
  gXFileMenuOpen = 0;
  // The task ends itself by marking its entry free; the next X press adds a new one that starts
  // from set-up.
  task->status = kTaskFree;
}

}  // namespace

// ---- Scene -------------------------------------------------------------------

void RunXFileViewerScene() {
  // clang-format off
  switch (gSceneStep) {
    case kViewerSetUp: StepSetUpScene(); break;
    case kViewerRun: StepRunScene(); break;
    case kViewerLeave: StepLeaveScene(); break;
    default: ReportUnknownSceneStep(); StepLeaveScene(); break;  // no other phase is set; a release build leaves
  }
  // clang-format on
}

// ---- Grid --------------------------------------------------------------------

int CreateXFileViewerGrid() {
  gHeadlight = 1;
  return CreateEffectViewerGrid();
}

void FillXFileViewerGrid() {
  // Half the bounding radius, cut to a whole number: radius 7 gives spacing 3 and a grid from -45
  // to 45. Radius 1.5 gives 0, which would collapse all lines into one point, so 1 is used.
  const float spacing = truncf(gXFileModel.sphereRadius / 2.0f);
  gXFileGridSpacing = spacing == 0.0f ? 1.0f : spacing;
  FillViewerGrid(gXFileGridSpacing, 0xFF303030u, 0xFF707070u);
}

void DrawXFileViewerGrid() { DrawViewerGrid(); }

void ComputeXFileViewerCameraBasis(Vec3* right, Vec3* up, Vec3* back) { ComputeOrbitCameraBasis(right, up, back); }

void DrawXFileViewerCross() { DrawViewerCross(gXFileModel.sphereRadius, gXFileModel.sphereRadius * 0.75f); }

// ---- Loading -----------------------------------------------------------------

int LoadXFileMesh(const char* path, const char* textureDir) {
  return LoadLoosePreviewModel(&gXFileModel, path, textureDir);
}

void ReleaseXFileMesh() {
  ReleasePreviewModel(&gXFileModel);
  // Zeroed with the release so that no loop over the materials touches released entries.
  gXFileModel.materialCount = 0;
}

void LoadSelectedXFile() {
  // Covers an empty list as well as an index kept from a longer one: nothing is loaded, and the
  // code below goes by whatever mesh there is.
  if (gXFileCurrent >= 0 && gXFileCurrent < gXFileCount) {
    // Both sizes count a terminator, so folder and name always fit.
    char path[sizeof kXFileDir + kXFileNameSize];
    std::snprintf(path, sizeof path, "%s%s", kXFileDir, gXFileList[gXFileCurrent]);
    LoadXFileMesh(path, kXFileDir);
  }
  if (gXFileModel.mesh == nullptr) {
    gXFileWidth = gXFileHeight = gXFileDepth = 0.0f;
    gXFileVertexCount = gXFileFaceCount = 0;
  } else {
    gXFileWidth = gXFileModel.boxMax.x - gXFileModel.boxMin.x;
    gXFileHeight = gXFileModel.boxMax.y - gXFileModel.boxMin.y;
    gXFileDepth = gXFileModel.boxMax.z - gXFileModel.boxMin.z;
    gXFileVertexCount = static_cast<int32_t>(gXFileModel.mesh->GetNumVertices());
    gXFileFaceCount = static_cast<int32_t>(gXFileModel.mesh->GetNumFaces());
    // Lifts or lowers the model so that its lowest point stands on the grid at y 0: a box starting
    // at -1 gets offset 1.
    gXFileModelOffset = Vec3(0.0f, -gXFileModel.boxMin.y, 0.0f);
  }
  // Has to follow the load, since the spacing comes from the model's radius. It runs without a
  // mesh too, so the buffer is filled before it is drawn.
  FillXFileViewerGrid();
}

// ---- Tasks -------------------------------------------------------------------

namespace {

void LoadFirstXFile(Task* task) {
  LoadSelectedXFile();
  task->step = kViewerTaskDraw;
}

// Loads a newly chosen model, takes the C toggle and draws the scene with
// its read-outs.
void DrawXFileViewer() {
  // Done before drawing, so this frame already shows the new model, its spacing and its offset.
  if (gXFileReload) {
    LoadSelectedXFile();
    gXFileReload = 0;
  }
  if (Pressed(kButtonC)) gXFileAutoRotate = 1 - gXFileAutoRotate;
  QueueFormatted(kSlotSpacing, static_cast<int>(gScreenWidth - 76.8f), static_cast<int>(gScreenHeight - 32.0f), 255,
                 255, 255, "%.3f", gXFileGridSpacing);
  if (!gXFileMenuOpen) QueueFormatted(kSlotOffsetY, 16, 192, 255, 255, 255, "Y:%.3f", gXFileModelOffset.y);
  DrawViewerScene();
}

}  // namespace

void RunXFileViewerTask(Task* task) {
  // clang-format off
  switch (task->step) {
    case kViewerTaskLoad: LoadFirstXFile(task); break;
    case kViewerTaskDraw: DrawXFileViewer(); break;
    // No other step is set; a release build goes on drawing.
    default: ReportUnknownTaskStep(task); DrawXFileViewer(); break;
  }
  // clang-format on
}

void RunXFileViewerCameraTask(Task* task) {
  // clang-format off
  switch (task->step) {
    case kViewerCameraReset: ResetViewerCamera(task); break;
    case kViewerCameraFrame: FrameViewerCamera(task); break;
    case kViewerCameraOrbit: StepViewerCamera(task); break;
    default: ReportUnknownTaskStep(task); break;  // no other step is set
  }
  // clang-format on
}

void RunXFileViewerMenuTask(Task* task) {
  // A step set by a page takes effect on the next run, so the page is still drawn in the frame of
  // the press that leaves it.
  MenuLocal* m = TaskLocal<MenuLocal>(task);
  // clang-format off
  switch (task->step) {
    case kMenuSetUp: SetUpMenu(task, m); break;
    case kMenuInfo: RunInfoPage(task, m); break;
    case kMenuChooser: RunChooser(task, m); break;
    case kMenuClose: CloseMenu(task); break;
    default: ReportUnknownTaskStep(task); break;  // no other step is set
  }
  // clang-format on
}
