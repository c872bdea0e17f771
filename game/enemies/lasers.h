// Laser beams stretched out of turret muzzles, and laser bolts: glowing
// projectiles with a trail that climb to flight height and then accelerate.
#pragma once

#include "game/actor.h"

struct Actor;

// A bolt starting at the owner's position plus the offset (world axes), after
// the owner in slot order. It never hits `exclude`. The given vertical
// velocity is replaced at set-up. Null when the pool is full.
Actor* FireLaserBolt(Actor* owner, Actor* exclude, float offX, float offY, float offZ, float size, float fadePerFrame,
                     float velX, float velY, float velZ, int brakeFrames);

// The work words of the beams and the bolts.
namespace laser_words {

// Beam words.
constexpr VecWord kWordMuzzle{60};  // 60, 61, 62: last-boss beams only
constexpr RefWord kWordTurret{72};
// Bolt words.
constexpr VecWord kWordOffset{61};  // 61, 62, 63
constexpr FloatWord kWordSize{64};
constexpr FloatWord kWordFade{65};
constexpr IntWord kWordPhase{66};
constexpr IntWord kWordBrake{67};
constexpr IntWord kWordTrailSet{69};
constexpr RefWord kWordExclude{72};
constexpr IntWord kWordSpent{74};
constexpr VecWord kWordVelocity{76};  // 76, 77, 78

// A beam sets up hidden, follows its turret while it aims, fires, shrinks
// away and ends; a beam whose turret withdraws permission goes from the aim
// or the fire to the shrink.
enum BeamStep : int32_t {
  kBeamSetUp = 0,
  kBeamAim = 1,
  kBeamFire = 2,
  kBeamShrink = 3,
  kBeamEnd = 4,
};

}  // namespace laser_words
