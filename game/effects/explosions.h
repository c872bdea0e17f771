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

struct AnimFrame;

// The billboard animations of the explosions, shared by every effect that
// shows fire, smoke, the ground ring or a flash.
struct EffectSprite {
  const char* texture;
  const AnimFrame* frames;
  int32_t frameCount;
  int32_t loop;
};

enum EffectSpriteId : int32_t {
  kSpriteFireA = 0,  // "tex\effect1.tga", red turning white
  kSpriteFireB = 1,  // "tex\effect2.dds", cyan turning white
  kSpriteSmoke = 2,
  kSpriteGroundRing = 3,
  kSpriteFlash = 4,
  kSpriteGreenFlash = 5,
  kEffectSpriteCount = 6,
};

extern const EffectSprite gEffectSprites[kEffectSpriteCount];
// Ground explosions per volley of the ending barrage, 1 to 10.
extern int32_t gBarrageCount;

// A tumbling model piece thrown along a unit direction; spins in degrees per
// frame.
void SpawnDebris(float x, float y, float z, float speed, float dirX, float dirY, float dirZ, float spinX, float spinY,
                 float spinZ);
// A ground explosion at (x, 0, z) with its sparks, sound and debris; the
// running actor (the ending barrage) decides by its age whether it is heard.
void SpawnGroundExplosion(float x, float z);
