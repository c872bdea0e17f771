// The effect viewer: one explosion played over and over above a line grid,
// with an orbit camera the developer turns, zooms and pans.
#pragma once

#include <cstdint>

#include "platform/maths.h"

struct Actor;
struct Task;

extern Actor* gEffectViewerActor;         // the explosion under test; null before the first spawn
extern float gEffectViewerGridSpacing;    // 10 once the grid is filled
extern Vec3 gEffectViewerCameraOffset;    // (0, 0, distance)
extern Vec3 gEffectViewerCameraAngles;    // pitch, yaw, roll in degrees
extern float gEffectViewerDistance;       // orbit distance, 0.2 to 499.9
extern float gEffectViewerZoomStep;       // 0.08
extern float gEffectViewerZoomVelocity;   // distance change per frame
extern float gEffectViewerPitchVelocity;  // degrees per frame
extern float gEffectViewerYawVelocity;

constexpr int kViewerGridVertices = 124;
constexpr int kViewerGridLines = 62;

void RunEffectViewerScene();
void RunEffectViewerTask(Task* task);
void RunEffectViewerCameraTask(Task* task);
int CreateEffectViewerGrid();
void FillEffectViewerGrid();
void DrawEffectViewerGrid();
void ComputeOrbitCameraBasis(Vec3* right, Vec3* up, Vec3* back);
void DrawEffectViewerCross();

// ---- Shared with the model viewer --------------------------------------------

// Either viewer scene sets up, runs until the leave buttons are held, then
// goes back to the test menu.
enum ViewerPhase : int32_t {
  kViewerSetUp = 0,
  kViewerRun = 1,
  kViewerLeave = 2,
};

// The orbit camera's velocities and distance; unit scales the zoom steps.
struct OrbitControls {
  float* distance;
  float* zoomVelocity;
  float* pitchVelocity;
  float* yawVelocity;
  Vec3* angles;
  float zoomUnit;
};
// One frame of zoom, turn and pan for the held word, then the eye orbits the
// target at the distance and the camera is applied.
void StepOrbitControls(const OrbitControls& c, uint32_t held);
// The 62 lines of a 31 by 31 grid of the given spacing in the y = 0 plane;
// the lines through the origin in centreColor. Nothing without a buffer.
void FillViewerGrid(float spacing, uint32_t lineColor, uint32_t centreColor);
void DrawViewerGrid();
// Two red lines through the look-at point in the camera plane.
void DrawViewerCross(float halfWidth, float halfHeight);
// The distance, eye and look-at read-outs at the left edge.
void QueueOrbitReadouts(float distance);
// A viewer camera's frame: the orbit controls for the held input, then the
// offset (0, 0, distance) and the read-outs.
void FollowOrbitControls(const OrbitControls& c, Vec3* offset);
// Queues a formatted number at (x, y) at scale 0.8 on layer 255; slot picks
// the buffer that keeps the text until the flush.
void QueueViewerText(int slot, const char* text, int x, int y, uint8_t r, uint8_t g, uint8_t b);
// The held word is exactly A, B and C.
bool ViewerLeaveHeld();
uint32_t ViewerMask(int button);
