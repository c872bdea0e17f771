/*
 * Runs the fighter's shots, charge bombs and charge glow, and applies a hit to the fighter. Each
 * of the three update handlers works on gCurrentActor and switches on its step: set-up falls
 * through into the first run in the same call, and a run that ends only sets the release step, so
 * the clean-up happens on the following call. Per-actor state lives in the work words, while the
 * salvo globals decide how strong a bomb's blast is. Billboards and bomb lights are held by index,
 * with -1 for none, and have to be given back before the actor goes.
 */
#include "game/player_shots.h"

#include "engine/audio/sound.h"
#include "engine/graphics/billboards.h"
#include "engine/system/random.h"
#include "game/actor.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/collision.h"
#include "game/effects/attached_effects.h"
#include "game/effects/effect_textures.h"
#include "game/effects/explosions.h"
#include "game/effects/sparks.h"
#include "game/enemies/enemy_kit.h"
#include "game/play_scene.h"
#include "game/player.h"
#include "game/scoring.h"
#include "platform/video.h"

using namespace shot_words;

namespace {

// The shot, the charge bomb and the charge glow: set up, run until the shot
// hits or leaves, the bomb's blast ends or the glow has shrunk away, then go.
enum WeaponStep {
  kWeaponSetUp = 0,
  kWeaponRun = 1,
  kWeaponRelease = 2,
};

constexpr uint32_t kVictimMask = 0x1C;  // enemies, enemy bullets, missiles
// Mass from which ThrowVictim leaves a destroyed enemy where it is.
constexpr float kMassNotThrown = 100000.0f;

// The offsets are minus half the size, which centres the picture on its position.
const AnimFrame kBombLightFrame = {
    .uRight = 1.0f, .vBottom = 1.0f, .width = 4.0f, .height = 4.0f, .offsetX = -2.0f, .offsetY = -2.0f};
const AnimFrame kChargeGlowFrame = {
    .uRight = 1.0f, .vBottom = 1.0f, .width = 20.0f, .height = 20.0f, .offsetX = -10.0f, .offsetY = -10.0f};

Vec3 StoredVelocity(const Actor* a) { return a->Vec(kWordVelocity); }

void StoreVelocity(Actor* a, const Vec3& v) {
  a->Word(kWordVelocity.X()) = v.x;
  a->Word(kWordVelocity.Y()) = v.y;
  a->Word(kWordVelocity.Z()) = v.z;
}

// Shots and bombs fly towards smaller z and are dropped once more than 50 units past this edge:
// with the edge at -200, below -250.
float FarEdgeZ() { return gPlayfieldCorners[0].z; }

// Takes the attacker's damage off a victim that still has hit points.
void Damage(Actor* victim, int damage) {
  // A victim already at zero is left alone, so its flash is not restarted either.
  if (victim->hitPoints <= 0) return;
  victim->hitPoints -= damage;
  // Clamped because Blast recognises a kill by exactly 0: 3 hit points less 5 damage must give 0,
  // not -2.
  if (victim->hitPoints < 0) victim->hitPoints = 0;
  victim->flashTimer = 10;
}

// ---------------------------------------------------------------------- shot
void SetUpShot(Actor* a) {
  const Matrix m = MatrixRotationY(a->rotation.y * kDegreesToRadians);
  const Vec3 ahead = {m.m[2][0], m.m[2][1], m.m[2][2]};
  // With no rotation, ahead is (0, 0, 1) and the shot moves by (0, 0, -6) plus the scroll. The
  // scroll is added once, here, so the velocity stays fixed for the whole flight.
  StoreVelocity(a, -ahead * 6.0f + gScrollDelta);
  SpawnSparkSpray(a->position.x, a->position.y, a->position.z, 0.0f, 1.0f, 0.0f, 0.2f, 12, 3, 0.0f, 0.0f, -1.0f, 0.93f,
                  1);
  a->step = kWeaponRun;
}

// Moves first and then tests for a hit at the new place. The hit points double as the end signal:
// a hit sets them to 0, and a shot brought to 0 in any other way bursts through the same branch.
void FlyShot(Actor* a) {
  a->position += StoredVelocity(a);
  int cursor = 0;
  Actor* victim = FindCollision(a, kVictimMask, &cursor);
  if (victim != nullptr) {
    Damage(victim, a->damage);
    a->hitPoints = 0;
  }
  if (a->hitPoints == 0) {
    SpawnSparkSpray(a->position.x, a->position.y, a->position.z, 0.0f, 1.0f, 0.0f, 1.0f, 24, 5, 0.0f, 0.0f, 0.0f, 0.93f,
                    1);
    a->step = kWeaponRelease;
  } else if (a->position.z < FarEdgeZ() - 50.0f) {
    a->step = kWeaponRelease;
  }
}

// ---------------------------------------------------------------------- bomb
bool IsFullSalvo() { return (gSalvoSize == 8 && gBombAngleMode == 0) || (gSalvoSize == 4 && gBombAngleMode == 1); }

// Can be called repeatedly: the word is set to -1 after the first release, so the call at the
// explosion and the one in the release step do not free the same light twice.
void FreeBombLight(Actor* a) {
  const int light = a->Word(kWordLight);
  if (light < 0) return;
  BombLight& l = gBombLights[light];
  if (l.billboard >= 0) gBillboardList->FreeBillboard(l.billboard);
  l.billboard = -1;
  l.inUse = 0;
  a->Word(kWordLight) = -1;
}

// Returns false when no light or no billboard is to be had. The actor is then released directly
// through its state, bypassing the release step, and the caller must not run the bomb.
bool SetUpBomb(Actor* a) {
  const int light = AllocBombLight();
  a->Word(kWordLight) = light;
  if (light < 0) {
    a->state = kActorRelease;
    return false;
  }
  BombLight& l = gBombLights[light];
  const int b = gBillboardList->SpawnBillboard(kLightTexture, &kBombLightFrame, 1, 1);
  // The light was already taken at this point, so it is handed back by hand; it has no billboard
  // to free.
  if (b < 0) {
    l.billboard = -1;
    l.inUse = 0;
    a->Word(kWordLight) = -1;
    a->state = kActorRelease;
    return false;
  }
  const float rotation = static_cast<float>(NextRandom() % 360);
  l.level = 1.0f;
  l.alpha = 0.7f;
  l.rotation = rotation;
  l.scale = 6.0f;
  gBillboardList->SetBillboardColor(b, 0.4f, 1.0f, 0.2f);
  gBillboardList->SetBillboardAlpha(b, 0.7f);
  gBillboardList->SetBillboardBlend(b, plat::kBlendOne);
  gBillboardList->SetBillboardScale(b, 6.0f);
  gBillboardList->SetBillboardRotation(b, rotation);
  gBillboardList->SetBillboardPosition(b, a->position.x, a->position.y, a->position.z);
  l.billboard = b;

  const Matrix m = MatrixRotationY(a->rotation.y * kDegreesToRadians);
  const float speed = a->Word(kWordForwardSpeed);
  a->Word(kWordVelocity.X()) = -m.m[2][0] * speed + gScrollDelta.x;
  a->Word(kWordVelocity.Z()) = -m.m[2][2] * speed + gScrollDelta.z;
  // Falling bombs sink 8 units a frame, level bombs keep their height; both also carry the scroll.
  a->Word(kWordVelocity.Y()) = gBombAngleMode == 0 ? -8.0f + gScrollDelta.y : gScrollDelta.y;
  a->Word(kWordExploded) = 0;
  // A small sphere in flight makes the bomb go off only on a near touch; ExplodeBomb widens it to
  // the type's radius for the blast.
  a->sphereRadius = 2.0f;
  a->step = kWeaponRun;
  return true;
}

// Turns the flying bomb into its blast: the same actor stays on, hidden and with a larger
// collision sphere, while a separate explosion actor provides the visible effect.
void ExplodeBomb(Actor* a) {
  a->hitPoints = -1;
  a->sphereRadius = a->type->sphereRadius;
  Actor* e = SpawnActor(&ExplosionType, a->position.x, a->position.y, a->position.z, nullptr, nullptr);
  const bool full = IsFullSalvo();
  if (full) a->sphereRadius *= 2.0f;
  if (e != nullptr) {
    ExplosionParams p = {.size = 30.0f,
                         .rise = 30.0f,
                         .spin = static_cast<float>(NextRandom() % 6 - 3),
                         .fireCount = 13,
                         .fragmentCount = 3,
                         .particleScale = 1.1f,
                         .perFrame = 4,
                         .smokeFraction = 1.0f,
                         .fragmentScale = 1.3f,
                         .velocity = {},
                         .fireTexture = 0,
                         .flashVariant = 1};
    // Kept so that ThrowVictim can turn the victims about y at the explosion's own spin.
    a->Word(kWordThrowSpin) = p.spin;
    // A full salvo enlarges the explosion from 30 to 42 in size and rise.
    if (full) {
      p.size *= 1.4f;
      p.rise *= 1.4f;
      p.fireCount = 18;
      p.perFrame = 2;
    }
    WriteExplosionParams(e, p);
    const int boost = full ? 0 : 1;
    SpawnSparkSpray(a->position.x, a->position.y, a->position.z, 1.0f, 0.5f, 0.2f, 2.5f, 150, 64, 0.0f, 0.0f, 0.0f,
                    0.97f, boost);
    SpawnSparkSpray(a->position.x, a->position.y, a->position.z, 1.0f, 1.0f, 0.5f, 2.5f, 150, 64, 0.0f, 0.0f, 0.0f,
                    0.97f, boost);
    PlaySoundEffect(kSoundBom09a);
  }
  a->flags |= kFlagHidden;
  FreeBombLight(a);
  // Restarted so that the limit in Blast counts from the explosion and not from the launch.
  a->age = 0;
  a->Word(kWordExploded) = 1;
}

// A destroyed enemy is thrown away from the blast (unless it is too heavy)
// and set spinning about the blast's centre.
void ThrowVictim(const Actor* bomb, Actor* victim) {
  const float mass = victim->type->mass;
  if (mass >= kMassNotThrown) return;
  Vec3 d = victim->position - bomb->position;
  // Flattens the push before normalising, so victims fly outwards more than up or down.
  d.y *= 0.6f;
  // A victim on the ground cannot be pushed into it, so a downward push is mirrored upwards.
  if (victim->position.y == 0.0f && d.y < 0.0f) d.y = -d.y;
  d = Vec3Normalize(d);
  // Lighter victims fly faster, and a salvo of more than one bomb throws harder: at mass 1000 the
  // factor is 2.5 for a single bomb and 4 for a salvo.
  const float factor = gSalvoSize > 1 ? 1000.0f / mass * 3.0f + 1.0f : 1000.0f / mass * 1.5f + 1.0f;
  victim->velocity += d * factor;
  const Vec3 e = victim->position - bomb->position;
  // The 4 here and the 8 below give a tilt of total strength 2 at any distance. For an offset of x
  // 3 and z 4, r is 20, spinZ is -1.2 and spinX is 1.6.
  const float r = 4.0f * sqrtf(e.x * e.x + e.z * e.z);
  if (r > 0.0f) {
    float spinZ = -(e.x / r) * 8.0f;
    float spinX = (e.z / r) * 8.0f;
    if (victim->world.m[2][2] < 0.0f) {
      spinZ = -spinZ;
      spinX = -spinX;
    }
    victim->spin.z = spinZ;
    victim->spin.x = spinX;
  } else {
    // Straight above or below the blast: no direction to turn about.
    victim->spin.z = 0.0f;
    victim->spin.x = 0.0f;
  }
  victim->spin.y = bomb->Word(kWordThrowSpin);
}

// Runs on every call after the explosion, so a victim that survives and stays within the sphere is
// damaged again each time.
void Blast(Actor* a) {
  int cursor = 0;
  while (cursor < kActorCount) {
    Actor* victim = FindCollision(a, kVictimMask, &cursor);
    if (victim == nullptr || victim->hitPoints <= 0) break;
    Damage(victim, a->damage);
    if (victim->hitPoints == 0 && victim->type->category == kCategoryEnemy) {
      ThrowVictim(a, victim);
      // Kills by a salvo get a multiplier of 2 or 3, taken from the salvo's stored angle mode and
      // not from the current toggle.
      if (gSalvoSize > 1) victim->Word(kWordMultiplier) = gSalvoAngleMode == 0 ? 2 : 3;
    }
    // Steps past the victim just handled so that the next search goes on behind it.
    cursor += 1;
  }
  if (a->age > 90) a->step = kWeaponRelease;
}

void RunBomb(Actor* a) {
  const int light = a->Word(kWordLight);
  if (light >= 0 && gBombLights[light].billboard >= 0) {
    const int b = gBombLights[light].billboard;
    gBillboardList->SetBillboardPosition(b, a->position.x, a->position.y, a->position.z);
    gBillboardList->AnimateBillboard(b);
  }
  // The explosion test comes before the move, so it judges the place reached on the previous call.
  // The word is read again below because ExplodeBomb may have set it, which lets the blast start
  // in the same call.
  if (a->Word(kWordExploded) == 0) {
    int cursor = 0;
    bool explode = FindCollision(a, kVictimMask, &cursor) != nullptr;
    if (!explode && a->position.y <= 0.0f) {
      a->position.y = 0.0f;
      explode = true;
    }
    if (!explode && a->hitPoints == 0) explode = true;
    if (explode) ExplodeBomb(a);
  }
  if (a->Word(kWordExploded) == 0) {
    a->position += StoredVelocity(a);
    if (a->position.z < FarEdgeZ() - 50.0f) a->step = kWeaponRelease;
  } else {
    Blast(a);
  }
}

// ---------------------------------------------------------------------- glow
bool SetUpGlow(Actor* a) {
  const int b = gBillboardList->SpawnBillboard(kChargeGlowTexture, &kChargeGlowFrame, 1, 0);
  a->Word(kWordGlowBillboard) = b;
  // Releasing through the state keeps the release step from freeing billboard -1.
  if (b < 0) {
    a->state = kActorRelease;
    return false;
  }
  a->Word(kWordGlowSize) = 10.0f;
  a->Word(kWordGlowAlpha) = 0.0f;
  gBillboardList->SetBillboardRotation(b, 0.0f);
  gBillboardList->SetBillboardColor(b, 0.7f, 1.0f, 0.6f);
  gBillboardList->SetBillboardBlend(b, plat::kBlendOne);
  a->step = kWeaponRun;
  return true;
}

void RunGlow(Actor* a) {
  float& size = a->Word(kWordGlowSize);
  float& alpha = a->Word(kWordGlowAlpha);
  // Size falls from 10 by 0.25 a call, so the glow is drawn 40 times, last at 0.25, while its
  // alpha climbs from 0 to 1 over about the first ten.
  if (size <= 0.0f) {
    a->step = kWeaponRelease;
    return;
  }
  const int b = a->Word(kWordGlowBillboard);
  gBillboardList->SetBillboardScale(b, size);
  size -= 0.25f;
  if (size < 0.0f) size = 0.0f;
  gBillboardList->SetBillboardAlpha(b, alpha);
  alpha += 0.1f;
  if (alpha > 1.0f) alpha = 1.0f;
  // The glow sits in front of the fighter; once the fighter is gone it stays put.
  const Actor* ship = gPlayerActor;
  if (ship != nullptr && ship->state == kActorLive && ship->type->category == kCategoryPlayerShip) {
    // The offset is turned by the ship's matrix without its translation, so the glow follows the
    // ship's attitude as well as its position.
    a->position = ship->position + Vec3TransformNormal({0.0f, 0.0f, -5.0f}, ship->world);
  }
  gBillboardList->SetBillboardPosition(b, a->position.x, a->position.y, a->position.z);
  gBillboardList->AnimateBillboard(b);
}

}  // namespace

void UpdatePlayerShot() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kWeaponSetUp:
      SetUpShot(a);
      [[fallthrough]];
    case kWeaponRun:
      FlyShot(a);
      break;
    case kWeaponRelease:
      a->state = kActorRelease;
      // The shot is counted until this call, one after it hit or left.
      gShotCount -= 1;
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}

void UpdateChargeBomb() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kWeaponSetUp:
      if (!SetUpBomb(a)) return;
      [[fallthrough]];
    case kWeaponRun:
      RunBomb(a);
      break;
    case kWeaponRelease:
      FreeBombLight(a);
      a->state = kActorRelease;
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}

void UpdateChargeGlow() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kWeaponSetUp:
      if (!SetUpGlow(a)) return;
      [[fallthrough]];
    case kWeaponRun:
      RunGlow(a);
      break;
    case kWeaponRelease:
      gBillboardList->FreeBillboard(a->Word(kWordGlowBillboard));
      a->state = kActorRelease;
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}

void HitPlayer() {
  Actor* ship = gPlayerActor;
  if (ship == nullptr) return;
  // The negative points are what make AwardScore raise gShieldDamage.
  AwardScore(-100000, &ship->position, nullptr, 1);
  SpawnSparkSpray(ship->position.x, ship->position.y, ship->position.z, 1.0f, 0.6f, 0.4f, 3.0f, 60, 64, 0.0f, 0.0f,
                  0.0f, 0.93f, 1);
  ship->flashTimer = 60;
  PlaySoundEffect(kSoundBashi);
  for (int i = 0; i < 3; ++i) SpawnFlameArc(ship, 5.5f);
}
