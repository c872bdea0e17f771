// The big helicopter flies along its own yaw and does not bank. Between 120
// and 180 units from the fighter, and well beyond it toward the far edge, it
// hovers and fires every 7th frame, turning 16 degrees per shot and reversing
// the sweep after nine shots. Closer, or level with the fighter, it breaks
// away toward a point ahead of the fighter.
#include "game/bosses/big_helicopter.h"

#include "engine/audio/sound.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "game/actor_types.h"
#include "game/bosses/boss_body.h"
#include "game/camera_rig.h"
#include "game/collision.h"
#include "game/enemies/bullets.h"
#include "game/enemies/enemy_kit.h"
#include "game/enemies/enemy_parts.h"
#include "game/enemies/steering.h"
#include "game/play_scene.h"
#include "game/scoring.h"
#include "game/stage_script.h"

using namespace enemy_words;
using namespace big_helicopter_words;

namespace {

// Counts the helicopters set up, so that a rotor tells its own helicopter
// from a later one that took the same slot; the stage set-up starts it anew.
int32_t gBigHelicopterSerial = 0;

int DrawSweep() {
  const int coin = NextRandom();
  return coin % 2 == 0 ? -1 : 1;
}

Vec3 Forward(const Actor* a) { return HeadingVector(a->rotation.y) * -1.0f; }

Vec3 ThrustVector(const Actor* a) { return Forward(a) * (a->Word(kWordThrust) * a->Word(kWordSpeedFactor)); }

void SetUpBigHelicopter(Actor* a) {
  StartCraft(a, 1.0f, nullptr);
  ++gBigHelicopterSerial;
  a->Word(kWordSerial) = gBigHelicopterSerial;
  Actor* rotor = SpawnActor(&BigHelicopterRotorType, a->position.x, a->position.y, a->position.z, nullptr, nullptr);
  if (rotor != nullptr) {
    rotor->Word(kWordOwner) = a;
    rotor->Word(kWordRotorSerial) = gBigHelicopterSerial;
  }
  PlaceCraft(a, {.maxBank = 0.0f, .bankRate = 0.0f, .turnStep = 0.3f, .score = 20000});
  a->Word(kWordMultiplier) = 1;
  a->Word(kWordFiring) = 0;
  a->Word(kWordLastSteer) = 0;
  a->Word(kWordTurnFactor) = 1.0f;
  a->Word(kWordSweep) = DrawSweep();
  a->Word(kWordShots) = 0;
  a->step = kFlight;
}

void SweepFire(Actor* a, float d) {
  if (a->age % 7 != 0 || gStageState != kStagePlaying || a->Word(kWordFiring) != 1) return;
  if (!MayFireAt(a, d, 80.0f)) return;
  const Vec3 aim = Vec3Normalize(Vec3TransformNormal({0.0f, 0.0f, -5.0f}, a->world));
  float& yaw = a->rotation.y;
  while (yaw > 360.0f) yaw -= 360.0f;
  while (yaw < 0.0f) yaw += 360.0f;
  if (!(yaw > 130.0f && yaw < 230.0f)) return;
  FireBullet(a->position.x, a->position.y, a->position.z, a, 3.2f - gRigSpeed, aim.x, aim.y, aim.z);
  yaw += 16.0f * static_cast<float>(a->Word(kWordSweep));
  a->Word(kWordShots) += 1;
  if (a->Word(kWordShots) > 8) {
    a->Word(kWordShots) = 0;
    a->Word(kWordSweep) = -a->Word(kWordSweep);
  }
}

// The helicopter is not more than 40 units beyond the fighter toward the far
// edge.
bool LevelWithPlayer(const Actor* a) { return FighterPosition(kFighterSlot).z - 40.0f <= a->position.z; }

void BreakAway(Actor* a) {
  a->Word(kWordFiring) = 0;
  a->Word(kWordThrust) = 0.12f;
  a->Word(kWordShots) = 4;
  a->Word(kWordSweep) = DrawSweep();
}

void ChooseRange(Actor* a, float d) {
  if (LevelWithPlayer(a)) {
    BreakAway(a);
  } else if (d > 180.0f) {
    a->Word(kWordFiring) = 0;
    a->Word(kWordThrust) = 0.16f;
  } else if (d <= 120.0f) {
    BreakAway(a);
  } else {
    a->Word(kWordFiring) = 1;
    a->Word(kWordThrust) = 0.14f;
    a->Word(kWordSpeedFactor) *= 0.3f;
  }
}

void Steer(Actor* a, float d) {
  if (a->Word(kWordAvoiding) == 1) return;
  const bool breakingAway = d <= 120.0f || LevelWithPlayer(a);
  // 140 ahead of the fighter when breaking away, else just behind it.
  const Vec3 target = PointAheadOfPlayer(breakingAway ? 140.0f : -1.0f);
  int s = SteerTowardPoint(a, target);
  float& factor = a->Word(kWordTurnFactor);
  if (s != 0) {
    if (a->Word(kWordLastSteer) == -s) {
      // The direction reversed: no turn this frame, and slower turns after.
      s = 0;
      factor *= 0.4f;
    } else {
      a->spin.y += (s < 0 ? 1.0f : -1.0f) * a->Word(kWordTurnStep) * factor;
      factor += 0.1f;
      if (factor > 1.0f) factor = 1.0f;
    }
  }
  a->Word(kWordLastSteer) = s;
}

void Explode(Actor* a) { ShootDown(a, kAircraftBlast, a->velocity + ThrustVector(a), {5, 1.0f, a->Word(kWordThrust)}); }

void FlyBigHelicopter(Actor* a) {
  if (gStageState == kStageReport) {
    a->hitPoints = 0;
    a->Word(kWordScore) = 0;
  }
  const float d = DistanceToPlayer(a);
  SweepFire(a, d);
  ChooseRange(a, d);
  Steer(a, d);
  a->position += gScrollDelta;
  if (a->Word(kWordDying) == 0) a->velocity += ThrustVector(a);
  if (a->Word(kWordFiring) == 0) EaseSpeedFactor(&a->Word(kWordSpeedFactor));
  if (a->hitPoints == 0 && a->Word(kWordDying) == 0) Explode(a);
  if (a->Word(kWordPushed) == 0 && a->Word(kWordDying) == 0) {
    const int side = ProbeAhead(a, HeadingVector(a->rotation.y));
    if (side == 0) {
      a->Word(kWordAvoiding) = 0;
    } else {
      TurnBossNose(a, side, 0.3f);
      a->Word(kWordAvoiding) = 1;
      a->Word(kWordSpeedFactor) = 0.5f;
    }
  }
  ResolveContactPush(a, kCategoryEnemy);
  a->velocity *= gMotionDamping;
  a->spin *= gMotionDamping;
  if (a->Word(kWordDying) == 1) {
    if (a->age > 4) a->step = kRelease;
    BlinkWhileDying(a);
  }
  if (IsPastNearEdge(a, 50.0f) || ((a->flags & kFlagOutsideActiveArea) != 0 && gWaveHold == 1)) a->step = kRelease;
}

// The helicopter's slot may since hold another actor, even another big
// helicopter: only the one it was made for carries it (a newcomer not yet set
// up still holds the serial of the one before).
void RideRotor(Actor* r) {
  const Actor* owner = r->Word(kWordOwner);
  if (!IsLiveOfType(owner, &BigHelicopterType) || owner->step == kSetUp ||
      owner->Word(kWordSerial) != r->Word(kWordRotorSerial) || owner->hitPoints == 0) {
    r->step = kRotorRelease;
    return;
  }
  r->position = owner->position;
  r->rotation.y += 20.0f;
}

}  // namespace

void UpdateBigHelicopter() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kSetUp:
      SetUpBigHelicopter(a);
      break;
    case kFlight:
      FlyBigHelicopter(a);
      break;
    case kRelease:
      DetachShadow(a);
      a->state = kActorRelease;
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}

void UpdateBigHelicopterRotor() {
  Actor* r = gCurrentActor;
  switch (r->step) {
    case kRotorSetUp:
      r->scale.x = 1.3f;
      r->scale.z = 1.3f;
      r->step = kRotorRide;
      [[fallthrough]];
    case kRotorRide:
      RideRotor(r);
      break;
    case kRotorRelease:
      r->state = kActorRelease;
      break;
    default:
      ReportUnknownStep(r);
      break;
  }
}

void ResetBigHelicopters() { gBigHelicopterSerial = 0; }
