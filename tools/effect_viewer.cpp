/*
 * Plays one explosion after another over a line grid while an orbit camera looks on. gSceneStep
 * takes the scene from set-up through running to leaving: set-up creates the grid buffer and adds
 * the tasks, each running frame steps them, and leaving frees the buffer and hands over to the
 * test menu. The draw task fills the grid once, then respawns and draws; the camera task turns
 * held input into velocities, those into distance and angles, and these into a camera. The orbit,
 * grid, cross and text functions also serve the model viewer, which shares the grid buffer and the
 * text slots.
 */
#include "tools/effect_viewer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/graphics/billboards.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/text_queue.h"
#include "engine/input/input.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "engine/system/tasks.h"
#include "game/actor.h"
#include "game/actor_types.h"
#include "game/effects/explosions.h"
#include "game/stage_floor.h"
#include "platform/video.h"

Actor* gEffectViewerActor = nullptr;
// The starting values from here down are written again by FillEffectViewerGrid and
// SetUpViewerCamera when the tasks first run, so changing them here alone does not change the
// viewer.
float gEffectViewerGridSpacing = 10.0f;
Vec3 gEffectViewerCameraOffset{0.0f, 0.0f, 20.0f};
Vec3 gEffectViewerCameraAngles{0.0f, 0.0f, 0.0f};
float gEffectViewerDistance = 100.0f;
float gEffectViewerZoomStep = 0.08f;
float gEffectViewerZoomVelocity = 0.0f;
float gEffectViewerPitchVelocity = 0.0f;
float gEffectViewerYawVelocity = 0.0f;

namespace {

// The draw task fills the grid once, then keeps an explosion going and draws
// the read-outs; the camera task resets the camera once, then follows the
// orbit controls.
enum ViewerTaskStep : uint8_t {
  kViewerTaskSetUp = 0,
  kViewerTaskRun = 1,
};

// Names the three states that SetLineStates changes. A state set there but missing here would not
// be restored by the pop and would leak into later drawing.
constexpr RenderStateMask kLineStates = kMaskShadeMode | kMaskDestBlend | kMaskLighting;
constexpr uint32_t kDirectionBits = 0x3C00;
constexpr uint32_t kDown = 0x800, kUp = 0x400, kLeft = 0x1000, kRight = 0x2000;

// Every queued text keeps its own buffer until the flush.
constexpr int kTextSlots = 32;
// Two texts queued with the same slot in one frame would both show the later one. Text beyond 135
// characters is cut.
char gViewerTexts[kTextSlots][136];

// v moves by step toward 0, and stops there when closer than step.
float Decay(float v, float step) {
  // Without this stop the value would swing around 0 for ever: with step 0.1, 0.25 goes to 0.15,
  // 0.05 and then 0 instead of -0.05.
  if (v > -step && v < step) return 0.0f;
  return v > 0.0f ? v - step : v + step;
}

void SetLineStates() {
  gDevice->SetRenderState(plat::kRsShadeMode, plat::kShadeFlat);
  gDevice->SetRenderState(plat::kRsDestBlend, plat::kBlendOne);
  gDevice->SetRenderState(plat::kRsLighting, 0);
}

void QueueNumber(int slot, float value, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  QueueViewerText(slot, text, x, y, r, g, b);
}

void StepSetUpScene() {
  gClearColor[0] = 80;
  gClearColor[1] = 80;
  gClearColor[2] = 80;
  gSpriteList->ResetSprites();
  gBillboardList->ResetBillboards();
  // The buffer is only created here; the draw task's first step fills it.
  CreateEffectViewerGrid();
  ResetActors(nullptr);
  ResetParticleSets();
  // A pointer left from an earlier visit would refer to an actor that ResetActors has just
  // dropped. Null makes RespawnExplosion spawn on its first call.
  gEffectViewerActor = nullptr;
  ResetTasks();
  AddTask(RunActorTask);
  AddTask(RunEffectViewerTask);
  AddTask(RunEffectViewerCameraTask);
  ResetInputRepeat();
  gInputEnabled = 1;
  gSceneStep = kViewerRun;
}

void StepRunScene() {
  GetRepeatedInput(0, 20, 3);
  RunTasks();
  // Tested after the tasks, so the frame is finished first and the buffer is freed on the next
  // call of the scene.
  if (ViewerLeaveHeld()) gSceneStep = kViewerLeave;
}

void StepLeaveScene() {
  delete gGridVertexBuffer;
  // Null keeps the delete in the next CreateEffectViewerGrid harmless.
  gGridVertexBuffer = nullptr;
  gCurrentScene = kSceneTestMenu;
  gSceneStep = kSceneSetUp;
}

void RespawnExplosion() {
  // Spawns only when there is no actor yet or the last one has gone back to the free state, so one
  // explosion runs at a time. A failed spawn leaves the pointer null, and the next frame tries
  // again.
  if (gEffectViewerActor != nullptr && gEffectViewerActor->state != kActorFree) return;
  gEffectViewerActor = SpawnActor(&ExplosionType, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
  if (gEffectViewerActor == nullptr) return;
  ExplosionParams p;
  p.size = 30.0f;
  p.rise = 30.0f;
  p.spin = static_cast<float>(NextRandom() % 8 - 4);
  p.fireCount = 12;
  p.fragmentCount = 3;
  p.particleScale = 1.0f;
  p.perFrame = 4;
  p.smokeFraction = 0.55f;
  p.fragmentScale = 1.0f;
  p.velocity = Vec3(0.0f, 0.0f, 0.0f);
  p.fireTexture = 1;
  WriteExplosionParams(gEffectViewerActor, p);
}

void DrawEffectViewerFrame() {
  // Returns before the push, so pushes and pops stay balanced when the scene cannot begin.
  if (!gDevice->BeginScene()) return;
  PushRenderStates(&kLineStates);
  gDevice->SetRenderState(plat::kRsLighting, 0);
  gDevice->SetTransform(plat::kTransformWorld, Matrix::Identity());
  gDevice->SetTexture(0, nullptr);
  DrawEffectViewerGrid();
  // The cross marks the look-at point only while a camera control is held: A, L, R or a direction.
  if (gInputHeld & (ViewerMask(kButtonA) | ViewerMask(kButtonL) | ViewerMask(kButtonR) | kDirectionBits)) {
    gDevice->SetTransform(plat::kTransformWorld, Matrix::Identity());
    gDevice->SetTexture(0, nullptr);
    DrawEffectViewerCross();
  }
  gBillboardList->DrawBillboards();
  gSpriteList->DrawSprites();
  PopRenderStates(&kLineStates);
  gDevice->EndScene();
}

// Eye and target move by the same vector, so the viewing direction and distance stay as they are
// and several pans in one frame can share one basis.
void PanTarget(const Vec3& by) {
  gCameraTarget += by;
  gCameraEye += by;
}

}  // namespace

uint32_t ViewerMask(int button) { return static_cast<uint32_t>(gButtonMasks.masks[button]); }

bool ViewerLeaveHeld() {
  // Compares the whole held word: A, B and C together with a direction do not leave.
  return static_cast<uint32_t>(gInputHeld) == (ViewerMask(kButtonA) | ViewerMask(kButtonB) | ViewerMask(kButtonC));
}

void QueueViewerText(int slot, const char* text, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
  if (slot < 0 || slot >= kTextSlots) return;
  char* kept = gViewerTexts[slot];
  // Copied before it is queued, because callers pass text from local arrays that are gone by the
  // time of the flush.
  std::snprintf(kept, sizeof gViewerTexts[slot], "%s", text);
  gTextQueue->QueueText(kept, static_cast<uint16_t>(std::strlen(kept)), static_cast<int16_t>(x),
                        static_cast<int16_t>(y), r, g, b, 0, 255, 0.8f, 0.8f, 255, 0, 1);
}

// ---- Scene -------------------------------------------------------------------

void RunEffectViewerScene() {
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

int CreateEffectViewerGrid() {
  // Frees the buffer of either viewer before making a new one. The result is 1 even when creation
  // fails, so users of the buffer test the pointer instead.
  delete gGridVertexBuffer;
  gGridVertexBuffer = gDevice->CreateVertexBuffer(kViewerGridVertices * sizeof(GroundVertex), kGroundVertexFormat);
  return 1;
}

void FillViewerGrid(float spacing, uint32_t lineColor, uint32_t centreColor) {
  if (gGridVertexBuffer == nullptr) return;
  auto* v = static_cast<GroundVertex*>(gGridVertexBuffer->Lock());
  if (v == nullptr) return;
  // With spacing 10 the lines run from -150 to 150, and i = 15 falls on 0, which gives the two
  // centre lines.
  const float lo = -15.0f * spacing;
  const float hi = 15.0f * spacing;
  for (int i = 0; i <= 30; ++i) {
    const uint32_t c = i == 15 ? centreColor : lineColor;
    const float at = lo + static_cast<float>(i) * spacing;
    // Each i writes two lines of two vertices: one along x at z = at, one along z at x = at. The
    // last, i = 30, fills 120 to 123, the end of the 124 vertices.
    GroundVertex* q = v + 4 * i;
    q[0] = {lo, 0.0f, at, c, 0u, 0.0f, 0.0f};
    q[1] = {hi, 0.0f, at, c, 0u, 0.0f, 0.0f};
    q[2] = {at, 0.0f, lo, c, 0u, 0.0f, 0.0f};
    q[3] = {at, 0.0f, hi, c, 0u, 0.0f, 0.0f};
  }
  gGridVertexBuffer->Unlock();
}

void FillEffectViewerGrid() {
  gEffectViewerGridSpacing = 10.0f;
  FillViewerGrid(gEffectViewerGridSpacing, 0xFF303030u, 0xFF707070u);
}

// A missing buffer (its creation failed) draws nothing rather than binding
// an empty stream.
void DrawViewerGrid() {
  if (gGridVertexBuffer == nullptr) return;
  PushRenderStates(&kLineStates);
  SetLineStates();
  // Vertex size and format must match what FillViewerGrid wrote; the 62 lines use up all 124
  // vertices.
  gDevice->SetStreamSource(0, gGridVertexBuffer, sizeof(GroundVertex));
  gDevice->SetVertexShader(kGroundVertexFormat);
  gDevice->DrawPrimitive(plat::kPrimLineList, 0, kViewerGridLines);
  PopRenderStates(&kLineStates);
}

void DrawEffectViewerGrid() { DrawViewerGrid(); }

// ---- Cross -------------------------------------------------------------------

void ComputeOrbitCameraBasis(Vec3* right, Vec3* up, Vec3* back) {
  *back = Vec3Normalize(gCameraEye - gCameraTarget);
  *right = Vec3Normalize(Vec3Cross(Vec3(0.0f, 1.0f, 0.0f), *back));
  *up = Vec3Normalize(Vec3Cross(*back, *right));
}

void DrawViewerCross(float halfWidth, float halfHeight) {
  Vec3 right, up, back;
  ComputeOrbitCameraBasis(&right, &up, &back);
  // The arms follow the camera's right and up vectors, so the cross faces the viewer at every
  // orbit angle. Ends 0 and 1 form one line, 2 and 3 the other.
  const Vec3 ends[4] = {gCameraTarget - right * halfWidth, gCameraTarget + right * halfWidth,
                        gCameraTarget - up * halfHeight, gCameraTarget + up * halfHeight};
  GroundVertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = {ends[i].x, ends[i].y, ends[i].z, 0xFFFF0000u, 0u, 0.0f, 0.0f};
  PushRenderStates(&kLineStates);
  SetLineStates();
  gDevice->SetVertexShader(kGroundVertexFormat);
  gDevice->DrawPrimitiveUP(plat::kPrimLineList, 2, v, sizeof(GroundVertex));
  PopRenderStates(&kLineStates);
}

void DrawEffectViewerCross() { DrawViewerCross(10.0f, 7.5f); }

// ---- Draw task ---------------------------------------------------------------

namespace {

void SetUpViewerDraw(Task* task) {
  // Needs the buffer from StepSetUpScene. Nothing is drawn on this call; the first explosion comes
  // with the next one.
  FillEffectViewerGrid();
  task->step = kViewerTaskRun;
}

// Keeps an explosion going and draws it with the grid spacing's read-out.
void RunViewerDraw() {
  RespawnExplosion();
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", gEffectViewerGridSpacing);
  // Slot 0 is free for this because QueueOrbitReadouts takes 1 to 7. On a 640 by 480 screen the
  // text stands at (563, 448).
  QueueViewerText(0, text, static_cast<int>(gScreenWidth - 76.8f), static_cast<int>(gScreenHeight - 32.0f), 255, 255,
                  255);
  DrawEffectViewerFrame();
}

}  // namespace

void RunEffectViewerTask(Task* task) {
  // clang-format off
  switch (task->step) {
    case kViewerTaskSetUp: SetUpViewerDraw(task); break;
    case kViewerTaskRun: RunViewerDraw(); break;
    // No other step is set; a release build goes on drawing.
    default: ReportUnknownTaskStep(task); RunViewerDraw(); break;
  }
  // clang-format on
}

// ---- Camera ------------------------------------------------------------------

void StepOrbitControls(const OrbitControls& c, uint32_t held) {
  // A switches the controls: without it L and R zoom and the directions turn, with it they all
  // pan. Zoom and turn velocities then run down, so a motion already begun coasts to a stop.
  const bool a = (held & ViewerMask(kButtonA)) != 0;
  const bool l = (held & ViewerMask(kButtonL)) != 0;
  const bool r = (held & ViewerMask(kButtonR)) != 0;
  const bool down = (held & kDown) != 0, up = (held & kUp) != 0;
  const bool left = (held & kLeft) != 0, right = (held & kRight) != 0;
  const float z = c.zoomUnit;

  float& v = *c.zoomVelocity;
  if (!a && (l || r)) {
    // With a zoom unit of 0.08 the velocity changes by 0.016 a frame up to 0.64, full speed after
    // 40 frames. L moves closer, R away.
    if (l) v = fmaxf(v - 0.2f * z, -8.0f * z);
    if (r) v = fminf(v + 0.2f * z, 8.0f * z);
  } else {
    v = Decay(v, 0.2f * z);
  }
  float& d = *c.distance;
  d += v;
  // The velocity is dropped at either limit, so the opposite button acts at once. The lower limit
  // also keeps the eye off the target, where the camera basis would have no direction.
  if (d < 0.2f) {
    d = 0.2f;
    v = 0.0f;
  } else if (d > 499.9f) {
    d = 499.9f;
    v = 0.0f;
  }

  float& pv = *c.pitchVelocity;
  // Gains 0.1 degree per frame each frame, up to 4. Down wins when both are held, as right does
  // for the yaw below.
  if (!a && down)
    pv = fminf(pv + 0.1f, 4.0f);
  else if (!a && up)
    pv = fmaxf(pv - 0.1f, -4.0f);
  else
    pv = Decay(pv, 0.1f);
  float& yv = *c.yawVelocity;
  if (!a && right)
    yv = fminf(yv + 0.1f, 4.0f);
  else if (!a && left)
    yv = fmaxf(yv - 0.1f, -4.0f);
  else
    yv = Decay(yv, 0.1f);

  Vec3& ang = *c.angles;
  ang.x += pv;
  // Stops short of 90 degrees, where the view would be parallel to the world's up axis and the
  // cross product for the right vector would vanish.
  if (ang.x > 89.0f) {
    ang.x = 89.0f;
    pv = 0.0f;
  } else if (ang.x < -89.0f) {
    ang.x = -89.0f;
    pv = 0.0f;
  }
  ang.y += yv;
  // Keeps the yaw within 180 degrees either way: 182 becomes -178. One correction is enough, as a
  // frame adds at most 4 degrees.
  if (ang.y > 180.0f)
    ang.y -= 360.0f;
  else if (ang.y < -180.0f)
    ang.y += 360.0f;

  if (a) {
    // Panning scales with distance: at 100 a frame moves 0.6 along one axis, or 0.426 on each of
    // two axes, which is again about 0.6 along the diagonal.
    const float s = d * 0.006f;
    const float diag = s * 0.71f;
    Vec3 rightV, upV, backV;
    ComputeOrbitCameraBasis(&rightV, &upV, &backV);
    // Unlike the zoom, this carries the target along, so the orbit distance does not change.
    if (l) PanTarget(backV * (s * 1.2f));
    if (r) PanTarget(-backV * (s * 1.2f));
    if (down) {
      if (left)
        PanTarget(-rightV * diag - upV * diag);
      else if (right)
        PanTarget(rightV * diag - upV * diag);
      else
        PanTarget(-upV * s);
    } else if (up) {
      if (left)
        PanTarget(-rightV * diag + upV * diag);
      else if (right)
        PanTarget(rightV * diag + upV * diag);
      else
        PanTarget(upV * s);
    } else if (left) {
      PanTarget(-rightV * s);
    } else if (right) {
      PanTarget(rightV * s);
    }
  }

  const Vec3 offset(0.0f, 0.0f, d);
  // Runs without input too, so that distance and angles still moved by a coasting velocity reach
  // the camera.
  OrbitCamera(&offset, c.angles);
  ApplyCamera();
}

void QueueOrbitReadouts(float distance) {
  QueueNumber(1, distance, 16, 16, 255, 255, 255);
  const float eye[3] = {gCameraEye.x, gCameraEye.y, gCameraEye.z};
  const float target[3] = {gCameraTarget.x, gCameraTarget.y, gCameraTarget.z};
  for (int i = 0; i < 3; ++i) {
    // The eye takes slots 2 to 4 at y 48 to 80, the target 5 to 7 at y 112 to 144. Other texts of
    // the same frame must keep off slots 1 to 7.
    QueueNumber(2 + i, eye[i], 16, 48 + 16 * i, 255, 160, 160);
    QueueNumber(5 + i, target[i], 16, 112 + 16 * i, 160, 160, 255);
  }
}

void FollowOrbitControls(const OrbitControls& c, Vec3* offset) {
  // Comes first, so the offset and the read-outs show this frame's distance.
  StepOrbitControls(c, static_cast<uint32_t>(gInputHeld));
  *offset = Vec3(0.0f, 0.0f, *c.distance);
  QueueOrbitReadouts(*c.distance);
}

namespace {

void FollowViewerOrbit() {
  const OrbitControls c{&gEffectViewerDistance,    &gEffectViewerZoomVelocity, &gEffectViewerPitchVelocity,
                        &gEffectViewerYawVelocity, &gEffectViewerCameraAngles, gEffectViewerZoomStep};
  FollowOrbitControls(c, &gEffectViewerCameraOffset);
}

// The camera's first frame: the orbit starts at rest, 100 from the origin,
// and follows the controls at once.
void SetUpViewerCamera(Task* task) {
  gCameraEye = Vec3(0.0f, 0.0f, 0.0f);
  gCameraTarget = Vec3(0.0f, 0.0f, 0.0f);
  gEffectViewerCameraOffset = Vec3(0.0f, 0.0f, 0.0f);
  gEffectViewerCameraAngles = Vec3(0.0f, 0.0f, 0.0f);
  gEffectViewerPitchVelocity = 0.0f;
  gEffectViewerYawVelocity = 0.0f;
  gEffectViewerZoomVelocity = 0.0f;
  // Must be set before FollowViewerOrbit below, which places the eye from it and replaces the zero
  // offset in the same call.
  gEffectViewerDistance = 100.0f;
  gEffectViewerZoomStep = 0.08f;
  task->step = kViewerTaskRun;
  FollowViewerOrbit();
}

}  // namespace

// Every case ends in FollowViewerOrbit, so the camera is applied on each call, the set-up one
// included.
void RunEffectViewerCameraTask(Task* task) {
  // clang-format off
  switch (task->step) {
    case kViewerTaskSetUp: SetUpViewerCamera(task); break;
    case kViewerTaskRun: FollowViewerOrbit(); break;
    // No other step is set; a release build goes on following.
    default: ReportUnknownTaskStep(task); FollowViewerOrbit(); break;
  }
  // clang-format on
}
