// The model viewer: lists the .X files of ".\XFILE\", stands the chosen one on
// a grid sized to it and lets the developer orbit, zoom, pan and turn it.
#pragma once

#include <cstdint>

#include "frontend/title.h"
#include "platform/maths.h"

struct Task;

// The camera task resets, waits for a model to frame, then follows the orbit
// controls (Z starts it over).
enum ModelViewerCameraStep : uint8_t {
  kViewerCameraReset = 0,
  kViewerCameraFrame = 1,
  kViewerCameraOrbit = 2,
};

constexpr int kXFileListCapacity = 130;
constexpr int kXFileNameSize = 128;

extern PreviewModel gXFileModel;
extern char gXFileList[kXFileListCapacity][kXFileNameSize];
extern int32_t gXFileCount;
extern int32_t gXFileCurrent;  // kept between visits
extern int32_t gXFileReload;   // set by the chooser, served by the model task
extern float gXFileWidth, gXFileHeight, gXFileDepth;
extern int32_t gXFileVertexCount, gXFileFaceCount;
extern Vec3 gXFileModelOffset;  // lifts the model onto the grid
extern float gXFileModelAngle;  // radians about Y
extern int32_t gXFileAutoRotate;
extern int32_t gXFileEnvToggle;
extern int32_t gXFileMenuOpen;
extern float gXFileGridSpacing;
extern float gXFileDistance;
extern float gXFileZoomUnit;
extern float gXFileZoomVelocity;
extern Vec3 gXFileCameraAngles;
extern float gXFilePitchVelocity, gXFileYawVelocity;
extern Vec3 gXFileCameraOffset;
extern int32_t gXFileRepeatInput;  // the auto-repeated input word of the frame
extern const char* const gXFileInfoLabels[9];

void RunXFileViewerScene();
void RunXFileViewerTask(Task* task);
void RunXFileViewerCameraTask(Task* task);
void RunXFileViewerMenuTask(Task* task);
int CreateXFileViewerGrid();
void LoadSelectedXFile();
int LoadXFileMesh(const char* path, const char* textureDir);
void ReleaseXFileMesh();
void ComputeXFileViewerCameraBasis(Vec3* right, Vec3* up, Vec3* back);
void FillXFileViewerGrid();
void DrawXFileViewerGrid();
void DrawXFileViewerCross();
