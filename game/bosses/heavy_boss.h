// The steps the two heavy bosses (the stage-1 boss and the last boss) have in
// common: their set-up, the flight along a heading of their own, the charge's
// ramp, the attack's closing in, the escape, the sinking, the final blasts,
// the release and the tail that ends each of their frames.
#pragma once

#include <cstdint>
#include <span>

#include "game/actor.h"
#include "game/bosses/boss_body.h"
#include "platform/maths.h"

// The heavy bosses keep their dying mark (60), thrust (62) and smoke (87) in
// the shared words of game/actor.h and their exhausts (82 to 85) in boss_words
// (boss_body.h). Their own words:
namespace heavy_words {
constexpr FloatWord kWordTurnStep{72};
constexpr IntWord kWordPreviousStep{74};
constexpr RefWord kWordHeavyShadow{86};
constexpr IntWord kWordCountdown{89};
}  // namespace heavy_words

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
  HeavyState* state;  // the boss module's own
  BossStep hold;      // where the report and the counted-down steps send it
  BossStep sink;      // entered at 0 hit points
  BossStep blasts;    // the final blasts
  BossStep release;
  BlastLook sinkBlast;
  int32_t sinkDebris;
  ChainBlast finalBlasts;
  std::span<const RefWord> attachments;  // told to stop at the release
};

// The five final blasts of a heavy boss, 8 frames apart, each throwing
// `debris` pieces.
constexpr ChainBlast HeavyFinalBlasts(int debris) {
  return {.period = 8,
          .spreadZ = 50,
          .spreadX = 50,
          .look = kBigBlastLook,
          .spinOffset = 4,
          .debris = debris,
          .blasts = 5,
          .countsMisses = true};
}

// The first part of a heavy boss's set-up: hidden, the body's set-up, no
// thrust, no contact, the turn step 0.5, no exhausts yet.
void BeginHeavySetUp(Actor* boss, int32_t score);
// Its last part: the shadow (taken from the start of the pool), the countdown
// at 120, the set-up remembered as the step it leaves, and the entry `first`
// begins.
void FinishHeavySetUp(Actor* boss, BossStep first);
// Steers the heading toward a point with the wide test, by `amount`.
void SteerHeavy(const HeavyBoss& h, Actor* boss, const Vec3& target, float amount);
// Steers toward the point `k` ahead with the turn step and sets the thrust
// from the distance to it.
void SteerHeavyAhead(const HeavyBoss& h, Actor* boss, float k, float cruise, float factor);
// The scroll, the thrust along the heading, then the heading rate.
void FlyHeavy(const HeavyBoss& h, Actor* boss);
// Goes on to `next`, remembering the step it leaves in word 74...
void MoveHeavyOn(Actor* boss, BossStep next);
// ... with the countdown (word 89) set.
void MoveHeavyTo(Actor* boss, BossStep next, int32_t countdown);
// The step the boss came from is `step`.
bool CameFrom(const Actor* boss, BossStep step);
// Back to the hold step for 120 frames once the countdown has run out.
void HoldWhenCountedDown(const HeavyBoss& h, Actor* boss);
// The start of a charge frame: shown, the distance to the fighter measured,
// and the thrust ramping up by 0.01 a frame to `topThrust`.
void RampHeavyCharge(const HeavyBoss& h, Actor* boss, float topThrust);
// The flight of an attack step: a coin either steers toward the point 100
// ahead or measures the distance to the fighter, the thrust from it by
// `cruise` and `factor`, the flight, and the hold when counted down.
void CloseInHeavy(const HeavyBoss& h, Actor* boss, float cruise, float factor);
// The first frame of the escape: no more score, strength remembered for the
// blink.
void StartHeavyLeaving(Actor* boss);
// An escape frame: shown, a coin steers toward the point 1000 ahead at thrust
// 0.08, the flight, and the release once counted down.
void LeaveHeavy(const HeavyBoss& h, Actor* boss);
// The sinking's explosion every 40 frames and its debris, the coin-tossed
// steering toward the point 50 ahead and the flight.
void SinkHeavy(const HeavyBoss& h, Actor* boss);
// The descent; on the ground the final blasts start.
void SettleHeavy(const HeavyBoss& h, Actor* boss);
// The final blasts, then the blink until the release 20 frames after the
// last.
void RunHeavyFinalBlasts(const HeavyBoss& h, Actor* boss);
// The stop requests to the attachments, the shadow let go, and the boss
// released.
void ReleaseHeavy(const HeavyBoss& h, Actor* boss);
// The end of every frame: smoke and flames, ramming, damping, the report's
// hand-over to the hold step, the sinking at 0 hit points and the countdown.
void FinishHeavyTurn(const HeavyBoss& h, Actor* boss);
