// The first mid-boss. It enters on a curve laid out around the camera rig,
// keeps to the side of the playfield away from the fighter while its nose
// follows the fighter, and owns four exhaust emitters, a smoke emitter once
// damaged, and its shadow.
#include "game/bosses/mid_boss1.h"

#include <cmath>

#include "engine/audio/sound.h"
#include "engine/graphics/spline.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "game/actor.h"
#include "game/actor_types.h"
#include "game/bosses/boss_body.h"
#include "game/bosses/curve_boss.h"
#include "game/camera_rig.h"
#include "game/collision.h"
#include "game/effects/attached_effects.h"
#include "game/effects/sparks.h"
#include "game/enemies/bullets.h"
#include "game/enemies/enemy_kit.h"
#include "game/enemies/enemy_parts.h"
#include "game/enemies/steering.h"
#include "game/play_scene.h"
#include "game/scoring.h"
#include "game/stage_script.h"

using namespace boss_words;
using namespace mid_boss_words;
using namespace mid_boss1_words;

namespace {

// Age at which a surviving boss leaves the fight, tested at the end of a fight turn.
constexpr int kFightFrames = 1500;

// The entry curve: position relative to the rig with y above 60, then pitch,
// yaw and roll in degrees.
constexpr float kPathTimes[] = {0.0f, 60.0f, 90.0f, 120.0f, 150.0f, 180.0f};
// One row for each entry of kPathTimes, so both tables must keep the same length and order. The
// row for time 90 stands for x -55 and z -15 from the rig, a height of 80 (20 above 60) and a yaw
// of -60.
constexpr float kPathKeyTable[][kBossPathChannels] = {
    {25.0f, 80.0f, 150.0f, -12.0f, 0.0f, 40.0f},    {-15.0f, 40.0f, 15.0f, -9.0f, 0.0f, 0.0f},
    {-55.0f, 20.0f, -15.0f, -6.0f, -60.0f, -10.0f}, {-45.0f, 0.0f, -45.0f, -3.0f, -120.0f, -10.0f},
    {-15.0f, 0.0f, -40.0f, -1.5f, -160.0f, -5.0f},  {0.0f, 0.0f, -35.0f, 0.0f, -180.0f, 0.0f},
};
constexpr BossPathKeys kEntryPath = PathKeys(kPathTimes, kPathKeyTable);

struct Hardpoint {
  Vec3 offset;
  Vec3 direction;
};
// The order matters: a volley takes entries from the front, so the last two launch only when hit
// points are under 5000. The directions are in the boss's own space and not all of unit length;
// the second is about 1.41 long.
constexpr Hardpoint kHardpoints[6] = {
    {.offset = {-10.095f, 7.614f, 2.49f}, .direction = {1.0f, 0.0f, 0.0f}},
    {.offset = {-8.906f, 7.65f, -6.588f}, .direction = {1.0f, 0.0f, 1.0f}},
    {.offset = {8.906f, 7.65f, -6.588f}, .direction = {-1.0f, 0.0f, 1.0f}},
    {.offset = {10.095f, 7.614f, 2.49f}, .direction = {-1.0f, 0.0f, 0.0f}},
    {.offset = {-5.043f, 8.503f, -1.585f}, .direction = {0.5f, -1.0f, 0.5f}},
    {.offset = {5.043f, 8.503f, -1.585f}, .direction = {-0.5f, -1.0f, 0.5f}},
};

struct Exhaust {
  Vec3 offset;
  Vec3 velocity;
};
constexpr Exhaust kExhausts[4] = {
    {.offset = {6.085f, -5.041f, -16.681f}, .velocity = {1.5f, -0.2f, -1.5f}},
    {.offset = {-6.085f, -5.041f, -16.681f}, .velocity = {-1.5f, -0.2f, -1.5f}},
    {.offset = {10.51f, -5.734f, 17.517f}, .velocity = {1.5f, -0.2f, 1.5f}},
    {.offset = {-10.51f, -5.734f, 17.517f}, .velocity = {-1.5f, -0.2f, 1.5f}},
};

// The path lives here for the whole run, so a stage torn down while the boss
// is on screen leaves nothing behind.
SplinePath gMidBoss1PathStore;

void SetUpMidBoss1(Actor* a) {
  SetUpCurveBoss(a, 500000);
  SetUpBossFlight(a, 0.0375f, 0.1f, 0.2f);
  for (int i = 0; i < 4; ++i) {
    const Exhaust& e = kExhausts[i];
    a->Word(kWordExhausts[i]) = SpawnExhaustEmitter(a, e.offset.x, e.offset.y, e.offset.z, 6.0f, 0.2f, e.velocity.x,
                                                    e.velocity.y, e.velocity.z);
  }
  // The path needs its spline store before SetupMidBoss1Path loads the keys, because ResetMidBoss1
  // leaves it without one.
  gMidBoss1Path.spline = &gMidBoss1PathStore;
  SetupMidBoss1Path();
  StartBossEntry(a, kEntry);
}

// Carries the boss along the curve until the path time reaches its end. The step changes after
// this turn's movement, so the fight begins on the next turn.
void EnterMidBoss1(Actor* a) {
  FollowBossPath(&gMidBoss1Path, a);
  SoundBossJet(a, 50);
  if (gMidBoss1Path.time < gMidBoss1Path.end) return;
  HandOverBoss(a);
  a->step = kFight;
}

void ShowDamage(Actor* a) { ShowCurveBossDamage(a, 4000, 5000); }

// Shots leave before the boss steers and moves, and the nose step chosen after the move serves the
// next turn. The heading steers the travel, while the nose turns apart from it.
void FightMidBoss1(Actor* a) {
  ShowDamage(a);
  FireMidBoss1Weapons();
  const Vec3 rig = CameraRigPosition();
  const Vec3 player = FighterPosition(kFighterSlot);
  // The side comes from the sign of the fighter's world x, not from its place relative to the rig.
  // With the rig at x 0, z 100, a fighter at x -20, z 120 gives a target of x 60, z 185; one at x
  // 20, z 160 gives x -60, z 55.
  const Vec3 target = {player.x < 0.0f ? rig.x + 60.0f : rig.x - 60.0f, 60.0f,
                       player.z < rig.z + 55.0f ? rig.z + 85.0f : rig.z - 45.0f};
  SteerMidBossHeading(a, target);
  ApplyBossHeadingRate(a);
  if (a->age % 2 == 0) TurnBossNose(a, SteerTowardPoint(a, player), a->Word(kWordNoseStep));
  MoveMidBoss(a);
  const float d = DistanceToPlayer(a);
  // Distance is tested before alignment: a fighter 70 away and 10 to the side gets the fast nose
  // step of 0.4, not the 0.1 of the second case.
  if (d < 80.0f) {
    a->Word(kWordThrust) = 0.15f;
    a->Word(kWordNoseStep) = 0.4f;
  } else if (fabsf(a->position.x - player.x) < 30.0f) {
    a->Word(kWordThrust) = 0.1125f;
    a->Word(kWordNoseStep) = 0.1f;
  } else {
    a->Word(kWordThrust) = 0.0375f;
    a->Word(kWordNoseStep) = 0.1f;
  }
  CheckMidBoss1Death();
  // A true result ends the turn here, so the time limit can't start an escape on that turn.
  if (SettleMidBoss(a, kRelease)) return;
  if (a->age >= kFightFrames) StartMidBossEscape(a, rig.x, 50.0f, kEscape);
}

void EscapeMidBoss1(Actor* a) {
  ShowDamage(a);
  SoundBossJet(a, 50);
  const Vec3 escape = SteerMidBossEscape(a);
  const float step = 2.0f * a->Word(kWordNoseStep);
  // A result of 0 counts as positive, so the boss is turned one way or the other on each escape
  // turn.
  a->spin.y += SteerTowardPoint(a, escape) < 0 ? step : -step;
  ClimbBossAway(a);
  if (IsPastNearEdge(a, 50.0f)) a->step = kRelease;
}

void ReleaseMidBoss1(Actor* a) { ReleaseCurveBoss(a, &gMidBoss1Path, kMidBossAttachments); }

void FireMissileVolley(Actor* a) {
  // Exactly 5000 hit points still gives four missiles; 4999 gives six.
  const int count = a->hitPoints < 5000 ? 6 : 4;
  for (int i = 0; i < count; ++i) {
    const Vec3 launch = a->position + Vec3TransformNormal(kHardpoints[i].offset, a->world);
    const Vec3 dir = Vec3TransformNormal(kHardpoints[i].direction, a->world);
    FireMissile(kMissileLight, launch.x, launch.y, launch.z, a, 3.5f, 0.05f, dir.x, dir.y, dir.z, a->rotation.x,
                a->rotation.y, a->rotation.z);
  }
}

void FireBulletSpray(Actor* a) {
  const Vec3 muzzle = a->position + Vec3TransformNormal({0.0f, 0.0f, -29.0f}, a->world);
  for (int i = 0; i < 20; ++i) {
    // Draws of 0 to 200 become a sideways part of -1 to 1 against 2 forward, which keeps the shots
    // within about 26.6 degrees of the nose. A draw of 50 gives -0.5, about 14 degrees.
    const int spread = NextRandom() % 201;
    const Vec3 local = {static_cast<float>(spread) * 0.01f - 1.0f, 0.0f, -2.0f};
    const Vec3 dir = Vec3Normalize(Vec3TransformNormal(local, a->world));
    const int pace = NextRandom() % 20;
    FireBullet(muzzle.x, muzzle.y, muzzle.z, a, static_cast<float>(pace) * 0.1f + 2.0f, dir.x, dir.y, dir.z);
  }
}

}  // namespace

BossPath gMidBoss1Path;

void ResetMidBoss1() { gMidBoss1Path = {}; }

void SetupMidBoss1Path() { LoadBossPath(&gMidBoss1Path, kEntryPath); }

Actor* StepMidBoss1Path(Actor* boss) { return StepBossPath(&gMidBoss1Path, boss); }

void FireMidBoss1Weapons() { FireMidBossWeapons(gCurrentActor, FireMissileVolley, FireBulletSpray); }

void CheckMidBoss1Death() {
  Actor* a = gCurrentActor;
  // Hit points of exactly 0 mean shot down. The dying word keeps a later call from setting off the
  // blast again.
  if (a->hitPoints != 0 || a->Word(kWordDying) != 0) return;
  const EnemyBlast blast = {.look = {.size = 32.0f,
                                     .rise = 24.0f,
                                     .fireCount = 8,
                                     .fragmentCount = 5,
                                     .particleScale = 1.0f,
                                     .perFrame = 5,
                                     .smokeFraction = 0.9f,
                                     .flashVariant = 0},
                            .spinRange = 8,
                            .sound = kSoundBom05b,
                            .sparkSpeed = 1.1f,
                            .sparkLife = 125,
                            .sparkCount = 30,
                            .sparksDriftWithBlast = false,
                            .sparkDrift = {},
                            .sparkDamping = 0.97f};
  ShootDown(a, blast, Vec3{}, {50, 1.0f, a->Word(kWordThrust)});
}

void UpdateMidBoss1() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kSetUp:
      SetUpMidBoss1(a);
      // Set-up runs straight into the entry, so the boss takes its place on the curve during its
      // first turn.
      [[fallthrough]];
    case kEntry:
      EnterMidBoss1(a);
      break;
    case kFight:
      FightMidBoss1(a);
      break;
    case kEscape:
      EscapeMidBoss1(a);
      break;
    case kRelease:
      ReleaseMidBoss1(a);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}
