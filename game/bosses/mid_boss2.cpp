// The second mid-boss. Its heading keeps it ahead of the fighter on the side
// away from it, while its yaw turns toward the fighter's position mirrored
// through itself, so its broad side sweeps the playfield. It owns four exhaust
// emitters, a smoke emitter once damaged, and its shadow.
#include "game/bosses/mid_boss2.h"

#include <cmath>

#include "engine/audio/sound.h"
#include "engine/graphics/spline.h"
#include "engine/system/frame_state.h"
#include "game/actor.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/collision.h"
#include "game/effects/attached_effects.h"
#include "game/enemies/bullets.h"
#include "game/enemies/enemy_kit.h"
#include "game/enemies/enemy_parts.h"
#include "game/enemies/steering.h"
#include "game/play_scene.h"
#include "game/stage_script.h"

using namespace boss_words;
using namespace mid_boss_words;
using namespace mid_boss2_words;

namespace {

constexpr int kFightFrames = 1680;

constexpr float kPathTimes[] = {0.0f, 100.0f, 150.0f, 200.0f, 250.0f, 300.0f};
constexpr float kPathKeyTable[][kBossPathChannels] = {
    {-250.0f, 100.0f, 100.0f, -12.0f, -90.0f, 20.0f}, {-25.0f, 40.0f, 25.0f, -9.0f, -60.0f, 15.0f},
    {15.0f, 20.0f, -15.0f, -6.0f, -30.0f, 10.0f},     {25.0f, 0.0f, -45.0f, -3.0f, 0.0f, 5.0f},
    {15.0f, 0.0f, -40.0f, -1.5f, 0.0f, 2.5f},         {0.0f, 0.0f, -35.0f, 0.0f, 0.0f, 0.0f},
};
constexpr BossPathKeys kEntryPath = PathKeys(kPathTimes, kPathKeyTable);

struct Exhaust {
  Vec3 offset;
  float size;
  float fade;
};
constexpr Exhaust kExhausts[4] = {
    {.offset = {-14.114f, -2.5f, 44.577f}, .size = 8.0f, .fade = 0.2f},
    {.offset = {-27.658f, -2.5f, 36.967f}, .size = 6.0f, .fade = 0.3f},
    {.offset = {14.114f, -2.5f, 44.577f}, .size = 8.0f, .fade = 0.2f},
    {.offset = {27.658f, -2.5f, 36.967f}, .size = 6.0f, .fade = 0.3f},
};

struct Launcher {
  Vec3 offset;
  Vec3 direction;
};
// 0 to 5 launch light missiles, 6 to 11 heavy ones.
constexpr Launcher kLaunchers[12] = {
    {.offset = {-10.0f, -6.0f, 10.0f}, .direction = {0.0f, 1.0f, -0.5f}},
    {.offset = {10.0f, -6.0f, 10.0f}, .direction = {0.0f, 1.0f, -0.5f}},
    {.offset = {-30.0f, -6.0f, 10.0f}, .direction = {0.5f, 1.0f, -0.5f}},
    {.offset = {30.0f, -6.0f, 10.0f}, .direction = {-0.5f, 1.0f, -0.5f}},
    {.offset = {-50.0f, -6.0f, 10.0f}, .direction = {1.0f, 1.0f, -0.5f}},
    {.offset = {50.0f, -6.0f, 10.0f}, .direction = {-1.0f, 1.0f, -0.5f}},
    {.offset = {-45.0f, -6.0f, -20.0f}, .direction = {0.5f, 0.0f, 1.0f}},
    {.offset = {45.0f, -6.0f, -20.0f}, .direction = {-0.5f, 0.0f, 1.0f}},
    {.offset = {-50.0f, -6.0f, -30.0f}, .direction = {1.0f, 0.0f, 0.5f}},
    {.offset = {50.0f, -6.0f, -30.0f}, .direction = {-1.0f, 0.0f, 0.5f}},
    {.offset = {-55.0f, -6.0f, -10.0f}, .direction = {1.0f, 0.0f, 0.0f}},
    {.offset = {55.0f, -6.0f, -10.0f}, .direction = {-1.0f, 0.0f, 0.0f}},
};

struct Fan {
  Vec3 muzzle;
  float start;  // degrees
  float step;
  bool slowWhenBitSet;  // slow mines when bit 1 of the frame counter is set
};
// Angles lie in the boss's own x-z plane: 0 is +x, 180 is -x and 270 is +z, the way the exhausts
// stream. The last two fans mirror the first two in x, so a change to one side needs its twin
// changed. The first fan covers 180 to 292 degrees with eight shots and 180 to 356 with twelve.
constexpr Fan kFans[4] = {
    {.muzzle = {-61.498f, 0.0f, 19.357f}, .start = 180.0f, .step = 16.0f, .slowWhenBitSet = false},
    {.muzzle = {-47.069f, 0.0f, 31.709f}, .start = 225.0f, .step = 16.0f, .slowWhenBitSet = true},
    {.muzzle = {61.498f, 0.0f, 19.357f}, .start = 0.0f, .step = -16.0f, .slowWhenBitSet = false},
    {.muzzle = {47.069f, 0.0f, 31.709f}, .start = 315.0f, .step = -16.0f, .slowWhenBitSet = true},
};

constexpr ChainBlast kChain = {.period = 8,
                               .spreadZ = 50,
                               .spreadX = 50,
                               .look = kBigBlastLook,
                               .spinOffset = 4,
                               .debris = 200,
                               .blasts = 6,
                               .countsMisses = false};

SplinePath gMidBoss2PathStore;

void SetUpMidBoss2(Actor* a) {
  SetUpCurveBoss(a, 600000);
  SetUpBossFlight(a, 0.05625f, 0.04f, 0.15f);
  for (int i = 0; i < 4; ++i) {
    const Exhaust& e = kExhausts[i];
    a->Word(kWordExhausts[i]) =
        SpawnExhaustEmitter(a, e.offset.x, e.offset.y, e.offset.z, e.size, e.fade, 0.0f, 0.0f, 2.5f);
  }
  // The spline store must be in place before the keys are loaded; ResetMidBoss2 clears the link to
  // it.
  gMidBoss2Path.spline = &gMidBoss2PathStore;
  SetupMidBoss2Path();
  StartBossEntry(a, kEntry);
}

void EnterMidBoss2(Actor* a) {
  FollowBossPath(&gMidBoss2Path, a);
  SoundBossJet(a, 40);
  if (gMidBoss2Path.time < gMidBoss2Path.end) return;
  // The hand-over step starts with an age of 0, and RunCurveEntry takes the boss from there to the
  // fight.
  a->age = 0;
  a->step = kHandOver;
}

void ShowDamage(Actor* a) { ShowCurveBossDamage(a, 12800, a->type->hitPoints / 2); }

void FightMidBoss2(Actor* a) {
  ShowDamage(a);
  FireMidBoss2Weapons();
  const Vec3 rig = CameraRigPosition();
  const Vec3 player = FighterPosition(kFighterSlot);
  // Both z targets lie on the -z side of the rig. With the rig at x 0, z 100, a fighter at x -20,
  // z 120 gives x 60, z 15; one at x 20, z 160 gives x -60, z 55.
  const Vec3 target = {player.x < 0.0f ? rig.x + 60.0f : rig.x - 60.0f, 60.0f,
                       player.z < rig.z + 55.0f ? rig.z - 85.0f : rig.z - 45.0f};
  SteerMidBossHeading(a, target);
  ApplyBossHeadingRate(a);
  if (a->age % 2 == 0) {
    // The boss is the midpoint between the fighter and this point: a boss at x 10 and a fighter at
    // x -30 give x 50. Steering toward it turns the nose away from the fighter and brings the rear
    // arc of the fans round to it.
    const Vec3 mirrored = {2.0f * a->position.x - player.x, 60.0f, 2.0f * a->position.z - player.z};
    TurnBossNose(a, SteerTowardPoint(a, mirrored), a->Word(kWordNoseStep));
  }
  MoveMidBoss(a);
  CheckMidBoss2Death();
  if (SettleMidBoss(a, kRelease)) return;
  // Hit points must be above 0, so that a boss already shot down doesn't fly off when the time
  // runs out. The age restarts because EscapeMidBoss2 times its first turn by it.
  if (a->age >= kFightFrames && a->hitPoints > 0) {
    a->age = 0;
    StartMidBossEscape(a, rig.x, 300.0f, kEscape);
  }
}

void EscapeMidBoss2(Actor* a) {
  ShowDamage(a);
  SoundBossJet(a, 40);
  const Vec3 escape = SteerMidBossEscape(a);
  const float escapeX = escape.x;
  const float step = a->Word(kWordNoseStep);
  // For the first 90 frames the sign of the escape point's x alone picks the turn, whatever the
  // heading. After that the boss is steered toward the point, with a result of 0 counted as
  // positive.
  if (a->age < 90) {
    // A fixed turn away first.
    a->spin.y += escapeX < 0.0f ? -step : step;
  } else {
    a->spin.y += SteerTowardPointByStep(a, escape, step) < 0 ? step : -step;
  }
  ClimbBossAway(a);
  // The boss is done once it is past the near edge or more than 100 beyond the first playfield
  // corner toward -z, whichever comes first.
  if (IsPastNearEdge(a, 50.0f) || a->position.z < gPlayfieldCorners[0].z - 100.0f) a->step = kRelease;
}

void ReleaseMidBoss2(Actor* a) { ReleaseCurveBoss(a, &gMidBoss2Path, kMidBossAttachments); }

void FireMissileVolley(Actor* a) {
  // Launchers are taken from the front of the table: eight give six light and two heavy missiles,
  // and under 19200 hit points the last four entries add four more heavy ones.
  const int count = a->hitPoints < 19200 ? 12 : 8;
  for (int i = 0; i < count; ++i) {
    const Launcher& l = kLaunchers[i];
    const Vec3 launch = a->position + Vec3TransformNormal(l.offset, a->world);
    const Vec3 dir = Vec3TransformNormal(l.direction, a->world);
    const bool light = i <= 5;
    FireMissile(light ? kMissileLight : kMissileHeavy, launch.x, launch.y, launch.z, a, light ? 1.0f : 2.5f, 0.05f,
                dir.x, dir.y, dir.z, a->rotation.x, a->rotation.y, a->rotation.z);
  }
}

void FireBulletFans(Actor* a) {
  const int count = a->hitPoints < a->type->hitPoints / 2 ? 12 : 8;
  const bool bitSet = (gFrameCounter & 0x2u) != 0;
  for (const Fan& fan : kFans) {
    const Vec3 muzzle = a->position + Vec3TransformNormal(fan.muzzle, a->world);
    // With the bit clear the two outer fans are slow, with it set the two inner ones, so a volley
    // mixes two slow fans with two fast ones.
    const bool slow = fan.slowWhenBitSet == bitSet;
    for (int k = 0; k < count; ++k) {
      // For the first fan, k of 4 gives 180 + 64 = 244 degrees, so local x is about -0.44 and z
      // about 0.90.
      const float angle = (fan.start + fan.step * static_cast<float>(k)) * kDegreesToRadians;
      const Vec3 local = {cosf(angle), 0.0f, -sinf(angle)};
      const Vec3 dir = Vec3Normalize(Vec3TransformNormal(local, a->world));
      if (slow) {
        FireBullet2(muzzle.x, muzzle.y, muzzle.z, a, 0.3f, dir.x, dir.y, dir.z);
      } else {
        FireBullet(muzzle.x, muzzle.y, muzzle.z, a, 2.3f, dir.x, dir.y, dir.z);
      }
    }
  }
}

}  // namespace

BossPath gMidBoss2Path;

void ResetMidBoss2() { gMidBoss2Path = {}; }

void SetupMidBoss2Path() { LoadBossPath(&gMidBoss2Path, kEntryPath); }

Actor* StepMidBoss2Path(Actor* boss) { return StepBossPath(&gMidBoss2Path, boss); }

void FireMidBoss2Weapons() { FireMidBossWeapons(gCurrentActor, FireMissileVolley, FireBulletFans); }

void CheckMidBoss2Death() {
  Actor* a = gCurrentActor;
  // Called on each fight turn; the count is kept in the actor's word so that the chain can carry
  // on from one turn to the next.
  RunChainBlast(a, kChain, &a->Word(kWordBlastCount));
}

void UpdateMidBoss2() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kSetUp:
    case kEntry:
    case kHandOver:
      // These three steps take their numbers from the shared kCurve steps, which lets
      // RunCurveEntry drive them; the fight's step is passed in as the one to go on to.
      RunCurveEntry(a, {.setUp = SetUpMidBoss2, .enter = EnterMidBoss2, .fight = kFight});
      break;
    case kFight:
      FightMidBoss2(a);
      break;
    case kEscape:
      EscapeMidBoss2(a);
      break;
    case kRelease:
      ReleaseMidBoss2(a);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}
