/*
 * Shared building blocks for flying enemies, which keep their state in the actor's work words.
 * StartCraft and PlaceCraft fill those words at set-up, and the steering code reads them back.
 * LookAhead probes for an obstacle and, if there is one, turns and banks the craft away from it at
 * reduced speed, which EaseSpeedFactor later restores. ShootDown marks the craft as dying, throws
 * the blast, sparks and debris, and awards the score.
 */
#include "game/enemies/enemy_parts.h"

#include "engine/audio/sound.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "game/actor.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/collision.h"
#include "game/effects/attached_effects.h"
#include "game/effects/explosions.h"
#include "game/effects/sparks.h"
#include "game/enemies/enemy_kit.h"
#include "game/play_scene.h"
#include "game/scoring.h"

using namespace enemy_words;

void AttachShadow(Actor* owner, Actor* searchFrom, RefWord word) {
  // Cleared first so that a failed spawn leaves null and not an old reference. On success owner
  // and shadow refer to each other.
  owner->Word(word) = nullptr;
  Actor* shadow =
      SpawnActor(&ShadowType, owner->position.x, 0.1f, owner->position.z, owner->type->modelFile, searchFrom);
  if (shadow == nullptr) return;
  shadow->Word(kWordOwner) = owner;
  owner->Word(word) = shadow;
}

void DetachShadow(Actor* owner) { DetachShadow(owner, owner->Word(kWordShadow)); }

void StartCraft(Actor* a, float speedFactor, Actor* shadowSearchFrom) {
  a->Word(kWordDying) = 0;
  a->Word(kWordThrust) = 0.0f;
  a->Word(kWordPushed) = 0;
  a->Word(kWordAvoiding) = 0;
  a->Word(kWordSpeedFactor) = speedFactor;
  AttachShadow(a, shadowSearchFrom);
}

void PlaceCraft(Actor* a, const CraftFlight& flight) {
  a->scale = {1.0f, 1.0f, 1.0f};
  a->position.y = kCraftAltitude;
  a->Word(kWordMaxBank) = flight.maxBank;
  a->Word(kWordBankRate) = flight.bankRate;
  a->Word(kWordTurnStep) = flight.turnStep;
  a->Word(kWordScore) = flight.score;
}

void StopAttachment(Actor* owner, RefWord word, const ActorType* type) {
  Actor* attachment = owner->Word(word);
  // The stored actor may have gone and its slot been taken, so it is stopped only while it is
  // still live and of the expected type.
  if (IsLiveOfType(attachment, type)) StopAttachment(owner, attachment);
}

namespace {

float DrawSpread() {
  const int r = NextRandom() % 200;
  return static_cast<float>(r - 100);
}

}  // namespace

void ThrowDebris(const Actor* a, int count, float factor, float addedSpeed) {
  for (int i = 0; i < count; ++i) {
    Vec3 dir;
    dir.x = DrawSpread();
    dir.y = DrawSpread();
    dir.z = DrawSpread();
    dir = Vec3Normalize(dir);
    Vec3 spin;
    spin.z = DrawSpread() / 4.0f;
    spin.y = DrawSpread() / 4.0f;
    spin.x = DrawSpread() / 4.0f;
    const int r = NextRandom() % 100;
    // The draw adds up to 1.98 to a base of 0.5. With r = 50, no added speed and a factor of 2,
    // the piece leaves at (1 + 0.5) * 2 = 3.
    const float speed = (static_cast<float>(r) / 50.0f + 0.5f + addedSpeed) * factor;
    SpawnDebris(a->position.x, a->position.y, a->position.z, speed, dir.x, dir.y, dir.z, spin.x, spin.y, spin.z);
  }
}

void SpawnEnemyBlast(const Actor* a, const EnemyBlast& blast, const Vec3& velocity) {
  const float y = blast.onGround ? 0.0f : a->position.y;
  Actor* e = SpawnActor(&ExplosionType, a->position.x, y, a->position.z, nullptr, nullptr);
  if (e == nullptr) return;
  // The range must not be 0, as it is a divisor. Taking off half of it centres the spin: with a
  // range of 8, a draw of 6 becomes 2.
  const int spin = NextRandom() % blast.spinRange;
  WriteBlastLook(e, blast.look, static_cast<float>(spin - blast.spinRange / 2), velocity);
  PlaySoundEffect(blast.sound);
  const Vec3 drift = blast.sparksDriftWithBlast ? velocity : blast.sparkDrift;
  SpawnSparkSpray(a->position.x, a->position.y, a->position.z, 1.0f, 0.35f, 0.0f, blast.sparkSpeed, blast.sparkLife,
                  blast.sparkCount, drift.x, drift.y, drift.z, blast.sparkDamping, 1);
}

EnemyBlast PieceBlast(const BlastLook& look) {
  return {.look = look,
          .spinRange = 8,
          .sound = kSoundBom05a,
          .sparkSpeed = 2.0f,
          .sparkLife = 100,
          .sparkCount = 10,
          .sparkDrift = {0.97f, 0.0f, 0.0f},
          .sparkDamping = 0.93f};
}

void ShootDown(Actor* a, const EnemyBlast& blast, const Vec3& velocity, const DebrisThrow& debris) {
  SpawnEnemyBlast(a, blast, velocity);
  // Restarting the age lets the dying phase count from 0; BlinkWhileDying takes its rhythm from
  // it.
  a->age = 0;
  a->Word(kWordDying) = 1;
  ThrowDebris(a, debris.count, debris.factor, debris.addedSpeed);
  if (a->Word(kWordScore) != 0) AwardScore(a->Word(kWordScore), &a->position, nullptr, a->Word(kWordMultiplier));
}

void EaseSpeedFactor(float* factor) {
  // Moves by 0.1 a call and stops at exactly 1 from either side, so the 0.5 set by LookAhead is
  // back to 1 after about five calls.
  float& f = *factor;
  if (f < 1.0f) {
    f += 0.1f;
    if (f > 1.0f) f = 1.0f;
  } else if (f > 1.0f) {
    f -= 0.1f;
    if (f < 1.0f) f = 1.0f;
  }
}

void BlinkWhileDying(Actor* a) {
  // A frame rate of 0 would leave nothing to divide by: every frame shows.
  const int32_t period = (gFrameRate > 0 ? gLogicRate / gFrameRate : 0) + 1;
  // The craft shows on one age in each period. A logic rate of 60 at a frame rate of 30 gives a
  // period of 3, so it is visible at ages 0, 3 and 6.
  if (a->age % period != 0) {
    a->flags |= kFlagHidden;
  } else {
    a->flags &= ~static_cast<uint32_t>(kFlagHidden);
  }
}

Vec3 PointAheadOfPlayer(float distance) {
  if (gPlayerActor == nullptr) return FighterPosition(kFighterSlot);
  const Matrix& w = gPlayerActor->world;
  return gPlayerActor->position - Vec3{w.m[2][0], w.m[2][1], w.m[2][2]} * distance;
}

float DistanceToPlayer(const Actor* a) {
  // Without a player the distance is 0, which makes MayFireAt refuse for any minimum of 0 or more.
  return gPlayerActor != nullptr ? DistanceBetweenActors(a, gPlayerActor) : 0.0f;
}

bool MayFireAt(const Actor* a, float distanceToPlayer, float minDistance) {
  return distanceToPlayer > minDistance && IsWellOnScreen(a->position, 32.0f);
}

bool IsPastNearEdge(const Actor* a, float margin) { return a->position.z > gPlayfieldCorners[2].z + margin; }

// A negative turn rolls toward +maxBank, a positive one toward -maxBank, and 0 levels out by 1
// degree a call without crossing 0. The limit is tested before the step: at roll 44 with limit 45
// and rate 3, one call gives 47 and the next sets 45.
void BankForTurn(Actor* a, int turn, float maxBank, float rate) {
  float& roll = a->rotation.z;
  if (turn < 0) {
    if (maxBank > roll) {
      roll += rate;
    } else {
      roll = maxBank;
    }
  } else if (turn > 0) {
    if (-maxBank < roll) {
      roll -= rate;
    } else {
      roll = -maxBank;
    }
  } else if (roll > 0.0f) {
    roll = roll - 1.0f < 0.0f ? 0.0f : roll - 1.0f;
  } else if (roll < 0.0f) {
    roll = roll + 1.0f > 0.0f ? 0.0f : roll + 1.0f;
  }
}

void TurnAndBank(Actor* a, int turn, float rate) {
  if (turn < 0) a->spin.y += a->Word(kWordTurnStep);
  if (turn > 0) a->spin.y -= a->Word(kWordTurnStep);
  BankForTurn(a, turn, a->Word(kWordMaxBank), rate);
}

namespace {

Vec3 Horizontal(const Vec3& v) { return Vec3Normalize({v.x, 0.0f, v.z}); }

}  // namespace

int ProbeAhead(Actor* a, const Vec3& heading) {
  const float radius = a->sphereRadius;
  const Vec3 position = a->position;
  const Vec3 worldPosition = {a->world.m[3][0], a->world.m[3][1], a->world.m[3][2]};
  const bool avoiding = a->Word(kWordAvoiding) != 0;
  // A craft already swerving looks less far ahead. With radius 2 the probe sphere is normally 8
  // wide in radius and centred 18 ahead; while avoiding, it is 4 and 9. Heading points backward,
  // hence the minus.
  a->sphereRadius = radius * (avoiding ? 2.0f : 4.0f);
  const Vec3 probe = position - heading * (a->sphereRadius + (avoiding ? 5.0f : 10.0f));
  // The query takes the centre from the world matrix: move both.
  a->position = probe;
  a->world.m[3][0] = probe.x;
  a->world.m[3][1] = probe.y;
  a->world.m[3][2] = probe.z;

  int cursor = 0;
  int side = 0;
  const Actor* found = FindCollision(a, kCategoryPlayerShip | kCategoryEnemy, &cursor);
  if (found != nullptr) {
    const Vec3 toProbe = Horizontal(probe - a->framePosition);
    const Vec3 toFound = Horizontal(found->position - a->framePosition);
    // The sign tells which side the obstacle is on. Flying toward -z with it off to +x gives a
    // negative y and so -1, which TurnAndBank answers by raising the yaw spin, away from it. One
    // dead ahead gives 1.
    side = Vec3Cross(toProbe, toFound).y < 0.0f ? -1 : 1;
  }

  // The probe borrowed the actor's own position, matrix and radius, so they must be put back on
  // each path before returning.
  a->position = position;
  a->world.m[3][0] = worldPosition.x;
  a->world.m[3][1] = worldPosition.y;
  a->world.m[3][2] = worldPosition.z;
  a->sphereRadius = radius;
  return side;
}

void LookAhead(Actor* a, const Vec3& heading) {
  const int side = ProbeAhead(a, heading);
  if (side == 0) {
    // Clearing the mark also brings back the longer probe; the speed factor is left for
    // EaseSpeedFactor to restore.
    a->Word(kWordAvoiding) = 0;
    return;
  }
  TurnAndBank(a, side, 2.0f * a->Word(kWordBankRate));
  a->Word(kWordAvoiding) = 1;
  a->Word(kWordSpeedFactor) = 0.5f;
}
