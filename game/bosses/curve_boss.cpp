/*
 * Brings a boss in along a keyed curve, then flies, arms and retires it. RunCurveEntry drives a
 * boss through set-up, curve and hand-over, with LoadBossPath filling the BossPath that
 * StepBossPath then advances. In the fight, SteerMidBossHeading changes only the turn rate,
 * ApplyBossHeadingRate turns the heading by it, MoveMidBoss pushes the velocity along that heading
 * and SettleMidBoss damps it. Heading, rate, thrust and attack timer live in the actor's words, so
 * SetUpCurveBoss and SetUpBossFlight must fill them before these steps read them.
 */
#include "game/bosses/curve_boss.h"

#include "engine/audio/sound.h"
#include "engine/graphics/spline.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "game/camera_rig.h"
#include "game/collision.h"
#include "game/enemies/enemy_kit.h"
#include "game/enemies/enemy_parts.h"
#include "game/enemies/steering.h"
#include "game/play_scene.h"
#include "game/stage_script.h"

using namespace boss_words;
using namespace mid_boss_words;

namespace {

// From the curve's rig-relative position to the world: + the rig's x and z,
// y + 60.
void PlaceOnRig(Actor* boss) {
  const Vec3 rig = CameraRigPosition();
  boss->position.x += rig.x;
  boss->position.y += 60.0f;
  boss->position.z += rig.z;
}

// velocity - the heading's direction x the thrust (word 62).
void ThrustBoss(Actor* boss) { boss->velocity -= HeadingVector(boss->Word(kWordHeading)) * boss->Word(kWordThrust); }

}  // namespace

// The path's spline must already be set, since it is used without a test. The keys must number at
// least 1, for the last time to exist, and at most kSplineMaxKnots, the length of a row.
void LoadBossPath(BossPath* path, const BossPathKeys& keys) {
  float rows[kBossPathChannels][kSplineMaxKnots] = {};
  for (int k = 0; k < keys.count; ++k) {
    // The keys come one row per key; the spline takes one row per channel, so they are transposed
    // here.
    for (int c = 0; c < kBossPathChannels; ++c) rows[c][k] = keys.keys[k][c];
  }
  path->spline->InitSplinePath(keys.times, &rows[0][0], kBossPathChannels, keys.count);
  path->time = static_cast<int32_t>(keys.times[0]);
  path->end = static_cast<int32_t>(keys.times[keys.count - 1]);
}

Actor* StepBossPath(BossPath* path, Actor* boss) {
  // The time moves before the curve is read: with a first key at 0, the first pose taken is that
  // of frame 1. Nothing here stops the time at the path's end.
  ++path->time;
  float v[kBossPathChannels] = {boss->position.x, boss->position.y, boss->position.z,
                                boss->rotation.x, boss->rotation.y, boss->rotation.z};
  path->spline->EvaluateSplinePath(path->time, v);
  boss->position = {v[0], v[1], v[2]};
  boss->rotation = {v[3], v[4], v[5]};
  return boss;
}

void FollowBossPath(BossPath* path, Actor* boss) {
  // The step writes a fresh rig-relative position over last frame's world position, so the rig's
  // offset is added once and does not pile up.
  StepBossPath(path, boss);
  PlaceOnRig(boss);
}

void SoundBossJet(const Actor* boss, int32_t period) {
  if (boss->age % period == 0) PlaySoundEffect(kSoundJet02);
}

void ShowCurveBossDamage(Actor* boss, int32_t smokeBelow, int32_t flamesBelow) {
  ShowBossDamage(boss, {.smokeBelow = smokeBelow,
                        .flamesBelow = flamesBelow,
                        .burnsWhenIndestructible = true,
                        .smokeHeight = 0.0f,
                        .flamePeriod = 4});
}

void SetUpCurveBoss(Actor* boss, int32_t score) {
  SetUpBossBody(boss, score);
  boss->Word(kWordBlastCount) = 0;
  boss->Word(kWordAttackTimer) = 30;
  AttachShadow(boss, nullptr);
  boss->Word(kWordSpare) = nullptr;
}

void SetUpBossFlight(Actor* boss, float thrust, float noseStep, float headingStep) {
  boss->Word(kWordThrust) = thrust;
  boss->Word(kWordHeading) = boss->rotation.y;
  boss->Word(kWordHeadingRate) = 0.0f;
  boss->Word(kWordNoseStep) = noseStep;
  boss->Word(kWordHeadingStep) = headingStep;
}

int DrawBossAttack(Actor* boss, int32_t base) {
  int32_t& timer = boss->Word(kWordAttackTimer);
  if (timer != 0) {
    --timer;
    return -1;
  }
  const int jitter = NextRandom() % 30;
  const float strength = static_cast<float>(boss->hitPoints) / static_cast<float>(boss->type->hitPoints);
  // With base 40, a boss at full strength waits 120 to 149 calls and one at half strength 80 to
  // 109, so attacks quicken as it weakens. The jitter is drawn before the choice below, and
  // swapping them would change the random sequence.
  timer = jitter + static_cast<int32_t>(strength * 80.0f) + base;
  return NextRandom() % 100;
}

void FireMidBossWeapons(Actor* boss, void (*volley)(Actor*), void (*bullets)(Actor*)) {
  // The draw comes before the stage test, so the timer keeps running while the stage is not
  // playing and a choice that falls due then is dropped.
  const int pick = DrawBossAttack(boss, 40);
  if (pick < 0 || gStageState != kStagePlaying) return;
  if (pick < 50) {
    volley(boss);
  } else {
    bullets(boss);
  }
}

void HandOverAfterEntry(Actor* boss, BossStep fight) {
  boss->position += gScrollDelta;
  if (boss->age <= 0) return;
  HandOverBoss(boss);
  GoToStep(boss, fight);
}

void RunCurveEntry(Actor* boss, const CurveEntry& entry) {
  switch (boss->step) {
    case kCurveSetUp:
      // The set-up has to leave the boss in kCurveEntry or kCurveHandOver, because the test after
      // the entry looks at the step and not at the case that was taken.
      entry.setUp(boss);
      [[fallthrough]];
    case kCurveEntry:
      entry.enter(boss);
      // The end of the curve hands over in the same turn.
      if (boss->step != kCurveHandOver) break;
      [[fallthrough]];
    case kCurveHandOver:
      HandOverAfterEntry(boss, entry.fight);
      break;
    default:
      ReportUnknownStep(boss);
      break;
  }
}

void SteerMidBossHeading(Actor* boss, const Vec3& target) {
  SteerBossHeading(boss, target, boss->Word(kWordHeading), &boss->Word(kWordHeadingRate), boss->Word(kWordHeadingStep),
                   kHeadingTestPlain);
}

void ApplyBossHeadingRate(Actor* boss) {
  float& heading = boss->Word(kWordHeading);
  heading += boss->Word(kWordHeadingRate);
  // One correction is enough while the rate stays under a full turn: 359 + 3 becomes 2, and 1 - 3
  // becomes 358.
  if (heading >= 360.0f) {
    heading -= 360.0f;
  } else if (heading < 0.0f) {
    heading += 360.0f;
  }
  boss->Word(kWordHeadingRate) *= gMotionDamping;
}

void MoveMidBoss(Actor* boss) {
  const bool dying = boss->Word(kWordDying) != 0;
  if (!dying) ThrustBoss(boss);
  boss->position += gScrollDelta;
  if (dying) boss->position.y -= kSinkRate;
}

bool SettleMidBoss(Actor* boss, BossStep release) {
  ResolveContactPush(boss, kCategoryEnemy);
  boss->velocity *= gMotionDamping;
  boss->spin *= gMotionDamping;
  return BlinkOutWhenDying(boss, 40, release);
}

void StartMidBossEscape(Actor* boss, float rigX, float offset, BossStep escape) {
  EndBossFight(boss);
  boss->Word(kWordNoseStep) = 0.1f;
  boss->Word(kWordHeadingStep) = 0.4f;
  // The side is the sign of the world x, with 0 counted as positive. For a rig x of 10 and an
  // offset of 100, a boss at 20 makes for -90 and one at -20 for 110.
  boss->Word(kWordEscapeX) = boss->position.x >= 0.0f ? rigX - offset : rigX + offset;
  GoToStep(boss, escape);
}

Vec3 SteerMidBossEscape(Actor* boss) {
  const Vec3 escape = {boss->Word(kWordEscapeX), 60.0f, gPlayfieldCorners[2].z + 60.0f};
  // On odd frames the heading still turns by the rate left from the steering before.
  if (boss->age % 2 == 0) SteerMidBossHeading(boss, escape);
  ApplyBossHeadingRate(boss);
  return escape;
}

void ClimbBossAway(Actor* boss) {
  ThrustBoss(boss);
  boss->position += gScrollDelta;
  boss->position.y += 0.5f;
  boss->Word(kWordThrust) += 0.001f;
  boss->velocity *= gMotionDamping;
  boss->spin *= gMotionDamping;
}

void ReleaseCurveBoss(Actor* boss, BossPath* path, std::span<const RefWord> attachments) {
  // LoadBossPath and StepBossPath must not be called again until a new spline is put here.
  path->spline = nullptr;
  ReleaseBoss(boss, attachments, kWordShadow);
  gWaveHold = 0;
}
