// The last boss and its turret mounts. The body never turns: it flies along a
// heading steered like the stage-1 boss's, and the turrets ride on mounts at
// its tail, aiming at the fighter and launching a beam when ordered.
#include "game/bosses/last_boss.h"

#include "engine/audio/sound.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "engine/system/settings_values.h"
#include "game/actor_types.h"
#include "game/bosses/boss_body.h"
#include "game/bosses/heavy_boss.h"
#include "game/bosses/stage_boss.h"
#include "game/camera_rig.h"
#include "game/collision.h"
#include "game/effects/attached_effects.h"
#include "game/enemies/bullets.h"
#include "game/enemies/enemy_kit.h"
#include "game/enemies/enemy_parts.h"
#include "game/enemies/lasers.h"
#include "game/enemies/steering.h"
#include "game/play_scene.h"
#include "game/stage_script.h"

using namespace boss_words;
using namespace heavy_words;
using namespace last_boss_words;

namespace {

// The numbers are the order in which NextPattern walks the attacks, and Attack casts the stored
// word back to this type, so reordering them changes which attacks open up later.
enum Pattern : uint8_t { kMissiles = 0, kBulletFans = 1, kBoltPairs = 2, kTurretLasers = 3 };

constexpr int32_t kScore = 2400000;
// Both mounts share these offsets, with x mirrored for the second; the bullet fans also start from
// them.
constexpr float kTurretMountX = 8.455f;
constexpr float kTurretMountZ = 53.406f;

// What the boss keeps from frame to frame beside its work words; the set-up
// and the stage set-up start it anew.
HeavyState gLastBoss;

// The four engine exhausts are kept in kWordExhausts (words 82 to 85); the
// release stops them and the smoke.
constexpr RefWord kAttachments[] = {kWordExhausts[0], kWordExhausts[1], kWordExhausts[2], kWordExhausts[3], kWordSmoke};

// Its sinking blasts are larger than the stage-1 boss's, and each of its final
// blasts throws 220 pieces to the stage-1 boss's 200.
const HeavyBoss kLastBoss = {.state = &gLastBoss,
                             .hold = kHold,
                             .sink = kSinking,
                             .blasts = kFinalBlasts,
                             .release = kRelease,
                             .sinkBlast = {.size = 35.0f,
                                           .rise = 30.0f,
                                           .fireCount = 12,
                                           .fragmentCount = 3,
                                           .particleScale = 1.0f,
                                           .perFrame = 4,
                                           .smokeFraction = 0.7f,
                                           .flashVariant = 0},
                             .sinkDebris = 70,
                             .finalBlasts = HeavyFinalBlasts(220),
                             .attachments = kAttachments};

struct Exhaust {
  Vec3 offset;
  float size;
};
constexpr Exhaust kExhaustMounts[4] = {
    {.offset = {-23.403f, -4.333f, 44.257f}, .size = 10.0f},
    {.offset = {-44.849f, -5.293f, 38.37f}, .size = 7.0f},
    {.offset = {23.403f, -4.333f, 44.257f}, .size = 10.0f},
    {.offset = {44.849f, -5.293f, 38.37f}, .size = 7.0f},
};

struct Launcher {
  Vec3 offset;
  Vec3 direction;
};
// Mirrored pairs, left then right, each firing inward across the body. FireMissileVolley adds the
// offsets to the position unrotated.
constexpr Launcher kMissilePorts[6] = {
    {.offset = {-40.0f, -25.0f, 0.0f}, .direction = {2.0f, 0.5f, 0.0f}},
    {.offset = {40.0f, -25.0f, 0.0f}, .direction = {-2.0f, 0.5f, 0.0f}},
    {.offset = {-60.0f, -25.0f, 15.0f}, .direction = {2.0f, 0.5f, 0.0f}},
    {.offset = {60.0f, -25.0f, 15.0f}, .direction = {-2.0f, 0.5f, 0.0f}},
    {.offset = {-80.0f, -25.0f, 30.0f}, .direction = {2.0f, 0.5f, 0.0f}},
    {.offset = {80.0f, -25.0f, 30.0f}, .direction = {-2.0f, 0.5f, 0.0f}},
};

bool OwnsTurret(const Actor* boss, const Actor* turret) {
  // The liveness and type test comes first, so the parent word is read only from a live mount.
  return IsLiveOfType(turret, &LastBossTurretType) && turret->Word(kWordTurretParent) == boss;
}

void SetUp(Actor* a) {
  // BeginHeavySetUp touches only the actor, so heading, ramp and blast count from an earlier fight
  // have to be cleared separately.
  ResetLastBoss();
  // Raised at the set-up, while the boss is still at full strength, and lowered again in Hold if
  // the boss escapes.
  gLastBossDown = 1;
  BeginHeavySetUp(a, kScore);
  a->Word(kWordPattern) = 0;
  // This word serves three steps in turn: in the approach it marks the music as started, in the
  // bullet fans it picks the side, and in the turret attack it picks the mount. Each use relies on
  // it being 0 at the start.
  a->Word(kWordToggle) = 0;
  a->position.y = 110.0f;
  a->position.z = gPlayfieldCorners[2].z + 300.0f;
  const RefWord turretWords[2] = {kWordTurret1, kWordTurret2};
  for (int i = 0; i < 2; ++i) {
    // Cleared before the spawn, so a mount that could not be made stays null and OrderTurret
    // passes over it.
    a->Word(turretWords[i]) = nullptr;
    Actor* t = SpawnActor(&LastBossTurretType, a->position.x, a->position.y, a->position.z, nullptr, a);
    if (t == nullptr) continue;
    t->Word(kWordTurretParent) = a;
    // The index counts from 1: RideTurret puts mount 1 on the positive x side and any other on the
    // negative.
    t->Word(kWordTurretIndex) = i + 1;
    a->Word(turretWords[i]) = t;
  }
  FinishHeavySetUp(a, kApproach);
}

void Approach(Actor* a) {
  a->flags &= ~static_cast<uint32_t>(kFlagHidden);
  if (a->Word(kWordExhausts[0]) == nullptr) {
    for (int i = 0; i < 4; ++i) {
      const Exhaust& e = kExhaustMounts[i];
      a->Word(kWordExhausts[i]) =
          SpawnExhaustEmitter(a, e.offset.x, e.offset.y, e.offset.z, e.size, 0.1f, 0.0f, 0.0f, 2.5f);
    }
  }
  const float farZ = gPlayfieldCorners[0].z;
  // The jet is heard only until the boss passes the far edge.
  if (a->position.z > farZ && a->age % 30 == 0) PlaySoundEffect(kSoundJet02);
  a->position += gScrollDelta;
  a->position.z -= 3.0f;
  // The approach goes on for another 500 units after this, so without the mark the music would be
  // started again on each of those frames.
  if (a->Word(kWordToggle) == 0 && a->position.z < farZ - 500.0f) {
    a->Word(kWordToggle) = 1;
    PlayLastBossMusic();
  }
  if (a->position.z < farZ - 1000.0f) {
    // The boss is 1000 beyond the far edge when it is moved to where the fight begins, 100 further
    // along -z than the entry point and at height 60.
    GetLastBossEntryPoint(&a->position);
    a->position.z -= 100.0f;
    a->position.y = 60.0f;
    StartBossFight(a);
    // MoveHeavyOn leaves the countdown as it is, so the hold gets no fresh wait; it may choose its
    // first action as soon as the 120 frames from the set-up have run out.
    MoveHeavyOn(a, kHold);
  }
}

// The attack after `pattern`: the set grows as the hit points fall.
int32_t NextPattern(int32_t pattern, int32_t hitPoints, int32_t full) {
  pattern += 1;
  const float hp = static_cast<float>(hitPoints);
  // With 1000 full hit points, the attacks run 0, 1, 0 above 750, then 0, 1, 2, 0 down to just
  // over 500, and 0, 1, 2, 3, 0 from 500 on. The set-up stores 0 and this adds 1 first, so the
  // opening attack is the bullet fans.
  if (pattern == 2 && hp > 0.75f * static_cast<float>(full)) pattern = 0;
  if (pattern == 3 && hp > 0.5f * static_cast<float>(full)) pattern = 0;
  if (pattern == 4) pattern = 0;
  return pattern;
}

void Hold(Actor* a) {
  a->flags &= ~static_cast<uint32_t>(kFlagHidden);
  if (NextRandom() % 2 == 0) SteerHeavyAhead(kLastBoss, a, 100.0f, 0.16f, 1.6f);
  FlyHeavy(kLastBoss, a);
  // Tested before the countdown, so the 120 frames that FinishHeavyTurn sets when it sends the
  // boss here in the report are not waited out.
  if (gStageState == kStageReport) {
    StartHeavyLeaving(a);
    MoveHeavyTo(a, kEscape, 1200);
    gLastBossDown = 0;
    return;
  }
  if (a->Word(kWordCountdown) != 0) return;
  // One decision in four is a charge, which leaves the pattern word alone, so the attacks later
  // resume where they left off.
  if (NextRandom() % 4 == 0) {
    MoveHeavyTo(a, kCharge, 60);
    // RampHeavyCharge only adds to the ramp, so without this a second charge would start at the
    // speed the last one reached.
    gLastBoss.chargeSpeedRamp = 0.0f;
    return;
  }
  const int32_t pattern = NextPattern(a->Word(kWordPattern), a->hitPoints, a->type->hitPoints);
  a->Word(kWordPattern) = pattern;
  // With the toggle and the order timer at 0, the first frame of a turret attack flips to 1 and
  // orders turret 1 at once.
  a->Word(kWordToggle) = 0;
  a->Word(kWordOrderTimer) = 0;
  // The turret attack gets 240 to 599 frames, the others 240 to 419.
  MoveHeavyTo(a, kAttack, pattern == kTurretLasers ? NextRandom() % 360 + 240 : NextRandom() % 180 + 240);
}

void Charge(Actor* a) {
  // The countdown of 60 ends the charge before the ramp is full: after 60 frames it stands at 0.6,
  // a thrust of 0.24 out of 0.4.
  RampHeavyCharge(kLastBoss, a, 0.4f);
  // The rig's third row taken as a point: near the world origin, where the
  // stage began, so the boss turns back along the course.
  if (a->age % 4 == 0) SteerHeavy(kLastBoss, a, RigBackward(), 4.0f * a->Word(kWordTurnStep));
  FlyHeavy(kLastBoss, a);
  HoldWhenCountedDown(kLastBoss, a);
}

void FireMissileVolley(Actor* a) {
  const Vec3 p = a->position;
  const Vec3 r = a->rotation;
  for (const Launcher& l : kMissilePorts) {
    FireMissile(kMissileHeavy, p.x + l.offset.x, p.y + l.offset.y, p.z + l.offset.z, a, 2.5f, 0.08f, l.direction.x,
                l.direction.y, l.direction.z, r.x, r.y + 180.0f, r.z);
  }
}

void OrderTurret(Actor* a) {
  // An order sets the timer to 60 and the same call takes it to 59, so orders fall 60 calls apart
  // and each mount's turn comes every 120. The toggle flips even when a mount is gone, so the
  // other keeps its rhythm.
  if (a->Word(kWordOrderTimer) == 0) {
    a->Word(kWordToggle) = 1 - a->Word(kWordToggle);
    Actor* t = a->Word(a->Word(kWordToggle) == 1 ? kWordTurret1 : kWordTurret2);
    if (OwnsTurret(a, t)) t->Word(kWordTurretFireState) = kTurretArmed;
    a->Word(kWordOrderTimer) = 60;
  }
  if (a->Word(kWordOrderTimer) > 0) a->Word(kWordOrderTimer) -= 1;
}

void FirePattern(Actor* a, Pattern pattern) {
  const Vec3 p = a->position;
  switch (pattern) {
    case kMissiles:
      if (a->age % 30 == 0) FireMissileVolley(a);
      break;
    case kBulletFans:
      if (a->age % 5 == 0) {
        // The side changes with each fan, so each muzzle fires every 10 frames: one bullet
        // straight and one to either side.
        a->Word(kWordToggle) = 1 - a->Word(kWordToggle);
        const float x = a->Word(kWordToggle) == 1 ? p.x + kTurretMountX : p.x - kTurretMountX;
        FireBullet(x, p.y, p.z + kTurretMountZ, a, 4.0f, 0.0f, 0.0f, 2.0f);
        FireBullet(x, p.y, p.z + kTurretMountZ, a, 4.0f, -1.0f, 0.0f, 2.0f);
        FireBullet(x, p.y, p.z + kTurretMountZ, a, 4.0f, 1.0f, 0.0f, 2.0f);
      }
      break;
    case kBoltPairs:
      if (a->age % 20 == 0) {
        FireLaserBolt(a, a, -60.0f, -40.0f, -30.0f, 4.0f, 0.02f, -2.0f, 0.0f, 2.0f, 30);
        FireLaserBolt(a, a, 60.0f, -40.0f, -30.0f, 4.0f, 0.02f, 2.0f, 0.0f, 2.0f, 30);
      }
      break;
    case kTurretLasers:
      OrderTurret(a);
      break;
  }
}

void Attack(Actor* a) {
  a->flags &= ~static_cast<uint32_t>(kFlagHidden);
  // The cast holds because NextPattern returns only 0 to 3.
  const auto pattern = static_cast<Pattern>(a->Word(kWordPattern));
  FirePattern(a, pattern);
  // The missile and bullet-fan attacks are flown faster than the bolt and
  // turret ones.
  const bool fast = pattern == kMissiles || pattern == kBulletFans;
  // Both pairs keep the factor at ten times the cruise, so the thrust falls off smoothly from
  // distance 100: at 25 it is 0.07 for the fast attacks and 0.02 for the slow ones.
  CloseInHeavy(kLastBoss, a, fast ? 0.28f : 0.08f, fast ? 2.8f : 0.8f);
}

void Release(Actor* a) {
  ReleaseHeavy(kLastBoss, a);
  FinishStageBoss(a, true);
}

void Tail(Actor* a) {
  FinishHeavyTurn(kLastBoss, a);
  // Runs after every step, but an escaping boss still has hit points and so does not raise the
  // flag.
  if (a->hitPoints == 0) gStageBossDown = 1;
}

void Sink(Actor* a) {
  SinkHeavy(kLastBoss, a);
  // The descent comes after the flight because it may end the step, moving the boss on to the
  // final blasts.
  SettleHeavy(kLastBoss, a);
}

// ---------------------------------------------------------------- turrets

// The mount is never drawn and cannot be hurt.
void SetUpTurret(Actor* t) {
  t->flags |= kFlagHidden;
  // A count of -1 also makes RamEnemies pass the mount over, as it wants more than 0.
  t->hitPoints = -1;
}

void RideTurret(Actor* t, Actor* owner) {
  const float side = t->Word(kWordTurretIndex) == 1 ? 1.0f : -1.0f;
  // The boss's matrix turns the offset without adding its translation, which the position
  // supplies. Working it out anew each frame keeps the mount from drifting off the body.
  t->position = owner->position + Vec3TransformNormal({side * kTurretMountX, 0.0f, kTurretMountZ}, owner->world);
  if (t->Word(kWordTurretFireState) == kTurretArmed) {
    Actor* beam = SpawnActor(&LastBossLaserBeamType, t->position.x, t->position.y, t->position.z, nullptr, t);
    if (beam != nullptr) {
      beam->SetVec(laser_words::kWordMuzzle, {side * 15.0f, 0.0f, -184.0f});
      beam->Word(laser_words::kWordTurret) = t;
    }
    // Set even when no beam could be spawned, so a failed order lapses and the mount waits for the
    // next one instead of trying every frame.
    t->Word(kWordTurretFireState) = kTurretBeamLaunched;
  }
  const Actor* fighter = FindFighter(kLiveFighter);
  // While the beam is held the mount stops aiming; in the other states it turns toward the fighter
  // by its aim step.
  if (t->Word(kWordTurretFireState) != kTurretBeamHolding && fighter != nullptr) {
    TurnBossNose(t, SteerTowardPoint(t, fighter->position), t->Word(kWordTurretAimStep));
  }
  t->velocity *= gMotionDamping;
  t->spin *= gMotionDamping;
}

constexpr BossTurret kTurret = {
    .carrier = &LastBossType, .carrierRelease = kRelease, .setUp = SetUpTurret, .ride = RideTurret};

}  // namespace

void GetLastBossEntryPoint(Vec3* out) { *out = BossEntryPoint(225.0f); }

void UpdateLastBoss() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kSetUp:
      SetUp(a);
      break;
    case kApproach:
      Approach(a);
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
      LeaveHeavy(kLastBoss, a);
      break;
    case kSinking:
      Sink(a);
      break;
    case kFinalBlasts:
      RunHeavyFinalBlasts(kLastBoss, a);
      break;
    case kRelease:
      Release(a);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
  // The step may have changed in the switch, so the tail judges the new one. It also runs after
  // the set-up and the release.
  Tail(a);
}

void ResetLastBoss() { ResetHeavyState(&gLastBoss); }

void UpdateLastBossTurret() { UpdateBossTurret(kTurret); }
