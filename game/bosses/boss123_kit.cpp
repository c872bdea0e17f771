#include "game/bosses/boss123_kit.h"

#include <cmath>

#include "engine/audio/cd_audio.h"
#include "engine/audio/sound.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "engine/system/settings_values.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/collision.h"
#include "game/effects/attached_effects.h"
#include "game/effects/explosions.h"
#include "game/effects/sparks.h"
#include "game/enemies/enemy_kit.h"
#include "game/enemies/enemy_parts.h"
#include "game/enemies/steering.h"
#include "game/hud.h"
#include "game/play_scene.h"
#include "game/scoring.h"

using namespace boss_words;
using namespace heavy_words;

namespace {

constexpr int kSoundSmallBlast = 5;
constexpr int kSoundBigBlast = 6;
constexpr float kSinkRate = 0.16333334f;

Vec3 Row2(const Actor* a) { return {a->world.m[2][0], a->world.m[2][1], a->world.m[2][2]}; }

}  // namespace

Actor* LiveCameraRig() { return gCameraRig != nullptr && gCameraRig->state == kActorLive ? gCameraRig : nullptr; }

Actor* LiveFighter() {
  Actor* f = gPlayerActor;
  if (f == nullptr || f->state != kActorLive || f->type == nullptr) return nullptr;
  return f->type->category == kCategoryPlayerShip ? f : nullptr;
}

Vec3 RigPosition() {
  const Actor* rig = LiveCameraRig();
  return rig != nullptr ? rig->position : Vec3{};
}

Vec3 RigBackward() {
  const Actor* rig = LiveCameraRig();
  return rig != nullptr ? Row2(rig) : Vec3{0.0f, 0.0f, 1.0f};
}

Vec3 BossPointAhead(float k) {
  Vec3 p = RigPosition() - RigBackward() * k;
  p.y = 60.0f;
  return p;
}

Vec3 BossEntryPoint(float k) { return RigPosition() - Vec3Normalize(RigBackward()) * k; }

void PlayBossMusic(int32_t choice, int midiSong, int builtInSong) {
  if (choice >= 1) {
    PlayCdTrack(choice);
  } else if (choice == kMusicMidi) {
    PlayMusic(midiSong);
  } else if (choice == kMusicDefault) {
    PlayMusic(builtInSong);
  }
}

float ThrustForDistance(float distance, float cruise, float factor) {
  return distance > 100.0f ? cruise : distance / 100.0f * factor * 0.1f;
}

Vec3 HeadingForward(float headingDegrees) { return HeadingVector(headingDegrees) * -1.0f; }

void OpenBossGauge(Actor* boss) {
  Actor* gauge = SpawnActor(&BossGaugeType, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
  if (gauge == nullptr) return;
  gauge->Word(kWordOwner) = boss;
  gauge->Word(hud_words::kWordMaxHitPoints) = boss->hitPoints;
}

void WriteBossBlast(Actor* explosion, const BossBlast& blast, float spin, const Vec3& velocity) {
  ExplosionParams p;
  p.size = blast.size;
  p.rise = blast.rise;
  p.spin = spin;
  p.fireCount = blast.fireCount;
  p.fragmentCount = blast.fragmentCount;
  p.particleScale = blast.particleScale;
  p.perFrame = blast.perFrame;
  p.smokeFraction = blast.smokeFraction;
  p.fragmentScale = 1.0f;
  p.velocity = velocity;
  p.fireTexture = 1;
  p.flashVariant = blast.flashVariant;
  WriteExplosionParams(explosion, p);
}

void RamEnemies(Actor* boss) {
  int cursor = 0;
  Actor* victim = FindCollision(boss, kCategoryEnemy, &cursor);
  if (victim == nullptr || victim->hitPoints <= 0) return;
  TakeHitPoints(victim, boss->damage);
  victim->flashTimer = 10;
}

void SprayBossSparks(const Actor* boss, float g, float speed, int life, const Vec3& drift) {
  const Vec3& p = boss->position;
  SpawnSparkSpray(p.x, p.y, p.z, 1.0f, g, 0.0f, speed, life, 60, drift.x, drift.y, drift.z, 0.97f, 1);
}

// ---------------------------------------------------------------- heavy bosses

void RetargetHeavy(const HeavyBoss& h, Actor* boss, const Vec3& target, float amount) {
  const int turn = SteerHeadingTowardPointWide(boss, target, h.heading->y);
  if (turn < 0) {
    h.headingRate->y += amount;
  } else if (turn > 0) {
    h.headingRate->y -= amount;
  }
}

void FlyHeavy(const HeavyBoss& h, Actor* boss) {
  boss->position += gScrollDelta;
  boss->velocity += HeadingForward(h.heading->y) * boss->Word(kWordThrust);
  *h.heading += *h.headingRate;
}

void SinkHeavy(const HeavyBoss& h, Actor* boss) {
  boss->flags &= ~static_cast<uint32_t>(kFlagHidden);
  if (boss->age % 40 == 0) {
    const int dz = NextRandom() % 40 - 20;
    const int dx = NextRandom() % 40 - 20;
    const Vec3& p = boss->position;
    Actor* e =
        SpawnActor(&ExplosionType, p.x + static_cast<float>(dx), p.y, p.z + static_cast<float>(dz), nullptr, nullptr);
    if (e != nullptr) {
      const int spin = NextRandom() % 4 - 2;
      WriteBossBlast(e, h.sinkBlast, static_cast<float>(spin), boss->velocity);
      PlaySoundEffect(kSoundSmallBlast);
      SprayBossSparks(boss, 0.4f, 3.0f, 100, boss->velocity);
      SprayBossSparks(boss, 0.8f, 3.0f, 100, boss->velocity);
    }
    ThrowDebris(boss, h.sinkDebris, 1.5f, 1.5f);
  }
  if (NextRandom() % 2 == 0) {
    const Vec3 target = BossPointAhead(50.0f);
    RetargetHeavy(h, boss, target, boss->Word(kWordTurnStep));
    *h.targetDistance = DistanceActorToPoint(boss, &target);
    boss->Word(kWordThrust) = ThrustForDistance(*h.targetDistance, 0.16f, 0.8f);
  }
  FlyHeavy(h, boss);
}

void SettleHeavy(const HeavyBoss& h, Actor* boss) {
  boss->position.y -= kSinkRate;
  const float rest = -boss->boxMin.y * boss->scale.y;
  if (boss->position.y > rest) return;
  boss->position.y = rest;
  boss->step = h.blastStep;
  *h.blastCount = 0;
}

void BlastHeavy(const HeavyBoss& h, Actor* boss) {
  if (boss->Word(kWordDying) == 0 && boss->age % 8 == 0) {
    const int dz = NextRandom() % 50 - 25;
    const int dx = NextRandom() % 50 - 25;
    const Vec3& p = boss->position;
    Actor* e =
        SpawnActor(&ExplosionType, p.x + static_cast<float>(dx), p.y, p.z + static_cast<float>(dz), nullptr, nullptr);
    if (e != nullptr) {
      BossBlast blast = {0.0f, 0.0f, 30, 4, 1.2f, 4, 0.7f, 2};
      blast.size = static_cast<float>(NextRandom() % 20 + 40);
      blast.rise = static_cast<float>(NextRandom() % 20 + 120);
      const int spin = NextRandom() % 8 - 4;
      WriteBossBlast(e, blast, static_cast<float>(spin), boss->velocity);
      PlaySoundEffect(kSoundBigBlast);
      for (int i = 0; i < 4; ++i) SprayBossSparks(boss, i % 2 == 0 ? 0.4f : 0.8f, 6.0f, 180, boss->velocity);
      ThrowDebris(boss, h.finalDebris, 1.5f, 1.5f);
    }
    *h.blastCount += 1;
    if (*h.blastCount == 5) {
      boss->age = 0;
      boss->Word(kWordDying) = 1;
      boss->flags &= ~static_cast<uint32_t>(kFlagKeepColorsWhenDestroyed);
      if (boss->Word(kWordScore) != 0) {
        AwardScore(boss->Word(kWordScore), &boss->position, nullptr, boss->Word(kWordMultiplier));
      }
    }
  }
  if (boss->Word(kWordDying) == 1) {
    if (boss->age >= 20) boss->step = h.releaseStep;
    BlinkWhileDying(boss);
  }
}

void ReleaseHeavyAttachments(Actor* boss, const RefWord* exhausts, int exhaustCount) {
  // Each stop request goes only to an attachment still in its slot: the
  // smoke emitter ends by itself once the boss's strength is gone, and a
  // slot freed that way may hold another actor by now.
  for (int i = 0; i < exhaustCount; ++i) StopAttachment(boss, boss->Word(exhausts[i]));
  StopAttachment(boss, boss->Word(kWordSmoke));
  DetachShadow(boss, boss->Word(kWordHeavyShadow));
}

void SmokeHeavy(const HeavyBoss& h, Actor* boss) {
  const bool damaged = boss->hitPoints > -1 && boss->hitPoints < 5000;
  if (boss->step == h.releaseStep || !damaged) return;
  if (boss->Word(kWordSmoke) == nullptr) {
    boss->Word(kWordSmoke) = SpawnSmokeEmitter(boss, 0.0f, 6.0f, 0.0f, 0.2f, 0.2f, 0.2f);
  }
  if (boss->age % 120 < 60) SpawnFlameArc(boss, 5.5f);
}

void StartHeavyLeaving(Actor* boss) {
  boss->flashTimer = boss->hitPoints;
  boss->hitPoints = -1;
  boss->Word(kWordScore) = 0;
}

void AttachHeavyShadow(Actor* boss) {
  boss->Word(kWordHeavyShadow) = nullptr;
  Actor* shadow = SpawnActor(&ShadowType, boss->position.x, 0.1f, boss->position.z, boss->type->modelFile, nullptr);
  if (shadow == nullptr) return;
  shadow->Word(kWordOwner) = boss;
  boss->Word(kWordHeavyShadow) = shadow;
}

void FinishHeavyTurn(const HeavyBoss& h, Actor* boss) {
  SmokeHeavy(h, boss);
  RamEnemies(boss);
  boss->velocity *= 0.94f;
  boss->spin = {};
  *h.headingRate *= 0.94f;
  boss->rotation.x = 0.0f;
  boss->rotation.z = 0.0f;
  if (gStageState == kStageReport && boss->Word(kWordScore) != 0) {
    StartHeavyLeaving(boss);
    boss->Word(kWordCountdown) = 120;
    boss->Word(kWordPreviousStep) = boss->step;
    boss->step = h.holdStep;
  }
  if (boss->hitPoints == 0 && boss->Word(kWordDying) == 0 && boss->step != h.blastStep) boss->step = h.sinkStep;
  if (boss->Word(kWordCountdown) > 0) boss->Word(kWordCountdown) -= 1;
}
