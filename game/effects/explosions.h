// Explosions, fragments, debris and the ending barrage.
#pragma once

#include <cstdint>

#include "platform/maths.h"

struct Actor;

// What every spawner of an explosion writes into its work words right after
// the spawn, before the explosion's first turn.
struct ExplosionParams {
  float size = 0.0f;           // word 60: radius of the fireball
  float rise = 0.0f;           // word 61: vertical extent
  float spin = 0.0f;           // word 62: degrees per frame about the vertical axis
  int32_t fireCount = 0;       // word 64: emission frames
  int32_t fragmentCount = 0;   // word 66: burning fragments
  float particleScale = 0.0f;  // word 78
  int32_t perFrame = 0;        // word 79: most particles per emission frame
  float smokeFraction = 0.0f;  // word 80
  float fragmentScale = 0.0f;  // word 81
  Vec3 velocity;               // words 82..84: drift of the centre
  int32_t fireTexture = 0;     // word 90
  int32_t flashVariant = 0;    // word 91
};

void WriteExplosionParams(Actor* explosion, const ExplosionParams& p);

// One tumbling model piece thrown from (x, y, z) along a unit direction.
void SpawnDebris(float x, float y, float z, float speed, float dirX, float dirY, float dirZ, float spinX, float spinY,
                 float spinZ);
