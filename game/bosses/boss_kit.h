// The skeleton of every boss: its work words, the entry and exit curves laid
// out around the camera rig, the body and its shadow, the hand-over to the
// fight with its boss gauge, damage smoke and flames, the attack timer, the
// mid-bosses' heading steering, the chain of blasts and the release of the
// attachments.
#pragma once

#include <cstdint>

#include "game/actor.h"
#include "game/effects/explosions.h"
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

// The set-up the mid-bosses and the battleship begin with: not dying, no
// blasts, the attack timer at 30, the score `score` x 1, the collision box at
// 80 %, the shadow (taken from the start of the pool), words 86 and 87 null.
void SetUpBossBody(Actor* boss, int32_t score);
// A mid-boss's flight at set-up: the thrust, the heading along its yaw, no
// turn yet, and the turn steps of its nose and of its heading.
void SetUpBossFlight(Actor* boss, float thrust, float noseStep, float headingStep);
// The end of a set-up: indestructible and untinted until the fight, the waves
// held, and the entry (step 1) begins.
void StartBossEntry(Actor* boss);
// A boss gauge on the boss whose maximum is its current hit points.
void OpenBossGauge(Actor* boss);
// The fight begins: the hit points of the boss's type, tint back and the gauge.
void StartBossFight(Actor* boss);
// The fight begins at age 0.
void HandOverBoss(Actor* boss);
// A smoke emitter below `smokeBelow` hit points (asked for again each frame
// while missing), flame arcs below `flamesBelow` in the first 60 of every 120
// frames, every 4th frame.
void ShowBossDamage(Actor* boss, int32_t smokeBelow, int32_t flamesBelow);
// The attack timer (word 74): while it runs it counts down and -1 is returned;
// at 0 it is drawn anew as R(30) + trunc(hp / full * 80) + base, full being the
// hit points of the boss's type, and the choice R(100) is drawn and returned.
int DrawBossAttack(Actor* boss, int32_t base);
// The mid-bosses' attack: at each run-out of the timer (base 40) the choice
// fires the missile volley (below 50) or the bullets, while the stage plays.
void FireMidBossWeapons(Actor* boss, void (*volley)(Actor*), void (*bullets)(Actor*));
// The turn after the entry curve ended: the scroll is added, and from age 1 the
// boss is handed over (full hit points and the gauge) and goes to `fightStep`.
void HandOverAfterEntry(Actor* boss, int32_t fightStep);
// A fight outlived: no more hits, the strength kept in the flash timer for the
// blink on the way out.
void EndBossFight(Actor* boss);
// While the boss is dying (after its last blast) it blinks, and from age 40 it
// goes to `releaseStep`; true while dying.
bool BlinkOutWhenDying(Actor* boss, int32_t releaseStep);
// A mid-boss outlived its fight: it turns faster and makes for a point
// `offset` to the side of the rig's x away from its own side (word 76), in
// `escapeStep`.
void StartMidBossEscape(Actor* boss, float rigX, float offset, int32_t escapeStep);
// The escape's climb: the thrust along the heading, the scroll, 0.5 up, the
// thrust growing by 0.001 and the motion damped.
void ClimbBossAway(Actor* boss);
// Mid-boss heading steering: the turn rate (word 65) moves by the turn step
// (word 73) toward `target`...
void SteerBossHeading(Actor* boss, const Vec3& target);
// ... and the heading (word 64) follows it, kept in 0..360, the rate damped.
void ApplyBossHeadingRate(Actor* boss);
// velocity - the heading's direction x the thrust (word 62).
void ThrustBoss(Actor* boss);
// A yaw spin of +step (turn < 0) or -step (turn > 0); 0 leaves it.
void TurnBossNose(Actor* boss, int turn, float step);

// The blasts that end a boss, one every `period` frames: each at the boss's
// position moved by R(spreadZ) - spreadZ / 2 and R(spreadX) - spreadX / 2 on
// z and x, with the look's size + R(20), rise + R(20) and a spin of
// R(8) - spinOffset, the boss's drift, the big blast's sound, four green spark
// sprays and `debris` pieces; the last of `blasts` pays the score once.
struct ChainBlast {
  int period;
  int spreadZ, spreadX;
  BlastLook look;  // size and rise are the bases of the drawn ones
  int spinOffset;
  int debris;
  int blasts;
};
// One blast of the chain; false when the explosion could not be spawned (then
// nothing of it happens).
bool SetOffChainBlast(Actor* boss, const ChainBlast& chain);
// The chain of a boss at 0 hit points that is not yet dying, tried when
// age % period is 0. An explosion that cannot be spawned is not counted
// (tried again `period` frames later). The last blast pays the score once,
// sets age 0 and marks the boss dying.
void RunChainBlast(Actor* boss, const ChainBlast& chain);

// The step machine of the second mid-boss and the battleship: the set-up runs
// on into the entry along its curve, whose end leads in the same frame to the
// hand-over (from the next frame on, see HandOverAfterEntry), then the fight,
// the way out and the release.
enum CurveBossStep : int32_t {
  kCurveSetUp = 0,
  kCurveEntry = 1,
  kCurveHandOver = 2,
  kCurveFight = 3,
  kCurveLeave = 4,
  kCurveRelease = 5,
};
struct CurveBossSteps {
  void (*setUp)(Actor*);
  void (*enter)(Actor*);
  void (*fight)(Actor*);
  void (*leave)(Actor*);
  void (*release)(Actor*);
};
void RunCurveBoss(Actor* boss, const CurveBossSteps& steps);

// The step machine of a turret riding a boss: the set-up (facing 180 degrees,
// scale 1, aim step 0.05 and the turret's own part) runs on into the ride,
// which ends by setting kTurretRelease.
enum TurretStep : int32_t {
  kTurretSetUp = 0,
  kTurretRide = 1,
  kTurretRelease = 2,
};
void RunBossTurret(Actor* turret, void (*setUp)(Actor*), void (*ride)(Actor*));

// Stops the attachments in words first..last that are still this boss's,
// frees the shadow, releases the boss and lifts the wave hold.
void ReleaseBoss(Actor* boss, RefWord first, RefWord last);
