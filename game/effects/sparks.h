// Spark sprays, the charge-up effect and flame arcs.
#pragma once

struct Actor;

Actor* SpawnSparkSpray(float x, float y, float z, float minR, float minG, float minB, float speed, int life, int count,
                       float driftX, float driftY, float driftZ, float damping, int boost);
void SpawnFlameArc(Actor* owner, float size);
// Frees every spark block and flame-arc block (stage set-up).
void ResetSparkBlocks();
void ResetFlameArcBlocks();
