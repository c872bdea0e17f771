// Attached effects: exhaust emitters, trails, shadows and smoke.
#pragma once

struct Actor;

Actor* SpawnExhaustEmitter(Actor* owner, float offX, float offY, float offZ, float size, float fadePerFrame,
                           float velX, float velY, float velZ);
// Null without spawning while the rig runs faster than 1.5 per frame.
Actor* SpawnTrail(Actor* owner, float p1x, float p1y, float p1z, float p2x, float p2y, float p2z, int length, float r,
                  float g, float b);
Actor* SpawnSmokeEmitter(Actor* owner, float offX, float offY, float offZ, float r, float g, float b);
// Frees every trail record (stage set-up).
void ResetTrailPool();
