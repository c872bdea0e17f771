/*
 * Flies a heavy boss and carries it through charge, attack, escape, sinking and final blasts. A
 * boss module calls one step function per frame and then FinishHeavyTurn, which damps the motion,
 * counts the countdown down and may override the step just chosen. The steering functions change
 * only the heading rate in HeavyState, and FlyHeavy turns that heading and thrusts along it. The
 * HeavyBoss passed in supplies that state and the steps to go to, so the code here holds no state
 * of its own.
 */
#include "game/bosses/heavy_boss.h"

#include "engine/audio/sound.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "game/actor_types.h"
#include "game/bosses/stage_boss.h"
#include "game/camera_rig.h"
#include "game/collision.h"
#include "game/effects/explosions.h"
#include "game/effects/sparks.h"
#include "game/enemies/enemy_kit.h"
#include "game/enemies/enemy_parts.h"
#include "game/play_scene.h"

using namespace boss_words;
using namespace heavy_words;

namespace {

// Smoke 6 above the centre and a flame arc on every frame of the first 60 of
// every 120, both below 5000 hit points while the boss can be hurt.
constexpr BossDamageLook kHeavyDamage = {
    .smokeBelow = 5000, .flamesBelow = 5000, .burnsWhenIndestructible = false, .smokeHeight = 6.0f, .flamePeriod = 1};

// The first enemy touching the boss that still has hit points loses the
// boss's damage and flashes.
void RamEnemies(Actor* boss) {
  // Just the first contact found is looked at; if it has no hit points, nothing is rammed in this
  // frame.
  int cursor = 0;
  Actor* victim = FindCollision(boss, kCategoryEnemy, &cursor);
  if (victim == nullptr || victim->hitPoints <= 0) return;
  TakeHitPoints(victim, boss->damage);
  victim->flashTimer = 10;
}

// Sparks of the sinking's explosions at the boss's position.
void SprayBossSparks(const Actor* boss, float g, float speed, int life, const Vec3& drift) {
  const Vec3& p = boss->position;
  SpawnSparkSpray(p.x, p.y, p.z, 1.0f, g, 0.0f, speed, life, 60, drift.x, drift.y, drift.z, 0.97f, 1);
}

// The thrust from a measured distance: `cruise` above 100, else
// distance / 100 x factor x 0.1.
float ThrustForDistance(float distance, float cruise, float factor) {
  // When the factor is ten times the cruise thrust, the two branches meet at 100: cruise 0.16 and
  // factor 1.6 give 0.16 at 100 and 0.08 at 50.
  return distance > 100.0f ? cruise : distance / 100.0f * factor * 0.1f;
}

// Measures the distance to `target` and sets the thrust from it.
void ThrustHeavyToward(const HeavyBoss& h, Actor* boss, const Vec3& target, float cruise, float factor) {
  h.state->targetDistance = DistanceActorToPoint(boss, &target);
  boss->Word(kWordThrust) = ThrustForDistance(h.state->targetDistance, cruise, factor);
}

}  // namespace

void ResetHeavyState(HeavyState* state) {
  *state = {};
  state->heading = {0.0f, 180.0f, 0.0f};
}

void BeginHeavySetUp(Actor* boss, int32_t score) {
  boss->flags |= kFlagHidden;
  SetUpBossBody(boss, score);
  boss->Word(kWordThrust) = 0.0f;
  boss->Word(kWordPushed) = 0;
  boss->Word(kWordTurnStep) = 0.5f;
  // The last boss's approach takes a null first exhaust as the sign that its exhausts have yet to
  // be made.
  for (const RefWord& w : kWordExhausts) boss->Word(w) = nullptr;
}

void FinishHeavySetUp(Actor* boss, BossStep first) {
  AttachShadow(boss, nullptr, kWordHeavyShadow);
  boss->Word(kWordCountdown) = 120;
  // The step has to be noted before StartBossEntry moves the boss on to the entry.
  boss->Word(kWordPreviousStep) = boss->step;
  StartBossEntry(boss, first);
}

void SteerHeavy(const HeavyBoss& h, Actor* boss, const Vec3& target, float amount) {
  HeavyState& s = *h.state;
  // The heading goes in by value and only its rate can change, so a steered boss does not turn
  // until FlyHeavy runs.
  SteerBossHeading(boss, target, s.heading.y, &s.headingRate.y, amount, kHeadingTestWide);
}

void SteerHeavyAhead(const HeavyBoss& h, Actor* boss, float k, float cruise, float factor) {
  const Vec3 target = BossPointAhead(k);
  SteerHeavy(h, boss, target, boss->Word(kWordTurnStep));
  ThrustHeavyToward(h, boss, target, cruise, factor);
}

void FlyHeavy(const HeavyBoss& h, Actor* boss) {
  boss->position += gScrollDelta;
  // The thrust follows the heading as it stood before this frame's turn. Unlike the mid-bosses'
  // heading, this one is not wrapped into 0..360 here.
  boss->velocity -= HeadingVector(h.state->heading.y) * boss->Word(kWordThrust);
  h.state->heading += h.state->headingRate;
}

void MoveHeavyOn(Actor* boss, BossStep next) {
  // The old step must be saved first, because GoToStep replaces it and CameFrom relies on the
  // saved value.
  boss->Word(kWordPreviousStep) = boss->step;
  GoToStep(boss, next);
}

void MoveHeavyTo(Actor* boss, BossStep next, int32_t countdown) {
  boss->Word(kWordCountdown) = countdown;
  MoveHeavyOn(boss, next);
}

bool CameFrom(const Actor* boss, BossStep step) { return boss->Word(kWordPreviousStep) == step.value; }

void HoldWhenCountedDown(const HeavyBoss& h, Actor* boss) {
  // FinishHeavyTurn already takes 1 off in the frame that sets the countdown, so a countdown of
  // 120 reads 0 on the 120th frame after that one.
  if (boss->Word(kWordCountdown) == 0) MoveHeavyTo(boss, h.hold, 120);
}

void RampHeavyCharge(const HeavyBoss& h, Actor* boss, float topThrust) {
  boss->flags &= ~static_cast<uint32_t>(kFlagHidden);
  HeavyState& s = *h.state;
  const Actor* fighter = FindFighter(kLiveFighter);
  // Without a live fighter the last measured distance stands.
  if (fighter != nullptr) s.targetDistance = DistanceBetweenActors(boss, fighter);
  // The ramp only grows here and takes 100 frames to fill, so whoever starts a charge has to set
  // it back to 0.
  s.chargeSpeedRamp += 0.01f;
  if (s.chargeSpeedRamp > 1.0f) s.chargeSpeedRamp = 1.0f;
  boss->Word(kWordThrust) = s.chargeSpeedRamp * topThrust;
}

void CloseInHeavy(const HeavyBoss& h, Actor* boss, float cruise, float factor) {
  const Actor* fighter = FindFighter(kLiveFighter);
  if (NextRandom() % 2 == 0) {
    SteerHeavyAhead(h, boss, 100.0f, cruise, factor);
  } else if (fighter != nullptr) {
    // This half of the coin changes the thrust alone; the heading is never steered at the fighter.
    // With no fighter, the old thrust and rate carry on.
    ThrustHeavyToward(h, boss, fighter->position, cruise, factor);
  }
  FlyHeavy(h, boss);
  HoldWhenCountedDown(h, boss);
}

void StartHeavyLeaving(Actor* boss) {
  EndBossFight(boss);
  // A zero score also marks the escape as begun: FinishHeavyTurn tests it, and would otherwise
  // send the boss back to the hold step on every frame of the report.
  boss->Word(kWordScore) = 0;
}

void LeaveHeavy(const HeavyBoss& h, Actor* boss) {
  boss->flags &= ~static_cast<uint32_t>(kFlagHidden);
  if (NextRandom() % 2 == 0) {
    SteerHeavy(h, boss, BossPointAhead(1000.0f), boss->Word(kWordTurnStep));
    boss->Word(kWordThrust) = 0.08f;
  }
  FlyHeavy(h, boss);
  if (boss->Word(kWordCountdown) == 0) GoToStep(boss, h.release);
}

void SinkHeavy(const HeavyBoss& h, Actor* boss) {
  boss->flags &= ~static_cast<uint32_t>(kFlagHidden);
  if (boss->age % 40 == 0) {
    const int dz = NextRandom() % 40 - 20;
    const int dx = NextRandom() % 40 - 20;
    const Vec3& p = boss->position;
    Actor* e =
        SpawnActor(&ExplosionType, p.x + static_cast<float>(dx), p.y, p.z + static_cast<float>(dz), nullptr, nullptr);
    // If no explosion could be spawned, its sound and sparks are left out too, but the debris
    // below is still thrown.
    if (e != nullptr) {
      const int spin = NextRandom() % 4 - 2;
      WriteBlastLook(e, h.sinkBlast, static_cast<float>(spin), boss->velocity);
      PlaySoundEffect(kSoundBom05a);
      SprayBossSparks(boss, 0.4f, 3.0f, 100, boss->velocity);
      SprayBossSparks(boss, 0.8f, 3.0f, 100, boss->velocity);
    }
    ThrowDebris(boss, h.sinkDebris, 1.5f, 1.5f);
  }
  // This factor is only five times the cruise, so the thrust halves from 0.16 to 0.08 as the
  // distance falls to 100, and fades from there.
  if (NextRandom() % 2 == 0) SteerHeavyAhead(h, boss, 50.0f, 0.16f, 0.8f);
  FlyHeavy(h, boss);
}

void SettleHeavy(const HeavyBoss& h, Actor* boss) {
  boss->position.y -= kSinkRate;
  // The height at which the bottom of the scaled box touches y 0: a boxMin.y of -10 at scale 2
  // rests at 20.
  const float rest = -boss->boxMin.y * boss->scale.y;
  if (boss->position.y > rest) return;
  boss->position.y = rest;
  GoToStep(boss, h.blasts);
  // RunHeavyFinalBlasts counts on from this value, so it must start at 0 for the full number of
  // blasts.
  h.state->blastCount = 0;
}

void RunHeavyFinalBlasts(const HeavyBoss& h, Actor* boss) {
  RunChainBlast(boss, h.finalBlasts, &h.state->blastCount);
  BlinkOutWhenDying(boss, 20, h.release);
}

void ReleaseHeavy(const HeavyBoss& h, Actor* boss) { ReleaseBoss(boss, h.attachments, kWordHeavyShadow); }

void FinishHeavyTurn(const HeavyBoss& h, Actor* boss) {
  if (!IsAtStep(boss, h.release)) ShowBossDamage(boss, kHeavyDamage);
  RamEnemies(boss);
  boss->velocity *= 0.94f;
  // Spin, pitch and roll are cleared every frame, so contact or steering cannot leave the body
  // tilted.
  boss->spin = {};
  h.state->headingRate *= 0.94f;
  boss->rotation.x = 0.0f;
  boss->rotation.z = 0.0f;
  if (gStageState == kStageReport && boss->Word(kWordScore) != 0) {
    StartHeavyLeaving(boss);
    MoveHeavyTo(boss, h.hold, 120);
  }
  // This follows the report's test, so a boss with no hit points that is not yet dying sinks
  // instead of holding. The blasts step is excepted because SettleHeavy has just entered it;
  // without that, the boss would be sent back to sinking.
  if (boss->hitPoints == 0 && boss->Word(kWordDying) == 0 && !IsAtStep(boss, h.blasts)) GoToStep(boss, h.sink);
  if (boss->Word(kWordCountdown) > 0) boss->Word(kWordCountdown) -= 1;
}
