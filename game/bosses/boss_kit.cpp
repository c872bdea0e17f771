/*
 * Carries a boss from its flight in along a spline, through the fight, to its blasts or escape and
 * its release. The boss-specific parts come in as callbacks, and the helpers pass state to each
 * other through the actor's words, age, step and hit points. Hit points of -1 mean it cannot be
 * destroyed, while exactly 0 lets the blast chain run. The last blast restarts the age and marks
 * the boss dying, which is what the blink on the way out waits for. The wave hold taken when the
 * entry starts lasts until the boss is released.
 */
#include "game/bosses/boss_kit.h"

#include "engine/audio/sound.h"
#include "engine/graphics/spline.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/effects/attached_effects.h"
#include "game/effects/explosions.h"
#include "game/effects/sparks.h"
#include "game/enemies/enemy_kit.h"
#include "game/enemies/enemy_parts.h"
#include "game/enemies/steering.h"
#include "game/hud.h"
#include "game/play_scene.h"
#include "game/scoring.h"
#include "game/stage_script.h"

using namespace boss_words;
using namespace mid_boss_words;

void LoadBossPath(SplinePath* path, const BossPathKeys& keys, int32_t* time, int32_t* end) {
  // The keys come as one row per key, but the path takes one row per channel, so they are
  // transposed here. Each row is kSplineMaxKnots long, so the key count must lie between 1 and
  // that limit.
  float rows[kBossPathChannels][kSplineMaxKnots] = {};
  for (int k = 0; k < keys.count; ++k) {
    for (int c = 0; c < kBossPathChannels; ++c) rows[c][k] = keys.keys[k][c];
  }
  path->InitSplinePath(keys.times, &rows[0][0], kBossPathChannels, keys.count);
  *time = static_cast<int32_t>(keys.times[0]);
  *end = static_cast<int32_t>(keys.times[keys.count - 1]);
}

Actor* StepBossPath(const SplinePath* path, int32_t* time, Actor* boss) {
  // Advanced before the evaluation, so the first pose shown is one frame past the first key.
  ++*time;
  // Seeded with the current pose, so a channel the evaluation does not write keeps its value.
  float v[kBossPathChannels] = {boss->position.x, boss->position.y, boss->position.z,
                                boss->rotation.x, boss->rotation.y, boss->rotation.z};
  path->EvaluateSplinePath(*time, v);
  boss->position = {v[0], v[1], v[2]};
  boss->rotation = {v[3], v[4], v[5]};
  return boss;
}

// Adds to the position in place, so it must run exactly once after each StepBossPath, which
// overwrites the result with a rig-relative position again.
void PlaceOnRig(Actor* boss) {
  const Vec3 rig = CameraRigPosition();
  boss->position.x += rig.x;
  boss->position.y += 60.0f;
  boss->position.z += rig.z;
}

void SetUpBossBody(Actor* boss, int32_t score) {
  boss->Word(kWordDying) = 0;
  boss->Word(kWordBlastCount) = 0;
  boss->Word(kWordAttackTimer) = 30;
  boss->Word(kWordScore) = score;
  boss->Word(kWordMultiplier) = 1;
  // Scaled in place: a second set-up of the same boss would shrink the box to 64 %.
  boss->boxMax *= 0.8f;
  boss->boxMin *= 0.8f;
  AttachShadow(boss, nullptr);
  boss->Word(kWordSpare) = nullptr;
  boss->Word(kWordSmoke) = nullptr;
}

void SetUpBossFlight(Actor* boss, float thrust, float noseStep, float headingStep) {
  boss->Word(kWordThrust) = thrust;
  // Copies the yaw, so the boss must already be facing its flight direction when this is called.
  boss->Word(kWordHeading) = boss->rotation.y;
  boss->Word(kWordHeadingRate) = 0.0f;
  boss->Word(kWordNoseStep) = noseStep;
  boss->Word(kWordHeadingStep) = headingStep;
}

void StartBossEntry(Actor* boss) {
  boss->hitPoints = -1;
  boss->flags |= kFlagNoDamageTint;
  gWaveHold = 1;
  boss->step = 1;
}

void OpenBossGauge(Actor* boss) {
  Actor* gauge = SpawnActor(&BossGaugeType, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
  if (gauge == nullptr) return;
  gauge->Word(kWordOwner) = boss;
  gauge->Word(hud_words::kWordMaxHitPoints) = boss->hitPoints;
}

void StartBossFight(Actor* boss) {
  boss->hitPoints = boss->type->hitPoints;
  boss->flags &= ~static_cast<uint32_t>(kFlagNoDamageTint);
  // Must follow the refill above, because the gauge takes the current hit points as its maximum
  // and would otherwise get the -1 of the entry.
  OpenBossGauge(boss);
}

void HandOverBoss(Actor* boss) {
  StartBossFight(boss);
  boss->age = 0;
}

void ShowBossDamage(Actor* boss, int32_t smokeBelow, int32_t flamesBelow) {
  if (boss->Word(kWordSmoke) == nullptr && boss->hitPoints < smokeBelow) {
    boss->Word(kWordSmoke) = SpawnSmokeEmitter(boss, 0.0f, 0.0f, 0.0f, 0.2f, 0.2f, 0.2f);
  }
  // A boss held at -1 is below any threshold from 0 up, so it burns too. The arcs fall on ages 0,
  // 4, ... 56 of each 120, fifteen in all.
  if (boss->hitPoints < flamesBelow && boss->age % 4 == 0 && boss->age % 120 < 60) SpawnFlameArc(boss, 5.5f);
}

int DrawBossAttack(Actor* boss, int32_t base) {
  int32_t& timer = boss->Word(kWordAttackTimer);
  if (timer != 0) {
    --timer;
    return -1;
  }
  const int jitter = NextRandom() % 30;
  const float strength = static_cast<float>(boss->hitPoints) / static_cast<float>(boss->type->hitPoints);
  // The pause shortens as the boss weakens. With base 40, full strength gives 120 to 149, half
  // strength 80 to 109, and near 0 hit points 40 to 69.
  timer = jitter + static_cast<int32_t>(strength * 80.0f) + base;
  return NextRandom() % 100;
}

void FireMidBossWeapons(Actor* boss, void (*volley)(Actor*), void (*bullets)(Actor*)) {
  const int pick = DrawBossAttack(boss, 40);
  // The draw comes before the stage test, so the timer keeps cycling while the stage is not
  // playing, and an attack falling due then is dropped, not postponed.
  if (pick < 0 || gStageState != kStagePlaying) return;
  if (pick < 50) {
    volley(boss);
  } else {
    bullets(boss);
  }
}

void HandOverAfterEntry(Actor* boss, int32_t fightStep) {
  boss->position += gScrollDelta;
  if (boss->age <= 0) return;
  HandOverBoss(boss);
  boss->step = fightStep;
}

void EndBossFight(Actor* boss) {
  // Saved first, since the next line overwrites the strength.
  boss->flashTimer = boss->hitPoints;
  boss->hitPoints = -1;
}

bool BlinkOutWhenDying(Actor* boss, int32_t releaseStep) {
  if (boss->Word(kWordDying) == 0) return false;
  // The age counts from the last blast, where RunChainBlast set it to 0.
  if (boss->age >= 40) boss->step = releaseStep;
  BlinkWhileDying(boss);
  return true;
}

void StartMidBossEscape(Actor* boss, float rigX, float offset, int32_t escapeStep) {
  EndBossFight(boss);
  boss->Word(kWordNoseStep) = 0.1f;
  boss->Word(kWordHeadingStep) = 0.4f;
  // The side is judged against world x 0, not against the rig. With x = 10, rigX = 5 and offset
  // 100 the goal is -95; with x = -10 it is 105.
  boss->Word(kWordEscapeX) = boss->position.x >= 0.0f ? rigX - offset : rigX + offset;
  boss->step = escapeStep;
}

void ClimbBossAway(Actor* boss) {
  ThrustBoss(boss);
  boss->position += gScrollDelta;
  boss->position.y += 0.5f;
  boss->Word(kWordThrust) += 0.001f;
  boss->velocity *= gMotionDamping;
  boss->spin *= gMotionDamping;
}

void SteerBossHeading(Actor* boss, const Vec3& target) {
  const int turn = SteerHeadingTowardPoint(boss, target, boss->Word(kWordHeading));
  if (turn < 0) {
    // An answer of 0 takes the other branch, so the rate changes on every call, even when the boss
    // is already on course.
    boss->Word(kWordHeadingRate) += boss->Word(kWordHeadingStep);
  } else {
    boss->Word(kWordHeadingRate) -= boss->Word(kWordHeadingStep);
  }
}

void ApplyBossHeadingRate(Actor* boss) {
  float& heading = boss->Word(kWordHeading);
  heading += boss->Word(kWordHeadingRate);
  // One correction is enough only while the rate stays below a full turn: 359.5 + 1 becomes 0.5.
  if (heading >= 360.0f) {
    heading -= 360.0f;
  } else if (heading < 0.0f) {
    heading += 360.0f;
  }
  boss->Word(kWordHeadingRate) *= gMotionDamping;
}

void ThrustBoss(Actor* boss) { boss->velocity -= HeadingVector(boss->Word(kWordHeading)) * boss->Word(kWordThrust); }

void TurnBossNose(Actor* boss, int turn, float step) {
  if (turn < 0) {
    boss->spin.y += step;
  } else if (turn > 0) {
    boss->spin.y -= step;
  }
}

bool SetOffChainBlast(Actor* boss, const ChainBlast& chain) {
  // Each draw has its own statement because C++ leaves the evaluation order of call arguments
  // open, which could swap the random numbers. A spread of 200 gives -100 to 99.
  const int dz = NextRandom() % chain.spreadZ - chain.spreadZ / 2;
  const int dx = NextRandom() % chain.spreadX - chain.spreadX / 2;
  const Vec3 at = boss->position;
  Actor* e =
      SpawnActor(&ExplosionType, at.x + static_cast<float>(dx), at.y, at.z + static_cast<float>(dz), nullptr, nullptr);
  if (e == nullptr) return false;
  // Whole numbers well below 2^24: the sums are exact in single precision.
  BlastLook look = chain.look;
  look.size += static_cast<float>(NextRandom() % 20);
  look.rise += static_cast<float>(NextRandom() % 20);
  const int spin = NextRandom() % 8;
  const Vec3 drift = boss->velocity;
  WriteBlastLook(e, look, static_cast<float>(spin - chain.spinOffset), drift);
  PlaySoundEffect(kSoundBom05b);
  const float greens[4] = {0.4f, 0.8f, 0.4f, 0.8f};
  for (float g : greens) {
    // The sprays start at the boss's own position, not at the shifted place of the explosion.
    SpawnSparkSpray(at.x, at.y, at.z, 1.0f, g, 0.0f, 6.0f, 180, 60, drift.x, drift.y, drift.z, 0.97f, 1);
  }
  ThrowDebris(boss, chain.debris, 1.5f, 1.5f);
  return true;
}

void RunChainBlast(Actor* boss, const ChainBlast& chain) {
  if (boss->hitPoints != 0 || boss->Word(kWordDying) != 0 || boss->age % chain.period != 0) return;
  if (!SetOffChainBlast(boss, chain)) return;
  const int32_t before = boss->Word(kWordBlastCount);
  boss->Word(kWordBlastCount) = before + 1;
  // Compares the count before this blast: with 10 blasts, the tenth finds 9 here and goes on to
  // the ending.
  if (before < chain.blasts - 1) return;
  if (boss->Word(kWordScore) != 0) {
    AwardScore(boss->Word(kWordScore), &boss->position, nullptr, boss->Word(kWordMultiplier));
  }
  boss->age = 0;
  boss->Word(kWordDying) = 1;
}

void ReleaseBoss(Actor* boss, RefWord first, RefWord last) {
  // Only attachments still riding this boss are told to stop: the smoke
  // emitter leaves by itself once the boss's strength is gone, and its slot
  // may hold another actor by now.
  for (int k = 0; k <= last.n - first.n; ++k) StopAttachment(boss, boss->Word(first.Offset(k)));
  DetachShadow(boss, boss->Word(kWordShadow));
  boss->state = kActorRelease;
  gWaveHold = 0;
}

void RunCurveBoss(Actor* boss, const CurveBossSteps& steps) {
  switch (boss->step) {
    case kCurveSetUp:
      // The callback has to move the step on itself, for example through StartBossEntry; otherwise
      // the set-up would run again next frame.
      steps.setUp(boss);
      [[fallthrough]];
    case kCurveEntry:
      steps.enter(boss);
      // When the curve has ended, the hand-over runs in this same frame, so its scroll is added
      // without a gap.
      if (boss->step != kCurveHandOver) break;
      [[fallthrough]];
    case kCurveHandOver:
      HandOverAfterEntry(boss, kCurveFight);
      break;
    case kCurveFight:
      steps.fight(boss);
      break;
    case kCurveLeave:
      steps.leave(boss);
      break;
    case kCurveRelease:
      steps.release(boss);
      break;
    default:
      ReportUnknownStep(boss);
      break;
  }
}

void RunBossTurret(Actor* turret, void (*setUp)(Actor*), void (*ride)(Actor*)) {
  switch (turret->step) {
    case kTurretSetUp:
      turret->rotation.y = 180.0f;
      turret->scale = {1.0f, 1.0f, 1.0f};
      turret->Word(kWordTurretAimStep) = 0.05f;
      setUp(turret);
      // Set before the ride, so that a release step chosen by the ride on this first frame is not
      // overwritten.
      turret->step = kTurretRide;
      [[fallthrough]];
    case kTurretRide:
      ride(turret);
      break;
    case kTurretRelease:
      turret->state = kActorRelease;
      break;
    default:
      ReportUnknownStep(turret);
      break;
  }
}
