// Pieces the three stage bosses share: the points they aim at ahead of the
// camera rig, their music, their explosions and debris, the checks on the
// fighter and the rig, and the steps the two heavy bosses (the stage-1 boss
// and the last boss) have in common.
#pragma once

#include <cstdint>

#include "game/actor.h"
#include "game/bosses/boss_kit.h"
#include "platform/maths.h"

// The stage bosses keep their dying mark (60), thrust (62) and smoke (87) in
// boss_words (boss_kit.h). The words of the two heavy bosses:
namespace heavy_words {
constexpr FloatWord kWordTurnStep{72};
constexpr IntWord kWordPreviousStep{74};
constexpr RefWord kWordHeavyShadow{86};
constexpr IntWord kWordCountdown{89};
}  // namespace heavy_words

// The camera rig while its slot still holds it, else null.
Actor* LiveCameraRig();
// The fighter while its slot still holds a live fighter, else null.
Actor* LiveFighter();
// The rig's position (the origin without a rig).
Vec3 RigPosition();
// The third row of the rig's world matrix ((0, 0, 1) without a rig).
Vec3 RigBackward();
// The rig's position - k x the rig's third row, with y replaced by 60.
Vec3 BossPointAhead(float k);
// The rig's position - k x the normalised third row: where a boss enters.
Vec3 BossEntryPoint(float k);
// The stage-1 and serpent bosses' music by its music setting: a CD track, the
// loose MIDI song, the built-in song, or nothing...
void PlayBossMusic();
// ... and the last boss's by its own.
void PlayLastBossMusic();
// The thrust from a measured distance: `cruise` above 100, else
// distance / 100 x factor x 0.1.
float ThrustForDistance(float distance, float cruise, float factor);
// Forward along a heading of h degrees: (-sin h, 0, -cos h).
Vec3 HeadingForward(float headingDegrees);
// The first enemy touching the boss that still has hit points loses the
// boss's damage and flashes.
void RamEnemies(Actor* boss);
// Sparks of the heavy bosses' explosions at the boss's position.
void SprayBossSparks(const Actor* boss, float g, float speed, int life, const Vec3& drift);

// The stage-3 return appearance of the stage-1 or serpent boss leaves by
// itself once it has lived this long without being destroyed.
constexpr int32_t kReturnEscapeAge = 3600;
// A return appearance (not the primary boss) not yet destroyed whose time is up.
bool IsReturnTimeUp(const Actor* boss, bool primary);
// The last of a stage boss, after its own release: the primary boss ends the
// stage while it plays; a return appearance lifts the wave hold and, when it
// was destroyed, leaves a shield item 200 beyond the far edge.
void FinishStageBoss(Actor* boss, bool primary);

// What a heavy boss keeps from frame to frame beside its work words.
struct HeavyState {
  Vec3 heading;      // y = the flight heading in degrees; x and z stay 0
  Vec3 headingRate;  // y = the heading's change per frame
  float targetDistance;
  float chargeSpeedRamp;  // 0 .. 1, the charge step's thrust ramp
  int32_t blastCount;     // final blasts so far
};

// The state of a set-up: nothing measured, not turning, the heading at 180.
void ResetHeavyState(HeavyState* state);

// What tells the stage-1 boss and the last boss apart in the steps they share.
struct HeavyBoss {
  HeavyState* state;    // the boss module's own
  int32_t holdStep;     // where the report and the counted-down steps send it
  int32_t sinkStep;     // entered at 0 hit points
  int32_t blastStep;    // the final blasts
  int32_t releaseStep;  // the release
  BlastLook sinkBlast;
  int32_t sinkDebris;
  ChainBlast finalBlasts;
};

// The first part of a heavy boss's set-up: hidden, indestructible and
// untinted until the fight, the collision box at 80 %, not dying, no thrust,
// no contact, the turn step 0.5, the score `score` x 1, no exhausts and no
// smoke yet.
void BeginHeavySetUp(Actor* boss, int32_t score);
// Its last part: the shadow (taken from the start of the pool), the countdown
// at 120, no previous step, the step `firstStep`, and the waves held.
void FinishHeavySetUp(Actor* boss, int32_t firstStep);
// Steers the heading toward a point: a negative answer adds `amount` to the
// heading rate, a positive one takes it off.
void RetargetHeavy(const HeavyBoss& h, Actor* boss, const Vec3& target, float amount);
// The scroll, the thrust along the heading, then the heading rate.
void FlyHeavy(const HeavyBoss& h, Actor* boss);
// Goes on to step `next` with the countdown (word 89) set, remembering the
// step it leaves in word 74.
void MoveHeavyTo(Actor* boss, int32_t next, int32_t countdown);
// Back to the hold step for 120 frames once the countdown has run out.
void HoldWhenCountedDown(const HeavyBoss& h, Actor* boss);
// The sinking's explosion every 40 frames and its debris, the coin-tossed
// steering toward the point 50 ahead and the flight.
void SinkHeavy(const HeavyBoss& h, Actor* boss);
// The descent; on the ground the final blasts start.
void SettleHeavy(const HeavyBoss& h, Actor* boss);
// One of the final blasts every `period` frames, counted also when it could
// not be spawned, the award with the last, then the blink until the release
// 20 frames later.
void BlastHeavy(const HeavyBoss& h, Actor* boss);
// The stop requests to the attachments in the given words and the smoke, the
// shadow let go, and the boss released.
void ReleaseHeavy(Actor* boss, const RefWord* exhausts, int exhaustCount);
// The first frame of the escape: no more score, strength remembered for the
// blink.
void StartHeavyLeaving(Actor* boss);
// The end of every frame: smoke and flames, ramming, damping, the report's
// hand-over to the hold step, the sinking at 0 hit points and the countdown.
void FinishHeavyTurn(const HeavyBoss& h, Actor* boss);
