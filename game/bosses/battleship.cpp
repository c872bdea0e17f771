// The battleship's hull and its turrets. The hull keeps no references to its
// turrets: each turret follows the hull named in its word 74 and leaves once
// that hull is in its release step or its slot no longer holds it.
#include "game/bosses/battleship.h"

#include "engine/audio/sound.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/spline.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/collision.h"
#include "game/enemies/bullets.h"
#include "game/enemies/enemy_kit.h"
#include "game/enemies/enemy_parts.h"
#include "game/enemies/lasers.h"
#include "game/enemies/steering.h"
#include "game/play_scene.h"
#include "game/stage_script.h"

using namespace boss_words;
using namespace mid_boss_words;
using namespace battleship_words;

namespace {

// Compared with the hull's age, which the end of the entry sets back to 0, so the time spent
// flying in does not count.
constexpr int kFightFrames = 1680;
// With the entry ending at its last key, 450, the turrets are armed from path time 370.
constexpr int kArmingFrames = 80;  // before the end of the entry

// One time for each row of kEntryKeys; a key added to one table needs its partner in the other.
constexpr float kEntryTimes[] = {0.0f, 150.0f, 200.0f, 250.0f, 350.0f, 450.0f};
constexpr float kEntryKeys[][kBossPathChannels] = {
    {500.0f, 200.0f, 600.0f, 0.0f, 0.0f, 0.0f}, {25.0f, 40.0f, 25.0f, 0.0f, 5.0f, 0.0f},
    {15.0f, 20.0f, -15.0f, 0.0f, 10.0f, 0.0f},  {10.0f, 0.0f, -45.0f, 0.0f, 20.0f, 0.0f},
    {5.0f, -15.0f, -75.0f, 0.0f, 40.0f, 0.0f},  {0.0f, -30.0f, -105.0f, 0.0f, 90.0f, 0.0f},
};
constexpr float kExitTimes[] = {0.0f, 100.0f, 200.0f, 300.0f};
// The first row repeats the last row of kEntryKeys, so the ship starts to leave from the pose in
// which the entry left it. Change the two together.
constexpr float kExitKeys[][kBossPathChannels] = {
    {0.0f, -30.0f, -105.0f, 0.0f, 90.0f, 0.0f},
    {-80.0f, 0.0f, -85.0f, 0.0f, 100.0f, 0.0f},
    {-240.0f, 40.0f, -65.0f, 0.0f, 110.0f, 0.0f},
    {-560.0f, 80.0f, -45.0f, 0.0f, 120.0f, 0.0f},
};
constexpr BossPathKeys kEntryPath = PathKeys(kEntryTimes, kEntryKeys);
constexpr BossPathKeys kExitPath = PathKeys(kExitTimes, kExitKeys);

// The offset is in the hull's own axes; RideTurret turns it by the hull's matrix before adding the
// hull's position.
struct Seat {
  const ActorType* type;
  Vec3 offset;
};
constexpr Seat kSeats[3] = {
    {.type = &BattleshipTurretType, .offset = {0.0f, 20.0f, -70.0f}},
    {.type = &BattleshipLaserTurretType, .offset = {0.0f, 20.0f, -35.0f}},
    {.type = &BattleshipTurretType, .offset = {0.0f, 20.0f, 60.0f}},
};
// Seats count from 1, so this is kSeats[1], the one entry with the laser turret type.
constexpr int kLaserSeat = 2;

constexpr Vec3 kMissileRacks[3] = {{-44.89f, 0.0f, 31.696f}, {-46.015f, 0.0f, 42.078f}, {-47.071f, 0.0f, 52.469f}};
constexpr Vec3 kMissileDirection = {1.0f, 0.0f, 0.2f};

constexpr ChainBlast kChain = {.period = 5,
                               .spreadZ = 120,
                               .spreadX = 280,
                               .look = {.size = 60.0f,
                                        .rise = 80.0f,
                                        .fireCount = 32,
                                        .fragmentCount = 8,
                                        .particleScale = 1.2f,
                                        .perFrame = 4,
                                        .smokeFraction = 0.8f,
                                        .flashVariant = 2},
                               .spinOffset = 10,
                               .debris = 100,
                               .blasts = 10,
                               .countsMisses = false};

// Words 86 and 87: the spare slot and the smoke.
constexpr RefWord kAttachments[] = {kWordSpare, kWordSmoke};

// gBattleshipPath holds only a pointer to this spline. There is one store for entry and exit
// alike, so loading the exit replaces the entry, and two battleships at once would share one
// curve.
SplinePath gBattleshipPathStore;

void SetUpBattleship(Actor* a) {
  a->scale = {1.0f, 1.0f, 1.0f};
  SetUpCurveBoss(a, 800000);
  for (int index = 1; index <= 3; ++index) {
    const Seat& seat = kSeats[index - 1];
    Actor* t = SpawnActor(seat.type, a->position.x, a->position.y, a->position.z, nullptr, a);
    // A failed spawn leaves that seat empty and the loop goes on to the next. The hull holds no
    // pointers to its turrets, so nothing later depends on all three being there.
    if (t == nullptr) continue;
    t->Word(kWordTurretParent) = a;
    t->Word(kWordTurretIndex) = index;
  }
  // ResetBattleship clears this pointer along with the rest of the path, so it is set again before
  // the entry keys are loaded.
  gBattleshipPath.spline = &gBattleshipPathStore;
  SetupBattleshipEntryPath();
  StartBossEntry(a, kEntry);
}

void EnterBattleship(Actor* a) {
  FollowBossPath(&gBattleshipPath, a);
  SoundBossJet(a, 40);
  // True on each turn from path time 370 on; setting the same values again does no harm.
  if (gBattleshipPath.time >= gBattleshipPath.end - kArmingFrames) {
    a->Word(kWordTurretsArmed) = 1;
    gScrollSpeedMode = 1;
  }
  if (gBattleshipPath.time < gBattleshipPath.end) return;
  a->age = 0;
  gScrollSpeedMode = 1;
  // The same yaw as in the last entry key. With spin and velocity cleared too, the fight starts
  // from an exact broadside with no motion left over from the curve.
  a->rotation = {0.0f, 90.0f, 0.0f};
  a->spin = {};
  a->velocity = {};
  a->step = kHandOver;
}

void ShowDamage(Actor* a) { ShowCurveBossDamage(a, 24000, a->type->hitPoints / 2); }

void FightBattleship(Actor* a) {
  ShowDamage(a);
  FireBattleshipMissiles();
  // No path moves the hull during the fight, so the scroll has to be added by hand.
  a->position += gScrollDelta;
  CheckBattleshipDeath();
  ResolveContactPush(a, kCategoryEnemy);
  // The hull keeps no motion: whatever it touches is pushed away instead.
  a->velocity = {};
  a->spin = {};
  // Returns before the time limit is looked at, so a ship that is blowing up cannot be sent off on
  // the exit curve.
  if (BlinkOutWhenDying(a, 40, kRelease)) return;
  if (a->age >= kFightFrames && a->hitPoints > 0) {
    EndBossFight(a);
    a->age = 0;
    // Each turret copies this word on its next turn and stops firing.
    a->Word(kWordTurretsArmed) = 0;
    // Must come before the step changes: the path still stands at the end of the entry, and
    // LeaveBattleship would otherwise find it finished and release the ship at once.
    SetupBattleshipExitPath();
    a->step = kExit;
  }
}

// Neither the missiles nor CheckBattleshipDeath run in this step; the ship is released when the
// curve ends.
void LeaveBattleship(Actor* a) {
  FollowBossPath(&gBattleshipPath, a);
  ShowDamage(a);
  SoundBossJet(a, 40);
  if (gBattleshipPath.time >= gBattleshipPath.end) a->step = kRelease;
}

void ReleaseBattleship(Actor* a) {
  // Undoes the mode set during the entry. Both ways out, the exit curve and the chain of blasts,
  // pass through this step.
  gScrollSpeedMode = 0;
  ReleaseCurveBoss(a, &gBattleshipPath, kAttachments);
}

// ------------------------------------------------------------------ turrets

// The turrets' screen test: 32 pixels in from the sides and the bottom, any
// height from the top edge down.
bool TurretOnScreen(const Vec3& p) {
  float s[2];
  ProjectToScreen(&p, s);
  // Brings the projected point to the units of gScreenWidth. With a width of 640, x passes from 32
  // up to but not including 608.
  const float x = s[0] * gScaleX;
  const float y = s[1] * gScaleY;
  return x >= 32.0f && x < gScreenWidth - 32.0f && y >= 0.0f && y < gScreenHeight - 32.0f;
}

// Reached on about one turn in five, and then only an age divisible by 20 goes on, so a turret
// with a clear shot fires about once in 100 turns.
void FireTurret(Actor* t, Actor* hull) {
  const float d = DistanceToPlayer(t);
  if (t->age % 20 != 0) return;
  if (!(d > 80.0f && TurretOnScreen(t->position))) return;
  if (t->Word(kWordTurretIndex) == kLaserSeat) {
    // Ages here are multiples of 20, so the earliest beam comes at age 40. A beam still alive
    // keeps the state off kTurretReady and blocks a second one.
    if (t->Word(kWordTurretFireState) != kTurretReady || t->age <= 30) return;
    Actor* beam = SpawnActor(&LaserBeamType, t->position.x, t->position.y, t->position.z, nullptr, t);
    if (beam == nullptr) return;
    beam->Word(laser_words::kWordTurret) = t;
    // Set only once the beam exists: after a failed spawn the turret stays ready and can try
    // again, where an armed turret without a beam would have nothing to clear its state.
    t->Word(kWordTurretFireState) = kTurretArmed;
    return;
  }
  // Only turned, with no position added: FireLaserBolt gets an offset from the turret, while
  // FireBattleshipMissiles adds the hull's position itself.
  const Vec3 muzzle = Vec3TransformNormal({0.0f, 5.0f, -25.0f}, t->world);
  const Vec3 v = Vec3TransformNormal({0.0f, 0.0f, -1.75f}, t->world);
  FireLaserBolt(t, hull, muzzle.x, muzzle.y, muzzle.z, 3.0f, 0.1f, v.x, v.y, v.z, 30);
}

void RideTurret(Actor* t, Actor* hull) {
  const bool hullDying = hull->Word(kWordDying) != 0;
  const int seat = t->Word(kWordTurretIndex);
  // A seat number outside 1 to 3 puts the turret at the hull's origin instead of reading past the
  // table.
  const Vec3 offset = seat >= 1 && seat <= 3 ? kSeats[seat - 1].offset : Vec3{};
  t->position = hull->position + Vec3TransformNormal(offset, hull->world);
  t->Word(kWordTurretPermission) = hull->Word(kWordTurretsArmed);
  // Drawn on each turn, before the other tests, so the number of draws does not depend on whether
  // the turret may fire. Moving it behind those tests would shift the random numbers that
  // everything after it gets.
  const int r = NextRandom();
  if (r % 5 == 0 && gStageState == kStagePlaying && hull->Word(kWordTurretsArmed) != 0 && !hullDying) {
    FireTurret(t, hull);
  }
  // The laser turret holds its aim while its beam lives; the bolt turrets keep turning.
  if (!(seat == kLaserSeat && t->Word(kWordTurretFireState) != kTurretReady)) {
    TurnBossNose(t, SteerTowardPoint(t, FighterPosition(kFighterSlot)), t->Word(kWordTurretAimStep));
  }
  t->velocity *= gMotionDamping;
  t->spin *= gMotionDamping;
  if (hullDying) {
    // Replaces just the hidden bit with the hull's, so the turrets blink in time with the dying
    // hull and keep their other flags.
    t->flags = (t->flags & ~static_cast<uint32_t>(kFlagHidden)) | (hull->flags & kFlagHidden);
  }
}

// No set-up function is needed, since the hull fills in parent and seat when it spawns the turret.
constexpr BossTurret kTurret = {
    .carrier = &BattleshipType, .carrierRelease = kRelease, .setUp = nullptr, .ride = RideTurret};

}  // namespace

BossPath gBattleshipPath;

void ResetBattleship() { gBattleshipPath = {}; }

void SetupBattleshipEntryPath() { LoadBossPath(&gBattleshipPath, kEntryPath); }

void SetupBattleshipExitPath() { LoadBossPath(&gBattleshipPath, kExitPath); }

Actor* StepBattleshipPath(Actor* ship) { return StepBossPath(&gBattleshipPath, ship); }

void FireBattleshipMissiles() {
  Actor* a = gCurrentActor;
  // The choice drawn with the timer changes nothing here.
  if (DrawBossAttack(a, 10) < 0 || gStageState != kStagePlaying) return;
  // One direction serves all three racks, so the missiles start on parallel courses.
  const Vec3 dir = Vec3TransformNormal(kMissileDirection, a->world);
  for (const Vec3& rack : kMissileRacks) {
    const Vec3 launch = a->position + Vec3TransformNormal(rack, a->world);
    FireMissile(kMissileHeavy, launch.x, launch.y, launch.z, a, 0.1f, 0.1f, dir.x, dir.y, dir.z, a->rotation.x,
                a->rotation.y, a->rotation.z);
  }
}

void CheckBattleshipDeath() {
  Actor* a = gCurrentActor;
  RunChainBlast(a, kChain, &a->Word(kWordBlastCount));
}

void UpdateBattleship() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    // The first three steps go to the shared entry code, which calls back into SetUpBattleship and
    // EnterBattleship and moves on to kFight.
    case kSetUp:
    case kEntry:
    case kHandOver:
      RunCurveEntry(a, {.setUp = SetUpBattleship, .enter = EnterBattleship, .fight = kFight});
      break;
    case kFight:
      FightBattleship(a);
      break;
    case kExit:
      LeaveBattleship(a);
      break;
    case kRelease:
      ReleaseBattleship(a);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}

void UpdateBattleshipTurret() { UpdateBossTurret(kTurret); }
