// What the mid-bosses and the battleship share: their work words, the entry
// and exit curves laid out around the camera rig, the hand-over to the fight
// with its boss gauge, damage smoke and flames, the attack timer, heading
// steering, the chain of blasts and the release of their attachments.
#pragma once

#include <cstdint>

#include "engine/audio/sound.h"
#include "game/actor.h"
#include "platform/maths.h"

struct SplinePath;

// The words every boss built on this kit keeps in the same place: its dying
// mark (set once the last blast has gone off), its thrust, up to four exhaust
// emitters and its smoke emitter. Its shadow is in kWordShadow and its score in
// kWordScore and kWordMultiplier (game/actor.h); the boss gauge it opens takes
// the boss as its kWordOwner and its strength in hud_words::kWordMaxHitPoints
// (game/hud.h).
namespace boss_words {
constexpr IntWord kWordDying{60};
constexpr FloatWord kWordThrust{62};
constexpr RefWord kWordExhausts[4] = {RefWord{82}, RefWord{83}, RefWord{84}, RefWord{85}};
constexpr RefWord kWordSmoke{87};
}  // namespace boss_words

// The words of the mid-bosses; the battleship keeps its attack timer, blast
// count and spare slot in the same places.
namespace mid_boss_words {
constexpr FloatWord kWordHeading{64};
constexpr FloatWord kWordHeadingRate{65};
constexpr FloatWord kWordNoseStep{72};
constexpr FloatWord kWordHeadingStep{73};
constexpr IntWord kWordAttackTimer{74};
constexpr FloatWord kWordEscapeX{76};
constexpr IntWord kWordBlastCount{78};
constexpr RefWord kWordSpare{86};  // stays null
}  // namespace mid_boss_words

constexpr int kBossSoundBlast = kSoundBom05b;
constexpr int kBossSoundJet = kSoundJet02;

// A curve of position (relative to the rig, y above 60) and rotation keys.
constexpr int kBossPathChannels = 6;
struct BossPathKeys {
  const float* times;
  const float (*keys)[kBossPathChannels];  // x, y, z, pitch, yaw, roll per key
  int count;
};

// Loads the keys into the path; the time starts at the first key's time and
// the end is the last key's.
void LoadBossPath(SplinePath* path, const BossPathKeys& keys, int32_t* time, int32_t* end);
// Advances the time by one frame and puts the boss's position and rotation on
// the curve at that time (position still relative to the rig).
Actor* StepBossPath(const SplinePath* path, int32_t* time, Actor* boss);
// From the curve's rig-relative position to the world: + the rig's x and z,
// y + 60.
void PlaceOnRig(Actor* boss);

// A ShadowType under the actor (taken from the start of the pool) with the
// actor's model, its owner word on the actor; in word 88, null when the pool
// is full.
void AttachPoolShadow(Actor* owner);
// Collision box at 80 %; the shadow; words 86 and 87 null.
void SetUpBossBody(Actor* boss);
// The end of a set-up: indestructible and untinted until the fight, the waves
// held, and the entry (step 1) begins.
void StartBossEntry(Actor* boss);
// Full hit points, tint back, age 0 and a boss gauge on the boss.
void HandOverBoss(Actor* boss, int32_t hitPoints);
// A smoke emitter below `smokeBelow` hit points (asked for again each frame
// while missing), flame arcs below `flamesBelow` in the first 60 of every 120
// frames, every 4th frame.
void ShowBossDamage(Actor* boss, int32_t smokeBelow, int32_t flamesBelow);
// The attack timer (word 74): while it runs it counts down and -1 is returned;
// at 0 it is drawn anew as R(30) + trunc(hp / full * 80) + base, and the
// choice R(100) is drawn and returned.
int DrawBossAttack(Actor* boss, int32_t fullHitPoints, int32_t base);
// The mid-bosses' attack: at each run-out of the timer (base 40) the choice
// fires the missile volley (below 50) or the bullets, while the stage plays.
void FireMidBossWeapons(Actor* boss, int32_t fullHitPoints, void (*volley)(Actor*), void (*bullets)(Actor*));
// The turn after the entry curve ended: the scroll is added, and from age 1 the
// boss is handed over (full hit points and the gauge) and goes to `fightStep`.
void HandOverAfterEntry(Actor* boss, int32_t hitPoints, int32_t fightStep);
// Mid-boss heading steering: the turn rate (word 65) moves by the turn step
// (word 73) toward `target`...
void SteerBossHeading(Actor* boss, const Vec3& target);
// ... and the heading (word 64) follows it, kept in 0..360, the rate damped.
void ApplyBossHeadingRate(Actor* boss);
// velocity - the heading's direction x the thrust (word 62).
void ThrustBoss(Actor* boss);
// A yaw spin of +step (turn < 0) or -step (turn > 0); 0 leaves it.
void TurnBossNose(Actor* boss, int turn, float step);

// One of a chain of blasts that ends a boss: tried when the hit points are 0,
// the boss is not yet dying and age % period is 0. An explosion that cannot be
// spawned is not counted (tried again `period` frames later). The last blast
// pays the score once, sets age 0 and marks the boss dying.
struct ChainBlast {
  int period;
  int spreadZ, spreadX;    // offsets R(spread) - spread / 2
  int sizeBase, riseBase;  // size R(20) + base, rise R(20) + base
  int spinOffset;          // spin R(8) - offset
  int fireCount;
  int fragmentCount;
  float smokeFraction;
  int debris;
  int blasts;
};
void RunChainBlast(Actor* boss, const ChainBlast& chain);

// Stops the attachments in words first..last that are still this boss's,
// frees the shadow, releases the boss and lifts the wave hold.
void ReleaseBoss(Actor* boss, RefWord first, RefWord last);
