// The first mid-boss. It enters on a curve laid out around the camera rig,
// keeps to the side of the playfield away from the fighter while its nose
// follows the fighter, and owns four exhaust emitters, a smoke emitter once
// damaged, and its shadow.
#include "game/bosses/mid_boss1.h"

#include <cmath>

#include "engine/audio/sound.h"
#include "engine/graphics/spline.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "game/actor.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/collision.h"
#include "game/effects/attached_effects.h"
#include "game/effects/sparks.h"
#include "game/enemies/bullets.h"
#include "game/enemies/enemy_kit.h"
#include "game/enemies/enemy_parts.h"
#include "game/enemies/steering.h"
#include "game/play_scene.h"
#include "game/scoring.h"
#include "game/stage_script.h"

namespace {

enum MidBoss1Word {
  kWordDying = 60,
  kWordThrust = 62,
  kWordHeading = 64,
  kWordHeadingRate = 65,
  kWordNoseStep = 72,
  kWordHeadingStep = 73,
  kWordAttackTimer = 74,
  kWordEscapeX = 76,
  kWordFirstExhaust = 82,
  kWordSpare = 86,
  kWordSmoke = 87,
  kWordShadow = 88,
  kWordMultiplier = 90,
  kWordScore = 91,
};

constexpr int kFullHitPoints = 10000;
constexpr int kFightFrames = 1500;
constexpr int kSoundBlast = 6;
constexpr int kSoundJet = 11;

// The entry curve: key times and, per channel, the six key values (position
// relative to the rig with y above 60, then pitch, yaw and roll in degrees).
constexpr int kPathKeys = 6;
constexpr int kPathChannels = 6;
constexpr float kPathTimes[kPathKeys] = {0.0f, 60.0f, 90.0f, 120.0f, 150.0f, 180.0f};
constexpr float kPathKeyTable[kPathKeys][kPathChannels] = {
    {25.0f, 80.0f, 150.0f, -12.0f, 0.0f, 40.0f},     {-15.0f, 40.0f, 15.0f, -9.0f, 0.0f, 0.0f},
    {-55.0f, 20.0f, -15.0f, -6.0f, -60.0f, -10.0f},  {-45.0f, 0.0f, -45.0f, -3.0f, -120.0f, -10.0f},
    {-15.0f, 0.0f, -40.0f, -1.5f, -160.0f, -5.0f},   {0.0f, 0.0f, -35.0f, 0.0f, -180.0f, 0.0f},
};

struct Hardpoint {
  Vec3 offset;
  Vec3 direction;
};
constexpr Hardpoint kHardpoints[6] = {
    {{-10.095f, 7.614f, 2.49f}, {1.0f, 0.0f, 0.0f}},   {{-8.906f, 7.65f, -6.588f}, {1.0f, 0.0f, 1.0f}},
    {{8.906f, 7.65f, -6.588f}, {-1.0f, 0.0f, 1.0f}},   {{10.095f, 7.614f, 2.49f}, {-1.0f, 0.0f, 0.0f}},
    {{-5.043f, 8.503f, -1.585f}, {0.5f, -1.0f, 0.5f}}, {{5.043f, 8.503f, -1.585f}, {-0.5f, -1.0f, 0.5f}},
};

struct Exhaust {
  Vec3 offset;
  Vec3 velocity;
};
constexpr Exhaust kExhausts[4] = {
    {{6.085f, -5.041f, -16.681f}, {1.5f, -0.2f, -1.5f}},
    {{-6.085f, -5.041f, -16.681f}, {-1.5f, -0.2f, -1.5f}},
    {{10.51f, -5.734f, 17.517f}, {1.5f, -0.2f, 1.5f}},
    {{-10.51f, -5.734f, 17.517f}, {-1.5f, -0.2f, 1.5f}},
};

// The path lives here for the whole run, so a stage torn down while the boss
// is on screen leaves nothing behind.
SplinePath gMidBoss1PathStore;

Vec3 RigPosition() { return gCameraRig != nullptr ? gCameraRig->position : Vec3{}; }

void WrapDegrees(float& angle) {
  if (angle >= 360.0f) {
    angle -= 360.0f;
  } else if (angle < 0.0f) {
    angle += 360.0f;
  }
}

void SetUpMidBoss1(Actor* a) {
  a->Int(kWordDying) = 0;
  a->boxMax *= 0.8f;
  a->boxMin *= 0.8f;
  a->Float(kWordThrust) = 0.0375f;
  a->Float(kWordHeading) = a->rotation.y;
  a->Float(kWordHeadingRate) = 0.0f;
  a->Float(kWordNoseStep) = 0.1f;
  a->Float(kWordHeadingStep) = 0.2f;
  a->Int(kWordAttackTimer) = 30;
  a->Int(kWordScore) = 500000;
  a->Int(kWordMultiplier) = 1;
  // The shadow is taken from the start of the pool, not after the boss.
  a->Ref(kWordShadow) = nullptr;
  Actor* shadow = SpawnActor(&ShadowType, a->position.x, 0.1f, a->position.z, a->type->modelFile, nullptr);
  if (shadow != nullptr) {
    shadow->Ref(60) = a;
    a->Ref(kWordShadow) = shadow;
  }
  for (int i = 0; i < 4; ++i) {
    const Exhaust& e = kExhausts[i];
    a->Ref(kWordFirstExhaust + i) = SpawnExhaustEmitter(a, e.offset.x, e.offset.y, e.offset.z, 6.0f, 0.2f,
                                                        e.velocity.x, e.velocity.y, e.velocity.z);
  }
  a->Ref(kWordSpare) = nullptr;
  a->Ref(kWordSmoke) = nullptr;
  a->hitPoints = -1;
  a->flags |= kFlagNoDamageTint;
  gMidBoss1Path = &gMidBoss1PathStore;
  SetupMidBoss1Path();
  gWaveHold = 1;
  a->step = 1;
}

void EnterMidBoss1(Actor* a) {
  StepMidBoss1Path(a);
  const Vec3 rig = RigPosition();
  a->position.x += rig.x;
  a->position.y += 60.0f;
  a->position.z += rig.z;
  if (a->age % 50 == 0) PlaySoundEffect(kSoundJet);
  if (gMidBoss1PathTime < gMidBoss1PathEnd) return;
  a->hitPoints = kFullHitPoints;
  a->flags &= ~static_cast<uint32_t>(kFlagNoDamageTint);
  a->age = 0;
  Actor* gauge = SpawnActor(&BossGaugeType, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
  if (gauge != nullptr) {
    gauge->Ref(60) = a;
    gauge->Int(62) = a->hitPoints;
  }
  a->step = 2;
}

void ShowDamage(Actor* a) {
  if (a->Ref(kWordSmoke) == nullptr && a->hitPoints < 4000) {
    a->Ref(kWordSmoke) = SpawnSmokeEmitter(a, 0.0f, 0.0f, 0.0f, 0.2f, 0.2f, 0.2f);
  }
  if (a->hitPoints < 5000 && a->age % 4 == 0 && a->age % 120 < 60) SpawnFlameArc(a, 5.5f);
}

void TurnHeading(Actor* a, int turn) {
  if (turn < 0) {
    a->Float(kWordHeadingRate) += a->Float(kWordHeadingStep);
  } else {
    a->Float(kWordHeadingRate) -= a->Float(kWordHeadingStep);
  }
}

void ApplyHeadingRate(Actor* a) {
  a->Float(kWordHeading) += a->Float(kWordHeadingRate);
  WrapDegrees(a->Float(kWordHeading));
  a->Float(kWordHeadingRate) *= gMotionDamping;
}

void Thrust(Actor* a) { a->velocity -= HeadingVector(a->Float(kWordHeading)) * a->Float(kWordThrust); }

void FightMidBoss1(Actor* a) {
  ShowDamage(a);
  FireMidBoss1Weapons();
  const Vec3 rig = RigPosition();
  const Vec3 player = PlayerPosition();
  const Vec3 target = {player.x < 0.0f ? rig.x + 60.0f : rig.x - 60.0f, 60.0f,
                       player.z < rig.z + 55.0f ? rig.z + 85.0f : rig.z - 45.0f};
  TurnHeading(a, SteerHeadingTowardPoint(a, target, a->Float(kWordHeading)));
  ApplyHeadingRate(a);
  if (a->age % 2 == 0) {
    const int turn = SteerTowardPoint(a, player);
    if (turn < 0) {
      a->spin.y += a->Float(kWordNoseStep);
    } else if (turn > 0) {
      a->spin.y -= a->Float(kWordNoseStep);
    }
  }
  const bool dying = a->Int(kWordDying) != 0;
  if (!dying) Thrust(a);
  a->position += gScrollDelta;
  if (dying) a->position.y -= 0.16333334f;
  const float d = DistanceToPlayer(a);
  if (d < 80.0f) {
    a->Float(kWordThrust) = 0.15f;
    a->Float(kWordNoseStep) = 0.4f;
  } else if (fabsf(a->position.x - player.x) < 30.0f) {
    a->Float(kWordThrust) = 0.1125f;
    a->Float(kWordNoseStep) = 0.1f;
  } else {
    a->Float(kWordThrust) = 0.0375f;
    a->Float(kWordNoseStep) = 0.1f;
  }
  CheckMidBoss1Death();
  ResolveContactPush(a, kCategoryEnemy);
  a->velocity *= gMotionDamping;
  a->spin *= gMotionDamping;
  if (a->Int(kWordDying) != 0) {
    if (a->age >= 40) a->step = 4;
    BlinkWhileDying(a);
    return;
  }
  if (a->age >= kFightFrames) {
    a->flashTimer = a->hitPoints;
    a->hitPoints = -1;
    a->Float(kWordNoseStep) = 0.1f;
    a->Float(kWordHeadingStep) = 0.4f;
    a->Float(kWordEscapeX) = a->position.x >= 0.0f ? rig.x - 50.0f : rig.x + 50.0f;
    a->step = 3;
  }
}

void EscapeMidBoss1(Actor* a) {
  ShowDamage(a);
  if (a->age % 50 == 0) PlaySoundEffect(kSoundJet);
  const Vec3 escape = {a->Float(kWordEscapeX), 60.0f, gPlayfieldCorners[2].z + 60.0f};
  if (a->age % 2 == 0) TurnHeading(a, SteerHeadingTowardPoint(a, escape, a->Float(kWordHeading)));
  ApplyHeadingRate(a);
  if (SteerTowardPoint(a, escape) < 0) {
    a->spin.y += 2.0f * a->Float(kWordNoseStep);
  } else {
    a->spin.y -= 2.0f * a->Float(kWordNoseStep);
  }
  Thrust(a);
  a->position += gScrollDelta;
  a->position.y += 0.5f;
  a->Float(kWordThrust) += 0.001f;
  a->velocity *= gMotionDamping;
  a->spin *= gMotionDamping;
  if (IsPastNearEdge(a, 50.0f)) a->step = 4;
}

void ReleaseMidBoss1(Actor* a) {
  gMidBoss1Path = nullptr;
  // Each attachment is told to stop only while its slot still holds it: the
  // smoke emitter leaves by itself once the boss's strength is gone, and its
  // slot may have been taken by another actor since.
  for (int i = 0; i < 4; ++i) StopAttachment(a, kWordFirstExhaust + i, &ExhaustEmitterType);
  StopAttachment(a, kWordSmoke, &SmokeEmitterType);
  DetachShadow(a);
  a->state = kActorRelease;
  gWaveHold = 0;
}

void FireMissileVolley(Actor* a) {
  const int count = a->hitPoints < 5000 ? 6 : 4;
  for (int i = 0; i < count; ++i) {
    const Vec3 launch = a->position + Vec3TransformNormal(kHardpoints[i].offset, a->world);
    const Vec3 dir = Vec3TransformNormal(kHardpoints[i].direction, a->world);
    FireMissile(0, launch.x, launch.y, launch.z, a, 3.5f, 0.05f, dir.x, dir.y, dir.z, a->rotation.x, a->rotation.y,
                a->rotation.z);
  }
}

void FireBulletSpray(Actor* a) {
  const Vec3 muzzle = a->position + Vec3TransformNormal({0.0f, 0.0f, -29.0f}, a->world);
  for (int i = 0; i < 20; ++i) {
    const int spread = NextRandom() % 201;
    const Vec3 local = {static_cast<float>(spread) * 0.01f - 1.0f, 0.0f, -2.0f};
    const Vec3 dir = Vec3Normalize(Vec3TransformNormal(local, a->world));
    const int pace = NextRandom() % 20;
    FireBullet(muzzle.x, muzzle.y, muzzle.z, a, static_cast<float>(pace) * 0.1f + 2.0f, dir.x, dir.y, dir.z);
  }
}

}  // namespace

SplinePath* gMidBoss1Path = nullptr;
int32_t gMidBoss1PathTime = 0;
int32_t gMidBoss1PathEnd = 0;

void SetupMidBoss1Path() {
  float rows[kPathChannels][kSplineMaxKnots] = {};
  for (int k = 0; k < kPathKeys; ++k) {
    for (int c = 0; c < kPathChannels; ++c) rows[c][k] = kPathKeyTable[k][c];
  }
  gMidBoss1Path->InitSplinePath(kPathTimes, &rows[0][0], kPathChannels, kPathKeys);
  gMidBoss1PathTime = static_cast<int32_t>(kPathTimes[0]);
  gMidBoss1PathEnd = static_cast<int32_t>(kPathTimes[kPathKeys - 1]);
}

Actor* StepMidBoss1Path(Actor* boss) {
  ++gMidBoss1PathTime;
  float v[kPathChannels] = {boss->position.x, boss->position.y, boss->position.z,
                            boss->rotation.x, boss->rotation.y, boss->rotation.z};
  gMidBoss1Path->EvaluateSplinePath(gMidBoss1PathTime, v);
  boss->position = {v[0], v[1], v[2]};
  boss->rotation = {v[3], v[4], v[5]};
  return boss;
}

void FireMidBoss1Weapons() {
  Actor* a = gCurrentActor;
  if (a->Int(kWordAttackTimer) != 0) {
    --a->Int(kWordAttackTimer);
    return;
  }
  const int jitter = NextRandom() % 30;
  a->Int(kWordAttackTimer) =
      jitter + static_cast<int32_t>(static_cast<float>(a->hitPoints) / 10000.0f * 80.0f) + 40;
  const int pick = NextRandom() % 100;
  if (gStageState != kStagePlaying) return;
  if (pick < 50) {
    FireMissileVolley(a);
  } else {
    FireBulletSpray(a);
  }
}

void CheckMidBoss1Death() {
  Actor* a = gCurrentActor;
  if (a->hitPoints != 0 || a->Int(kWordDying) != 0) return;
  const EnemyBlast blast = {32.0f, 24.0f, 8, 8, 5, 1.0f, 5, 0.9f, kSoundBlast, 1.1f, 125, 30, false, {}, 0.97f};
  SpawnEnemyBlast(a, blast, Vec3{});
  a->age = 0;
  a->Int(kWordDying) = 1;
  ThrowDebris(a, 50, 1.0f, a->Float(kWordThrust));
  if (a->Int(kWordScore) != 0) AwardScore(a->Int(kWordScore), &a->position, nullptr, a->Int(kWordMultiplier));
}

void UpdateMidBoss1() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case 0:
      SetUpMidBoss1(a);
      [[fallthrough]];
    case 1:
      EnterMidBoss1(a);
      break;
    case 2:
      FightMidBoss1(a);
      break;
    case 3:
      EscapeMidBoss1(a);
      break;
    case 4:
      ReleaseMidBoss1(a);
      break;
    default:
      break;
  }
}
