// Attached effects: exhaust emitters, trails, shadows and smoke.
#pragma once

struct Actor;

Actor* SpawnExhaustEmitter(Actor* owner, float offX, float offY, float offZ, float size, float fadePerFrame,
                           float velX, float velY, float velZ);
// Frees every trail record (stage set-up).
void ResetTrailPool();
