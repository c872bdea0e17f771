// Explosions, fragments, debris and the ending barrage.
#pragma once

#include <cstdint>

#include "game/actor.h"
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

// How the blast of a destroyed enemy or boss looks: the explosion parameters
// its description fixes. Its spin and drift come from the moment, and every
// such blast has fragment scale 1 and fire texture 1.
struct BlastLook {
  float size = 0.0f;
  float rise = 0.0f;
  int32_t fireCount = 0;
  int32_t fragmentCount = 0;
  float particleScale = 0.0f;
  int32_t perFrame = 0;
  float smokeFraction = 0.0f;
  int32_t flashVariant = 0;
};
// Writes the look with that spin and drift into a freshly spawned explosion.
void WriteBlastLook(Actor* explosion, const BlastLook& look, float spin, const Vec3& velocity);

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

// The work words of the explosion, its burning fragments and the debris.
namespace explosion_words {

// Explosion words (the parameters its spawner writes, then its own).
constexpr FloatWord kWordSize{60};
constexpr FloatWord kWordRise{61};
constexpr FloatWord kWordSpin{62};
constexpr IntWord kWordFireCount{64};
constexpr IntWord kWordEmission{65};
constexpr IntWord kWordFragmentCount{66};
constexpr IntWord kWordSet{67};
constexpr FloatWord kWordRiseRatio{68};
constexpr FloatWord kWordRadiusStep{69};
constexpr FloatWord kWordCurrentSpin{72};
constexpr FloatWord kWordSpinDecay{73};
constexpr FloatWord kWordParticleScale{78};
constexpr IntWord kWordPerFrame{79};
constexpr FloatWord kWordSmokeFraction{80};
constexpr FloatWord kWordFragmentScale{81};
constexpr VecWord kWordVelocity{82};  // 82..84
constexpr IntWord kWordFireTexture{90};
constexpr IntWord kWordFlashVariant{91};
// Fragment words of its own.
constexpr VecWord kWordDirection{72};  // 72..74
constexpr FloatWord kWordFallSpeed{75};
constexpr IntWord kWordLaunchDelay{76};
// Debris words.
constexpr FloatWord kWordDebrisSpeed{60};
constexpr VecWord kWordDebrisDirection{61};  // 61..63
constexpr VecWord kWordTumble{64};           // 64..66
constexpr FloatWord kWordDebrisFall{67};

}  // namespace explosion_words
