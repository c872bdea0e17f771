/*
 * Runs two kinds of enemy laser: beams held by a turret and free-flying bolts that leave a glowing
 * trail. A beam aims as a thin harmless line, fires, shrinks and then sets its turret ready again;
 * one set of steps serves both beam kinds, with a BeamKind supplying the differences. The beam
 * looks its turret up again on each update after the set-up and ends at once if it is gone. A bolt
 * is filled in by FireLaserBolt but takes its place and its particle set on its first update.
 * After a hit it stays on as a spent actor until its last glow has faded, because the glows live
 * in that set.
 */
#include "game/enemies/lasers.h"

#include "engine/audio/sound.h"
#include "engine/graphics/billboards.h"
#include "engine/system/random.h"
#include "game/actor.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/collision.h"
#include "game/effects/effect_kit.h"
#include "game/effects/effect_textures.h"
#include "game/enemies/enemy_kit.h"
#include "game/play_scene.h"
#include "game/player_shots.h"
#include "platform/video.h"

using namespace laser_words;

namespace {

constexpr int kSoundBeamFires = kSoundBasi;
constexpr int kSoundBoltLaunch = kSoundHyupa2;
constexpr float kBoltScreenMargin = 256.0f;
constexpr float kBoltFlightHeight = 60.0f;
// Below this age the bolt tests no collisions, so it can get clear of whatever stands at the
// launch point.
constexpr int kBoltArmedAge = 5;

// A bolt sets up its trail and flies until, spent, its trail has faded.
enum BoltStep {
  kBoltSetUp = 0,
  kBoltFly = 1,
  kBoltRelease = 2,
};

// The offsets are half the size, which centres the glow on its position.
const AnimFrame kBoltGlowFrame = {
    .uRight = 1.0f, .vBottom = 1.0f, .width = 4.0f, .height = 4.0f, .offsetX = -2.0f, .offsetY = -2.0f};

// ------------------------------------------------------------------- beams
struct BeamKind {
  // Besides proving that the slot still holds the right turret, this picks the muzzle in
  // MuzzleOffset.
  const ActorType* turretType;
  int aimFrames;
  int fireFrames;
  float width;  // the pulse flickers just around it
  float shrinkStep;
  bool followsWhileFiring;
  // When set, the beam is cut short as soon as the turret's kWordTurretPermission is 0.
  bool stopsOnPermission;
  bool clearsTurretAge;
  bool armsTurret;  // sets the turret's fire state 3 when it starts firing
};
// Stays where the last aiming frame left it while it fires, since it does not follow the turret
// then.
const BeamKind kBattleshipBeam = {.turretType = &BattleshipLaserTurretType,
                                  .aimFrames = 30,
                                  .fireFrames = 90,
                                  .width = 30.0f,
                                  .shrinkStep = 1.0f,
                                  .followsWhileFiring = false,
                                  .stopsOnPermission = true,
                                  .clearsTurretAge = true,
                                  .armsTurret = false};
// Sweeps with its turret while firing and cannot be called off by the permission word.
const BeamKind kLastBossBeam = {.turretType = &LastBossTurretType,
                                .aimFrames = 60,
                                .fireFrames = 30,
                                .width = 12.0f,
                                .shrinkStep = 2.0f,
                                .followsWhileFiring = true,
                                .stopsOnPermission = false,
                                .clearsTurretAge = false,
                                .armsTurret = true};

// The turret that fired the beam, while its slot still holds it.
Actor* BeamTurret(const Actor* a, const BeamKind& kind) {
  Actor* turret = a->Word(kWordTurret);
  return IsLiveOfType(turret, kind.turretType) ? turret : nullptr;
}

Vec3 MuzzleOffset(const Actor* a, const BeamKind& kind) {
  if (kind.turretType == &BattleshipLaserTurretType) return {0.0f, 0.0f, -203.0f};
  return a->Vec(kWordMuzzle);
}

void FollowTurret(Actor* a, const Actor* turret, const BeamKind& kind) {
  a->rotation = turret->rotation;
  // The offset is in the turret's own frame, so the muzzle swings round with it.
  a->position = turret->position + Vec3TransformNormal(MuzzleOffset(a, kind), turret->world);
}

void SetUpBeam(Actor* a) {
  a->flags |= kFlagHidden | kFlagNoCollision;
  // Width and height change later, by equal amounts; the length of 10 is left as it is by the
  // later steps.
  a->scale = {0.5f, 0.5f, 10.0f};
  a->step = kBeamAim;
}

void AimBeam(Actor* a, Actor* turret, const BeamKind& kind) {
  if (a->age < kind.aimFrames) {
    FollowTurret(a, turret, kind);
    // The set-up does not place the beam, so it stays hidden until the aiming step has put it at
    // the muzzle.
    if (a->age >= 3) a->flags &= ~static_cast<uint32_t>(kFlagHidden);
    if (kind.stopsOnPermission && turret->Word(kWordTurretPermission) == 0) {
      a->age = 0;
      a->step = kBeamShrink;
    }
    return;
  }
  // The age is the clock of each timed step, so it starts again from 0 for the firing.
  a->age = 0;
  a->flags &= ~static_cast<uint32_t>(kFlagNoCollision);
  PlaySoundEffect(kSoundBeamFires);
  if (kind.armsTurret) turret->Word(kWordTurretFireState) = kTurretBeamHolding;
  a->step = kBeamFire;
}

void FireBeam(Actor* a, Actor* turret, const BeamKind& kind) {
  // Only the step changes here. The rest of the frame still runs, so the beam can deal damage once
  // more.
  if (kind.stopsOnPermission && turret->Word(kWordTurretPermission) == 0) {
    a->age = 0;
    a->step = kBeamShrink;
  }
  if (kind.followsWhileFiring) FollowTurret(a, turret, kind);
  // Grows by 1 per frame from 0.5, then flickers. For a width of 30 it reaches 30.5, drops to 29,
  // then goes 30, 28.5, 29.5 and 30.5 again.
  const float change = a->scale.x < kind.width ? 1.0f : -1.5f;
  a->scale.x += change;
  a->scale.y += change;
  if (a->age >= kind.fireFrames) {
    a->age = 0;
    a->flags |= kFlagNoCollision;
    // On to the shrink; a permission withdrawn in this same frame has set
    // the shrink already, and the beam goes on past it to the end.
    a->step = a->step == kBeamShrink ? kBeamEnd : kBeamShrink;
    return;
  }
  int cursor = 0;
  // The cursor starts at 0 each frame and one result is taken, so at most one enemy is hurt per
  // frame. The fighter is not in this mask.
  Actor* victim = FindCollision(a, kCategoryEnemy, &cursor);
  // The beam starts at its own turret and would otherwise burn that or the craft carrying it.
  if (victim != nullptr && victim != turret && victim != turret->Word(kWordTurretParent)) {
    TakeHitPoints(victim, a->damage);
    victim->flashTimer = 10;
  }
}

void ShrinkBeam(Actor* a, const BeamKind& kind) {
  // Testing x is enough because x and y start equal and change together. A beam stopped while
  // aiming is at 0.5 and needs one step; a full one of 30 at step 1 needs 30.
  if (a->scale.x > 0.0f) {
    a->scale.x -= kind.shrinkStep;
    a->scale.y -= kind.shrinkStep;
    return;
  }
  a->flags |= kFlagHidden;
  a->step = kBeamEnd;
}

void EndBeam(Actor* a, Actor* turret, const BeamKind& kind) {
  // Hands the turret back for its next shot. RunBeam has just checked it, so this cannot write
  // into another actor's slot.
  turret->Word(kWordTurretFireState) = kTurretReady;
  if (kind.clearsTurretAge) turret->age = 0;
  a->state = kActorRelease;
}

void RunBeam(const BeamKind& kind) {
  Actor* a = gCurrentActor;
  // Every step after the set-up first finds its turret. A turret destroyed
  // under its beam leaves a slot that may already hold another actor: the
  // beam then ends at once and touches nothing there.
  Actor* const turret = a->step == kBeamSetUp ? nullptr : BeamTurret(a, kind);
  if (a->step != kBeamSetUp && turret == nullptr) {
    a->flags |= kFlagHidden | kFlagNoCollision;
    a->state = kActorRelease;
    return;
  }
  switch (a->step) {
    case kBeamSetUp:
      SetUpBeam(a);
      break;
    case kBeamAim:
      AimBeam(a, turret, kind);
      break;
    case kBeamFire:
      FireBeam(a, turret, kind);
      break;
    case kBeamShrink:
      ShrinkBeam(a, kind);
      break;
    case kBeamEnd:
      EndBeam(a, turret, kind);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}

// ------------------------------------------------------------------- bolts
Vec3 BoltVelocity(const Actor* a) { return a->Vec(kWordVelocity); }

// MoveBolt moves the position itself and clears a->velocity, so these words alone carry the bolt's
// speed from frame to frame.
void StoreBoltVelocity(Actor* a, const Vec3& v) {
  a->Word(kWordVelocity.X()) = v.x;
  a->Word(kWordVelocity.Y()) = v.y;
  a->Word(kWordVelocity.Z()) = v.z;
}

// Valid only once SetUpBolt has stored a set number.
ParticleSet& TrailSet(const Actor* a) { return gParticleSets[a->Word(kWordTrailSet)]; }

// False when the bolt released itself.
bool SetUpBolt(Actor* a) {
  a->sphereRadius = a->Word(kWordSize) * a->type->sphereRadius;
  a->Word(kWordSpent) = 0;
  const Actor* owner = a->Word(kWordOwner);
  // The owner can go down between the shot and this first update, and the launch position is taken
  // from it.
  if (owner == nullptr || owner->state != kActorLive) {
    a->state = kActorRelease;
    return false;
  }
  a->position = owner->position + a->Vec(kWordOffset);
  const int set = AllocParticleSet();
  // Released directly and not through EndBolt, which would give back a set this bolt never got.
  if (set < 0) {
    a->state = kActorRelease;
    return false;
  }
  a->Word(kWordTrailSet) = set;
  a->Word(kWordPhase) = 0;
  // The climb of phase 0, one unit per frame: from height 20 the bolt needs 40 frames to reach 60.
  a->Word(kWordVelocity.Y()) = 1.0f;
  PlaySoundEffect(kSoundBoltLaunch);
  a->step = kBoltFly;
  return true;
}

// Phase 0 climbs to the flight height while drifting. Phase 1 first brakes for kWordBrake frames,
// then turns on the fighter and speeds up. A bolt launched with a brake of 0 skips the aiming and
// speeds up in its launch direction.
void MoveBolt(Actor* a) {
  Vec3 v = BoltVelocity(a);
  if (a->Word(kWordPhase) == 1 && a->Word(kWordBrake) > 0) {
    // Halved before each move: a speed of 8 with three brake frames moves 4, 2 and 1. No scroll is
    // added while braking.
    v.x *= 0.5f;
    v.z *= 0.5f;
    a->position.x += v.x;
    a->position.z += v.z;
    a->Word(kWordBrake) -= 1;
    if (a->Word(kWordBrake) == 0) {
      const Vec3 toPlayer = FighterPosition(kFighterSlot) - a->position;
      // Aimed once, at the fighter's place in this frame, and not corrected later. Height is left
      // out so the bolt stays level, and the speed restarts at 1.
      v = Vec3Normalize({toPlayer.x, 0.0f, toPlayer.z});
    }
  } else if (a->Word(kWordPhase) == 1) {
    // Four percent more each frame, so the speed doubles in about 18 frames.
    v.x *= 1.04f;
    v.z *= 1.04f;
    a->position.x += v.x;
    a->position.z += v.z;
    a->position += gScrollDelta;
  } else {
    a->position.x += v.x;
    a->position.z += v.z;
    if (a->position.y < kBoltFlightHeight) {
      a->position.y += v.y;
    } else {
      a->position.y = kBoltFlightHeight;
      a->Word(kWordPhase) = 1;
    }
    a->position += gScrollDelta;
  }
  StoreBoltVelocity(a, v);
  a->velocity = {};
}

// The glow left behind this frame, placed with three draws that the main
// stream does not count.
void AddTrailGlow(Actor* a) {
  ParticleSet& set = TrailSet(a);
  const float size = a->Word(kWordSize);
  for (int i = 0; i < kParticlesPerSet; ++i) {
    if (set.billboards[i] != -1) continue;
    const int b = gBillboardList->SpawnBillboard(kLaserTexture, &kBoltGlowFrame, 1, 1);
    // With no billboard free this frame simply leaves no glow; the same happens when the set has
    // no empty slot.
    if (b < 0) return;
    float jitter[3];
    for (float& j : jitter) {
      const int r = DrawRandomUncounted();
      // Spreads the glow by up to a fifth of the size either way. For size 5 a draw of 75 gives
      // 0.75 x 2 - 1 = 0.5.
      j = static_cast<float>(r % 101) / 100.0f * (0.4f * size) - 0.2f * size;
    }
    gBillboardList->SetBillboardPosition(b, a->position.x + jitter[0], a->position.y + jitter[1],
                                         a->position.z + jitter[2]);
    gBillboardList->SetBillboardColor(b, 1.0f, 0.4f, 0.2f);
    gBillboardList->SetBillboardAlpha(b, 1.0f);
    gBillboardList->SetBillboardBlend(b, plat::kBlendOne);
    gBillboardList->SetBillboardScale(b, size);
    // The two values are the starting alpha and scale that FadeTrail lowers each frame.
    effects::FillSlot(set, i, b, a, 1.0f, size);
    return;
  }
}

// Fades every glow of the bolt's trail; the number still alive.
int FadeTrail(const Actor* a) {
  ParticleSet& set = TrailSet(a);
  const float fade = a->Word(kWordFade);
  int alive = 0;
  for (int i = 0; i < kParticlesPerSet; ++i) {
    const int b = set.billboards[i];
    // Skips slots that are not this bolt's; the billboard number read above is used only after
    // this test.
    if (!effects::OwnsSlot(set, i, a)) continue;
    gBillboardList->RotateBillboard(b, 8.0f);
    set.valuesA[i] -= fade;
    // Stops at 0 so no negative alpha reaches the billboard. With a fade of 0.1 a glow lasts about
    // ten frames.
    if (set.valuesA[i] < 0.0f) set.valuesA[i] = 0.0f;
    set.valuesB[i] -= 0.04f;
    gBillboardList->SetBillboardAlpha(b, set.valuesA[i]);
    gBillboardList->SetBillboardScale(b, set.valuesB[i]);
    if (effects::FinishParticle(set, i, set.valuesA[i])) ++alive;
  }
  return alive;
}

void FlyBolt(Actor* a) {
  MoveBolt(a);
  // Read once at the top, so a hit later in this frame takes effect on the next: no new glow, no
  // more collisions, only fading.
  const bool spent = a->Word(kWordSpent) != 0;
  if (!spent) AddTrailGlow(a);
  const int glows = FadeTrail(a);
  if (spent) {
    if (glows == 0) a->step = kBoltRelease;
    return;
  }
  if (a->age >= kBoltArmedAge) {
    int cursor = 0;
    // Player shots are in the mask, so a bolt can also be used up by meeting one.
    Actor* victim = FindCollision(a, kCategoryPlayerShip | kCategoryPlayerShot | kCategoryEnemy, &cursor);
    if (victim != nullptr && victim != a->Word(kWordExclude)) {
      TakeHitPoints(victim, a->damage);
      // A fighter that is not flashing goes through HitPlayer. Other victims, and a fighter still
      // flashing, just get the flash timer set.
      if (victim == gPlayerActor && victim->flashTimer == 0) {
        HitPlayer();
      } else {
        victim->flashTimer = 10;
      }
      a->Word(kWordSpent) = 1;
    }
  }
  // A bolt that has lost its own hit points ends like one that hit something, with its trail
  // fading out.
  if (a->hitPoints == 0) a->Word(kWordSpent) = 1;
  if (IsOutsideScreen(a->position, kBoltScreenMargin)) a->Word(kWordSpent) = 1;
}

void EndBolt(Actor* a) {
  // FlyBolt comes here only when no glow is left. Freeing the set earlier would let another effect
  // claim it while this trail still uses it.
  TrailSet(a).inUse = 0;
  a->state = kActorRelease;
}

}  // namespace

// The bolt is spawned at the origin; SetUpBolt moves it to the owner plus the offset on its first
// update. `exclude` is the one actor it will not hurt, so the owner is spared only if passed there
// too. Returns null when no actor could be spawned.
Actor* FireLaserBolt(Actor* owner, Actor* exclude, float offX, float offY, float offZ, float size, float fadePerFrame,
                     float velX, float velY, float velZ, int brakeFrames) {
  Actor* b = SpawnActor(&LaserBoltType, 0.0f, 0.0f, 0.0f, nullptr, owner);
  if (b == nullptr) return nullptr;
  b->Word(kWordOwner) = owner;
  b->Word(kWordExclude) = exclude;
  b->Word(kWordOffset.X()) = offX;
  b->Word(kWordOffset.Y()) = offY;
  b->Word(kWordOffset.Z()) = offZ;
  b->Word(kWordSize) = size;
  b->Word(kWordFade) = fadePerFrame;
  b->Word(kWordVelocity.X()) = velX;
  b->Word(kWordVelocity.Y()) = velY;
  b->Word(kWordVelocity.Z()) = velZ;
  b->Word(kWordBrake) = brakeFrames;
  return b;
}

void UpdateLaserBeam() { RunBeam(kBattleshipBeam); }

void UpdateLastBossLaserBeam() { RunBeam(kLastBossBeam); }

void UpdateLaserBolt() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kBoltSetUp:
      // On failure the bolt has already released itself and has no trail set, so it must not fly.
      // Otherwise it flies in the same update, unlike a beam, which waits for the next.
      if (!SetUpBolt(a)) break;
      FlyBolt(a);
      break;
    case kBoltFly:
      FlyBolt(a);
      break;
    case kBoltRelease:
      EndBolt(a);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}
