/*
 * Fires and flies enemy bullets and homing missiles, each run by a small step machine. The firing
 * routines spawn an actor and fill its work words, which its updates then read. A bullet fixes its
 * direction once and flies straight, while a missile steers by its own world matrix and holds a
 * particle set for its smoke until the trail is gone. A finished shot moves to kShotRelease, and
 * its next turn gives the actor back.
 */
#include "game/enemies/bullets.h"

#include <cmath>

#include "engine/audio/sound.h"
#include "engine/graphics/billboards.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "game/actor.h"
#include "game/actor_types.h"
#include "game/collision.h"
#include "game/effects/effect_kit.h"
#include "game/effects/explosions.h"
#include "game/effects/sparks.h"
#include "game/enemies/enemy_kit.h"
#include "game/play_scene.h"
#include "game/player_shots.h"

using namespace enemy_words;
using namespace bullet_words;

namespace {

constexpr int kSoundLaunch = kSoundAir01;
constexpr int kSoundMissileBlast = kSoundBokan;
constexpr float kBulletScreenMargin = 64.0f;
constexpr float kMissileScreenMargin = 256.0f;
// Up to and including this age a bullet passes through the actor that fired it; a missile spares
// its shooter for the whole flight.
constexpr int kShooterGraceFrames = 30;
constexpr int kMissileHomingFrames = 180;

Vec3 StoredDirection(const Actor* a) { return a->Vec(kWordDirection); }

void StoreDirection(Actor* a, const Vec3& d) {
  a->Word(kWordDirection.X()) = d.x;
  a->Word(kWordDirection.Y()) = d.y;
  a->Word(kWordDirection.Z()) = d.z;
}

// An exact zero direction clears kWordAimed, which leaves the aiming to AimBullet on the first
// update. The actor starts hidden, and FlyBullet shows it from age 3.
Actor* SpawnBullet(const ActorType* type, float x, float y, float z, Actor* shooter, float speed, Vec3 dir) {
  Actor* b = SpawnActor(type, x, y, z, nullptr, nullptr);
  if (b == nullptr) return nullptr;
  b->Word(kWordSpeed) = speed;
  b->Word(kWordShooter) = shooter;
  StoreDirection(b, dir);
  b->Word(kWordAimed) = (dir.x == 0.0f && dir.y == 0.0f && dir.z == 0.0f) ? 0 : 1;
  b->flags |= kFlagHidden;
  return b;
}

// ------------------------------------------------------------------ bullets
struct BulletKind {
  float yawStep;
  Vec3 hitSparkColor;
  bool slows;
};
const BulletKind kBullet2 = {.yawStep = 16.0f, .hitSparkColor = {1.0f, 0.7f, 0.7f}, .slows = false};
const BulletKind kBullet = {.yawStep = 24.0f, .hitSparkColor = {1.0f, 1.0f, 0.0f}, .slows = true};

void SprayBulletSparks(const Actor* a, const Vec3& color) {
  SpawnSparkSpray(a->position.x, a->position.y, a->position.z, color.x, color.y, color.z, 1.0f, 24, 5, 0.0f, 0.0f, 0.0f,
                  0.93f, 1);
}

void AimBullet(Actor* a, const BulletKind& kind) {
  // The choice rests on kWordAimed because the result overwrites the stored vector. From then on
  // the bullet keeps its line even if the fighter moves.
  const Vec3 d = a->Word(kWordAimed) == 0 ? FighterPosition(kFighterSlot) - a->position : StoredDirection(a);
  StoreDirection(a, Vec3Normalize(d));
  if (kind.slows) a->Word(kWordCurrentSpeed) = a->Word(kWordSpeed);
  a->step = kShotFly;
}

void FlyBullet(Actor* a, const BulletKind& kind) {
  if (a->age >= 3) a->flags &= ~static_cast<uint32_t>(kFlagHidden);
  float speed = a->Word(kWordSpeed);
  if (kind.slows) {
    // Braking starts at age 17 and takes a tenth off per turn while the speed is above 0.3 of the
    // launch speed. From 10 it goes to 9, 8.1 and so on, and the twelfth cut leaves about 2.82.
    if (a->age > 16 && a->Word(kWordCurrentSpeed) > 0.3f * a->Word(kWordSpeed)) {
      a->Word(kWordCurrentSpeed) *= 0.9f;
    }
    speed = a->Word(kWordCurrentSpeed);
  }
  a->position += StoredDirection(a) * speed;
  a->rotation.y += kind.yawStep;
  a->velocity *= gMotionDamping;
  a->spin *= gMotionDamping;

  int cursor = 0;
  Actor* victim = FindCollision(a, kCategoryEnemy, &cursor);
  if (victim != nullptr && victim == a->Word(kWordShooter) && a->age <= kShooterGraceFrames) victim = nullptr;
  if (victim != nullptr) {
    TakeHitPoints(victim, a->damage);
    victim->flashTimer = 10;
    SprayBulletSparks(a, kind.hitSparkColor);
    a->step = kShotRelease;
  } else if (a->hitPoints == 0) {
    // TakeHitPoints stops at exactly 0, so the equality test catches a bullet shot down through
    // it. A hit on an enemy in the same turn takes precedence.
    SprayBulletSparks(a, kBullet2.hitSparkColor);
    a->flags |= kFlagHidden;
    a->step = kShotRelease;
  } else if (IsOutsideScreen(a->position, kBulletScreenMargin)) {
    a->flags |= kFlagHidden;
    a->step = kShotRelease;
  }
}

void RunBullet(const BulletKind& kind) {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kShotSetUp:
      AimBullet(a, kind);
      break;
    case kShotFly:
      FlyBullet(a, kind);
      break;
    case kShotRelease:
      a->state = kActorRelease;
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}

// ----------------------------------------------------------------- missiles
ParticleSet& PuffSet(const Actor* a) { return gParticleSets[a->Word(kWordPuffSet)]; }

void SetUpMissile(Actor* a) {
  a->Word(kWordSpent) = 0;
  const int set = AllocParticleSet();
  // Without a particle set the missile is released directly, because kShotRelease would lead to
  // EndMissile, which frees a set.
  if (set < 0) {
    a->state = kActorRelease;
    return;
  }
  a->Word(kWordPuffSet) = set;
  a->Word(kWordDying) = 0;
  a->Word(kWordHomingGain) = 0.0f;
  a->Word(kWordPushed) = 0;
  a->Word(kWordAvoiding) = 0;
  a->world.m[3][0] = a->position.x;
  a->world.m[3][1] = a->position.y;
  a->world.m[3][2] = a->position.z;
  a->scale = {2.0f, 2.0f, 2.0f};
  a->flags |= kFlagOwnMatrix;
  a->step = kShotFly;
}

void AddPuff(Actor* a) {
  ParticleSet& set = PuffSet(a);
  for (int i = 0; i < kParticlesPerSet; ++i) {
    // The first empty slot (-1) takes the puff. With none empty, or no billboard to be had, the
    // missile flies on without a new one.
    if (set.billboards[i] != -1) continue;
    const EffectSprite& smoke = gEffectSprites[kSpriteSmoke];
    const int b = gBillboardList->SpawnBillboard(smoke.texture, smoke.frames, smoke.frameCount, smoke.loop);
    if (b < 0) return;
    gBillboardList->SetBillboardPosition(b, a->position.x, a->position.y, a->position.z);
    gBillboardList->SetBillboardColor(b, 1.0f, 1.0f, 1.0f);
    gBillboardList->SetBillboardAlpha(b, 0.5f);
    gBillboardList->SetBillboardScale(b, 0.5f);
    effects::FillSlot(set, i, b, a, 0.5f, 0.5f);
    const int kept = NextRandom();
    set.valuesC[i] = static_cast<float>(kept);
    return;
  }
}

// Ages every puff of the missile; the number still alive.
int AgePuffs(const Actor* a) {
  ParticleSet& set = PuffSet(a);
  int alive = 0;
  for (int i = 0; i < kParticlesPerSet; ++i) {
    const int b = set.billboards[i];
    if (!effects::OwnsSlot(set, i, a)) continue;
    gBillboardList->MoveBillboard(b, 0.0f, 0.3f, 0.0f);
    set.valuesA[i] -= 0.01f;
    // Clamping to exactly 0 lets the equality test below end the puff. From alpha 0.5 that takes
    // about 50 turns, while the scale grows from 0.5 to about 4.5, unless the animation finishes
    // first.
    if (set.valuesA[i] < 0.0f) set.valuesA[i] = 0.0f;
    set.valuesB[i] += 0.08f;
    gBillboardList->SetBillboardAlpha(b, set.valuesA[i]);
    gBillboardList->SetBillboardScale(b, set.valuesB[i]);
    gBillboardList->AnimateBillboard(b);
    if (set.valuesA[i] == 0.0f || gBillboardList->GetBillboardState(b) == kAnimFinished) {
      gBillboardList->FreeBillboard(b);
      effects::EmptySlot(set, i);
    } else {
      ++alive;
    }
  }
  return alive;
}

// Marks the missile spent even if no explosion could be spawned, so it stops moving and hitting
// and stays on hidden until its puffs have faded.
void ExplodeMissile(Actor* a, const Vec3& velocity) {
  Actor* e = SpawnActor(&ExplosionType, a->position.x, a->position.y, a->position.z, nullptr, nullptr);
  if (e != nullptr) {
    ExplosionParams p;
    p.size = 16.0f;
    p.rise = 16.0f;
    p.spin = static_cast<float>(NextRandom() % 8 - 4);
    p.fireCount = 6;
    p.fragmentCount = 0;
    p.particleScale = 1.0f;
    p.perFrame = 4;
    p.smokeFraction = 0.9f;
    p.fragmentScale = 1.0f;
    p.velocity = velocity;
    p.fireTexture = 1;
    WriteExplosionParams(e, p);
  }
  PlaySoundEffect(kSoundMissileBlast);
  a->Word(kWordSpent) = 1;
}

// Flight runs along the negated third row of the world matrix, which is why FlyMissile hands
// OrientActor -f.
Vec3 FlightDirection(const Actor* a) { return {-a->world.m[2][0], -a->world.m[2][1], -a->world.m[2][2]}; }

void FlyMissile(Actor* a) {
  const bool spent = a->Word(kWordSpent) != 0;
  if (spent) {
    a->flags |= kFlagHidden;
  } else {
    a->flags &= ~static_cast<uint32_t>(kFlagHidden);
  }
  if (!spent && a->age % 2 == 0) AddPuff(a);
  const int puffs = AgePuffs(a);
  if (spent) {
    // The actor has to outlast its puffs, since its own turns are what fade them and free their
    // billboards.
    if (puffs == 0) a->step = kShotRelease;
    return;
  }

  const float speed = a->Word(kWordStartSpeed) + static_cast<float>(a->age) * a->Word(kWordAcceleration) * 0.75f;
  Vec3 f = FlightDirection(a);
  if (a->age <= kMissileHomingFrames) {
    a->Word(kWordHomingGain) = 0.1f;
    // Adding a tenth of the unit vector to the fighter and normalising bends the path by less than
    // 6 degrees a turn. A fighter square to the path gives atan(0.1), about 5.7 degrees. Past age
    // 180 this pull ends.
    f = Vec3Normalize(f + Vec3Normalize(FighterPosition(kFighterSlot) - a->position) * 0.1f);
  }
  const Vec3 v = f * speed;
  a->position += v;
  OrientActor(a, {0.0f, 1.0f, 0.0f}, -f);
  ApplySeparationPush(a, kCategoryEnemyMissile);
  a->velocity *= gMotionDamping;
  a->spin *= gMotionDamping;

  int cursor = 0;
  Actor* victim = FindCollision(a, kCategoryPlayerShip | kCategoryPlayerShot | kCategoryEnemy, &cursor);
  if (victim != nullptr && victim != a->Word(kWordShooter)) {
    TakeHitPoints(victim, a->damage);
    if (victim == gPlayerActor && victim->flashTimer == 0) {
      HitPlayer();
    } else {
      victim->flashTimer = 10;
    }
    ExplodeMissile(a, a->velocity + v);
    return;
  }
  if (a->position.y <= 0.0f) {
    a->position.y = 0.0f;
    ExplodeMissile(a, {});
  } else if (IsOutsideScreen(a->position, kMissileScreenMargin)) {
    // Leaving the screen brings no blast or sound, but the trail must still fade before release.
    a->Word(kWordSpent) = 1;
  }
}

void EndMissile(Actor* a) {
  // FlyMissile comes here only after AgePuffs has counted no live puff, so none of this missile's
  // billboards is left in the set.
  PuffSet(a).inUse = 0;
  a->state = kActorRelease;
}

}  // namespace

void FireMissile(MissileKind kind, float x, float y, float z, Actor*, float speed, float acceleration, float dirX,
                 float dirY, float dirZ, float rotX, float rotY, float rotZ) {
  Actor* m = SpawnActor(kind == kMissileHeavy ? &Missile1Type : &Missile2Type, x, y, z, nullptr, nullptr);
  if (m == nullptr) return;
  m->rotation = {rotX, rotY, rotZ};
  m->Word(kWordShooter) = gCurrentActor;
  m->Word(kWordStartSpeed) = speed;
  m->Word(kWordAcceleration) = acceleration * 0.75f;
  OrientActor(m, {0.0f, 1.0f, 0.0f}, {dirX, dirY, dirZ});
  m->flags |= kFlagOwnMatrix | kFlagHidden;
  PlaySoundEffect(kSoundLaunch);
}

Actor* FireBullet(float x, float y, float z, Actor* shooter, float speed, float dirX, float dirY, float dirZ) {
  return SpawnBullet(&BulletType, x, y, z, shooter, speed, {dirX, dirY, dirZ});
}

Actor* FireBullet2(float x, float y, float z, Actor* shooter, float speed, float dirX, float dirY, float dirZ) {
  return SpawnBullet(&Bullet2Type, x, y, z, shooter, speed, {dirX, dirY, dirZ});
}

Actor* FireThreeWayBullets(float x, float y, float z, Actor* shooter, float speed, float angleDeg) {
  // The zero direction makes the middle bullet aim itself on its first update, while the side
  // bullets get their directions now.
  SpawnBullet(&BulletType, x, y, z, shooter, speed, {});
  const Vec3 from = shooter != nullptr ? shooter->position : Vec3{x, y, z};
  const Vec3 d = Vec3Normalize(FighterPosition(kFighterSlot) - from);
  const float t = angleDeg * kDegreesToRadians;
  // This is horizontal and at right angles to HeadingVector(angleDeg). With an angle of 0 and the
  // fighter straight along +z, d is (0, 0, 1) and u is (1, 0, 0), so the side bullets leave at 45
  // degrees to either side.
  const Vec3 u = {cosf(t), 0.0f, -sinf(t)};
  SpawnBullet(&BulletType, x, y, z, shooter, speed, Vec3Normalize(d + u));
  return SpawnBullet(&BulletType, x, y, z, shooter, speed, Vec3Normalize(d - u));
}

void UpdateBullet2() { RunBullet(kBullet2); }

void UpdateBullet() { RunBullet(kBullet); }

void UpdateMissile() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kShotSetUp:
      SetUpMissile(a);
      break;
    case kShotFly:
      FlyMissile(a);
      break;
    case kShotRelease:
      EndMissile(a);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}
