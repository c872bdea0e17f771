// Enemy bullets and homing missiles, and the firing routines the enemy and
// boss handlers call. All positions are world positions; none adds the scroll.
#pragma once

#include "game/actor.h"

struct Actor;

// The two homing missiles: the heavy Missile1Type and the light Missile2Type.
enum MissileKind : uint8_t {
  kMissileLight = 0,
  kMissileHeavy = 1,
};
// The launcher is always the current actor; the fifth argument is not used.
void FireMissile(MissileKind kind, float x, float y, float z, Actor* ignored, float speed, float acceleration,
                 float dirX, float dirY, float dirZ, float rotX, float rotY, float rotZ);
// A direction of exactly (0, 0, 0) aims the bullet at the fighter at its first
// update. Null when the pool is full.
Actor* FireBullet(float x, float y, float z, Actor* shooter, float speed, float dirX, float dirY, float dirZ);
Actor* FireBullet2(float x, float y, float z, Actor* shooter, float speed, float dirX, float dirY, float dirZ);
// One aimed bullet and two on either side of the line from the shooter to the
// fighter; returns the third.
Actor* FireThreeWayBullets(float x, float y, float z, Actor* shooter, float speed, float angleDeg);

// The work words of the bullets and the missiles.
namespace bullet_words {

// Bullet words.
constexpr FloatWord kWordSpeed{60};
constexpr VecWord kWordDirection{61};  // 61, 62, 63
constexpr IntWord kWordAimed{64};      // 1: direction given; 0: aim at the fighter
constexpr FloatWord kWordCurrentSpeed{66};
constexpr RefWord kWordShooter{72};
// Missile words.
constexpr FloatWord kWordHomingGain{62};
constexpr IntWord kWordPuffSet{70};
constexpr IntWord kWordSpent{71};
constexpr FloatWord kWordStartSpeed{74};
constexpr FloatWord kWordAcceleration{75};

// The step machine of bullets and missiles alike: a bullet aims (a missile
// sets up), flies until it hits, is shot down or leaves the screen (a missile
// until its spent trail has faded), then goes.
enum ShotStep : int32_t {
  kShotSetUp = 0,
  kShotFly = 1,
  kShotRelease = 2,
};

}  // namespace bullet_words
