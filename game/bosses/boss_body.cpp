#include "game/bosses/boss_body.h"

#include "engine/audio/sound.h"
#include "engine/system/random.h"
#include "game/actor_types.h"
#include "game/effects/attached_effects.h"
#include "game/effects/explosions.h"
#include "game/effects/sparks.h"
#include "game/enemies/enemy_parts.h"
#include "game/enemies/steering.h"
#include "game/hud.h"
#include "game/scoring.h"
#include "game/stage_script.h"

using namespace boss_words;

namespace {

// A boss gauge on the boss whose maximum is its current hit points.
void OpenBossGauge(Actor* boss) {
  Actor* gauge = SpawnActor(&BossGaugeType, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
  if (gauge == nullptr) return;
  gauge->Word(kWordOwner) = boss;
  gauge->Word(hud_words::kWordMaxHitPoints) = boss->hitPoints;
}

// A steering answer applied to a value: a negative answer adds `step`, a
// positive one takes it off, 0 leaves it.
void TurnByAnswer(float* value, int answer, float step) {
  if (answer < 0) {
    *value += step;
  } else if (answer > 0) {
    *value -= step;
  }
}

// One blast of the chain; false when the explosion could not be spawned (then
// nothing of it happens).
bool SetOffChainBlast(Actor* boss, const ChainBlast& chain) {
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
    SpawnSparkSpray(at.x, at.y, at.z, 1.0f, g, 0.0f, 6.0f, 180, 60, drift.x, drift.y, drift.z, 0.97f, 1);
  }
  ThrowDebris(boss, chain.debris, 1.5f, 1.5f);
  return true;
}

// The set-up every turret shares: facing 180 degrees, scale 1, aim step 0.05,
// and on to the ride.
void SetUpBossTurret(Actor* turret) {
  turret->rotation.y = 180.0f;
  turret->scale = {1.0f, 1.0f, 1.0f};
  turret->Word(kWordTurretAimStep) = 0.05f;
  GoToStep(turret, kTurretRide);
}

void RideBossTurret(Actor* turret, const BossTurret& kind) {
  Actor* carrier = turret->Word(kWordTurretParent);
  if (!IsLiveOfType(carrier, kind.carrier)) carrier = nullptr;
  // Drawn with the carrier also on the frame the carrier reaches its release.
  turret->drawModeSource = carrier;
  if (carrier == nullptr || IsAtStep(carrier, kind.carrierRelease)) {
    GoToStep(turret, kTurretRelease);
    return;
  }
  kind.ride(turret, carrier);
}

}  // namespace

void SetUpBossBody(Actor* boss, int32_t score) {
  boss->Word(kWordDying) = 0;
  boss->Word(kWordScore) = score;
  boss->Word(kWordMultiplier) = 1;
  boss->boxMax *= 0.8f;
  boss->boxMin *= 0.8f;
  boss->Word(kWordSmoke) = nullptr;
}

void StartBossEntry(Actor* boss, BossStep entry) {
  boss->hitPoints = -1;
  boss->flags |= kFlagNoDamageTint;
  gWaveHold = 1;
  GoToStep(boss, entry);
}

void StartBossFight(Actor* boss) {
  boss->hitPoints = boss->type->hitPoints;
  boss->flags &= ~static_cast<uint32_t>(kFlagNoDamageTint);
  OpenBossGauge(boss);
}

void HandOverBoss(Actor* boss) {
  StartBossFight(boss);
  boss->age = 0;
}

void EndBossFight(Actor* boss) {
  boss->flashTimer = boss->hitPoints;
  boss->hitPoints = -1;
}

void ShowBossDamage(Actor* boss, const BossDamageLook& look) {
  if (!look.burnsWhenIndestructible && boss->hitPoints <= -1) return;
  if (boss->Word(kWordSmoke) == nullptr && boss->hitPoints < look.smokeBelow) {
    boss->Word(kWordSmoke) = SpawnSmokeEmitter(boss, 0.0f, look.smokeHeight, 0.0f, 0.2f, 0.2f, 0.2f);
  }
  if (boss->hitPoints < look.flamesBelow && boss->age % look.flamePeriod == 0 && boss->age % 120 < 60) {
    SpawnFlameArc(boss, 5.5f);
  }
}

void TurnBossNose(Actor* boss, int turn, float step) { TurnByAnswer(&boss->spin.y, turn, step); }

void SteerBossHeading(const Actor* boss, const Vec3& target, float heading, float* rate, float amount,
                      HeadingTest test) {
  if (test == kHeadingTestWide) {
    TurnByAnswer(rate, SteerHeadingTowardPointWide(boss, target, heading), amount);
    return;
  }
  TurnByAnswer(rate, SteerHeadingTowardPoint(boss, target, heading) < 0 ? -1 : 1, amount);
}

bool BlinkOutWhenDying(Actor* boss, int32_t frames, BossStep release) {
  if (boss->Word(kWordDying) == 0) return false;
  if (boss->age >= frames) GoToStep(boss, release);
  BlinkWhileDying(boss);
  return true;
}

void RunChainBlast(Actor* boss, const ChainBlast& chain, int32_t* count) {
  if (boss->hitPoints != 0 || boss->Word(kWordDying) != 0 || boss->age % chain.period != 0) return;
  if (!SetOffChainBlast(boss, chain) && !chain.countsMisses) return;
  *count += 1;
  if (*count < chain.blasts) return;
  boss->age = 0;
  boss->Word(kWordDying) = 1;
  boss->flags &= ~static_cast<uint32_t>(kFlagKeepColorsWhenDestroyed);
  if (boss->Word(kWordScore) != 0) {
    AwardScore(boss->Word(kWordScore), &boss->position, nullptr, boss->Word(kWordMultiplier));
  }
}

void UpdateBossTurret(const BossTurret& kind) {
  Actor* t = gCurrentActor;
  switch (t->step) {
    case kTurretSetUp:
      SetUpBossTurret(t);
      if (kind.setUp != nullptr) kind.setUp(t);
      [[fallthrough]];
    case kTurretRide:
      RideBossTurret(t, kind);
      break;
    case kTurretRelease:
      t->state = kActorRelease;
      break;
    default:
      ReportUnknownStep(t);
      break;
  }
}

void ReleaseBoss(Actor* boss, std::span<const RefWord> attachments, RefWord shadow) {
  // Only attachments still riding this boss are told to stop: the smoke
  // emitter leaves by itself once the boss's strength is gone, and its slot
  // may hold another actor by now.
  for (const RefWord& w : attachments) StopAttachment(boss, boss->Word(w));
  DetachShadow(boss, boss->Word(shadow));
  boss->state = kActorRelease;
}
