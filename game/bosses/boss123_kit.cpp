/*
 * Gives the stage bosses their shared helpers and the two heavy bosses their common steps. A heavy
 * boss is set up by BeginHeavySetUp, then FinishHeavySetUp. After that a step routine runs each
 * frame, with FinishHeavyTurn behind it to damp the motion, run the countdown and override the
 * step at 0 hit points. Destruction goes from SinkHeavy with SettleHeavy to BlastHeavy and on to
 * the release step. The work words on the actor and the HeavyState carry everything between
 * frames.
 */
#include "game/bosses/boss123_kit.h"

#include <cmath>

#include "engine/audio/cd_audio.h"
#include "engine/audio/sound.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "engine/system/settings_values.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/collision.h"
#include "game/effects/attached_effects.h"
#include "game/effects/explosions.h"
#include "game/effects/sparks.h"
#include "game/enemies/enemy_kit.h"
#include "game/enemies/enemy_parts.h"
#include "game/enemies/steering.h"
#include "game/hud.h"
#include "game/play_scene.h"
#include "game/scoring.h"
#include "game/stage_script.h"

using namespace boss_words;
using namespace heavy_words;

namespace {

// Where the boss and last-boss music settings stand among the music choices.
constexpr int kBossMusicSetting = 3;
constexpr int kLastBossMusicSetting = 4;

Vec3 Row2(const Actor* a) { return {a->world.m[2][0], a->world.m[2][1], a->world.m[2][2]}; }

// A choice of 1 or more is itself the CD track number. A choice below 1 that matches neither
// constant starts nothing.
void PlayMusicByChoice(int32_t choice, int midiSong, int builtInSong) {
  if (choice >= 1) {
    PlayCdTrack(choice);
  } else if (choice == kMusicMidi) {
    PlayMusic(midiSong);
  } else if (choice == kMusicDefault) {
    PlayMusic(builtInSong);
  }
}

}  // namespace

Actor* LiveCameraRig() { return gCameraRig != nullptr && gCameraRig->state == kActorLive ? gCameraRig : nullptr; }

// The category test matters because the slot may by now hold a live actor of another kind.
Actor* LiveFighter() {
  Actor* f = gPlayerActor;
  if (f == nullptr || f->state != kActorLive || f->type == nullptr) return nullptr;
  return f->type->category == kCategoryPlayerShip ? f : nullptr;
}

Vec3 RigPosition() {
  const Actor* rig = LiveCameraRig();
  return rig != nullptr ? rig->position : Vec3{};
}

// The fallback is a unit vector, so callers can still normalise it. Without a rig,
// BossPointAhead(50) gives (0, 60, -50).
Vec3 RigBackward() {
  const Actor* rig = LiveCameraRig();
  return rig != nullptr ? Row2(rig) : Vec3{0.0f, 0.0f, 1.0f};
}

Vec3 BossPointAhead(float k) {
  Vec3 p = RigPosition() - RigBackward() * k;
  p.y = 60.0f;
  return p;
}

// Normalising makes k a true distance even when the matrix row is not of unit length. The height
// stays the computed one, unlike in BossPointAhead.
Vec3 BossEntryPoint(float k) { return RigPosition() - Vec3Normalize(RigBackward()) * k; }

void PlayBossMusic() { PlayMusicByChoice(gMusicChoice[kBossMusicSetting], kSoundBossFile, kSoundBossSong); }

void PlayLastBossMusic() {
  PlayMusicByChoice(gMusicChoice[kLastBossMusicSetting], kSoundLastBossFile, kSoundLastBossSong);
}

// The two branches meet at 100 only when factor is ten times cruise. With 0.16 and 0.8, as in
// SinkHeavy, distance 50 gives 0.04 and 100 gives 0.08, and anything beyond jumps to 0.16.
float ThrustForDistance(float distance, float cruise, float factor) {
  return distance > 100.0f ? cruise : distance / 100.0f * factor * 0.1f;
}

Vec3 HeadingForward(float headingDegrees) { return HeadingVector(headingDegrees) * -1.0f; }

void RamEnemies(Actor* boss) {
  int cursor = 0;
  Actor* victim = FindCollision(boss, kCategoryEnemy, &cursor);
  if (victim == nullptr || victim->hitPoints <= 0) return;
  TakeHitPoints(victim, boss->damage);
  victim->flashTimer = 10;
}

void SprayBossSparks(const Actor* boss, float g, float speed, int life, const Vec3& drift) {
  const Vec3& p = boss->position;
  SpawnSparkSpray(p.x, p.y, p.z, 1.0f, g, 0.0f, speed, life, 60, drift.x, drift.y, drift.z, 0.97f, 1);
}

// A boss already marked as dying is left to finish its blasts, so it still counts as destroyed.
bool IsReturnTimeUp(const Actor* boss, bool primary) {
  return !primary && boss->Word(kWordDying) == 0 && boss->age >= kReturnEscapeAge;
}

// The state test keeps a stage that has already moved on, for instance to the report, from being
// set back to its ending. The dying mark is set only by destruction, so a boss that escaped leaves
// no item.
void FinishStageBoss(Actor* boss, bool primary) {
  if (primary) {
    if (gStageState == kStagePlaying) gStageState = kStageEnding;
    return;
  }
  gWaveHold = 0;
  if (boss->Word(kWordDying) == 1) {
    SpawnActor(&ShieldItemType, boss->position.x, boss->position.y, gPlayfieldCorners[0].z - 200.0f, nullptr, boss);
  }
}

// ---------------------------------------------------------------- heavy bosses

void ResetHeavyState(HeavyState* state) {
  *state = {};
  state->heading = {0.0f, 180.0f, 0.0f};
}

void BeginHeavySetUp(Actor* boss, int32_t score) {
  boss->flags |= kFlagHidden;
  // With -1 the boss counts neither as damaged in SmokeHeavy nor as beaten in FinishHeavyTurn,
  // which tests for exactly 0.
  boss->hitPoints = -1;
  boss->flags |= kFlagNoDamageTint;
  boss->boxMax *= 0.8f;
  boss->boxMin *= 0.8f;
  boss->Word(kWordDying) = 0;
  boss->Word(kWordThrust) = 0.0f;
  boss->Word(kWordPushed) = 0;
  boss->Word(kWordTurnStep) = 0.5f;
  boss->Word(kWordScore) = score;
  boss->Word(kWordMultiplier) = 1;
  for (const RefWord& w : kWordExhausts) boss->Word(w) = nullptr;
  boss->Word(kWordSmoke) = nullptr;
}

void FinishHeavySetUp(Actor* boss, int32_t firstStep) {
  AttachShadow(boss, nullptr, kWordHeavyShadow);
  boss->Word(kWordCountdown) = 120;
  boss->Word(kWordPreviousStep) = 0;
  boss->step = firstStep;
  gWaveHold = 1;
}

// Only the rate changes here; FlyHeavy turns the heading. A push of 0.5 every frame against the
// 0.94 damping levels off near 0.5 / 0.06, about 8.3 degrees a frame.
void RetargetHeavy(const HeavyBoss& h, Actor* boss, const Vec3& target, float amount) {
  HeavyState& s = *h.state;
  const int turn = SteerHeadingTowardPointWide(boss, target, s.heading.y);
  if (turn < 0) {
    s.headingRate.y += amount;
  } else if (turn > 0) {
    s.headingRate.y -= amount;
  }
}

// The thrust uses the heading from before this frame's turn. Adding the scroll keeps the boss in
// place relative to the moving playfield.
void FlyHeavy(const HeavyBoss& h, Actor* boss) {
  boss->position += gScrollDelta;
  boss->velocity += HeadingForward(h.state->heading.y) * boss->Word(kWordThrust);
  h.state->heading += h.state->headingRate;
}

// FinishHeavyTurn takes one off in the same frame, so a countdown of 120 reads 0 on the 120th
// frame after this one.
void MoveHeavyTo(Actor* boss, int32_t next, int32_t countdown) {
  boss->Word(kWordCountdown) = countdown;
  boss->Word(kWordPreviousStep) = boss->step;
  boss->step = next;
}

void HoldWhenCountedDown(const HeavyBoss& h, Actor* boss) {
  if (boss->Word(kWordCountdown) == 0) MoveHeavyTo(boss, h.holdStep, 120);
}

void SinkHeavy(const HeavyBoss& h, Actor* boss) {
  boss->flags &= ~static_cast<uint32_t>(kFlagHidden);
  if (boss->age % 40 == 0) {
    const int dz = NextRandom() % 40 - 20;
    const int dx = NextRandom() % 40 - 20;
    const Vec3& p = boss->position;
    Actor* e =
        SpawnActor(&ExplosionType, p.x + static_cast<float>(dx), p.y, p.z + static_cast<float>(dz), nullptr, nullptr);
    if (e != nullptr) {
      const int spin = NextRandom() % 4 - 2;
      WriteBlastLook(e, h.sinkBlast, static_cast<float>(spin), boss->velocity);
      PlaySoundEffect(kSoundBom05a);
      SprayBossSparks(boss, 0.4f, 3.0f, 100, boss->velocity);
      SprayBossSparks(boss, 0.8f, 3.0f, 100, boss->velocity);
    }
    ThrowDebris(boss, h.sinkDebris, 1.5f, 1.5f);
  }
  // On the other frames the boss flies on with the last thrust and the damped heading rate.
  if (NextRandom() % 2 == 0) {
    const Vec3 target = BossPointAhead(50.0f);
    RetargetHeavy(h, boss, target, boss->Word(kWordTurnStep));
    h.state->targetDistance = DistanceActorToPoint(boss, &target);
    boss->Word(kWordThrust) = ThrustForDistance(h.state->targetDistance, 0.16f, 0.8f);
  }
  FlyHeavy(h, boss);
}

void SettleHeavy(const HeavyBoss& h, Actor* boss) {
  boss->position.y -= kSinkRate;
  // This is the height at which the bottom of the box touches y = 0: a boxMin.y of -10 at scale 1
  // rests at 10.
  const float rest = -boss->boxMin.y * boss->scale.y;
  if (boss->position.y > rest) return;
  boss->position.y = rest;
  boss->step = h.blastStep;
  h.state->blastCount = 0;
}

void BlastHeavy(const HeavyBoss& h, Actor* boss) {
  const ChainBlast& chain = h.finalBlasts;
  if (boss->Word(kWordDying) == 0 && boss->age % chain.period == 0) {
    SetOffChainBlast(boss, chain);
    h.state->blastCount += 1;
    if (h.state->blastCount == chain.blasts) {
      // Restarting the age lets the blink below measure its 20 frames from the last blast.
      boss->age = 0;
      boss->Word(kWordDying) = 1;
      boss->flags &= ~static_cast<uint32_t>(kFlagKeepColorsWhenDestroyed);
      if (boss->Word(kWordScore) != 0) {
        AwardScore(boss->Word(kWordScore), &boss->position, nullptr, boss->Word(kWordMultiplier));
      }
    }
  }
  if (boss->Word(kWordDying) == 1) {
    if (boss->age >= 20) boss->step = h.releaseStep;
    BlinkWhileDying(boss);
  }
}

void ReleaseHeavy(Actor* boss, const RefWord* exhausts, int exhaustCount) {
  // Each stop request goes only to an attachment still in its slot: the
  // smoke emitter ends by itself once the boss's strength is gone, and a
  // slot freed that way may hold another actor by now.
  for (int i = 0; i < exhaustCount; ++i) StopAttachment(boss, boss->Word(exhausts[i]));
  StopAttachment(boss, boss->Word(kWordSmoke));
  DetachShadow(boss, boss->Word(kWordHeavyShadow));
  boss->state = kActorRelease;
}

// The zero score also marks the boss as leaving: FinishHeavyTurn then no longer sends it to the
// hold step during the report.
void StartHeavyLeaving(Actor* boss) {
  EndBossFight(boss);
  boss->Word(kWordScore) = 0;
}

namespace {

void SmokeHeavy(const HeavyBoss& h, Actor* boss) {
  const bool damaged = boss->hitPoints > -1 && boss->hitPoints < 5000;
  // Nothing may be attached in the release step, since the boss has just let its attachments go.
  if (boss->step == h.releaseStep || !damaged) return;
  if (boss->Word(kWordSmoke) == nullptr) {
    boss->Word(kWordSmoke) = SpawnSmokeEmitter(boss, 0.0f, 6.0f, 0.0f, 0.2f, 0.2f, 0.2f);
  }
  if (boss->age % 120 < 60) SpawnFlameArc(boss, 5.5f);
}

}  // namespace

void FinishHeavyTurn(const HeavyBoss& h, Actor* boss) {
  SmokeHeavy(h, boss);
  RamEnemies(boss);
  boss->velocity *= 0.94f;
  boss->spin = {};
  h.state->headingRate *= 0.94f;
  boss->rotation.x = 0.0f;
  boss->rotation.z = 0.0f;
  if (gStageState == kStageReport && boss->Word(kWordScore) != 0) {
    StartHeavyLeaving(boss);
    MoveHeavyTo(boss, h.holdStep, 120);
  }
  // This comes after the report check, so sinking wins over holding. The dying test protects the
  // release step chosen by BlastHeavy, and the blast step test keeps the final blasts from falling
  // back to sinking.
  if (boss->hitPoints == 0 && boss->Word(kWordDying) == 0 && boss->step != h.blastStep) boss->step = h.sinkStep;
  if (boss->Word(kWordCountdown) > 0) boss->Word(kWordCountdown) -= 1;
}
