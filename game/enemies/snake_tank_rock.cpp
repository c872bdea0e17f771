// The snake is a head that drags twelve body segments and a tail, each piece
// 10 units behind the one ahead. Only the head can be destroyed; when it is,
// the pieces go off one after another down the chain. The tank turret rides
// its tank and fires laser bolts; the rock drifts toward where the fighter was
// when it appeared; the shield item gives back shield segments.
#include "game/enemies/snake_tank_rock.h"

#include "engine/audio/sound.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "game/actor.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/collision.h"
#include "game/effects/attached_effects.h"
#include "game/effects/sparks.h"
#include "game/enemies/enemy_kit.h"
#include "game/enemies/enemy_parts.h"
#include "game/enemies/lasers.h"
#include "game/enemies/small_enemies.h"
#include "game/enemies/steering.h"
#include "game/hud.h"
#include "game/play_scene.h"
#include "game/scoring.h"
#include "game/stage_script.h"

using namespace enemy_words;
using namespace snake_words;
using small_enemy_words::kSmallEnemyRelease;
using small_enemy_words::kSmallEnemySetUp;

namespace {

// ---- Snake -----------------------------------------------------------------

constexpr int kSnakePieces = 13;  // twelve bodies and the tail

// The tail is left out because no piece follows it, so it is never the piece ahead.
bool IsSnakePiece(const Actor* a) { return IsLiveOfType(a, &SnakeHeadType) || IsLiveOfType(a, &SnakeBodyType); }

// The piece ahead, while its slot still holds the head or a body segment.
Actor* PieceAhead(Actor* a) {
  Actor* ahead = a->Word(kWordAhead);
  return IsSnakePiece(ahead) ? ahead : nullptr;
}

// Spawns the next piece behind `a` from `a`'s slot on: a body while more than
// one piece is to come, else the tail.
void SpawnPieceBehind(Actor* a, int piecesBehind) {
  // Ends the chain: the tail carries a count of 0 and spawns nothing.
  if (piecesBehind <= 0) return;
  // The head passes 13 and gets a body with 12 to come, that body spawns one with 11, and so on.
  // The body holding 1 spawns the tail, which makes twelve bodies in all.
  const ActorType* type = piecesBehind > 1 ? &SnakeBodyType : &SnakeTailType;
  Actor* piece = SpawnActor(type, a->position.x, a->position.y, a->position.z, nullptr, a);
  // If no actor is to be had, the snake simply ends here, shorter and without a tail.
  if (piece == nullptr) return;
  piece->Word(kWordPiecesBehind) = piecesBehind - 1;
  piece->Word(kWordAhead) = a;
  piece->rotation = a->rotation;
}

void SetUpSnakeHead(Actor* a) {
  StartCraft(a, 0.0f, a);
  a->Word(kWordBurning) = 0;
  a->Word(kWordPiecesBehind) = kSnakePieces;
  a->Word(kWordHeadSmoke) = nullptr;
  // Only the first body is spawned here; each piece spawns its own follower during its set-up.
  SpawnPieceBehind(a, a->Word(kWordPiecesBehind));
  PlaceCraft(a, {.maxBank = 10.0f, .bankRate = 5.0f, .turnStep = 6.0f, .score = 125000});
  a->Word(kWordMultiplier) = 1;
  a->step = kSnakeMove;
}

// The head's and the segments' blasts differ only in size and fire.
BlastLook SnakeBlast(float size, int fireCount, int perFrame) {
  return {.size = size,
          .rise = size,
          .fireCount = fireCount,
          .particleScale = 0.85f,
          .perFrame = perFrame,
          .smokeFraction = 0.95f};
}

void ExplodeSnakeHead(Actor* a) {
  a->drawMode = kDrawOwn;
  // The blast is given no motion, unlike those of the small enemies and the rock, since a dying
  // head stands still.
  ShootDown(a, PieceBlast(SnakeBlast(0.4f, 4, 8)), {}, {10, 2.0f, 0.19f});
}

void FlySnakeHead(Actor* a) {
  // Only the score is cleared. Unlike the small enemies, the head is not destroyed by the stage
  // report.
  if (gStageState == kStageReport) a->Word(kWordScore) = 0;
  if (a->hitPoints < 200) {
    if (a->Word(kWordHeadSmoke) == nullptr) {
      a->Word(kWordHeadSmoke) = SpawnSmokeEmitter(a, 0.0f, 2.0f, 0.0f, 0.2f, 0.2f, 0.2f);
    }
    if (a->age % 10 == 0 && a->age % 120 < 60) {
      // Stays set from here on. Each segment reads it from the piece ahead and sets its own, so
      // the fire travels down the body.
      a->Word(kWordBurning) = 1;
      SpawnFlameArc(a, 5.5f);
    }
  }
  // The velocity step below has its own 0.19, so a change of pace must be made in both places.
  a->Word(kWordThrust) = 0.19f;
  // The heading is corrected only at every 30th age, which gives the wide, slow curves.
  if (a->age % 30 == 0) {
    Vec3 target;
    // While gWaveHold is set the head gives up the fighter and makes for a point 500 units from
    // the rig along the rig's third axis.
    if (gWaveHold != 0) {
      const Vec3 rig = CameraRigPosition();
      // Without a rig the identity matrix stands in, whose third row is 0, 0, 1, so the target
      // lies 500 units along z.
      const Matrix& w = gCameraRig != nullptr ? gCameraRig->world : Matrix::Identity();
      target = rig + Vec3{w.m[2][0], w.m[2][1], w.m[2][2]} * 500.0f;
    } else {
      target = PointAheadOfPlayer(50.0f);
    }
    TurnAndBank(a, SteerHeadingTowardPointWide(a, target, a->rotation.y), a->Word(kWordBankRate));
  }
  a->position += gScrollDelta;
  a->velocity -= HeadingVector(a->rotation.y) * 0.19f;
  if (a->hitPoints == 0 && a->Word(kWordDying) == 0) ExplodeSnakeHead(a);
  if (a->Word(kWordDying) == 0) {
    a->velocity *= gMotionDamping;
    a->spin *= gMotionDamping;
  } else {
    // A dying head is frozen in place until age 10. That leaves room for the segment behind to see
    // it at age 8, its cue to explode.
    a->velocity = {};
    a->spin = {};
    if (a->age >= 10) a->step = kSnakeHide;
  }
}

// Ends the pieces' attachments and hides them; their slots stay taken for a
// while so the pieces behind can still read them.
void HideSnakePiece(Actor* a) {
  DetachShadow(a);
  a->flags |= kFlagHidden | kFlagNoCollision;
  // Restarts the count that WaitThenRelease measures, so the slot stays taken for about 180
  // further turns.
  a->age = 0;
  a->step = kSnakeWait;
}

void WaitThenRelease(Actor* a) {
  if (a->age > 180) a->state = kActorRelease;
}

void SetUpSnakeSegment(Actor* a) {
  StartCraft(a, 0.0f, a);
  // The count was stored by the piece ahead when it spawned this one, so it must still be intact
  // here.
  SpawnPieceBehind(a, a->Word(kWordPiecesBehind));
  // A score of 0, because the head alone carries the points for the snake.
  PlaceCraft(a, {.maxBank = 0.0f, .bankRate = 0.0f, .turnStep = 0.0f, .score = 0});
  a->step = kSnakeMove;
}

void ExplodeSnakeSegment(Actor* a) { ShootDown(a, PieceBlast(SnakeBlast(0.1f, 3, 4)), {}, {5, 2.0f, 0.0f}); }

void FollowPieceAhead(Actor* a) {
  Actor* ahead = PieceAhead(a);
  // Null once the piece ahead is gone, so no reference to a reused slot is kept.
  a->drawModeSource = ahead;
  if (ahead != nullptr && ahead->Word(kWordDying) == 0) {
    a->position = ahead->position;
    // The turn must be eased before the offset is applied, because the piece is hung 10 units
    // behind along its own new heading. If the piece ahead jumps from 0 to 100, this one reaches
    // 18 and then 32.76, which bends the body in a curve.
    a->rotation += (ahead->rotation - a->rotation) * 0.18f;
    a->position += HeadingVector(a->rotation.y) * 10.0f;
    // Passes a hit flash down the chain, each piece holding one more than the piece ahead: 3, 4,
    // 5.
    a->flashTimer = ahead->flashTimer > 0 ? ahead->flashTimer + 1 : 0;
    if (ahead->Word(kWordBurning) == 1 && a->age % 10 == 0 && a->age % 120 < 60) {
      a->Word(kWordBurning) = 1;
      SpawnFlameArc(a, 5.5f);
    }
  } else {
    // A segment whose leader is dying or gone whirls in place. The sign follows the current angle,
    // so the turning direction never flips: 5 becomes 17, then 29, and -5 becomes -17.
    a->rotation.y += a->rotation.y >= 0.0f ? 12.0f : -12.0f;
    a->flags |= kFlagIgnoreDrawModeSource;
  }
  // The explosion runs down the chain one piece at a time. The last test matters because
  // HideSnakePiece resets the age of the piece ahead, which then passes 8 a second time.
  if (ahead != nullptr && ahead->Word(kWordDying) != 0 && ahead->age == 8 && a->Word(kWordDying) == 0) {
    ExplodeSnakeSegment(a);
  }
  // The position is set outright above, so no leftover velocity or spin may move the piece as
  // well.
  a->velocity = {};
  a->spin = {};
  if (a->Word(kWordDying) != 0 && a->age >= 10) a->step = kSnakeHide;
}

// ---- Tank turret -----------------------------------------------------------

// The tank, while its slot still holds it. A tank that has a turret is never
// in its set-up step when the turret runs (the turret comes after it in the
// pool and is spawned from the tank's set-up), so a tank in its set-up is a
// new one that took the slot of ours.
Actor* TankOf(Actor* turret) {
  Actor* tank = turret->Word(kWordTurretParent);
  // A tank in its release step counts as gone already, so the turret leaves along with it.
  if (!IsLiveOfType(tank, &TankType) || tank->step == kSmallEnemySetUp || tank->step == kSmallEnemyRelease) {
    return nullptr;
  }
  return tank;
}

void SetUpTurret(Actor* a) {
  a->rotation.y = 180.0f;
  a->Word(kWordAvoiding) = 0;
  AttachShadow(a, a);
  a->scale = {1.0f, 1.0f, 1.0f};
  a->step = kPieceRun;
}

void RunTurret(Actor* a) {
  Actor* tank = TankOf(a);
  a->drawModeSource = tank;
  if (tank == nullptr) {
    a->step = kPieceRelease;
    return;
  }
  // The mount point, 5 units up in the tank's own axes, is only rotated and scaled by the matrix;
  // the tank's position is added separately.
  a->position = tank->position + Vec3TransformNormal({0.0f, 5.0f, 0.0f}, tank->world);
  // Drawn on each turn with a tank, whether or not the stage allows firing, so the use of the
  // random stream does not depend on the stage state.
  const int gate = NextRandom() % 5;
  if (gate == 0 && gStageState == kStagePlaying) {
    const float d = DistanceToPlayer(a);
    if (a->age % 20 == 0 && MayFireAt(a, d, 80.0f)) {
      // FireLaserBolt wants an offset from the turret in world axes, so the muzzle point is turned
      // without the turret's position. The tank is passed as the actor that the bolt must not hit.
      const Vec3 muzzle = Vec3TransformNormal({0.0f, 12.0f, -15.0f}, a->world);
      const Vec3 dir = Vec3TransformNormal({0.0f, 0.0f, -1.75f}, a->world);
      FireLaserBolt(a, tank, muzzle.x, muzzle.y, muzzle.z, 3.0f, 0.1f, dir.x, dir.y, dir.z, 30);
    }
  }
  const int turn = SteerTowardPoint(a, FighterPosition(kFighterSlot));
  // The spin builds up by small steps against the damping below, so the turret swings with some
  // inertia. With a damping of 0.9 it would level off at 0.45.
  if (turn < 0) {
    a->spin.y += 0.05f;
  } else if (turn > 0) {
    a->spin.y -= 0.05f;
  }
  a->velocity *= gMotionDamping;
  a->spin *= gMotionDamping;
  if (tank->Word(kWordDying) != 0) {
    // Copies only the hidden bit, so the turret blinks together with its dying tank and keeps its
    // other flags.
    a->flags = (a->flags & ~static_cast<uint32_t>(kFlagHidden)) | (tank->flags & kFlagHidden);
  }
}

// ---- Rock ------------------------------------------------------------------

Vec3 RockDrift(const Actor* a) { return a->Vec(kWordDriftDirection) * a->Word(kWordDrift); }

void SetUpRock(Actor* a) {
  a->position.y = 60.0f;
  const int pace = NextRandom() % 5;
  // The draw of 0 to 4 gives five speeds from 0.3 to 1.5.
  a->Word(kWordDrift) = static_cast<float>(pace + 1) * 0.3f;
  a->Word(kWordScore) = 40000;
  a->Word(kWordMultiplier) = 1;
  // Taken once, after the height is set, so the rock does not follow the fighter later on.
  const Vec3 u = Vec3Normalize(FighterPosition(kFighterSlot) - a->position);
  a->Word(kWordDriftDirection.X()) = u.x;
  // Keeps the rock at its height. The other two parts are not rescaled, so a direction of 0, -0.6,
  // 0.8 drifts at only 0.8 of the chosen speed.
  a->Word(kWordDriftDirection.Y()) = 0.0f;
  a->Word(kWordDriftDirection.Z()) = u.z;
  a->Word(kWordTumbleX) = u.x;
  a->Word(kWordTumbleY) = u.y;
  a->Word(kWordTumbleZ) = u.z;
  AttachShadow(a, a);
  a->step = kPieceRun;
}

void ExplodeRock(Actor* a) {
  const EnemyBlast blast = {
      .look = {.size = 24.0f, .rise = 16.0f, .fireCount = 8, .particleScale = 1.0f, .perFrame = 4},
      .spinRange = 6,
      .sound = kSoundBom05a,
      .sparkSpeed = 1.1f,
      .sparkLife = 125,
      .sparkCount = 30,
      .sparksDriftWithBlast = true,
      .sparkDamping = 0.97f};
  // The drift is never part of the velocity, so it is added here for the blast to carry on along
  // the rock's path.
  ShootDown(a, blast, a->velocity + RockDrift(a), {70, 1.5f, a->Word(kWordDrift)});
}

void DriftRock(Actor* a) {
  a->position += RockDrift(a);
  const float drift = a->Word(kWordDrift);
  // Faster rocks tumble faster: a full component adds 9 per turn at drift 0.3 and 45 at 1.5.
  a->rotation.x += a->Word(kWordTumbleX) * drift * 30.0f;
  a->rotation.y += a->Word(kWordTumbleY) * drift * 30.0f;
  a->rotation.z += a->Word(kWordTumbleZ) * drift * 30.0f;
  if (a->hitPoints == 0 && a->Word(kWordDying) == 0) ExplodeRock(a);
  ResolveContactPush(a, kCategoryEnemy);
  // Slows only what was added to the velocity, such as a contact push; the drift itself stays
  // constant.
  a->velocity *= 0.98f;
  a->spin *= 0.98f;
  if (a->Word(kWordDying) != 0) {
    if (a->age >= 10) a->step = kPieceRelease;
    BlinkWhileDying(a);
  }
  if (IsPastNearEdge(a, 50.0f)) a->step = kPieceRelease;
}

// ---- Shield item -----------------------------------------------------------

void SetUpShieldItem(Actor* a) {
  // With no drift and no scrolling added, the item hovers where it was placed and turns until it
  // is picked up or passes the near edge.
  a->SetVec(kWordItemDrift, {0.0f, 0.0f, 0.0f});
  a->SetVec(kWordItemTumble, {0.0f, 4.0f, 0.0f});
  a->position.y = 60.0f;
  AttachShadow(a, a);
  a->step = kPieceRun;
}

void FloatShieldItem(Actor* a) {
  a->position += a->Vec(kWordItemDrift);
  a->rotation += a->Vec(kWordItemTumble);
  CheckShieldItemPickup(a);
  if (IsPastNearEdge(a, 50.0f)) a->step = kPieceRelease;
}

void ReleaseWithShadow(Actor* a) {
  DetachShadow(a);
  a->state = kActorRelease;
}

}  // namespace

void CheckShieldItemPickup(Actor* item) {
  int cursor = 0;
  // Without a shield gauge the touch is ignored and the item stays.
  if (FindCollision(item, kCategoryPlayerShip, &cursor) == nullptr || gShieldGauge == nullptr) return;
  int32_t shield = gShieldGauge->hitPoints + 5;
  if (shield > kShieldSegments) {
    // Segments beyond the maximum become points. With two segments missing, the five restored
    // leave three over, worth 300000.
    AwardScore((shield - kShieldSegments) * 100000, &item->position, nullptr, 1);
    shield = kShieldSegments;
  }
  // The gauge and gShieldValue hold the same number and must be changed together.
  gShieldGauge->hitPoints = shield;
  gShieldValue = shield;
  PlaySoundEffect(kSoundSinpi5);
  // The caller's handler must treat kPieceRelease as its releasing step, as UpdateShieldItem does.
  item->step = kPieceRelease;
}

void UpdateSnakeHead() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kSnakeSetUp:
      SetUpSnakeHead(a);
      [[fallthrough]];
    case kSnakeMove:
      FlySnakeHead(a);
      break;
    case kSnakeHide:
      // The smoke is stopped before the head is hidden, or it would go on rising from an invisible
      // head.
      StopAttachment(a, kWordHeadSmoke, &SmokeEmitterType);
      HideSnakePiece(a);
      break;
    case kSnakeWait:
      WaitThenRelease(a);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}

void UpdateSnakeSegment() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kSnakeSetUp:
      SetUpSnakeSegment(a);
      [[fallthrough]];
    case kSnakeMove:
      FollowPieceAhead(a);
      break;
    case kSnakeHide:
      HideSnakePiece(a);
      break;
    case kSnakeWait:
      WaitThenRelease(a);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}

void UpdateTankTurret() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kPieceSetUp:
      SetUpTurret(a);
      [[fallthrough]];
    case kPieceRun:
      RunTurret(a);
      break;
    case kPieceRelease:
      ReleaseWithShadow(a);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}

void UpdateRock() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kPieceSetUp:
      SetUpRock(a);
      [[fallthrough]];
    case kPieceRun:
      DriftRock(a);
      break;
    case kPieceRelease:
      ReleaseWithShadow(a);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}

void UpdateShieldItem() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kPieceSetUp:
      SetUpShieldItem(a);
      // No fall-through here, unlike the rock and the turret: the item first turns and can first
      // be picked up on its second turn.
      break;
    case kPieceRun:
      FloatShieldItem(a);
      break;
    case kPieceRelease:
      ReleaseWithShadow(a);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}
