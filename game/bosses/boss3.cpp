// The last boss and its turret mounts. The body never turns: it flies along a
// heading steered like the stage-1 boss's, and the turrets ride on mounts at
// its tail, aiming at the fighter and launching a beam when ordered.
#include "game/bosses/boss3.h"

#include "engine/audio/sound.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "engine/system/settings_values.h"
#include "game/actor_types.h"
#include "game/bosses/boss123_kit.h"
#include "game/camera_rig.h"
#include "game/collision.h"
#include "game/effects/attached_effects.h"
#include "game/enemies/bullets.h"
#include "game/enemies/lasers.h"
#include "game/enemies/steering.h"
#include "game/play_scene.h"
#include "game/stage_script.h"

using namespace boss_words;
using namespace heavy_words;
using namespace last_boss_words;

// The flight state lives outside the actor, so two last bosses alive at once would share it. SetUp
// resets all five values.
Vec3 gBoss3Heading;
Vec3 gBoss3HeadingRate;
float gBoss3ChargeSpeedRamp = 0.0f;
float gBoss3TargetDistance = 0.0f;
int32_t gBoss3BlastCount = 0;

namespace {

// After set-up and approach the boss alternates between holding and either a charge or an attack.
// The stage report leads from holding to the escape and the release; 0 hit points lead through the
// sinking and the final blasts to the same release. The turrets watch for kRelease on their owner.
enum Boss3Step {
  kSetUp = 0,
  kApproach = 1,
  kHold = 2,
  kCharge = 3,
  kAttack = 4,
  kEscape = 5,
  kSinking = 6,
  kFinalBlasts = 7,
  kRelease = 8,
};

// The order matters: NextPattern moves on by adding one, and the later patterns are the ones held
// back until the boss is weaker.
enum Pattern { kMissiles = 0, kBulletFans = 1, kBoltPairs = 2, kTurretLasers = 3 };

constexpr int kSoundJet = 11;
constexpr int kLastBossSong = 25;
constexpr int kLastBossMidiSong = 31;
constexpr int kMusicSettingLastBoss = 4;
constexpr int32_t kScore = 2400000;
// The x offset is mirrored: turret 1 rides on the positive side and turret 2 on the negative. The
// bullet fans start from the same two points.
constexpr float kTurretMountX = 8.455f;
constexpr float kTurretMountZ = 53.406f;

const HeavyBoss kBoss3 = {&gBoss3Heading,
                          &gBoss3HeadingRate,
                          &gBoss3TargetDistance,
                          &gBoss3BlastCount,
                          kHold,
                          kSinking,
                          kFinalBlasts,
                          kRelease,
                          {35.0f, 30.0f, 12, 3, 1.0f, 4, 0.7f, 0},
                          70,
                          220};

// The four engine exhausts are kept in kWordExhausts (words 82 to 85).

struct Exhaust {
  Vec3 offset;
  float size;
};
// Two pairs mirrored in x, the inner ones larger. The index matches that of kWordExhausts, where
// each emitter is kept for the release.
constexpr Exhaust kExhaustMounts[4] = {
    {{-23.403f, -4.333f, 44.257f}, 10.0f},
    {{-44.849f, -5.293f, 38.37f}, 7.0f},
    {{23.403f, -4.333f, 44.257f}, 10.0f},
    {{44.849f, -5.293f, 38.37f}, 7.0f},
};

struct Launcher {
  Vec3 offset;
  Vec3 direction;
};
// Three mirrored pairs, each 20 further out and 15 further back than the last. The x direction has
// the opposite sign to the x offset.
constexpr Launcher kMissilePorts[6] = {
    {{-40.0f, -25.0f, 0.0f}, {2.0f, 0.5f, 0.0f}},  {{40.0f, -25.0f, 0.0f}, {-2.0f, 0.5f, 0.0f}},
    {{-60.0f, -25.0f, 15.0f}, {2.0f, 0.5f, 0.0f}}, {{60.0f, -25.0f, 15.0f}, {-2.0f, 0.5f, 0.0f}},
    {{-80.0f, -25.0f, 30.0f}, {2.0f, 0.5f, 0.0f}}, {{80.0f, -25.0f, 30.0f}, {-2.0f, 0.5f, 0.0f}},
};

// The stored pointer may outlive its turret, so both the type and the parent are checked before an
// order is written into that slot.
bool OwnsTurret(const Actor* boss, const Actor* turret) {
  return IsLiveOfType(turret, &Boss3TurretType) && turret->Word(kWordTurretParent) == boss;
}

// Each caller passes a factor ten times the cruise thrust, so the thrust runs smoothly through
// distance 100. With 0.16 and 1.6, distance 50 gives 0.08 and 100 gives 0.16.
void SteerAhead(Actor* a, float k, float cruise, float factor) {
  const Vec3 target = BossPointAhead(k);
  RetargetHeavy(kBoss3, a, target, a->Word(kWordTurnStep));
  gBoss3TargetDistance = DistanceActorToPoint(a, &target);
  a->Word(kWordThrust) = ThrustForDistance(gBoss3TargetDistance, cruise, factor);
}

void SetUp(Actor* a) {
  gBoss3ChargeSpeedRamp = 0.0f;
  gBoss3TargetDistance = 0.0f;
  gBoss3BlastCount = 0;
  // Raised at set-up already and taken back only when the boss escapes in Hold, so destroying it
  // needs no further write here.
  gLastBossDown = 1;
  a->flags |= kFlagHidden;
  a->hitPoints = -1;
  a->flags |= kFlagNoDamageTint;
  a->boxMax *= 0.8f;
  a->boxMin *= 0.8f;
  a->Word(kWordDying) = 0;
  a->Word(kWordThrust) = 0.0f;
  a->Word(kWordPushed) = 0;
  a->Word(kWordTurnStep) = 0.5f;
  a->Word(kWordScore) = kScore;
  a->Word(kWordMultiplier) = 1;
  a->Word(kWordPattern) = 0;
  // Heading 180 makes the forward direction (0, 0, 1), against the boss's flight during the
  // approach. Approach moves the position directly and leaves the heading alone, so this value
  // still stands when Hold begins.
  gBoss3Heading = {0.0f, 180.0f, 0.0f};
  gBoss3HeadingRate = {};
  for (const RefWord& w : kWordExhausts) a->Word(w) = nullptr;
  a->Word(kWordSmoke) = nullptr;
  a->position.y = 110.0f;
  a->position.z = gPlayfieldCorners[2].z + 300.0f;
  const RefWord turretWords[2] = {kWordTurret1, kWordTurret2};
  for (int i = 0; i < 2; ++i) {
    a->Word(turretWords[i]) = nullptr;
    Actor* t = SpawnActor(&Boss3TurretType, a->position.x, a->position.y, a->position.z, nullptr, a);
    // A turret that could not be spawned leaves its word null, and the boss fights on without it.
    if (t == nullptr) continue;
    t->Word(kWordTurretParent) = a;
    t->Word(kWordTurretIndex) = i + 1;
    a->Word(turretWords[i]) = t;
  }
  AttachHeavyShadow(a);
  a->Word(kWordCountdown) = 120;
  a->Word(kWordPreviousStep) = 0;
  a->step = kApproach;
  a->Word(kWordToggle) = 0;
  gWaveHold = 1;
}

// A fly-past before the fight: the boss crosses toward negative z with its hit points at -1. Once
// it is 1000 beyond the far edge, it jumps to its fighting position and holds. The height of 110
// from set-up is kept until that jump.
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
  if (a->position.z > farZ && a->age % 30 == 0) PlaySoundEffect(kSoundJet);
  a->position += gScrollDelta;
  a->position.z -= 3.0f;
  // The toggle word serves here as a mark that the music has started. Hold clears it again before
  // an attack uses it to alternate sides.
  if (a->Word(kWordToggle) == 0 && a->position.z < farZ - 500.0f) {
    a->Word(kWordToggle) = 1;
    PlayBossMusic(gMusicChoice[kMusicSettingLastBoss], kLastBossMidiSong, kLastBossSong);
  }
  if (a->position.z < farZ - 1000.0f) {
    // The entry point lies 225 ahead of the rig, and the boss goes 100 further along z at the
    // fixed height. Without a rig that gives (0, 60, -325).
    GetBoss3EntryPoint(&a->position);
    a->position.z -= 100.0f;
    a->position.y = 60.0f;
    // From here the boss has its full strength, so the smoke and sinking tests in FinishHeavyTurn
    // begin to count.
    a->hitPoints = a->type->hitPoints;
    a->flags &= ~static_cast<uint32_t>(kFlagNoDamageTint);
    OpenBossGauge(a);
    a->Word(kWordPreviousStep) = 1;
    a->step = kHold;
  }
}

// The attack after `pattern`: the set grows as the hit points fall.
int32_t NextPattern(int32_t pattern, int32_t hitPoints, int32_t full) {
  // With 1000 hit points at full strength, 600 left lets pattern 1 go on to 2, since 600 is not
  // above 750, but turns 3 back to 0, since 600 is above 500. The word starts at 0, so the first
  // attack of a fight is pattern 1.
  pattern += 1;
  const float hp = static_cast<float>(hitPoints);
  if (pattern == 2 && hp > 0.75f * static_cast<float>(full)) pattern = 0;
  if (pattern == 3 && hp > 0.5f * static_cast<float>(full)) pattern = 0;
  if (pattern == 4) pattern = 0;
  return pattern;
}

// The report is checked before the countdown, so no new attack starts once the stage is over.
// StartHeavyLeaving clears the score, which keeps FinishHeavyTurn from pulling the boss out of the
// escape and back to this step.
void Hold(Actor* a) {
  a->flags &= ~static_cast<uint32_t>(kFlagHidden);
  if (NextRandom() % 2 == 0) SteerAhead(a, 100.0f, 0.16f, 1.6f);
  FlyHeavy(kBoss3, a);
  if (gStageState == kStageReport) {
    StartHeavyLeaving(a);
    a->Word(kWordCountdown) = 1200;
    a->Word(kWordPreviousStep) = kHold;
    a->step = kEscape;
    gLastBossDown = 0;
    return;
  }
  if (a->Word(kWordCountdown) != 0) return;
  // One time in four the boss charges instead of attacking. The pattern word is left alone, so the
  // sequence resumes where it stopped.
  if (NextRandom() % 4 == 0) {
    a->Word(kWordCountdown) = 60;
    a->Word(kWordPreviousStep) = kHold;
    a->step = kCharge;
    gBoss3ChargeSpeedRamp = 0.0f;
    return;
  }
  const int32_t pattern = NextPattern(a->Word(kWordPattern), a->hitPoints, a->type->hitPoints);
  a->Word(kWordPattern) = pattern;
  // For non-negative random numbers an attack lasts 240 to 419 frames, or 240 to 599 with the
  // turret beams.
  a->Word(kWordCountdown) = pattern == kTurretLasers ? NextRandom() % 360 + 240 : NextRandom() % 180 + 240;
  // With the toggle and the timer both at 0, a turret attack gives its first order at once, and to
  // turret 1.
  a->Word(kWordToggle) = 0;
  a->Word(kWordOrderTimer) = 0;
  a->Word(kWordPreviousStep) = kHold;
  a->step = kAttack;
}

void Charge(Actor* a) {
  a->flags &= ~static_cast<uint32_t>(kFlagHidden);
  const Actor* fighter = LiveFighter();
  if (fighter != nullptr) gBoss3TargetDistance = DistanceBetweenActors(a, fighter);
  // The charge lasts 60 frames, so the ramp climbs to about 0.6 and the thrust to about 0.24. The
  // cap would matter only with a countdown above 100.
  gBoss3ChargeSpeedRamp += 0.01f;
  if (gBoss3ChargeSpeedRamp > 1.0f) gBoss3ChargeSpeedRamp = 1.0f;
  a->Word(kWordThrust) = gBoss3ChargeSpeedRamp * 0.4f;
  // The rig's third row taken as a point: near the world origin, where the
  // stage began, so the boss turns back along the course.
  if (a->age % 4 == 0) RetargetHeavy(kBoss3, a, RigBackward(), 4.0f * a->Word(kWordTurnStep));
  FlyHeavy(kBoss3, a);
  if (a->Word(kWordCountdown) == 0) {
    a->Word(kWordCountdown) = 120;
    a->Word(kWordPreviousStep) = kCharge;
    a->step = kHold;
  }
}

void FireMissileVolley(Actor* a) {
  const Vec3 p = a->position;
  const Vec3 r = a->rotation;
  // The offsets are added along the world axes without the boss's rotation, which fits a body that
  // never turns.
  for (const Launcher& l : kMissilePorts) {
    FireMissile(1, p.x + l.offset.x, p.y + l.offset.y, p.z + l.offset.z, a, 2.5f, 0.08f, l.direction.x, l.direction.y,
                l.direction.z, r.x, r.y + 180.0f, r.z);
  }
}

// The timer is set and reduced in the same call, so orders come 60 frames apart and each turret
// gets one every 120. The side changes even when the turret is gone, so the other keeps its
// rhythm.
void OrderTurret(Actor* a) {
  if (a->Word(kWordOrderTimer) == 0) {
    a->Word(kWordToggle) = 1 - a->Word(kWordToggle);
    Actor* t = a->Word(a->Word(kWordToggle) == 1 ? kWordTurret1 : kWordTurret2);
    if (OwnsTurret(a, t)) t->Word(kWordTurretFireState) = 1;
    a->Word(kWordOrderTimer) = 60;
  }
  if (a->Word(kWordOrderTimer) > 0) a->Word(kWordOrderTimer) -= 1;
}

void FirePattern(Actor* a, int32_t pattern) {
  const Vec3 p = a->position;
  switch (pattern) {
    case kMissiles:
      if (a->age % 30 == 0) FireMissileVolley(a);
      break;
    // Every 5 frames one mount fires three bullets, with x directions of 0, -1 and 1. The sides
    // alternate, so each mount fires every 10 frames.
    case kBulletFans:
      if (a->age % 5 == 0) {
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
    default:
      OrderTurret(a);
      break;
  }
}

// Missiles and bullet fans go with the faster flight, bolts and turret beams with the slower one.
// The pattern also fires on the frame the countdown ends, before the step changes.
void Attack(Actor* a) {
  a->flags &= ~static_cast<uint32_t>(kFlagHidden);
  const int32_t pattern = a->Word(kWordPattern);
  FirePattern(a, pattern);
  const bool fast = pattern == kMissiles || pattern == kBulletFans;
  const float cruise = fast ? 0.28f : 0.08f;
  const float factor = fast ? 2.8f : 0.8f;
  const Actor* fighter = LiveFighter();
  if (NextRandom() % 2 == 0) {
    SteerAhead(a, 100.0f, cruise, factor);
  } else if (fighter != nullptr) {
    gBoss3TargetDistance = DistanceActorToPoint(a, &fighter->position);
    a->Word(kWordThrust) = ThrustForDistance(gBoss3TargetDistance, cruise, factor);
  }
  FlyHeavy(kBoss3, a);
  if (a->Word(kWordCountdown) == 0) {
    a->Word(kWordCountdown) = 120;
    a->Word(kWordPreviousStep) = kAttack;
    a->step = kHold;
  }
}

void Escape(Actor* a) {
  a->flags &= ~static_cast<uint32_t>(kFlagHidden);
  if (NextRandom() % 2 == 0) {
    // The target moves with the rig and stays 1000 ahead of it. The thrust is constant, so the
    // boss does not slow down near the point.
    RetargetHeavy(kBoss3, a, BossPointAhead(1000.0f), a->Word(kWordTurnStep));
    a->Word(kWordThrust) = 0.08f;
  }
  FlyHeavy(kBoss3, a);
  if (a->Word(kWordCountdown) == 0) a->step = kRelease;
}

// After an escape the stage is already at its report, and the state test leaves that alone. The
// step remains kRelease, which tells the turrets to go as well.
void Release(Actor* a) {
  ReleaseHeavyAttachments(a, kWordExhausts, 4);
  a->state = kActorRelease;
  if (gStageState == kStagePlaying) gStageState = kStageEnding;
}

// This runs behind every step, so it has the last word on the step. The hit points are -1 during
// the approach, so the stage flag waits for a real defeat.
void Tail(Actor* a) {
  FinishHeavyTurn(kBoss3, a);
  if (a->hitPoints == 0) gStageBossDown = 1;
}

// ---------------------------------------------------------------- turrets

void SetUpTurret(Actor* t) {
  t->flags |= kFlagHidden;
  t->hitPoints = -1;
  t->rotation.y = 180.0f;
  t->scale = {1.0f, 1.0f, 1.0f};
  t->Word(kWordTurretAimStep) = 0.05f;
  t->step = 1;
}

// Fire state 1 is an order from the boss and becomes 2 in the same frame, even if no beam could be
// spawned, so one order never gives two beams. State 3 is not set here; while it lasts, the turret
// gets no new aim and its spin dies away.
void RideTurret(Actor* t) {
  Actor* owner = t->Word(kWordTurretParent);
  const bool present = IsLiveOfType(owner, &Boss3Type);
  t->drawModeSource = present ? owner : nullptr;
  // The owner is checked each frame because its slot may be freed or reused. Either way the mount
  // goes to step 2 and is released on its next turn.
  if (!present || owner->step == kRelease) {
    t->step = 2;
    return;
  }
  const float side = t->Word(kWordTurretIndex) == 1 ? 1.0f : -1.0f;
  // The offset is turned by the owner's matrix without its translation, so the owner's position is
  // added separately.
  t->position = owner->position + Vec3TransformNormal({side * kTurretMountX, 0.0f, kTurretMountZ}, owner->world);
  if (t->Word(kWordTurretFireState) == 1) {
    Actor* beam = SpawnActor(&LastBossLaserBeamType, t->position.x, t->position.y, t->position.z, nullptr, t);
    if (beam != nullptr) {
      beam->SetVec(laser_words::kWordMuzzle, {side * 15.0f, 0.0f, -184.0f});
      beam->Word(laser_words::kWordTurret) = t;
    }
    t->Word(kWordTurretFireState) = 2;
  }
  const Actor* fighter = LiveFighter();
  if (t->Word(kWordTurretFireState) != 3 && fighter != nullptr) {
    // The aim changes the spin, not the rotation, so the turret swings toward the fighter
    // gradually. The signs match those in RetargetHeavy.
    const int turn = SteerTowardPoint(t, fighter->position);
    if (turn < 0) {
      t->spin.y += t->Word(kWordTurretAimStep);
    } else if (turn > 0) {
      t->spin.y -= t->Word(kWordTurretAimStep);
    }
  }
  t->velocity *= gMotionDamping;
  t->spin *= gMotionDamping;
}

}  // namespace

void GetBoss3EntryPoint(Vec3* out) { *out = BossEntryPoint(225.0f); }

// A step chosen by a handler or by Tail runs on the next turn. In the sinking, SettleHeavy follows
// SinkHeavy so that the ground test sees this frame's scrolled position.
void UpdateBoss3() {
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
      Escape(a);
      break;
    case kSinking:
      SinkHeavy(kBoss3, a);
      SettleHeavy(kBoss3, a);
      break;
    case kFinalBlasts:
      BlastHeavy(kBoss3, a);
      break;
    case kRelease:
      Release(a);
      break;
    default:
      break;
  }
  Tail(a);
}

// Set-up falls through to the ride, so a new mount takes its place on the boss in its first turn.
// Any step past 1 releases it.
void UpdateBoss3Turret() {
  Actor* t = gCurrentActor;
  switch (t->step) {
    case 0:
      SetUpTurret(t);
      [[fallthrough]];
    case 1:
      RideTurret(t);
      break;
    default:
      t->state = kActorRelease;
      break;
  }
}
