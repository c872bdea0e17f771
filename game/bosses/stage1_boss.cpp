// The stage-1 boss. Its body spins about the vertical axis while it flies
// along a separate heading; the flight is steered by nudging the heading rate
// toward points ahead of the camera rig or at the fighter.
#include "game/bosses/stage1_boss.h"

#include <cstdlib>

#include "engine/audio/sound.h"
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
#include "game/play_scene.h"
#include "game/stage_script.h"

using namespace boss_words;
using namespace heavy_words;
using namespace stage1_boss_words;

namespace {

constexpr int32_t kScore = 1200000;
// In degrees a frame, since the rate is added straight to rotation.y; at 14 a full turn takes
// about 26 frames.
constexpr float kMaxSpin = 14.0f;

// What the machine keeps from frame to frame beside its work words; the set-up
// and the stage set-up start it anew.
struct Stage1BossState {
  HeavyState heavy;
  float chargeSpinRamp;   // 0 .. 2, the charge step's spin ramp
  int32_t turnSoundDone;  // the turning sound of this half-turn has played
};
// There is one record for every actor that runs this handler, so two such machines at once would
// share ramps and heading; SetUp clears it for each new one.
Stage1BossState gStage1Boss;

// Its two exhaust emitters, front and back.
constexpr RefWord kExhausts[2] = {kWordExhausts[2], kWordExhausts[3]};
// What its release stops: the exhausts and the smoke.
constexpr RefWord kAttachments[] = {kExhausts[0], kExhausts[1], kWordSmoke};

const HeavyBoss kStage1Boss = {.state = &gStage1Boss.heavy,
                               .hold = kHold,
                               .sink = kSinking,
                               .blasts = kFinalBlasts,
                               .release = kRelease,
                               .sinkBlast = {.size = 25.0f,
                                             .rise = 20.0f,
                                             .fireCount = 10,
                                             .fragmentCount = 3,
                                             .particleScale = 1.0f,
                                             .perFrame = 4,
                                             .smokeFraction = 0.7f,
                                             .flashVariant = 0},
                               .sinkDebris = 50,
                               .finalBlasts = HeavyFinalBlasts(200),
                               .attachments = kAttachments};

// The return appearance runs the same steps under another type, so this test alone decides about
// the music, the time limit, the wave hold and the end of the stage.
bool IsPrimary(const Actor* a) { return a->type == &Stage1BossType; }

// Plays once a turn: the flag is set in the first half and cleared in the second. At 14 a frame,
// 170 goes to 184 and clears it, then 350 goes to 364, which is 4, and the sound plays. A step is
// far below 180, so neither half is skipped.
void TurningSound(const Actor* a) {
  const int angle = static_cast<int>(a->rotation.y) % 360;
  if (angle < 180 && gStage1Boss.turnSoundDone == 0) {
    PlaySoundEffect(kSoundBom12a);
    gStage1Boss.turnSoundDone = 1;
  } else if (angle >= 180) {
    gStage1Boss.turnSoundDone = 0;
  }
}

// The reset comes first so that nothing from an earlier machine remains. The entry point
// overwrites the whole position, so the shifts of z and y must follow it; with an unturned rig the
// machine starts 225 + 100 = 325 ahead.
void SetUp(Actor* a) {
  ResetStage1Boss();
  if (IsPrimary(a)) PlayBossMusic();
  BeginHeavySetUp(a, kScore);
  GetStage1BossEntryPoint(&a->position);
  a->position.z -= 100.0f;
  a->position.y = 60.0f;
  a->Word(kWordSpinRate) = kMaxSpin;
  FinishHeavySetUp(a, kHold);
}

// The return appearance lifts the wave hold as soon as it starts to leave; FinishStageBoss clears
// it again at release.
void StartEscape(Actor* a) {
  StartHeavyLeaving(a);
  MoveHeavyTo(a, kEscape, 1200);
  if (!IsPrimary(a)) gWaveHold = 0;
}

// Serves both as the entry and as the pause between attack and charge. It ends only when the
// countdown has run out and the body has stopped turning.
void Hold(Actor* a) {
  // Tested every frame, so an emitter is spawned only while its word is null.
  if (a->Word(kWordExhausts[2]) == nullptr) {
    a->Word(kWordExhausts[2]) = SpawnExhaustEmitter(a, 25.0f, 0.0f, 32.0f, 0.0f, 0.05f, 0.0f, 0.0f, 0.0f);
  }
  if (a->Word(kWordExhausts[3]) == nullptr) {
    a->Word(kWordExhausts[3]) = SpawnExhaustEmitter(a, -25.0f, 0.0f, -32.0f, 0.0f, 0.05f, 0.0f, 0.0f, 0.0f);
  }
  a->flags &= ~static_cast<uint32_t>(kFlagHidden);
  if (NextRandom() % 2 == 0) SteerHeavyAhead(kStage1Boss, a, 100.0f, 0.08f, 0.8f);
  FlyHeavy(kStage1Boss, a);

  float& spinRate = a->Word(kWordSpinRate);
  // Within 100 of the target the spin drops by 0.2 a frame, from 14 to 4 in about 50 frames, then
  // stays at 4 until the body is nearly square.
  if (gStage1Boss.heavy.targetDistance < 100.0f && spinRate > 0.0f) {
    spinRate -= 0.2f;
    int angle = std::abs(static_cast<int>(a->rotation.y) % 360);
    // Folds the angle into a distance from 0 on either side: 350 becomes 10 and 356 becomes 4. The
    // stopping window is almost 12 degrees wide, so steps of 4 cannot jump over it, and the snap
    // to 0 moves the body by less than 6.
    if (angle > 180) angle = 360 - angle;
    if (angle < 6 && spinRate <= 4.0f) {
      spinRate = 0.0f;
      a->rotation.y = 0.0f;
    } else if (angle >= 6 && spinRate < 4.0f) {
      spinRate = 4.0f;
    }
  }
  TurningSound(a);
  a->rotation.y += spinRate;

  // Checked before the countdown, so that leaving wins over starting another attack or charge in
  // the same frame.
  if (gStageState == kStageReport || IsReturnTimeUp(a, IsPrimary(a))) {
    StartEscape(a);
    return;
  }
  if (a->Word(kWordCountdown) != 0 || spinRate != 0.0f) return;
  // The entry is over: the fight starts.
  if (CameFrom(a, kSetUp)) StartBossFight(a);
  // Only a hold that follows an attack leads to a charge; after the entry or a charge comes an
  // attack of at most 240 + 179 = 419.
  if (CameFrom(a, kAttack)) {
    MoveHeavyTo(a, kCharge, 180);
    gStage1Boss.heavy.chargeSpeedRamp = 0.0f;
    gStage1Boss.chargeSpinRamp = 0.0f;
  } else {
    MoveHeavyTo(a, kAttack, NextRandom() % 180 + 240);
  }
}

// Turns toward a point 100 behind the fighter, but only on every fourth frame of its age and at
// ten times the normal turn step. Without a live fighter it keeps its heading.
void Charge(Actor* a) {
  RampHeavyCharge(kStage1Boss, a, 0.3f);
  const Actor* fighter = FindFighter(kLiveFighter);
  if (a->age % 4 == 0 && fighter != nullptr) {
    const Vec3 behind = fighter->position + WorldBackward(fighter) * 100.0f;
    SteerHeavy(kStage1Boss, a, behind, 10.0f * a->Word(kWordTurnStep));
  }
  FlyHeavy(kStage1Boss, a);
  // The ramp is itself added to the spin, so the spin grows quadratically. From the standstill
  // Hold leaves, the sum after n frames is 0.01 x n(n + 1) / 2, which passes 14 in the 53rd frame.
  gStage1Boss.chargeSpinRamp += 0.01f;
  if (gStage1Boss.chargeSpinRamp > 2.0f) gStage1Boss.chargeSpinRamp = 2.0f;
  float& spinRate = a->Word(kWordSpinRate);
  spinRate += gStage1Boss.chargeSpinRamp;
  if (spinRate > kMaxSpin) spinRate = kMaxSpin;
  a->rotation.y += spinRate;
  TurningSound(a);
  HoldWhenCountedDown(kStage1Boss, a);
}

// The shots are timed by the actor's age, not by the time spent in the attack, so the first volley
// may come at once or late. Once weakened, all three patterns coincide when the age is a multiple
// of 180.
void FireAttack(Actor* a) {
  const Vec3 p = a->position;
  const Vec3 r = a->rotation;
  if (a->age % 60 == 0) {
    // The offsets are added along the world axes and do not turn with the body, which Hold has
    // left at a yaw of 0.
    FireMissile(kMissileLight, p.x - 40.0f, p.y - 25.0f, p.z, a, 2.5f, 0.08f, 2.0f, 0.5f, 0.0f, r.x, r.y + 180.0f, r.z);
    FireMissile(kMissileLight, p.x + 40.0f, p.y - 25.0f, p.z, a, 2.5f, 0.08f, -2.0f, 0.5f, 0.0f, r.x, r.y + 180.0f,
                r.z);
  }
  if (a->age % 15 == 0) {
    FireBullet2(p.x, p.y, p.z + 30.0f, a, 3.5f, 0.0f, 0.0f, 2.0f);
    FireBullet2(p.x, p.y, p.z + 30.0f, a, 3.5f, -1.0f, 0.0f, 2.0f);
    FireBullet2(p.x, p.y, p.z + 30.0f, a, 3.5f, 1.0f, 0.0f, 2.0f);
  }
  // In single precision 0.65 x 50000 lies just below 32500.
  const bool weakened = static_cast<float>(a->hitPoints) <= 0.65f * static_cast<float>(a->type->hitPoints);
  if (weakened && a->age % 45 == 0) {
    FireLaserBolt(a, a, -60.0f, -25.0f, -20.0f, 3.5f, 0.08f, -2.0f, 0.0f, 2.0f, 30);
    FireLaserBolt(a, a, 60.0f, -25.0f, -20.0f, 3.5f, 0.08f, 2.0f, 0.0f, 2.0f, 30);
  }
}

void Attack(Actor* a) {
  a->flags &= ~static_cast<uint32_t>(kFlagHidden);
  FireAttack(a);
  CloseInHeavy(kStage1Boss, a, 0.08f, 0.8f);
}

void Escape(Actor* a) {
  LeaveHeavy(kStage1Boss, a);
  float& spinRate = a->Word(kWordSpinRate);
  spinRate += 1.0f;
  if (spinRate > kMaxSpin) spinRate = kMaxSpin;
  a->rotation.y += spinRate;
  if (CameraRigPosition().z - a->position.z > 300.0f) {
    gStage1Boss.turnSoundDone = 0;
  } else {
    TurningSound(a);
  }
}

// Brings the spin to 4 from either side, at 0.05 a frame; from 14 that takes about 200 frames. The
// clamps keep it from swinging around 4.
void Sink(Actor* a) {
  SinkHeavy(kStage1Boss, a);
  float& spinRate = a->Word(kWordSpinRate);
  if (spinRate > 4.0f) {
    spinRate -= 0.05f;
    if (spinRate < 4.0f) spinRate = 4.0f;
  } else if (spinRate < 4.0f) {
    spinRate += 0.05f;
    if (spinRate > 4.0f) spinRate = 4.0f;
  }
  a->rotation.y += spinRate;
  SettleHeavy(kStage1Boss, a);
}

// FinishStageBoss still reads the position and the dying word, so both must survive ReleaseHeavy.
void Release(Actor* a) {
  ReleaseHeavy(kStage1Boss, a);
  FinishStageBoss(a, IsPrimary(a));
}

// Matches the exhausts to the spin: at 7 the size is 10 and the speed 0.5, and from 12.25 on the
// size stays at 16. A stopped body shows none.
void Tail(Actor* a) {
  const float spinRate = a->Word(kWordSpinRate);
  for (int i = 0; i < 2; ++i) {
    Actor* e = a->Word(kExhausts[i]);
    if (!IsAttachmentOf(e, &ExhaustEmitterType, a)) continue;
    float size = spinRate / kMaxSpin * 16.0f + 2.0f;
    if (size > 16.0f) size = 16.0f;
    if (spinRate == 0.0f) size = 0.0f;
    e->Word(attached_words::kWordSize) = size;
    float z = i == 0 ? spinRate / kMaxSpin * 0.5f + 0.25f : spinRate / kMaxSpin * -0.5f - 0.25f;
    if (a->step == kFinalBlasts) z *= 3.0f;
    e->Word(attached_words::kWordVelocity.Z()) = z;
  }
  FinishHeavyTurn(kStage1Boss, a);
  if (IsPrimary(a) && a->hitPoints == 0) gStageBossDown = 1;
}

}  // namespace

void GetStage1BossEntryPoint(Vec3* out) { *out = BossEntryPoint(225.0f); }

// Tail runs after every step, Release included, and already sees the new step if the handler has
// just changed it.
void UpdateStage1Boss() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kSetUp:
      SetUp(a);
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
      Sink(a);
      break;
    case kFinalBlasts:
      RunHeavyFinalBlasts(kStage1Boss, a);
      break;
    case kRelease:
      Release(a);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
  Tail(a);
}

void ResetStage1Boss() {
  gStage1Boss = {};
  // Must follow the clearing, which would otherwise wipe the starting values this call puts in.
  ResetHeavyState(&gStage1Boss.heavy);
}
