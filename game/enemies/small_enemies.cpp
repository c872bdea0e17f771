// The small enemies: two small fighters, a ground vehicle, a larger flier with
// two exhausts, and the tank that carries a turret. They steer toward a point
// ahead of the fighter, fire by kind, shove each other and explode with a
// score.
#include "game/enemies/small_enemies.h"

#include "engine/audio/sound.h"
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
#include "game/play_results.h"
#include "game/play_scene.h"
#include "game/scoring.h"
#include "game/stage_script.h"

using namespace enemy_words;
using namespace small_enemy_words;

namespace {

// Selects the behaviour that the numbers in kKinds do not cover: which attachments are spawned,
// when damage shows, what is fired, and who looks ahead for obstacles.
enum Variant : int32_t {
  kSmallEnemy1 = 1,
  kSmallEnemy2 = 2,
  kSmallEnemy3 = 3,
  kSmallEnemy4 = 4,
  kTank = 5,
};

// One row per actor type, found by its type pointer, so the order of the rows does not matter.
// Set-up hands the bank, turn and score values to PlaceCraft, flight reads thrust and steerAhead,
// and Die copies the rest into the blast.
struct SmallEnemyKind {
  const ActorType* type;
  int32_t variant;
  // Seats the enemy on the ground at set-up and is passed on as the blast's onGround.
  bool grounded;
  float maxBank, bankRate, turnStep, thrust;
  float steerAhead;  // distance of the steering point ahead of the fighter
  int32_t score;
  // Death.
  float blastSize, blastRise;
  int32_t spinRange;  // spin = R(range) - range / 2
  int32_t fireCount, fragmentCount, perFrame;
  float smokeFraction;
  int32_t sound;
  float sparkSpeed;
  int32_t sparkLife, sparkCount;
  int32_t debris;
  float debrisFactor;
  // A dying enemy moves to its release step once its age reaches this value: 5 for the two
  // fighters, 20 for kSmallEnemy4.
  int32_t framesToRelease;
};

// clang-format off
const SmallEnemyKind kKinds[] = {
    {.type = &SmallEnemy1Type, .variant = kSmallEnemy1, .grounded = false,
     .maxBank = 0.0f, .bankRate = 1.0f, .turnStep = 0.4f, .thrust = 0.2f, .steerAhead = 120.0f, .score = 2500,
     .blastSize = 12.0f, .blastRise = 8.0f, .spinRange = 8, .fireCount = 2, .fragmentCount = 0, .perFrame = 6, .smokeFraction = 0.98f,
     .sound = kSoundBokan, .sparkSpeed = 1.0f, .sparkLife = 100, .sparkCount = 15, .debris = 5, .debrisFactor = 1.0f, .framesToRelease = 5},
    {.type = &SmallEnemy2Type, .variant = kSmallEnemy2, .grounded = false,
     .maxBank = 32.0f, .bankRate = 2.0f, .turnStep = 0.2f, .thrust = 0.25f, .steerAhead = 100.0f, .score = 7500,
     .blastSize = 12.0f, .blastRise = 8.0f, .spinRange = 8, .fireCount = 2, .fragmentCount = 0, .perFrame = 6, .smokeFraction = 0.98f,
     .sound = kSoundBokan, .sparkSpeed = 1.0f, .sparkLife = 100, .sparkCount = 15, .debris = 6, .debrisFactor = 1.0f, .framesToRelease = 5},
    {.type = &SmallEnemy3Type, .variant = kSmallEnemy3, .grounded = true,
     .maxBank = 0.0f, .bankRate = 0.0f, .turnStep = 0.3f, .thrust = 0.12f, .steerAhead = 180.0f, .score = 30000,
     .blastSize = 24.0f, .blastRise = 16.0f, .spinRange = 6, .fireCount = 8, .fragmentCount = 4, .perFrame = 4, .smokeFraction = 0.9f,
     .sound = kSoundBom05a, .sparkSpeed = 1.1f, .sparkLife = 125, .sparkCount = 30, .debris = 20, .debrisFactor = 1.8f, .framesToRelease = 15},
    {.type = &SmallEnemy4Type, .variant = kSmallEnemy4, .grounded = false,
     .maxBank = 0.0f, .bankRate = 0.0f, .turnStep = 0.3f, .thrust = 0.14f, .steerAhead = 0.0f, .score = 65000,
     .blastSize = 20.0f, .blastRise = 12.0f, .spinRange = 4, .fireCount = 8, .fragmentCount = 4, .perFrame = 4, .smokeFraction = 0.9f,
     .sound = kSoundBom05b, .sparkSpeed = 1.2f, .sparkLife = 150, .sparkCount = 45, .debris = 40, .debrisFactor = 2.0f, .framesToRelease = 20},
    {.type = &TankType, .variant = kTank, .grounded = true,
     .maxBank = 0.0f, .bankRate = 0.0f, .turnStep = 0.3f, .thrust = 0.1f, .steerAhead = 200.0f, .score = 45000,
     .blastSize = 20.0f, .blastRise = 12.0f, .spinRange = 6, .fireCount = 12, .fragmentCount = 4, .perFrame = 4, .smokeFraction = 0.9f,
     .sound = kSoundBom05b, .sparkSpeed = 1.1f, .sparkLife = 125, .sparkCount = 30, .debris = 30, .debrisFactor = 1.8f, .framesToRelease = 15},
};
// clang-format on

const SmallEnemyKind* KindOf(const ActorType* type) {
  for (const SmallEnemyKind& k : kKinds) {
    if (k.type == type) return &k;
  }
  // A type without a row gives null, which UpdateSmallEnemy answers by releasing the actor.
  return nullptr;
}

// One counted draw of the main stream, reduced to 0 .. n - 1.
int RandomBelow(int n) { return NextRandom() % n; }

// ------------------------------------------------------------------ set-up
// False when the tank could not get its turret.
bool Attach(Actor* a, const SmallEnemyKind& kind) {
  // Each spawned attachment is kept in a word so that ReleaseSmallEnemy can find and stop it
  // later.
  switch (kind.variant) {
    case kSmallEnemy1:
      a->Word(kWordTrail) = SpawnTrail(a, -1.3f, 0.0f, 3.0f, 1.3f, 0.0f, 3.0f, 7, 0.2f, 0.2f, 0.7f);
      break;
    case kSmallEnemy2:
      a->Word(kWordTrail) = SpawnTrail(a, -1.4f, -0.3f, 6.8f, 1.4f, -0.3f, 6.8f, 40, 0.4f, 0.0f, 0.8f);
      break;
    case kSmallEnemy4:
      a->Word(kWordLeftExhaust) = SpawnExhaustEmitter(a, -6.0f, -3.0f, 17.2f, 5.0f, 0.2f, 0.0f, 0.0f, 0.6f);
      a->Word(kWordRightExhaust) = SpawnExhaustEmitter(a, 6.0f, -3.0f, 17.2f, 5.0f, 0.2f, 0.0f, 0.0f, 0.6f);
      break;
    default: {
      // The ground vehicles raise dust: sand-coloured on the first stage.
      const bool sand = gStageIndex == 0;
      a->Word(kWordSmoke) =
          SpawnSmokeEmitter(a, 0.0f, -4.0f, 10.0f, sand ? 0.6f : 0.7f, sand ? 0.5f : 0.7f, sand ? 0.3f : 0.7f);
      break;
    }
  }
  // Only the tank goes on to need a turret. Its other attachments are already spawned here, so a
  // failure below still has a smoke emitter to stop.
  if (kind.variant != kTank) return true;
  Actor* turret = SpawnActor(&TankTurretType, a->position.x, a->position.y, a->position.z, nullptr, a);
  if (turret == nullptr) return false;
  // The turret finds its tank through this word on each of its turns; without it the turret would
  // release itself.
  turret->Word(kWordTurretParent) = a;
  return true;
}

// ----------------------------------------------------------------- release
// Attachments that released themselves early leave stale words behind: only
// an actor that is still the enemy's own attachment is told to stop.
void ReleaseSmallEnemy(Actor* a) {
  StopAttachment(a, kWordLeftExhaust, &ExhaustEmitterType);
  StopAttachment(a, kWordRightExhaust, &ExhaustEmitterType);
  StopAttachment(a, kWordTrail, &TrailType);
  Actor* smoke = a->Word(kWordSmoke);
  // The smoke emitter gets a stop request and loses its owner instead of being released here, so
  // it no longer refers to a slot that is about to be given up.
  if (IsAttachmentOf(smoke, &SmokeEmitterType, a)) {
    smoke->Word(kWordStopRequest) = 1;
    smoke->Word(kWordOwner) = nullptr;
  }
  DetachShadow(a);
  a->state = kActorRelease;
}

// False when the enemy released itself.
bool SetUpSmallEnemy(Actor* a, const SmallEnemyKind& kind) {
  StartCraft(a, 1.0f, nullptr);
  // Cleared before Attach, which fills only the words its variant uses. Release then finds null in
  // the others, and ShowDamage relies on a null smoke word to know that no emitter was spawned
  // yet.
  for (RefWord word : {kWordLeftExhaust, kWordRightExhaust, kWordTrail, kWordSmoke}) a->Word(word) = nullptr;
  PlaceCraft(a, {.maxBank = kind.maxBank, .bankRate = kind.bankRate, .turnStep = kind.turnStep, .score = kind.score});
  // Lifts the origin so that the bottom of the scaled box rests at height 0: a boxMin.y of -3 at
  // scale 2 gives a height of 6. This comes before Attach because the tank's turret is spawned at
  // the resulting position.
  if (kind.grounded) a->position.y = -a->boxMin.y * a->scale.y;
  if (!Attach(a, kind)) {
    ReleaseSmallEnemy(a);
    return false;
  }
  a->Word(kWordMultiplier) = 1;
  // The turret takes a tank still in its set-up step for a stranger, so the step must change
  // within this same turn, before the turret runs.
  a->step = kSmallEnemyFly;
  return true;
}

// ------------------------------------------------------------------ flight
void ShowDamage(Actor* a, const SmallEnemyKind& kind) {
  // The null test keeps this to one emitter; if the spawn returns null, the next turn tries again.
  if (kind.variant == kSmallEnemy4 && a->hitPoints < 200 && a->Word(kWordSmoke) == nullptr) {
    a->Word(kWordSmoke) = SpawnSmokeEmitter(a, 0.0f, 6.0f, 8.0f, 0.2f, 0.2f, 0.2f);
  }
  const bool burning = (kind.variant == kSmallEnemy4 && a->hitPoints < 200) ||
                       ((kind.variant == kSmallEnemy3 || kind.variant == kTank) && a->hitPoints < 100);
  // Flames come in bursts: of 120 successive ages, only 0, 4, 8 and so on up to 56 pass, which
  // makes 15 arcs followed by a pause.
  if (burning && a->age % 4 == 0 && a->age % 120 < 60) SpawnFlameArc(a, 5.5f);
}

// Kinds without a branch here, kSmallEnemy4 and the tank, fire nothing themselves; the tank's
// shots come from its turret.
void Fire(Actor* a, const SmallEnemyKind& kind, float d) {
  // Drawn before the stage state is tested, so the random stream advances by this draw even when
  // nobody may fire. Moving it behind the test would change the numbers that later callers get.
  const int chance = RandomBelow(3);
  if (chance != 0 || gStageState != kStagePlaying) return;
  if (kind.variant == kSmallEnemy3) {
    const int missile = RandomBelow(8);
    // Together with the draw above this passes once in 24 tries, and only at ages divisible by 4.
    if (missile == 0 && a->age % 4 == 0 && MayFireAt(a, d, 100.0f)) {
      FireMissile(kMissileHeavy, a->position.x, a->position.y + 10.0f, a->position.z, a, 0.0f, 0.05f, 0.0f, -1.0f, 0.0f,
                  a->rotation.x, a->rotation.y, a->rotation.z);
    }
  } else if (kind.variant == kSmallEnemy1 || kind.variant == kSmallEnemy2) {
    const int shot = RandomBelow(5);
    // One in 15 with both draws, at ages divisible by 3.
    if (shot == 0 && a->age % 3 == 0 && MayFireAt(a, d, 120.0f)) {
      const Vec3& p = a->position;
      if (kind.variant == kSmallEnemy1) {
        FireThreeWayBullets(p.x, p.y, p.z, a, 5.0f - gRigSpeed, 16.0f);
      } else {
        FireBullet2(p.x, p.y, p.z, a, 5.0f - gRigSpeed, 0.0f, 0.0f, 0.0f);
      }
    }
  }
}

void Steer(Actor* a, const SmallEnemyKind& kind) {
  // As in Fire, the draw is made even when the enemy is avoiding something and will not steer. On
  // average one call in three turns the craft.
  const int chance = RandomBelow(3);
  if (chance != 0 || a->Word(kWordAvoiding) != 0) return;
  const Vec3 target = PointAheadOfPlayer(kind.steerAhead);
  TurnAndBank(a, SteerTowardPointByStep(a, target, a->Word(kWordTurnStep)), a->Word(kWordBankRate));
}

// Called after this turn's thrust was subtracted from the velocity, so adding it back hands
// ShootDown the velocity from before the thrust. With a velocity of 0 and a thrust of 0.2, the
// velocity is now -0.2 and the sum is 0 again.
void Die(Actor* a, const SmallEnemyKind& kind, const Vec3& thrust) {
  const EnemyBlast blast = {.look = {.size = kind.blastSize,
                                     .rise = kind.blastRise,
                                     .fireCount = kind.fireCount,
                                     .fragmentCount = kind.fragmentCount,
                                     .particleScale = 1.0f,
                                     .perFrame = kind.perFrame,
                                     .smokeFraction = kind.smokeFraction},
                            .spinRange = kind.spinRange,
                            .sound = kind.sound,
                            .sparkSpeed = kind.sparkSpeed,
                            .sparkLife = kind.sparkLife,
                            .sparkCount = kind.sparkCount,
                            .sparksDriftWithBlast = true,
                            .sparkDamping = 0.97f,
                            .onGround = kind.grounded};
  ShootDown(a, blast, a->velocity + thrust, {kind.debris, kind.debrisFactor, a->Word(kWordThrust)});
}

void FlySmallEnemy(Actor* a, const SmallEnemyKind& kind) {
  // When the stage report begins, enemies still flying are destroyed through the normal death path
  // below, with their score cleared first so that they earn nothing.
  if (gStageState == kStageReport) {
    a->hitPoints = 0;
    a->Word(kWordScore) = 0;
  }
  ShowDamage(a, kind);
  const float d = DistanceToPlayer(a);
  a->Word(kWordThrust) = kind.thrust;
  Fire(a, kind, d);
  Steer(a, kind);
  // Scrolling moves the position directly and stays out of the velocity, so the damping below does
  // not weaken it.
  a->position += gScrollDelta;

  // Holds the state from before Die, so the turn of death still counts as flying for the thrust.
  // The word itself is read again further down because Die may have changed it.
  const bool dying = a->Word(kWordDying) != 0;
  const Vec3 heading = HeadingVector(a->rotation.y);
  const Vec3 thrust = heading * (a->Word(kWordThrust) * a->Word(kWordSpeedFactor));
  // The craft travels against HeadingVector, hence the subtraction. A dying enemy gets no more
  // thrust and coasts.
  if (!dying) a->velocity -= thrust;
  EaseSpeedFactor(&a->Word(kWordSpeedFactor));
  // Of the dying enemies only kSmallEnemy4 is pulled downward, a little faster each turn.
  if (dying && kind.variant == kSmallEnemy4) a->velocity.y -= 0.08166667f;
  if (a->hitPoints == 0 && !dying) Die(a, kind, thrust);

  const bool fighter = kind.variant == kSmallEnemy1 || kind.variant == kSmallEnemy2;
  if (fighter && a->Word(kWordPushed) == 0) LookAhead(a, heading);
  ResolveContactPush(a, kCategoryEnemy);
  a->velocity *= gMotionDamping;
  // kSmallEnemy4 loses its spin faster: with a gMotionDamping of 0.9 it keeps 0.855 of it each
  // turn.
  a->spin *= kind.variant == kSmallEnemy4 ? gMotionDamping * 0.95f : gMotionDamping;

  if (a->Word(kWordDying) != 0) {
    if (a->age >= kind.framesToRelease) a->step = kSmallEnemyRelease;
    BlinkWhileDying(a);
  }
  // Applies to living and dying enemies alike. Leaving the active area ends an enemy only while
  // gWaveHold is set; otherwise it may come back.
  if (IsPastNearEdge(a, 50.0f) || ((a->flags & kFlagOutsideActiveArea) && gWaveHold != 0)) {
    a->step = kSmallEnemyRelease;
  }
}

}  // namespace

void UpdateSmallEnemy() {
  Actor* a = gCurrentActor;
  const SmallEnemyKind* kind = KindOf(a->type);
  if (kind == nullptr) {
    a->state = kActorRelease;
    return;
  }
  switch (a->step) {
    case kSmallEnemySetUp:
      // After a failed set-up the actor is already released and must not fly. Otherwise the first
      // flight turn follows at once.
      if (!SetUpSmallEnemy(a, *kind)) break;
      FlySmallEnemy(a, *kind);
      break;
    case kSmallEnemyFly:
      FlySmallEnemy(a, *kind);
      break;
    // A step change made during flight takes effect here on the next turn, so the enemy exists for
    // one more turn before its slot is given up.
    case kSmallEnemyRelease:
      ReleaseSmallEnemy(a);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}
