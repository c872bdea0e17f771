// The spawner sends a whole chain in one frame once no formation fighter is
// left; the chain head steers for a point just ahead of the fighter, every
// other fighter for the one ahead of it in the chain. A fighter's leader is
// kept in its draw-mode source (ignored by the draw pass for this type), its
// follower in word 87.
#include "game/enemies/formation.h"

#include "engine/audio/sound.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "game/actor.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/collision.h"
#include "game/effects/attached_effects.h"
#include "game/enemies/bullets.h"
#include "game/enemies/enemy_kit.h"
#include "game/enemies/enemy_parts.h"
#include "game/enemies/steering.h"
#include "game/enemies/wave_generators.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "game/scoring.h"
#include "game/stage_script.h"

using namespace enemy_words;
using namespace formation_words;
using namespace wave_words;

namespace {

constexpr int32_t kThresholds[] = {0, 900, 1800, 3600, 5400, 7200, 9000, 12000, -1};
constexpr int32_t kStage1Lengths[] = {5, 6, 7, 8, 8, 8, 9, 10, -1};
constexpr int32_t kNoChains[] = {-1};
constexpr int32_t kStage3Lengths[] = {0, 5, 8, 10, 10, 10, 10, 10, -1};

}  // namespace

const WaveSchedule gFormationSchedules[3] = {
    {kThresholds, kStage1Lengths},
    {kNoChains, kNoChains},
    {kThresholds, kStage3Lengths},
};

void PickFormationEntryPoint(Vec3* out) { PickWaveEntryPoint(out); }

namespace {

// ---- Spawner ---------------------------------------------------------------

// The spawner sets up, then releases chains for the rest of the stage.
enum SpawnerStep {
  kSpawnerSetUp = 0,
  kSpawnerRun = 1,
};

void SetUpSpawner(Actor* s) {
  s->Word(kWordMaximum) = 0;
  s->Word(kWordStage) = gStageIndex == 1 || gStageIndex == 2 ? gStageIndex : 0;
  s->Word(kWordNextRow) = 0;
  s->Word(kWordLastSpawned) = nullptr;
  s->Word(kWordChainOpen) = 0;
  s->step = kSpawnerRun;
}

// Links a new fighter behind the one spawned last, when that one is still a
// live fighter with hit points left.
void LinkBehindLast(Actor* s, Actor* fighter) {
  Actor* leader = s->Word(kWordLastSpawned);
  if (IsLiveOfType(leader, &FormationFighterType) && leader->hitPoints != 0) {
    fighter->drawModeSource = leader;
    leader->Word(kWordFollower) = fighter;
  } else {
    fighter->drawModeSource = nullptr;
  }
  fighter->Word(kWordFollower) = nullptr;
}

void SpawnChain(Actor* s) {
  Vec3 entry = s->Vec(kWordEntryPoint);
  for (;;) {
    if (s->Word(kWordAlive) >= s->Word(kWordMaximum) || gStageState != kStagePlaying || gWaveHold != 0 ||
        s->Word(kWordChainOpen) == 0) {
      return;
    }
    const bool newChain = s->Word(kWordAlive) == 0;
    if (newChain) {
      PickFormationEntryPoint(&entry);
      s->Word(kWordEntryPoint.X()) = entry.x;
      s->Word(kWordEntryPoint.Y()) = entry.y;
      s->Word(kWordEntryPoint.Z()) = entry.z;
      const int turn = NextRandom() % 90;
      s->Word(kWordChainYaw) = static_cast<float>(180 + (turn - 45));
      s->Word(kWordLastSpawned) = nullptr;
    }
    Actor* fighter = SpawnActor(&FormationFighterType, entry.x, entry.y, entry.z, nullptr, nullptr);
    if (fighter == nullptr) return;
    fighter->rotation.y = s->Word(kWordChainYaw);
    s->Word(kWordAlive) += 1;
    if (s->Word(kWordAlive) == s->Word(kWordMaximum)) s->Word(kWordChainOpen) = 0;
    LinkBehindLast(s, fighter);
    s->Word(kWordLastSpawned) = fighter;
  }
}

void RunSpawner(Actor* s) {
  if (gWaveHold != 0) s->age -= 1;
  const WaveSchedule& schedule = gFormationSchedules[s->Word(kWordStage)];
  const int row = s->Word(kWordNextRow);
  if (schedule.thresholds[row] != -1 && schedule.thresholds[row] <= s->age) {
    s->Word(kWordMaximum) = schedule.maximums[row];
    s->Word(kWordNextRow) = row + 1;
  }
  s->Word(kWordAlive) = CountActorsOfType(&FormationFighterType);
  if (s->Word(kWordAlive) == 0) s->Word(kWordChainOpen) = 1;
  SpawnChain(s);
}

// ---- Fighter ---------------------------------------------------------------

// The links are checked both ways before they are used: a fighter that left
// the field does not hand its follower on, and its slot may since hold
// another actor.
Actor* LeaderOf(Actor* a) {
  Actor* leader = a->drawModeSource;
  if (leader == nullptr) return nullptr;
  if (!IsLiveOfType(leader, &FormationFighterType) || leader->Word(kWordFollower) != a) {
    a->drawModeSource = nullptr;  // carries on as a chain head
    return nullptr;
  }
  return leader;
}

Actor* FollowerOf(Actor* a) {
  Actor* follower = a->Word(kWordFollower);
  if (follower == nullptr) return nullptr;
  if (!IsLiveOfType(follower, &FormationFighterType) || follower->drawModeSource != a) {
    a->Word(kWordFollower) = nullptr;
    return nullptr;
  }
  return follower;
}

void SetUpFighter(Actor* a) {
  StartCraft(a, 1.0f, a);
  a->Word(kWordLeftExhaust) = nullptr;
  a->Word(kWordRightExhaust) = nullptr;
  PlaceCraft(a, {.maxBank = 0.0f, .bankRate = 1.0f, .turnStep = 0.5f, .score = 1500});
  a->Word(kWordTrail) = SpawnTrail(a, -1.3f, 0.0f, 3.0f, 1.3f, 0.0f, 3.0f, 7, 0.2f, 0.2f, 0.7f);
  a->Word(kWordMultiplier) = 1;
  a->step = kFighterFly;
}

void FireAtPlayer(Actor* a, float d) {
  const int gate = NextRandom() % 3;
  if (gate != 0 || gStageState != kStagePlaying) return;
  const int chance = NextRandom() % 5;
  if (chance != 0 || a->age % 3 != 0) return;
  if (MayFireAt(a, d, 120.0f)) {
    FireBullet2(a->position.x, a->position.y, a->position.z, a, 5.0f - gRigSpeed, 0.0f, 0.0f, 0.0f);
  }
}

void Steer(Actor* a, Actor* leader) {
  if (a->Word(kWordAvoiding) != 0) return;
  Vec3 target;
  if (leader != nullptr) {
    target = leader->position;
  } else {
    const int gate = NextRandom() % 3;
    if (gate != 0) return;
    target = PointAheadOfPlayer(10.0f);
  }
  // The turn step is 0.5, the bank limit 0: the roll stays level.
  TurnAndBank(a, SteerTowardPointByStep(a, target, a->Word(kWordTurnStep)), a->Word(kWordBankRate));
}

Vec3 ThrustVector(const Actor* a, const Vec3& v) { return v * (a->Word(kWordThrust) * a->Word(kWordSpeedFactor)); }

// The follower takes this fighter's leader, the leader this fighter's
// follower.
void Unlink(Actor* a) {
  Actor* leader = LeaderOf(a);
  Actor* follower = FollowerOf(a);
  if (follower != nullptr) follower->drawModeSource = leader;
  if (leader != nullptr) leader->Word(kWordFollower) = follower;
  a->drawModeSource = nullptr;
  a->Word(kWordFollower) = nullptr;
}

void Explode(Actor* a, const Vec3& v) {
  ShootDown(a, kAircraftBlast, a->velocity + ThrustVector(a, v), {5, 1.0f, a->Word(kWordThrust)});
  Unlink(a);
}

void FlyFighter(Actor* a) {
  if (gStageState == kStageReport) {
    a->hitPoints = 0;
    a->Word(kWordScore) = 0;
  }
  a->Word(kWordThrust) = 0.2f;
  const float d = DistanceToPlayer(a);
  FireAtPlayer(a, d);
  Actor* leader = LeaderOf(a);
  if (leader != nullptr) {
    if (DistanceBetweenActors(a, leader) > 2.5f) {
      a->Word(kWordThrust) = 0.25f;
      a->Word(kWordSpeedFactor) = 1.0f;
    } else {
      a->Word(kWordThrust) = 0.2f;
      a->Word(kWordSpeedFactor) = 0.5f;
    }
  }
  Steer(a, leader);
  a->position += gScrollDelta;
  const Vec3 v = HeadingVector(a->rotation.y);
  if (a->Word(kWordDying) == 0) a->velocity -= ThrustVector(a, v);
  EaseSpeedFactor(&a->Word(kWordSpeedFactor));
  if (a->hitPoints == 0 && a->Word(kWordDying) == 0) Explode(a, v);
  if (a->Word(kWordPushed) == 0) LookAhead(a, v);
  ResolveContactPush(a, kCategoryEnemy);
  a->velocity *= gMotionDamping;
  a->spin *= gMotionDamping;
  if (a->Word(kWordDying) != 0) {
    if (a->age >= 5) a->step = kFighterRelease;
    BlinkWhileDying(a);
  }
  if (IsPastNearEdge(a, 80.0f) || ((a->flags & kFlagOutsideActiveArea) && gWaveHold != 0)) a->step = kFighterRelease;
}

void ReleaseFighter(Actor* a) {
  StopAttachment(a, kWordTrail, &TrailType);
  DetachShadow(a);
  a->state = kActorRelease;
}

}  // namespace

void UpdateFormationSpawner() {
  Actor* s = gCurrentActor;
  switch (s->step) {
    case kSpawnerSetUp:
      SetUpSpawner(s);
      [[fallthrough]];
    case kSpawnerRun:
      RunSpawner(s);
      break;
    default:
      ReportUnknownStep(s);
      break;
  }
}

void UpdateFormationFighter() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kFighterSetUp:
      SetUpFighter(a);
      [[fallthrough]];
    case kFighterFly:
      FlyFighter(a);
      break;
    case kFighterRelease:
      ReleaseFighter(a);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}
