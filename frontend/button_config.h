// The button configuration: the eight logical buttons A, B, C, X, Y, Z, L
// and R asked for in turn, each taking the whole input word pressed as its
// mask, then written to button.dat (8 int32, little-endian) and read back
// into the live masks.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/input/input.h"

struct Task;

extern std::FILE* gButtonFile;                          // the file being written or read back, or null
extern int32_t gCapturedMasks[kButtonCount];            // the masks collected so far
extern int32_t gCaptureIndex;                           // 0 to 8: the next button asked for
extern int32_t gButtonPanelSprite;                      // sprite slots of the help panel
extern int32_t gControllerSprites[2];                   // and of the two controller halves
extern const char* const gButtonPrompts[kButtonCount];  // Shift-JIS

void RunButtonConfigScene();
void RunButtonConfigTask(Task* task);
// The screen's camera, left-handed; returns 1.
int SetupButtonConfigCamera();
