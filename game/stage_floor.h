// The ground of a stage: a floor of large textured tiles and a grid of lines.
#pragma once

// Headlight on, far distance 500, and the two ground buffers.
int SetupStageRendering();
// Releases the two ground buffers (stage tear-down).
void ReleaseStageRendering();
