// The serpent boss's head and segments. The head builds the chain on its
// first frame: each segment spawns the next one after itself in the pool, so
// the whole chain is in place, in slot order behind the head, before the
// frame ends.
#include "game/bosses/serpent_boss.h"

#include "engine/audio/sound.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "engine/system/settings_values.h"
#include "game/actor_types.h"
#include "game/bosses/boss_body.h"
#include "game/bosses/stage_boss.h"
#include "game/camera_rig.h"
#include "game/collision.h"
#include "game/effects/attached_effects.h"
#include "game/effects/sparks.h"
#include "game/enemies/enemy_kit.h"
#include "game/enemies/enemy_parts.h"
#include "game/enemies/lasers.h"
#include "game/enemies/steering.h"
#include "game/play_scene.h"
#include "game/scoring.h"
#include "game/stage_script.h"

using namespace boss_words;
using namespace serpent_words;

namespace {

constexpr int32_t kScore = 1600000;
// Parts behind the head. The count falls by one with each spawn, so the head's 21 gives twenty
// body segments numbered 20 to 1 and a tail numbered 0. At 25 apart, a straight chain is 525 long.
constexpr int32_t kChainLength = 21;
constexpr float kSegmentSpacing = 25.0f;

constexpr BlastLook kHeadBlast = {.size = 15.0f,
                                  .rise = 15.0f,
                                  .fireCount = 16,
                                  .fragmentCount = 5,
                                  .particleScale = 0.9f,
                                  .perFrame = 8,
                                  .smokeFraction = 0.9f,
                                  .flashVariant = 2};
constexpr BlastLook kSegmentBlast = {.size = 12.0f,
                                     .rise = 12.0f,
                                     .fireCount = 8,
                                     .fragmentCount = 3,
                                     .particleScale = 0.9f,
                                     .perFrame = 8,
                                     .smokeFraction = 0.9f,
                                     .flashVariant = 2};

bool IsPrimary(const Actor* a) { return a->type == &SerpentHeadType; }

// The tail type is left out because a tail spawns nothing behind it and so is no part's leader.
bool IsSerpentPart(const Actor* a) {
  return a->type == &SerpentHeadType || a->type == &SerpentHeadReturnType || a->type == &SerpentBodyType;
}

// The next part of the chain behind `a`, after it in the pool.
void SpawnNextSegment(Actor* a, const ActorType* type) {
  Actor* next = SpawnActor(type, a->position.x, a->position.y, a->position.z, nullptr, a);
  // A failed spawn ends the chain here, shorter than planned.
  if (next == nullptr) return;
  next->Word(kWordChain) = a->Word(kWordChain) - 1;
  next->Word(kWordLeader) = a;
  next->rotation = a->rotation;
}

// An explosion with its sound and sparks, then the wreck mark, the debris
// and, for the head, the score (the segments' is 0).
void ExplodePart(Actor* a, const BlastLook& blast, int debris) {
  ShootDown(a, PieceBlast(blast), {}, {debris, 3.0f, a->Word(kWordThrust)});
}

void EndPart(Actor* a) {
  StopAttachment(a, a->Word(kWordPartSmoke));
  a->Word(kWordPartSmoke) = nullptr;
  DetachShadow(a, a->Word(kWordShadow));
  a->Word(kWordShadow) = nullptr;
  a->flags |= kFlagNoCollision | kFlagHidden;
  a->state = kActorRelease;
}

// ------------------------------------------------------------------- head

void SetUpHead(Actor* a) {
  PlaySoundEffect(kSoundNeko);
  if (IsPrimary(a)) PlayBossMusic();
  a->flags |= kFlagHidden;
  GetSerpentEntryPoint(&a->position);
  a->position.z -= 100.0f;
  a->position.y = 60.0f;
  a->Word(kWordDying) = 0;
  a->Word(kWordThrust) = 0.0f;
  a->Word(kWordEscape) = kEscapeNone;
  a->Word(kWordFlame) = 0;
  a->Word(kWordRoar) = 0;
  a->Word(kWordChain) = kChainLength;
  a->rotation.y = 180.0f;
  AttachShadow(a, a);
  a->Word(kWordPartSmoke) = nullptr;
  // The chain count, position and heading must be set by now: the new segment starts from the
  // head's position and rotation and takes its count less one.
  SpawnNextSegment(a, &SerpentBodyType);
  a->scale = {1.0f, 1.0f, 1.0f};
  a->position.y = 60.0f;
  a->Word(enemy_words::kWordMaxBank) = 10.0f;
  a->Word(kWordBankStep) = 5.0f;
  a->Word(enemy_words::kWordTurnStep) = 6.0f;
  a->Word(kWordScore) = kScore;
  a->Word(kWordMultiplier) = 1;
  a->Word(kWordVulnerable) = 0;
  a->Word(kWordNearFrames) = 0;
  StartBossEntry(a, kHeadFlight);
}

void CheckVulnerableAndRoar(Actor* a) {
  // With the rig at z 0, a head at z -60 still waits and one at -40 opens the fight. The word
  // keeps StartBossFight from being called again.
  if (a->Word(kWordVulnerable) == 0 && a->position.z > CameraRigPosition().z - 50.0f) {
    StartBossFight(a);
    a->Word(kWordVulnerable) = 1;
  }
  if (a->Word(kWordVulnerable) != 1 || a->hitPoints == -1) return;
  if (a->Word(kWordRoar) == 0) {
    // The loss is measured since the previous turn, so a fall from 1000 to 940 in one turn brings
    // a roar, while a slow drain does not. Losses are not tested while the count of 30 runs down,
    // though the record of hit points is still kept up to date.
    if (a->Word(kWordLastHitPoints) - a->hitPoints > 50) {
      a->Word(kWordRoar) = 30;
      PlaySoundEffect(kSoundNeko);
    }
  } else {
    a->Word(kWordRoar) -= 1;
  }
  a->Word(kWordLastHitPoints) = a->hitPoints;
}

void CheckEscapeStart(Actor* a) {
  if (a->Word(kWordEscape) == kEscaping) return;
  // A dying head keeps its dive and its score when its time runs out.
  const bool timeUp = IsReturnTimeUp(a, IsPrimary(a)) && a->hitPoints > 0;
  if (gStageState != kStageReport && !timeUp) return;
  if (a->hitPoints > 0) {
    if (a->hitPoints < a->type->hitPoints / 2) a->flashTimer = a->hitPoints;
    // -1 marks a head that is leaving. As it isn't 0, the death dive and gStageBossDown stay out
    // of it, and the damage effects, roar and bolts skip it too.
    a->hitPoints = -1;
  }
  a->Word(kWordScore) = 0;
  if (!IsPrimary(a)) gWaveHold = 0;
  a->Word(kWordEscape) = kEscaping;
}

void ShowDamage(Actor* a) {
  const float full = static_cast<float>(a->type->hitPoints);
  const float share = static_cast<float>(a->hitPoints) / full;
  // The emitter link doubles as the mark that smoke has begun: it prevents a second emitter here
  // and also opens FireBolt.
  if (a->Word(kWordPartSmoke) == nullptr && a->hitPoints != -1 && share <= 0.5f) {
    a->Word(kWordPartSmoke) = SpawnSmokeEmitter(a, 0.0f, 2.0f, 0.0f, 0.2f, 0.2f, 0.2f);
    a->Word(kWordThrust) = 0.18f;
  }
  // Arcs come at ages 0, 10, 20, 30, 40 and 50 of each 120, then pause. The flame word stays at 1,
  // which lets the segments catch fire in their turn.
  if (a->hitPoints != -1 && share <= 0.35f && a->age % 10 == 0 && a->age % 120 < 60) {
    a->Word(kWordFlame) = 1;
    SpawnFlameArc(a, 8.25f);
    a->Word(kWordThrust) = 0.24f;
  }
}

void SteerHead(Actor* a) {
  // A head with hit points left picks a new course on every thirtieth age; a dying one steers on
  // each turn.
  if (a->age % 30 != 0 && a->hitPoints != 0) return;
  Vec3 target;
  const Actor* fighter = FindFighter(kLiveFighter);
  if (a->hitPoints == 0) {
    const Vec3 rig = CameraRigPosition();
    const int rx = NextRandom() % 10;
    const int rz = NextRandom() % 10;
    target = {rig.x + static_cast<float>(rx) * 1.0f - 4.5f, 60.0f, rig.z + static_cast<float>(rz) * 1.0f - 4.5f};
    a->Word(kWordThrust) = 0.12f;
    if (a->age % 20 == 0) PlaySoundEffect(kSoundNeko);
  } else if (gStageState == kStageReport || a->Word(kWordEscape) != kEscapeNone) {
    // Minus the backward direction is forward, so a leaving head makes for a point 1000 ahead of
    // the rig.
    target = CameraRigPosition() - RigBackward() * 1000.0f;
  } else if (fighter != nullptr) {
    target = fighter->position - WorldBackward(fighter) * 50.0f;
  } else {
    return;
  }
  TurnAndBank(a, SteerHeadingTowardPointWide(a, target, a->rotation.y), a->Word(kWordBankStep));
}

void FireBolt(Actor* a) {
  if (a->Word(kWordPartSmoke) == nullptr || a->hitPoints <= 0) return;
  // One chance in three, and further down only at ages that are multiples of 10. The draw comes
  // before the age test, so swapping them would change the random sequence.
  if (NextRandom() % 3 != 0 || gStageState != kStagePlaying) return;
  const Actor* fighter = FindFighter(kLiveFighter);
  if (fighter == nullptr) return;
  const float d = DistanceBetweenActors(a, fighter);
  if (a->age % 10 != 0 || !MayFireAt(a, d, 100.0f)) return;
  const Vec3 muzzle = Vec3TransformNormal({0.0f, 0.0f, -35.0f}, a->world);
  const Vec3 v = Vec3TransformNormal({0.0f, 0.0f, -10.0f}, a->world);
  FireLaserBolt(a, a, muzzle.x, muzzle.y, muzzle.z, 4.0f, 0.02f, v.x, v.y, v.z, 10);
}

void FlyHead(Actor* a) {
  a->flags &= ~static_cast<uint32_t>(kFlagHidden);
  CheckVulnerableAndRoar(a);
  CheckEscapeStart(a);
  // Thrust starts again from 0.1 on each turn. ShowDamage and then SteerHead may raise it for this
  // turn, so both must run between here and the velocity change.
  a->Word(kWordThrust) = 0.1f;
  ShowDamage(a);
  SteerHead(a);
  a->position += gScrollDelta;
  a->velocity -= HeadingVector(a->rotation.y) * a->Word(kWordThrust);
  FireBolt(a);
  a->velocity *= gMotionDamping;
  a->spin *= gMotionDamping;
  if (a->hitPoints == 0) {
    const Vec3 rig = CameraRigPosition();
    // Counts turns near the rig in total, not in a row; the explosion step follows on the 241st.
    if (DistanceActorToPoint(a, &rig) < 85.0f) a->Word(kWordNearFrames) += 1;
    if (a->Word(kWordNearFrames) > 240) {
      PlaySoundEffect(kSoundNeko);
      a->step = kHeadExplosion;
    }
  }
  if (a->Word(kWordEscape) != kEscapeNone && a->position.z < gPlayfieldCorners[0].z - 1200.0f) {
    a->Word(kWordEscape) = kEscapeGoneAhead;
    a->age = 0;
    a->step = kHeadGoneAhead;
  }
}

void ExplodeHead(Actor* a) {
  if (a->hitPoints == 0 && a->Word(kWordDying) == 0) {
    a->drawMode = kDrawOwn;
    ExplodePart(a, kHeadBlast, 30);
  }
  if (a->Word(kWordDying) == 1 && a->age >= 10) a->step = kHeadRelease;
}

void ReleaseHead(Actor* a) {
  EndPart(a);
  FinishStageBoss(a, IsPrimary(a));
}

// ---------------------------------------------------------------- segments

void SetUpSegment(Actor* a) {
  a->Word(kWordDying) = 0;
  a->Word(kWordThrust) = 0.0f;
  a->Word(kWordEscape) = kEscapeNone;
  AttachShadow(a, a);
  a->Word(kWordPartSmoke) = nullptr;
  const int32_t behind = a->Word(kWordChain);
  if (behind >= 2) {
    SpawnNextSegment(a, &SerpentBodyType);
  } else if (behind == 1) {
    SpawnNextSegment(a, &SerpentTailType);
  }
  a->scale = {1.0f, 1.0f, 1.0f};
  a->position.y = 60.0f;
  a->Word(kWordScore) = 0;
  a->step = kSegmentFollow;
}

// The leader while its slot still holds a part of this serpent; once it is
// gone the segment forgets it, so a later occupant of the slot is never
// followed.
Actor* Leader(Actor* a) {
  Actor* leader = a->Word(kWordLeader);
  if (leader != nullptr && leader->state == kActorLive && IsSerpentPart(leader)) return leader;
  a->Word(kWordLeader) = nullptr;
  return nullptr;
}

void FollowLeader(Actor* a, const Actor* leader) {
  // Starts from the leader's place, eases the rotation by a share of the difference, then backs
  // off along the new heading, so the spacing holds while bends travel down the chain with a lag.
  // Behind a leader turned 40 degrees further, the segment turns 2, or 8 during a roar.
  a->position = leader->position;
  const float k = leader->Word(kWordRoar) != 0 ? 0.2f : 0.05f;
  a->rotation += (leader->rotation - a->rotation) * k;
  a->Word(kWordRoar) = leader->Word(kWordRoar);
  a->position += HeadingVector(a->rotation.y) * kSegmentSpacing;
  a->flashTimer = leader->flashTimer >= 1 ? leader->flashTimer + 1 : 0;
  if (a->Word(kWordPartSmoke) == nullptr && leader->Word(kWordFlame) == 1) {
    a->Word(kWordPartSmoke) = SpawnSmokeEmitter(a, 0.0f, 2.0f, 0.0f, 0.2f, 0.2f, 0.2f);
  }
  // The segment's own flame word goes up here, at its own burning ages, so fire spreads backward
  // from the head link by link.
  if (leader->Word(kWordFlame) == 1 && a->age % 10 == 0 && a->age % 120 < 60) {
    a->Word(kWordFlame) = 1;
    SpawnFlameArc(a, 8.25f);
  }
}

void FollowSegment(Actor* a) {
  Actor* leader = Leader(a);
  a->drawModeSource = leader;
  if (leader == nullptr || leader->Word(kWordDying) != 0) {
    a->flags |= kFlagIgnoreDrawModeSource;
    // A segment with no leader or a dying one sinks by 0.49 a turn; from 60 it reaches 0 on the
    // 123rd.
    a->position.y -= 0.49f;
    if (a->position.y < 0.0f) a->position.y = 0.0f;
  } else {
    FollowLeader(a, leader);
  }
  // The blast runs down the chain: a part goes up when its dying leader's age is 8. That must stay
  // below the 10 at which the leader moves on to its release, since Leader returns null for a part
  // that is no longer live.
  if (leader != nullptr && leader->Word(kWordDying) == 1 && leader->age == 8 && a->Word(kWordDying) == 0) {
    ExplodePart(a, kSegmentBlast, 15);
  }
  // FollowLeader sets the position outright, so leftover motion is cleared to keep it from being
  // added on top.
  a->velocity = {};
  a->spin = {};
  if (a->Word(kWordDying) == 1 && a->age >= 10) a->step = kSegmentRelease;
  if (leader != nullptr) {
    a->Word(kWordEscape) = leader->Word(kWordEscape);
    if (a->Word(kWordEscape) == kEscapeGoneAhead) {
      a->age = 0;
      a->step = kSegmentLeaving;
    }
  }
}

}  // namespace

void GetSerpentEntryPoint(Vec3* out) { *out = BossEntryPoint(325.0f); }

void UpdateSerpentHead() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kHeadSetUp:
      SetUpHead(a);
      break;
    case kHeadFlight:
      FlyHead(a);
      break;
    case kHeadExplosion:
      ExplodeHead(a);
      break;
    case kHeadGoneAhead:
      // The wait keeps the head live while the segments read the gone-ahead mark; Leader drops a
      // part that is no longer live.
      if (a->age >= 10) a->step = kHeadRelease;
      break;
    case kHeadRelease:
      ReleaseHead(a);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
  // Set as soon as hit points are 0, thus already during the death dive. An escaping head has -1
  // and doesn't count as down.
  if (IsPrimary(a) && a->hitPoints == 0) gStageBossDown = 1;
}

void UpdateSerpentSegment() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kSegmentSetUp:
      // Falls through so that a new segment takes its place behind its leader on the turn it is
      // set up.
      SetUpSegment(a);
      [[fallthrough]];
    case kSegmentFollow:
      FollowSegment(a);
      break;
    case kSegmentLeaving:
      if (a->age >= 10) a->step = kSegmentRelease;
      break;
    case kSegmentRelease:
      EndPart(a);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}
