// The stage-1 boss. Its body spins about the vertical axis while it flies
// along a separate heading; the flight is steered by nudging the heading rate
// toward points ahead of the camera rig or at the fighter.
#include "game/bosses/boss1.h"

#include <cstdlib>
#include <iterator>

#include "engine/audio/sound.h"
#include "engine/system/random.h"
#include "engine/system/settings_values.h"
#include "game/actor_types.h"
#include "game/bosses/boss123_kit.h"
#include "game/camera_rig.h"
#include "game/collision.h"
#include "game/effects/attached_effects.h"
#include "game/enemies/bullets.h"
#include "game/enemies/enemy_kit.h"
#include "game/enemies/enemy_parts.h"
#include "game/enemies/lasers.h"
#include "game/play_scene.h"
#include "game/stage_script.h"

using namespace boss_words;
using namespace heavy_words;
using namespace boss1_words;

namespace {

// The values index kSteps, so a new step needs its function at the same place there.
enum Boss1Step {
  kSetUp = 0,
  kHold = 1,
  kCharge = 2,
  kAttack = 3,
  kEscape = 4,
  kSinking = 5,
  kFinalBlasts = 6,
  kRelease = 7,
};

constexpr int32_t kScore = 1200000;
// Degrees per turn: at full spin the body makes a half-turn in about 13 turns.
constexpr float kMaxSpin = 14.0f;

// What the machine keeps from frame to frame beside its work words; the set-up
// and the stage set-up start it anew.
struct Boss1State {
  HeavyState heavy;
  float chargeSpinRamp;   // 0 .. 2, the charge step's spin ramp
  int32_t turnSoundDone;  // the turning sound of this half-turn has played
};
// One state for both types that run these steps, so only one such boss can be in play at a time.
Boss1State gBoss1;

// Keeps a pointer into gBoss1, so the shared heavy-boss code and the steps below work on the same
// target distance and speed ramp.
const HeavyBoss kBoss1 = {&gBoss1.heavy,
                          kHold,
                          kSinking,
                          kFinalBlasts,
                          kRelease,
                          {25.0f, 20.0f, 10, 3, 1.0f, 4, 0.7f, 0},
                          50,
                          {8, 50, 50, {40.0f, 120.0f, 30, 4, 1.2f, 4, 0.7f, 2}, 4, 200, 5}};

// Its two exhaust emitters, front and back.
const RefWord kExhausts[2] = {kWordExhausts[2], kWordExhausts[3]};

bool IsPrimary(const Actor* a) { return a->type == &Boss1Type; }

// The third row of the world matrix: the actor's own z axis in world space.
Vec3 Row2(const Actor* a) { return {a->world.m[2][0], a->world.m[2][1], a->world.m[2][2]}; }

// Plays once as the angle enters 0 to 179 and is armed again from 180 to 359. The yaw grows
// without being wrapped, hence the remainder: going from 350 to 364 gives 4, and the sound plays.
void TurningSound(const Actor* a) {
  const int angle = static_cast<int>(a->rotation.y) % 360;
  if (angle < 180 && gBoss1.turnSoundDone == 0) {
    PlaySoundEffect(kSoundBom12a);
    gBoss1.turnSoundDone = 1;
  } else if (angle >= 180) {
    gBoss1.turnSoundDone = 0;
  }
}

// Re-targets at the point `k` ahead; with `measure` the thrust follows the
// distance to it.
void SteerAhead(Actor* a, float k, bool measure, float cruise) {
  const Vec3 target = BossPointAhead(k);
  RetargetHeavy(kBoss1, a, target, a->Word(kWordTurnStep));
  // Without measuring, thrust and target distance keep their old values and cruise is not used;
  // the caller sets the thrust.
  if (!measure) return;
  gBoss1.heavy.targetDistance = DistanceActorToPoint(a, &target);
  a->Word(kWordThrust) = ThrustForDistance(gBoss1.heavy.targetDistance, cruise, 0.8f);
}

void SetUp(Actor* a) {
  // Comes first, because the state is global and may still hold the ramps and distance of an
  // earlier boss.
  ResetBoss1();
  if (IsPrimary(a)) PlayBossMusic();
  BeginHeavySetUp(a, kScore);
  GetBoss1EntryPoint(&a->position);
  a->position.z -= 100.0f;
  a->position.y = 60.0f;
  // Starts at full spin; Hold brakes it once the boss is near its target.
  a->Word(kWordSpinRate) = kMaxSpin;
  FinishHeavySetUp(a, kHold);
}

void StartEscape(Actor* a) {
  StartHeavyLeaving(a);
  MoveHeavyTo(a, kEscape, 1200);
  // The type that is not primary lets the waves go on as soon as it starts to leave, not when it
  // is released.
  if (!IsPrimary(a)) gWaveHold = 0;
}

void Hold(Actor* a) {
  // Hold is entered again between attacks, so an emitter is made only when its word is empty. A
  // failed spawn is tried again on the next turn.
  if (a->Word(kWordExhausts[2]) == nullptr) {
    a->Word(kWordExhausts[2]) = SpawnExhaustEmitter(a, 25.0f, 0.0f, 32.0f, 0.0f, 0.05f, 0.0f, 0.0f, 0.0f);
  }
  if (a->Word(kWordExhausts[3]) == nullptr) {
    a->Word(kWordExhausts[3]) = SpawnExhaustEmitter(a, -25.0f, 0.0f, -32.0f, 0.0f, 0.05f, 0.0f, 0.0f, 0.0f);
  }
  a->flags &= ~static_cast<uint32_t>(kFlagHidden);
  if (NextRandom() % 2 == 0) SteerAhead(a, 100.0f, true, 0.08f);
  FlyHeavy(kBoss1, a);

  float& spinRate = a->Word(kWordSpinRate);
  // Braking starts within 100 units of the target and takes about 50 turns from 14 down to 4.
  if (gBoss1.heavy.targetDistance < 100.0f && spinRate > 0.0f) {
    spinRate -= 0.2f;
    // Folds the yaw into its distance from 0, so 350 counts as 10. The body stops only within 6
    // degrees of 0 and at a rate of 4 or less; until then the rate is held at 4. That window is 12
    // degrees wide, so steps of 4 cannot jump over it.
    int angle = std::abs(static_cast<int>(a->rotation.y) % 360);
    if (angle > 180) angle = 360 - angle;
    if (angle < 6 && spinRate <= 4.0f) {
      spinRate = 0.0f;
      a->rotation.y = 0.0f;
    } else if (angle >= 6 && spinRate < 4.0f) {
      spinRate = 4.0f;
    }
  }
  TurningSound(a);
  a->rotation.y += spinRate;

  if (gStageState == kStageReport || IsReturnTimeUp(a, IsPrimary(a))) {
    StartEscape(a);
    return;
  }
  // Both the countdown and the spin must have run out, so an attack starts with the body still and
  // facing 0.
  if (a->Word(kWordCountdown) != 0 || spinRate != 0.0f) return;
  // The entry is over: the fight starts.
  if (a->Word(kWordPreviousStep) == 0) StartBossFight(a);
  // Attacks and charges alternate, with a hold between them; the first one after the entry is an
  // attack.
  if (a->Word(kWordPreviousStep) == kAttack) {
    MoveHeavyTo(a, kCharge, 180);
    gBoss1.heavy.chargeSpeedRamp = 0.0f;
    gBoss1.chargeSpinRamp = 0.0f;
  } else {
    // Lasts 240 to 419 turns.
    MoveHeavyTo(a, kAttack, NextRandom() % 180 + 240);
  }
}

void Charge(Actor* a) {
  a->flags &= ~static_cast<uint32_t>(kFlagHidden);
  const Actor* fighter = LiveFighter();
  HeavyState& s = gBoss1.heavy;
  // With no live fighter the last distance and heading stay in use.
  if (fighter != nullptr) s.targetDistance = DistanceBetweenActors(a, fighter);
  s.chargeSpeedRamp += 0.01f;
  if (s.chargeSpeedRamp > 1.0f) s.chargeSpeedRamp = 1.0f;
  // The ramp is full after about 100 turns, so the thrust climbs to 0.3.
  a->Word(kWordThrust) = s.chargeSpeedRamp * 0.3f;
  if (a->age % 4 == 0 && fighter != nullptr) {
    // Aims 100 units along the fighter's z axis, not at the fighter itself.
    const Vec3 behind = fighter->position + Row2(fighter) * 100.0f;
    RetargetHeavy(kBoss1, a, behind, 10.0f * a->Word(kWordTurnStep));
  }
  FlyHeavy(kBoss1, a);
  gBoss1.chargeSpinRamp += 0.01f;
  if (gBoss1.chargeSpinRamp > 2.0f) gBoss1.chargeSpinRamp = 2.0f;
  float& spinRate = a->Word(kWordSpinRate);
  // The ramp is added to the rate, so the spin builds up faster and faster: from rest, n turns
  // give 0.01 * n * (n + 1) / 2, which reaches the limit of 14 at turn 53.
  spinRate += gBoss1.chargeSpinRamp;
  if (spinRate > kMaxSpin) spinRate = kMaxSpin;
  a->rotation.y += spinRate;
  TurningSound(a);
  HoldWhenCountedDown(kBoss1, a);
}

void FireAttack(Actor* a) {
  const Vec3 p = a->position;
  const Vec3 r = a->rotation;
  if (a->age % 60 == 0) {
    FireMissile(2, p.x - 40.0f, p.y - 25.0f, p.z, a, 2.5f, 0.08f, 2.0f, 0.5f, 0.0f, r.x, r.y + 180.0f, r.z);
    FireMissile(2, p.x + 40.0f, p.y - 25.0f, p.z, a, 2.5f, 0.08f, -2.0f, 0.5f, 0.0f, r.x, r.y + 180.0f, r.z);
  }
  if (a->age % 15 == 0) {
    // Three bullets from one point fan out: straight ahead and about 27 degrees to either side.
    FireBullet2(p.x, p.y, p.z + 30.0f, a, 3.5f, 0.0f, 0.0f, 2.0f);
    FireBullet2(p.x, p.y, p.z + 30.0f, a, 3.5f, -1.0f, 0.0f, 2.0f);
    FireBullet2(p.x, p.y, p.z + 30.0f, a, 3.5f, 1.0f, 0.0f, 2.0f);
  }
  // In single precision 0.65 x 50000 lies just below 32500.
  const bool weakened = static_cast<float>(a->hitPoints) <= 0.65f * static_cast<float>(a->type->hitPoints);
  // At 50000 full hit points, 32500 is still too many and 32499 is enough.
  if (weakened && a->age % 45 == 0) {
    FireLaserBolt(a, a, -60.0f, -25.0f, -20.0f, 3.5f, 0.08f, -2.0f, 0.0f, 2.0f, 30);
    FireLaserBolt(a, a, 60.0f, -25.0f, -20.0f, 3.5f, 0.08f, 2.0f, 0.0f, 2.0f, 30);
  }
}

void Attack(Actor* a) {
  a->flags &= ~static_cast<uint32_t>(kFlagHidden);
  FireAttack(a);
  const Actor* fighter = LiveFighter();
  // Half the turns steer toward the point ahead; the others leave the heading alone and only set
  // the thrust by the distance to the fighter. The yaw is not touched in this step, so the body
  // stays as Hold left it.
  if (NextRandom() % 2 == 0) {
    SteerAhead(a, 100.0f, true, 0.08f);
  } else if (fighter != nullptr) {
    gBoss1.heavy.targetDistance = DistanceActorToPoint(a, &fighter->position);
    a->Word(kWordThrust) = ThrustForDistance(gBoss1.heavy.targetDistance, 0.08f, 0.8f);
  }
  FlyHeavy(kBoss1, a);
  HoldWhenCountedDown(kBoss1, a);
}

void Escape(Actor* a) {
  a->flags &= ~static_cast<uint32_t>(kFlagHidden);
  if (NextRandom() % 2 == 0) {
    SteerAhead(a, 1000.0f, false, 0.0f);
    a->Word(kWordThrust) = 0.08f;
  }
  FlyHeavy(kBoss1, a);
  float& spinRate = a->Word(kWordSpinRate);
  spinRate += 1.0f;
  if (spinRate > kMaxSpin) spinRate = kMaxSpin;
  a->rotation.y += spinRate;
  // Far from the rig the sound is left out, and its flag is cleared so that it can play again.
  if (RigPosition().z - a->position.z > 300.0f) {
    gBoss1.turnSoundDone = 0;
  } else {
    TurningSound(a);
  }
  if (a->Word(kWordCountdown) == 0) a->step = kRelease;
}

void Sink(Actor* a) {
  SinkHeavy(kBoss1, a);
  float& spinRate = a->Word(kWordSpinRate);
  // Drifts to a rate of 4 from either side and is clamped there, so it does not swing around it.
  // From 14 this takes about 200 turns.
  if (spinRate > 4.0f) {
    spinRate -= 0.05f;
    if (spinRate < 4.0f) spinRate = 4.0f;
  } else if (spinRate < 4.0f) {
    spinRate += 0.05f;
    if (spinRate > 4.0f) spinRate = 4.0f;
  }
  a->rotation.y += spinRate;
  SettleHeavy(kBoss1, a);
}

void Release(Actor* a) {
  ReleaseHeavy(a, kExhausts, 2);
  FinishStageBoss(a, IsPrimary(a));
}

void Tail(Actor* a) {
  const float spinRate = a->Word(kWordSpinRate);
  for (int i = 0; i < 2; ++i) {
    Actor* e = a->Word(kExhausts[i]);
    // The slot may have passed to another actor since, so the emitter is checked before its words
    // are written.
    if (!IsAttachmentOf(e, &ExhaustEmitterType, a)) continue;
    // At a spin of 7 the size is 10; from 12.25 up it is capped at 16. A body at rest gets 0
    // instead of the base of 2, which puts the exhaust out.
    float size = spinRate / kMaxSpin * 16.0f + 2.0f;
    if (size > 16.0f) size = 16.0f;
    if (spinRate == 0.0f) size = 0.0f;
    e->Word(attached_words::kWordSize) = size;
    // The two emitters blow in opposite directions, at 0.25 when at rest and 0.75 at full spin.
    float z = i == 0 ? spinRate / kMaxSpin * 0.5f + 0.25f : spinRate / kMaxSpin * -0.5f - 0.25f;
    if (a->step == kFinalBlasts) z *= 3.0f;
    e->Word(attached_words::kWordVelocity.Z()) = z;
  }
  FinishHeavyTurn(kBoss1, a);
  if (IsPrimary(a) && a->hitPoints == 0) gStageBossDown = 1;
}

void FinalBlasts(Actor* a) { BlastHeavy(kBoss1, a); }

// The step functions in the order of Boss1Step.
constexpr ActorStep kSteps[] = {SetUp, Hold, Charge, Attack, Escape, Sink, FinalBlasts, Release};
// Checks the number of functions only; their order has to be kept by hand.
static_assert(std::size(kSteps) == kRelease + 1);

}  // namespace

void GetBoss1EntryPoint(Vec3* out) { *out = BossEntryPoint(225.0f); }

void UpdateBoss1() {
  Actor* a = gCurrentActor;
  RunActorStep(a, kSteps);
  // Runs after whichever step was taken, so the exhausts follow the spin rate that step has just
  // set.
  Tail(a);
}

void ResetBoss1() {
  gBoss1 = {};
  // Must follow the clearing, which would otherwise wipe the values it sets.
  ResetHeavyState(&gBoss1.heavy);
}
