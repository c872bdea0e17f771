// Helicopter1 fires a missile, Helicopter2 a fan of three bullets; both stop
// their thrust for a moment at every attempt to fire, smoke and burn when
// badly damaged, and sink blinking for 8 frames when destroyed.
#include "game/enemies/helicopters.h"

#include "engine/audio/sound.h"
#include "engine/graphics/billboards.h"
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
#include "game/play_scene.h"
#include "game/scoring.h"

using namespace enemy_words;
using namespace helicopter_words;

// The strip used for each rotor blade, 20 units long and 1.4 wide. TakeRotorBlades spawns four
// from it and TurnRotor lays them around the hub.
const AnimFrame gRotorBladeFrame = {.uRight = 1.0f, .vBottom = 1.0f, .width = 20.0f, .height = 1.4f, .duration = -1};

namespace {

// A helicopter sets up its rotor blades (or goes at once when no billboard
// is free for them), flies until it has blinked out or left the playfield,
// then frees its blades and goes.
enum HelicopterStep {
  kHelicopterSetUp = 0,
  kHelicopterFly = 1,
  kHelicopterRelease = 2,
};

// The blades' billboard numbers fill words 74 to 77, right up to kWordRotorAngle in word 78. A
// fifth blade would overwrite the angle, and the 90 degree spacing in TurnRotor would have to
// change too.
constexpr int kBladeCount = 4;

// What sets the two helicopters apart in flight and in going down. How they fire is not in here:
// TryToFire picks that by kWordVariant.
struct HelicopterKind {
  float thrust;
  // Becomes kWordTurnStep, which turns the nose (rotation.y) and not the direction of travel.
  float noseStep;
  // Change of kWordHeadingRate at each steering decision, in degrees per frame.
  float headingAccel;
  int32_t score;
  float explosionSize;  // size and rise
  // Belongs to the look of the explosion; debrisCount below is the number of pieces ShootDown
  // throws.
  int32_t fragmentCount;
  int debrisCount;
};

constexpr HelicopterKind kHelicopter1 = {.thrust = 0.15f,
                                         .noseStep = 0.2f,
                                         .headingAccel = 0.55f,
                                         .score = 30000,
                                         .explosionSize = 16.0f,
                                         .fragmentCount = 3,
                                         .debrisCount = 15};
constexpr HelicopterKind kHelicopter2 = {.thrust = 0.2f,
                                         .noseStep = 0.3f,
                                         .headingAccel = 0.75f,
                                         .score = 35000,
                                         .explosionSize = 12.0f,
                                         .fragmentCount = 2,
                                         .debrisCount = 12};

// Needs kWordVariant, so SetUpHelicopter stores that word before its first call. Any value but 1
// gives the second kind.
const HelicopterKind& KindOf(const Actor* a) { return a->Word(kWordVariant) == 1 ? kHelicopter1 : kHelicopter2; }

Vec3 Row(const Matrix& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

// Takes the four blades; on a full list gives back those taken.
bool TakeRotorBlades(Actor* a) {
  BillboardList* list = gBillboardList;
  int taken[kBladeCount];
  for (int i = 0; i < kBladeCount; ++i) {
    // A missing list counts as a full one. It fails at i = 0, where the loop below frees nothing
    // and so does not touch the null list. A failure at i = 2 gives back blades 0 and 1.
    taken[i] = list != nullptr ? list->SpawnBillboard(nullptr, &gRotorBladeFrame, 1, 0) : -1;
    if (taken[i] < 0) {
      for (int j = 0; j < i; ++j) list->FreeBillboard(taken[j]);
      return false;
    }
    list->SetBillboardColor(taken[i], 1.0f, 0.8f, 0.4f);
    list->SetBillboardAlpha(taken[i], 0.5f);
    list->SetBillboardBlend(taken[i], 2);
    list->SetBillboardOrientation(taken[i], kBillboardFaceDirection);
    list->AnimateBillboard(taken[i]);
  }
  // Stored only once all four are held, so these words never name a blade that was given back.
  for (int i = 0; i < kBladeCount; ++i) a->Word(kWordFirstBlade.Offset(i)) = taken[i];
  return true;
}

void SetUpHelicopter(Actor* a) {
  // Done before anything else is attached, so a failure has no shadow or smoke to undo. It
  // releases the actor directly because ReleaseHelicopter would free blade numbers that were never
  // stored.
  if (!TakeRotorBlades(a)) {
    a->state = kActorRelease;
    return;
  }
  // Travel direction and nose start out equal, then part: SteerHeading turns this word, TurnNose
  // turns rotation.y.
  a->Word(kWordHeading) = a->rotation.y;
  a->Word(kWordHeadingRate) = 0.0f;
  a->Word(kWordRotorAngle) = 0.0f;
  a->Word(kWordSmoke) = nullptr;
  StartCraft(a, 1.0f, a);
  a->Word(kWordVariant) = a->type == &Helicopter1Type ? 1 : 2;
  const HelicopterKind& kind = KindOf(a);
  PlaceCraft(a, {.maxBank = 10.0f, .bankRate = 1.0f, .turnStep = kind.noseStep, .score = kind.score});
  a->Word(kWordHeadingAccel) = kind.headingAccel;
  a->Word(kWordMultiplier) = 1;
  a->step = kHelicopterFly;
}

void TurnRotor(Actor* a) {
  BillboardList* list = gBillboardList;
  // The hub sits 5 units up in the helicopter's own frame, so it tilts with the body when that
  // banks.
  const Vec4 hub = Vec3Transform({0.0f, 5.0f, 0.0f}, a->world);
  for (int i = 0; i < kBladeCount; ++i) {
    const int blade = a->Word(kWordFirstBlade.Offset(i));
    list->SetBillboardPosition(blade, hub.x, hub.y, hub.z);
    list->SetBillboardRotation(blade, a->Word(kWordRotorAngle) + 90.0f * static_cast<float>(i));
  }
  // From 0 the angle goes to -67, wrapped to 293, then 226. One correction is enough because the
  // step is below 360. With blades 90 degrees apart, a step of 67 gives the same picture as 23 the
  // other way.
  a->Word(kWordRotorAngle) -= 67.0f;
  if (a->Word(kWordRotorAngle) < 0.0f) a->Word(kWordRotorAngle) += 360.0f;
  const Vec3 up = Row(a->world, 1);
  for (int i = 0; i < kBladeCount; ++i)
    list->SetBillboardDirection(a->Word(kWordFirstBlade.Offset(i)), up.x, up.y, up.z);
}

void ShowDamage(Actor* a) {
  if (a->hitPoints >= 50) return;
  // The word keeps it to one emitter per helicopter, and ReleaseHelicopter uses it to ask the
  // smoke to stop.
  if (a->Word(kWordSmoke) == nullptr) a->Word(kWordSmoke) = SpawnSmokeEmitter(a, 0.0f, 0.0f, 0.0f, 0.2f, 0.2f, 0.2f);
  // Flames come in bursts: at ages 0, 4, up to 56 of each 120 frames, 15 in all, then a pause
  // until 120.
  if (a->age % 4 == 0 && a->age % 120 < 60) SpawnFlameArc(a, 5.5f);
}

void FireMissileVolley(Actor* a, float d) {
  // A second draw of one in three after the one in TryToFire. With the age test, an attempt comes
  // about once in 3 x 3 x 4 = 36 frames.
  const int gate = NextRandom() % 3;
  if (gate != 0 || a->age % 4 != 0) return;
  if (MayFireAt(a, d, 80.0f)) {
    FireMissile(kMissileLight, a->position.x, a->position.y - 8.0f, a->position.z, a, 0.5f, 0.08f, 0.0f, 1.0f, 0.0f,
                a->rotation.x, a->rotation.y, a->rotation.z);
  }
  // Outside the range test on purpose of the rule: an attempt that MayFireAt refuses also cuts the
  // thrust. EaseSpeedFactor then brings it back over about ten frames.
  a->Word(kWordSpeedFactor) = 0.0f;
}

void FireBulletFan(Actor* a, float d) {
  // Holds fire while another flying enemy is more than 10 units nearer the near edge. This return
  // comes before the thrust is cut, so a blocked helicopter flies on at speed. The count works
  // from gCurrentActor, which must be this actor.
  if (CountFlyingEnemiesNearer() != 0) return;
  const int gate = NextRandom() % 2;
  if (gate != 0 || a->age % 2 != 0) return;
  if (MayFireAt(a, d, 120.0f)) {
    const Vec3 muzzle = a->position + Vec3TransformNormal({0.0f, 0.0f, -5.0f}, a->world);
    for (int i = 0; i < 3; ++i) {
      const int spread = NextRandom() % 201;
      // Sideways part from -1 to 1 against 2 forward, so a bullet leaves at most about 27 degrees
      // off the nose. A draw of 150 gives 0.5. Each bullet draws its own, so the fan is not evenly
      // spaced.
      const Vec3 local = {static_cast<float>(spread) * 0.01f - 1.0f, 0.0f, -2.0f};
      const Vec3 dir = Vec3Normalize(Vec3TransformNormal(local, a->world));
      const int pace = NextRandom() % 20;
      // Speeds run from 0.5 to 1.45; a draw of 10 gives 1.0.
      FireBullet2(muzzle.x, muzzle.y, muzzle.z, a, static_cast<float>(pace) * 0.05f + 0.5f, dir.x, dir.y, dir.z);
    }
  }
  a->Word(kWordSpeedFactor) = 0.0f;
}

void TryToFire(Actor* a, float d) {
  const int gate = NextRandom() % 3;
  if (gate != 0 || gStageState != kStagePlaying) return;
  if (a->Word(kWordVariant) == 1) {
    FireMissileVolley(a, d);
  } else {
    FireBulletFan(a, d);
  }
}

void SteerHeading(Actor* a) {
  const int gate = NextRandom() % 3;
  // Steers on about one frame in three, but on each frame while outside the active area, to come
  // back sooner.
  if (gate != 0 && !(a->flags & kFlagOutsideActiveArea)) return;
  const int turn = SteerHeadingTowardPoint(a, PointAheadOfPlayer(150.0f), a->Word(kWordHeading));
  // There is no neutral case: an answer of 0 takes the same branch as a turn toward smaller yaw,
  // so the rate changes at each decision.
  if (turn < 0) {
    a->Word(kWordHeadingRate) += a->Word(kWordHeadingAccel);
  } else {
    a->Word(kWordHeadingRate) -= a->Word(kWordHeadingAccel);
  }
}

void TurnNose(Actor* a) { TurnAndBank(a, SteerTowardPoint(a, FighterPosition(kFighterSlot)), a->Word(kWordBankRate)); }

// Follows the travel heading, not the nose, which is what lets the helicopter slide sideways while
// facing the fighter.
Vec3 ThrustVector(const Actor* a) {
  return HeadingVector(a->Word(kWordHeading)) * (a->Word(kWordThrust) * a->Word(kWordSpeedFactor));
}

void Explode(Actor* a) {
  const HelicopterKind& kind = KindOf(a);
  const EnemyBlast blast = {.look = {.size = kind.explosionSize,
                                     .rise = kind.explosionSize,
                                     .fireCount = 6,
                                     .fragmentCount = kind.fragmentCount,
                                     .particleScale = 1.0f,
                                     .perFrame = 3,
                                     .smokeFraction = 0.9f},
                            .spinRange = 6,
                            .sound = kSoundBom05a,
                            .sparkSpeed = 1.1f,
                            .sparkLife = 125,
                            .sparkCount = 30,
                            .sparksDriftWithBlast = true,
                            .sparkDamping = 0.97f};
  ShootDown(a, blast, a->velocity + ThrustVector(a), {kind.debrisCount, 1.0f, a->Word(kWordThrust)});
}

void FlyHelicopter(Actor* a) {
  TurnRotor(a);
  // At the stage report the helicopter goes down by itself. The score is cleared first, so
  // ShootDown pays nothing for it.
  if (gStageState == kStageReport) {
    a->hitPoints = 0;
    a->Word(kWordScore) = 0;
  }
  ShowDamage(a);
  const float d = DistanceToPlayer(a);
  a->Word(kWordThrust) = KindOf(a).thrust;
  TryToFire(a, d);
  SteerHeading(a);
  TurnNose(a);
  a->position += gScrollDelta;
  // Read before Explode can set the mark, so the sinking starts on the frame after the shoot-down.
  // The blink test further down reads the word again and starts in the same frame.
  const bool dying = a->Word(kWordDying) != 0;
  if (!dying) a->velocity -= ThrustVector(a);
  EaseSpeedFactor(&a->Word(kWordSpeedFactor));
  float& heading = a->Word(kWordHeading);
  heading += a->Word(kWordHeadingRate);
  // A single correction keeps the heading in 0 to 360 as long as the rate stays under a full turn
  // per frame.
  if (heading >= 360.0f) {
    heading -= 360.0f;
  } else if (heading < 0.0f) {
    heading += 360.0f;
  }
  a->Word(kWordHeadingRate) *= gMotionDamping;
  if (dying) a->position.y -= kSinkRate;
  // ShootDown sets kWordDying, so this runs once although the hit points stay at 0.
  if (a->hitPoints == 0 && !dying) Explode(a);
  ResolveContactPush(a, kCategoryEnemy);
  a->velocity *= gMotionDamping;
  a->spin *= gMotionDamping;
  if (a->Word(kWordDying) != 0) {
    // ShootDown restarted the age at 0, so this counts frames since the hit, not since the spawn.
    if (a->age >= 8) a->step = kHelicopterRelease;
    BlinkWhileDying(a);
  }
  if (IsPastNearEdge(a, 50.0f)) a->step = kHelicopterRelease;
}

void ReleaseHelicopter(Actor* a) {
  // Reached only from the flying step, so the four blade words are known to be filled.
  for (int i = 0; i < kBladeCount; ++i) gBillboardList->FreeBillboard(a->Word(kWordFirstBlade.Offset(i)));
  StopAttachment(a, kWordSmoke, &SmokeEmitterType);
  DetachShadow(a);
  a->state = kActorRelease;
}

}  // namespace

int CountFlyingEnemiesNearer() {
  const Actor* self = gCurrentActor;
  int count = 0;
  for (const Actor& other : gActors) {
    if (other.state != kActorLive || &other == self) continue;
    if ((other.type->category & kCategoryEnemy) == 0) continue;
    // Greater z is nearer the near edge. With this actor at z 100, one at 111 counts and one at
    // 110 does not.
    if (other.position.y > 0.0f && other.position.z > self->position.z + 10.0f) ++count;
  }
  return count;
}

void UpdateHelicopter() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kHelicopterSetUp:
      SetUpHelicopter(a);
      // Without blades the step has not moved on. Flying now would make TurnRotor use blade
      // numbers that were never stored.
      if (a->step != kHelicopterFly) break;
      [[fallthrough]];
    case kHelicopterFly:
      FlyHelicopter(a);
      break;
    case kHelicopterRelease:
      ReleaseHelicopter(a);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}
