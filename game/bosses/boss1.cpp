// The stage-1 boss. Its body spins about the vertical axis while it flies
// along a separate heading; the flight is steered by nudging the heading rate
// toward points ahead of the camera rig or at the fighter.
#include "game/bosses/boss1.h"

#include <cstdlib>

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
#include "game/enemies/lasers.h"
#include "game/play_scene.h"
#include "game/stage_script.h"

using namespace boss_words;
using namespace heavy_words;
using namespace boss1_words;

Vec3 gBoss1Heading;
Vec3 gBoss1HeadingRate;
float gBoss1ChargeSpeedRamp = 0.0f;
float gBoss1ChargeSpinRamp = 0.0f;
float gBoss1TargetDistance = 0.0f;
int32_t gBoss1TurnSoundDone = 0;
int32_t gBoss1BlastCount = 0;

namespace {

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

constexpr int kSoundTurn = 8;
constexpr int kBossSong = 24;
constexpr int kBossMidiSong = 30;
constexpr int kMusicSettingBoss = 3;
constexpr int32_t kScore = 1200000;
constexpr int32_t kReturnEscapeAge = 3600;
constexpr float kMaxSpin = 14.0f;

const HeavyBoss kBoss1 = {&gBoss1Heading,
                          &gBoss1HeadingRate,
                          &gBoss1TargetDistance,
                          &gBoss1BlastCount,
                          kHold,
                          kSinking,
                          kFinalBlasts,
                          kRelease,
                          {25.0f, 20.0f, 10, 3, 1.0f, 4, 0.7f, 0},
                          50,
                          200};

const RefWord kExhausts[2] = {kWordExhausts[2], kWordExhausts[3]};

bool IsPrimary(const Actor* a) { return a->type == &Boss1Type; }

Vec3 Row2(const Actor* a) { return {a->world.m[2][0], a->world.m[2][1], a->world.m[2][2]}; }

void TurningSound(const Actor* a) {
  const int angle = static_cast<int>(a->rotation.y) % 360;
  if (angle < 180 && gBoss1TurnSoundDone == 0) {
    PlaySoundEffect(kSoundTurn);
    gBoss1TurnSoundDone = 1;
  } else if (angle >= 180) {
    gBoss1TurnSoundDone = 0;
  }
}

// Re-targets at the point `k` ahead; with `measure` the thrust follows the
// distance to it.
void SteerAhead(Actor* a, float k, bool measure, float cruise) {
  const Vec3 target = BossPointAhead(k);
  RetargetHeavy(kBoss1, a, target, a->Word(kWordTurnStep));
  if (!measure) return;
  gBoss1TargetDistance = DistanceActorToPoint(a, &target);
  a->Word(kWordThrust) = ThrustForDistance(gBoss1TargetDistance, cruise, 0.8f);
}

void SetUp(Actor* a) {
  gBoss1ChargeSpeedRamp = 0.0f;
  gBoss1ChargeSpinRamp = 0.0f;
  gBoss1TargetDistance = 0.0f;
  gBoss1TurnSoundDone = 0;
  gBoss1BlastCount = 0;
  if (IsPrimary(a)) PlayBossMusic(gMusicChoice[kMusicSettingBoss], kBossMidiSong, kBossSong);
  a->flags |= kFlagHidden;
  a->hitPoints = -1;
  a->flags |= kFlagNoDamageTint;
  a->boxMax *= 0.8f;
  a->boxMin *= 0.8f;
  GetBoss1EntryPoint(&a->position);
  a->position.z -= 100.0f;
  a->position.y = 60.0f;
  a->Word(kWordDying) = 0;
  a->Word(kWordThrust) = 0.0f;
  a->Word(kWordPushed) = 0;
  a->Word(kWordTurnStep) = 0.5f;
  a->Word(kWordSpinRate) = kMaxSpin;
  a->Word(kWordScore) = kScore;
  a->Word(kWordMultiplier) = 1;
  gBoss1Heading = {0.0f, 180.0f, 0.0f};
  gBoss1HeadingRate = {};
  AttachHeavyShadow(a);
  a->Word(kWordSmoke) = nullptr;
  a->Word(kWordExhausts[2]) = nullptr;
  a->Word(kWordExhausts[3]) = nullptr;
  a->Word(kWordCountdown) = 120;
  gBoss1TurnSoundDone = 0;
  a->Word(kWordPreviousStep) = 0;
  a->step = kHold;
  gWaveHold = 1;
}

void StartEscape(Actor* a) {
  StartHeavyLeaving(a);
  a->Word(kWordCountdown) = 1200;
  a->Word(kWordPreviousStep) = 1;
  a->step = kEscape;
  if (!IsPrimary(a)) gWaveHold = 0;
}

void Hold(Actor* a) {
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
  if (gBoss1TargetDistance < 100.0f && spinRate > 0.0f) {
    spinRate -= 0.2f;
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

  const bool returnTimeUp = !IsPrimary(a) && a->Word(kWordDying) == 0 && a->age >= kReturnEscapeAge;
  if (gStageState == kStageReport || returnTimeUp) {
    StartEscape(a);
    return;
  }
  if (a->Word(kWordCountdown) != 0 || spinRate != 0.0f) return;
  if (a->Word(kWordPreviousStep) == 0) {
    // The entry is over: the fight starts.
    a->hitPoints = a->type->hitPoints;
    a->flags &= ~static_cast<uint32_t>(kFlagNoDamageTint);
    OpenBossGauge(a);
  }
  if (a->Word(kWordPreviousStep) == kAttack) {
    a->Word(kWordCountdown) = 180;
    a->Word(kWordPreviousStep) = 1;
    a->step = kCharge;
    gBoss1ChargeSpeedRamp = 0.0f;
    gBoss1ChargeSpinRamp = 0.0f;
  } else {
    a->Word(kWordCountdown) = NextRandom() % 180 + 240;
    a->Word(kWordPreviousStep) = 1;
    a->step = kAttack;
  }
}

void Charge(Actor* a) {
  a->flags &= ~static_cast<uint32_t>(kFlagHidden);
  const Actor* fighter = LiveFighter();
  if (fighter != nullptr) gBoss1TargetDistance = DistanceBetweenActors(a, fighter);
  gBoss1ChargeSpeedRamp += 0.01f;
  if (gBoss1ChargeSpeedRamp > 1.0f) gBoss1ChargeSpeedRamp = 1.0f;
  a->Word(kWordThrust) = gBoss1ChargeSpeedRamp * 0.3f;
  if (a->age % 4 == 0 && fighter != nullptr) {
    const Vec3 behind = fighter->position + Row2(fighter) * 100.0f;
    RetargetHeavy(kBoss1, a, behind, 10.0f * a->Word(kWordTurnStep));
  }
  FlyHeavy(kBoss1, a);
  gBoss1ChargeSpinRamp += 0.01f;
  if (gBoss1ChargeSpinRamp > 2.0f) gBoss1ChargeSpinRamp = 2.0f;
  float& spinRate = a->Word(kWordSpinRate);
  spinRate += gBoss1ChargeSpinRamp;
  if (spinRate > kMaxSpin) spinRate = kMaxSpin;
  a->rotation.y += spinRate;
  TurningSound(a);
  if (a->Word(kWordCountdown) == 0) {
    a->Word(kWordCountdown) = 120;
    a->Word(kWordPreviousStep) = kCharge;
    a->step = kHold;
  }
}

void FireAttack(Actor* a) {
  const Vec3 p = a->position;
  const Vec3 r = a->rotation;
  if (a->age % 60 == 0) {
    FireMissile(2, p.x - 40.0f, p.y - 25.0f, p.z, a, 2.5f, 0.08f, 2.0f, 0.5f, 0.0f, r.x, r.y + 180.0f, r.z);
    FireMissile(2, p.x + 40.0f, p.y - 25.0f, p.z, a, 2.5f, 0.08f, -2.0f, 0.5f, 0.0f, r.x, r.y + 180.0f, r.z);
  }
  if (a->age % 15 == 0) {
    FireBullet2(p.x, p.y, p.z + 30.0f, a, 3.5f, 0.0f, 0.0f, 2.0f);
    FireBullet2(p.x, p.y, p.z + 30.0f, a, 3.5f, -1.0f, 0.0f, 2.0f);
    FireBullet2(p.x, p.y, p.z + 30.0f, a, 3.5f, 1.0f, 0.0f, 2.0f);
  }
  // In single precision 0.65 x 50000 lies just below 32500.
  const bool weakened = static_cast<float>(a->hitPoints) <= 0.65f * static_cast<float>(a->type->hitPoints);
  if (weakened && a->age % 45 == 0) {
    FireLaserBolt(a, a, -60.0f, -25.0f, -20.0f, 3.5f, 0.08f, -2.0f, 0.0f, 2.0f, 30);
    FireLaserBolt(a, a, 60.0f, -25.0f, -20.0f, 3.5f, 0.08f, 2.0f, 0.0f, 2.0f, 30);
  }
}

void Attack(Actor* a) {
  a->flags &= ~static_cast<uint32_t>(kFlagHidden);
  FireAttack(a);
  const Actor* fighter = LiveFighter();
  if (NextRandom() % 2 == 0) {
    SteerAhead(a, 100.0f, true, 0.08f);
  } else if (fighter != nullptr) {
    gBoss1TargetDistance = DistanceActorToPoint(a, &fighter->position);
    a->Word(kWordThrust) = ThrustForDistance(gBoss1TargetDistance, 0.08f, 0.8f);
  }
  FlyHeavy(kBoss1, a);
  if (a->Word(kWordCountdown) == 0) {
    a->Word(kWordCountdown) = 120;
    a->Word(kWordPreviousStep) = kAttack;
    a->step = kHold;
  }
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
  if (RigPosition().z - a->position.z > 300.0f) {
    gBoss1TurnSoundDone = 0;
  } else {
    TurningSound(a);
  }
  if (a->Word(kWordCountdown) == 0) a->step = kRelease;
}

void Sink(Actor* a) {
  SinkHeavy(kBoss1, a);
  float& spinRate = a->Word(kWordSpinRate);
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
  ReleaseHeavyAttachments(a, kExhausts, 2);
  a->state = kActorRelease;
  if (IsPrimary(a)) {
    if (gStageState == kStagePlaying) gStageState = kStageEnding;
    return;
  }
  gWaveHold = 0;
  if (a->Word(kWordDying) == 1) {
    SpawnActor(&ShieldItemType, a->position.x, a->position.y, gPlayfieldCorners[0].z - 200.0f, nullptr, a);
  }
}

void Tail(Actor* a) {
  const float spinRate = a->Word(kWordSpinRate);
  for (int i = 0; i < 2; ++i) {
    Actor* e = a->Word(kExhausts[i]);
    if (!IsAttachmentOf(e, &ExhaustEmitterType, a)) continue;
    float size = spinRate / kMaxSpin * 16.0f + 2.0f;
    if (size > 16.0f) size = 16.0f;
    if (spinRate == 0.0f) size = 0.0f;
    e->Word(attached_words::kWordSize) = size;
    float z = i == 0 ? spinRate / kMaxSpin * 0.5f + 0.25f : spinRate / kMaxSpin * -0.5f - 0.25f;
    if (a->step == kFinalBlasts) z *= 3.0f;
    e->Word(attached_words::kWordVelocity.Z()) = z;
  }
  FinishHeavyTurn(kBoss1, a);
  if (IsPrimary(a) && a->hitPoints == 0) gStageBossDown = 1;
}

}  // namespace

void GetBoss1EntryPoint(Vec3* out) { *out = BossEntryPoint(225.0f); }

void UpdateBoss1() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kSetUp:
      SetUp(a);
      break;
    case kHold:
      Hold(a);
      break;
    case kCharge:
      Charge(a);
      break;
    case kAttack:
      Attack(a);
      break;
    case kEscape:
      Escape(a);
      break;
    case kSinking:
      Sink(a);
      break;
    case kFinalBlasts:
      BlastHeavy(kBoss1, a);
      break;
    case kRelease:
      Release(a);
      break;
    default:
      break;
  }
  Tail(a);
}
