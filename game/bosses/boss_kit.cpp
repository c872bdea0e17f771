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
  float rows[kBossPathChannels][kSplineMaxKnots] = {};
  for (int k = 0; k < keys.count; ++k) {
    for (int c = 0; c < kBossPathChannels; ++c) rows[c][k] = keys.keys[k][c];
  }
  path->InitSplinePath(keys.times, &rows[0][0], kBossPathChannels, keys.count);
  *time = static_cast<int32_t>(keys.times[0]);
  *end = static_cast<int32_t>(keys.times[keys.count - 1]);
}

Actor* StepBossPath(const SplinePath* path, int32_t* time, Actor* boss) {
  ++*time;
  float v[kBossPathChannels] = {boss->position.x, boss->position.y, boss->position.z,
                                boss->rotation.x, boss->rotation.y, boss->rotation.z};
  path->EvaluateSplinePath(*time, v);
  boss->position = {v[0], v[1], v[2]};
  boss->rotation = {v[3], v[4], v[5]};
  return boss;
}

void PlaceOnRig(Actor* boss) {
  const Vec3 rig = CameraRigPosition();
  boss->position.x += rig.x;
  boss->position.y += 60.0f;
  boss->position.z += rig.z;
}

void AttachPoolShadow(Actor* owner) {
  owner->Word(kWordShadow) = nullptr;
  Actor* shadow = SpawnActor(&ShadowType, owner->position.x, 0.1f, owner->position.z, owner->type->modelFile, nullptr);
  if (shadow == nullptr) return;
  shadow->Word(kWordOwner) = owner;
  owner->Word(kWordShadow) = shadow;
}

void SetUpBossBody(Actor* boss) {
  boss->boxMax *= 0.8f;
  boss->boxMin *= 0.8f;
  AttachPoolShadow(boss);
  boss->Word(kWordSpare) = nullptr;
  boss->Word(kWordSmoke) = nullptr;
}

void StartBossEntry(Actor* boss) {
  boss->hitPoints = -1;
  boss->flags |= kFlagNoDamageTint;
  gWaveHold = 1;
  boss->step = 1;
}

void HandOverBoss(Actor* boss, int32_t hitPoints) {
  boss->hitPoints = hitPoints;
  boss->flags &= ~static_cast<uint32_t>(kFlagNoDamageTint);
  boss->age = 0;
  Actor* gauge = SpawnActor(&BossGaugeType, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
  if (gauge != nullptr) {
    gauge->Word(kWordOwner) = boss;
    gauge->Word(hud_words::kWordMaxHitPoints) = boss->hitPoints;
  }
}

void ShowBossDamage(Actor* boss, int32_t smokeBelow, int32_t flamesBelow) {
  if (boss->Word(kWordSmoke) == nullptr && boss->hitPoints < smokeBelow) {
    boss->Word(kWordSmoke) = SpawnSmokeEmitter(boss, 0.0f, 0.0f, 0.0f, 0.2f, 0.2f, 0.2f);
  }
  if (boss->hitPoints < flamesBelow && boss->age % 4 == 0 && boss->age % 120 < 60) SpawnFlameArc(boss, 5.5f);
}

int DrawBossAttack(Actor* boss, int32_t fullHitPoints, int32_t base) {
  int32_t& timer = boss->Word(kWordAttackTimer);
  if (timer != 0) {
    --timer;
    return -1;
  }
  const int jitter = NextRandom() % 30;
  const float strength = static_cast<float>(boss->hitPoints) / static_cast<float>(fullHitPoints);
  timer = jitter + static_cast<int32_t>(strength * 80.0f) + base;
  return NextRandom() % 100;
}

void FireMidBossWeapons(Actor* boss, int32_t fullHitPoints, void (*volley)(Actor*), void (*bullets)(Actor*)) {
  const int pick = DrawBossAttack(boss, fullHitPoints, 40);
  if (pick < 0 || gStageState != kStagePlaying) return;
  if (pick < 50) {
    volley(boss);
  } else {
    bullets(boss);
  }
}

void HandOverAfterEntry(Actor* boss, int32_t hitPoints, int32_t fightStep) {
  boss->position += gScrollDelta;
  if (boss->age <= 0) return;
  HandOverBoss(boss, hitPoints);
  boss->step = fightStep;
}

void SteerBossHeading(Actor* boss, const Vec3& target) {
  const int turn = SteerHeadingTowardPoint(boss, target, boss->Word(kWordHeading));
  if (turn < 0) {
    boss->Word(kWordHeadingRate) += boss->Word(kWordHeadingStep);
  } else {
    boss->Word(kWordHeadingRate) -= boss->Word(kWordHeadingStep);
  }
}

void ApplyBossHeadingRate(Actor* boss) {
  float& heading = boss->Word(kWordHeading);
  heading += boss->Word(kWordHeadingRate);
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

void RunChainBlast(Actor* boss, const ChainBlast& chain) {
  if (boss->hitPoints != 0 || boss->Word(kWordDying) != 0 || boss->age % chain.period != 0) return;
  const int dz = NextRandom() % chain.spreadZ - chain.spreadZ / 2;
  const int dx = NextRandom() % chain.spreadX - chain.spreadX / 2;
  const Vec3 at = boss->position;
  Actor* e =
      SpawnActor(&ExplosionType, at.x + static_cast<float>(dx), at.y, at.z + static_cast<float>(dz), nullptr, nullptr);
  if (e == nullptr) return;
  ExplosionParams p;
  const int size = NextRandom() % 20;
  p.size = static_cast<float>(size + chain.sizeBase);
  const int rise = NextRandom() % 20;
  p.rise = static_cast<float>(rise + chain.riseBase);
  const int spin = NextRandom() % 8;
  p.spin = static_cast<float>(spin - chain.spinOffset);
  p.fireCount = chain.fireCount;
  p.fragmentCount = chain.fragmentCount;
  p.particleScale = 1.2f;
  p.perFrame = 4;
  p.smokeFraction = chain.smokeFraction;
  p.fragmentScale = 1.0f;
  p.velocity = boss->velocity;
  p.fireTexture = 1;
  p.flashVariant = 2;
  WriteExplosionParams(e, p);
  PlaySoundEffect(kBossSoundBlast);
  const float greens[4] = {0.4f, 0.8f, 0.4f, 0.8f};
  for (float g : greens) {
    SpawnSparkSpray(at.x, at.y, at.z, 1.0f, g, 0.0f, 6.0f, 180, 60, p.velocity.x, p.velocity.y, p.velocity.z, 0.97f, 1);
  }
  ThrowDebris(boss, chain.debris, 1.5f, 1.5f);
  const int32_t before = boss->Word(kWordBlastCount);
  boss->Word(kWordBlastCount) = before + 1;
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
