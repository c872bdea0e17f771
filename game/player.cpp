/*
 * Flies the player's fighter through a stage: the entry flight, play under the controls, the
 * flight to a resting place during the report, and then the exit, or the explosion and release.
 * UpdatePlayerShip runs one frame for gCurrentActor; the actor's step picks the handler, and the
 * handler sets the next step. Scripted flights share gShipPath, so a path must be loaded before
 * StepShipPath samples it, and the callers add the camera rig's position to the result. During
 * play the fighter is moved, pushed and clamped before its weapons run, so bombs and shots start
 * from the frame's final position. RunShipTail then counts down the bomb cooldown and redraws the
 * contrails.
 */
#include "game/player.h"

#include <cstdio>
#include <iterator>

#include "engine/audio/sound.h"
#include "engine/graphics/billboards.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/spline.h"
#include "engine/graphics/text_queue.h"
#include "engine/input/input.h"
#include "engine/system/frame_state.h"
#include "engine/system/random.h"
#include "engine/system/settings_values.h"
#include "game/actor.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/collision.h"
#include "game/effects/attached_effects.h"
#include "game/effects/explosions.h"
#include "game/effects/sparks.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "game/player_shots.h"
#include "platform/video.h"

using namespace player_words;

int32_t gShotCount = 0;
// 0 gives a full salvo of 8 bombs, 1 a full salvo of 4. Button B switches it at any time, so
// gSalvoAngleMode keeps the mode the last full salvo was released with.
int32_t gBombAngleMode = 0;
int32_t gSalvoAngleMode = 0;
// The salvo that letting go of button A will release: 0 for none, 1 after a press, 8 or 4 once
// fully charged.
int32_t gPendingSalvo = 0;
int32_t gSalvoSize = 0;
int32_t gSalvoRemaining = 0;
// Frames until the next bomb of the running salvo may drop.
int32_t gBombDropTimer = 0;
int32_t gChargeFrames = 0;
int32_t gChargeGlowShown = 0;
int32_t gBombCooldown = 0;
char gChargeText[8];
int32_t gContrailLength = 0;
// The limit gContrailLength grows towards or is cut down to. It shrinks to 0 outside the entry and
// exit flights, which is what makes the ribbons shorten and vanish.
int32_t gContrailMaxLength = kContrailPoints;
Vec3 gExhaustPoints[4];
// One row per exhaust point, newest position first.
Vec3 gContrailHistory[4][kContrailPoints];
ShipPath gShipPath;
int32_t gShipPathFrame = 0;
int32_t gShipPathEnd = 0;

namespace {

constexpr float kStraightSpeed = 2.2f;
// kStraightSpeed divided by the square root of 2, so that two directions held together give the
// same 2.2 units a frame as one.
constexpr float kDiagonalSpeed = 1.55565f;
constexpr uint32_t kContactMask = 0x3C;  // enemies, bullets, missiles, laser beams
constexpr int kBillboardWorldCorners = 0x2;

// The keys of a path of the fighter: N knot times and the x, y, z (from the
// camera rig) and roll at each.
template <int N>
struct PathKeys {
  float times[N];
  float x[N], y[N], z[N], roll[N];
};

constexpr PathKeys<8> kShipIntroPath = {
    .times = {0.0f, 25.0f, 50.0f, 75.0f, 100.0f, 120.0f, 135.0f, 140.0f},
    .x = {-20.0f, -10.0f, 0.0f, 15.0f, 30.0f, 5.0f, 0.0f, 0.0f},
    .y = {140.0f, 135.0f, 120.0f, 100.0f, 75.0f, 60.0f, 60.0f, 60.0f},
    .z = {150.0f, 90.0f, 65.0f, 45.0f, 65.0f, 75.0f, 80.0f, 80.0f},
    .roll = {0.0f, -5.0f, -20.0f, -180.0f, -300.0f, -355.0f, -360.0f, -360.0f},
};

constexpr PathKeys<5> kShipExitPath = {
    .times = {0.0f, 60.0f, 120.0f, 180.0f, 240.0f},
    .x = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    .y = {60.0f, 140.0f, 220.0f, 300.0f, 380.0f},
    .z = {90.0f, -10.0f, -110.0f, -210.0f, -310.0f},
    .roll = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
};

// Filled by BuildShipFlyOutPath, because this path starts wherever the fighter is when the report
// takes over. Until then the keys are all zero.
PathKeys<5> gShipFlyOutKeys = {};

constexpr Vec3 kMuzzles[4] = {{3.0f, -1.0f, -5.0f}, {-3.0f, -1.0f, -5.0f}, {3.0f, -0.5f, -5.0f}, {-3.0f, -0.5f, -5.0f}};
constexpr float kShotYaws[4] = {0.0f, 0.0f, -4.0f, 4.0f};

const AnimFrame kContrailFrame = {.uRight = 1.0f, .vBottom = 1.0f};

// Copies the keys into gShipPath, rewinds the frame counter to the first key and prepares the
// spline for them. Whatever path was running is replaced.
template <int N>
void LoadShipPath(const PathKeys<N>& keys) {
  static_assert(N >= 2 && N <= kShipPathKnots);
  gShipPath.knotCount = N;
  for (int k = 0; k < N; ++k) {
    gShipPath.knots[k] = keys.times[k];
    gShipPath.values[0][k] = keys.x[k];
    gShipPath.values[1][k] = keys.y[k];
    gShipPath.values[2][k] = keys.z[k];
    gShipPath.values[3][k] = keys.roll[k];
  }
  gShipPathFrame = static_cast<int32_t>(keys.times[0]);
  gShipPathEnd = static_cast<int32_t>(keys.times[N - 1]);
  InitSpline(gShipPath.knots, &gShipPath.values[0][0], gShipPath.spacings, &gShipPath.secondDerivatives[0][0],
             kShipPathChannels, N);
}

float RigYaw() { return gCameraRig != nullptr ? gCameraRig->rotation.y : 0.0f; }

// FlyEntry holds the stage clock at 1, which keeps the controls closed during the entry. The
// ending state is accepted by itself because the clock serves as the report timer from then on.
bool ControlsOpen() { return gStageClock > 2 || gStageState == kStageEnding; }

bool ButtonHeld(int button) { return (gInputHeld & gButtonMasks.masks[button]) != 0; }
bool ButtonPressed(int button) { return (gInputPressed & gButtonMasks.masks[button]) != 0; }

// The charge-up effect takes its stop request in its word 60.
void StopChargeUp(Actor* ship) {
  Actor* effect = ship->Word(kWordChargeUp);
  // The effect may have ended by itself, so the stored pointer is checked before its word is
  // written. Clearing the ship's word afterwards lets a later charge spawn a new effect.
  if (IsLiveOfType(effect, &ChargeUpEffectType)) effect->Word(spark_words::kWordChargeStop) = 1;
  ship->Word(kWordChargeUp) = nullptr;
}

void SetUpShip(Actor* a) {
  // Contacts use a box of 40 percent of the model's size. The scaling is done in place, so a
  // second set-up of the same actor would shrink it again.
  a->boxMax *= 0.4f;
  a->boxMin *= 0.4f;
  // In the fighter's own space. Points 0 and 1 belong to the left engine, 2 and 3 to the right;
  // the glows and the contrails rely on this pairing.
  gExhaustPoints[0] = {-1.345f, -0.056f, 5.461f};
  gExhaustPoints[1] = {-0.145f, -0.056f, 5.461f};
  gExhaustPoints[2] = {0.145f, -0.056f, 5.461f};
  gExhaustPoints[3] = {1.345f, -0.056f, 5.461f};
  gContrailLength = 0;
  gContrailMaxLength = kContrailPoints;

  // Without a particle set for the contrails the fighter cannot fly; the set
  // is taken first so that no emitter is left behind without its owner.
  const int set = AllocParticleSet();
  a->Word(kWordParticleSet) = set;
  if (set < 0) {
    a->state = kActorRelease;
    return;
  }
  const Vec3 left = (gExhaustPoints[0] + gExhaustPoints[1]) * 0.5f;
  const Vec3 right = (gExhaustPoints[2] + gExhaustPoints[3]) * 0.5f;
  a->Word(kWordLeftGlow) = SpawnExhaustEmitter(a, left.x, left.y, left.z, 2.0f, 0.5f, 0.0f, 0.0f, 0.2f);
  a->Word(kWordRightGlow) = SpawnExhaustEmitter(a, right.x, right.y, right.z, 2.0f, 0.5f, 0.0f, 0.0f, 0.2f);

  gPlayerActor = a;
  gShotCount = 0;
  gSalvoRemaining = 0;
  gPendingSalvo = 0;
  gSalvoSize = 0;
  gChargeFrames = 0;
  gBombCooldown = 0;
  gChargeGlowShown = 0;
  // The angle mode carries over from stage to stage; it returns to 0 only while there is neither
  // score nor shield damage.
  if (gTotalScore == 0 && gShieldDamage == 0) gBombAngleMode = 0;
  gSalvoAngleMode = gBombAngleMode;

  a->Word(kWordForward) = 0.0f;
  a->Word(kWordLateral) = 0.0f;
  a->Word(kWordPushed) = 0;
  a->position = {0.0f, 260.0f, 610.0f};
  a->velocity.z = 0.0f;
  SetupShipIntroPath();

  a->Word(kWordShipShadow) = nullptr;
  Actor* shadow = SpawnActor(&ShadowType, a->position.x, 0.1f, a->position.z, a->type->modelFile, nullptr);
  if (shadow != nullptr) {
    shadow->Word(kWordOwner) = a;
    a->Word(kWordShipShadow) = shadow;
  }
  a->Word(kWordChargeUp) = nullptr;
  a->step = kShipEntry;
}

// Returns true when the entry is over and play starts this frame.
bool FlyEntry(Actor* a) {
  if (a->age < 45) {
    // Rewritten on each entry frame, so the stage's time starts to run only when the fighter is in
    // place.
    gStageClock = 1;
    return false;
  }
  if (a->age == 45) PlaySoundEffect(kSoundJet01);
  if (gShipPathFrame <= gShipPathEnd) {
    StepShipPath(&a->position, &a->rotation.z);
    a->position += CameraRigPosition();
    gStageClock = 1;
    return false;
  }
  a->position.y = 60.0f;
  // The entry path ends at a roll of -360, which looks the same as 0. Left as it is, Bank would
  // take 72 frames at 5 degrees each to unwind it.
  a->rotation.z = 0.0f;
  a->step = kShipPlay;
  return true;
}

void ReadControls(Actor* a) {
  // While the controls are closed both speeds keep their last values; at the start of play these
  // are the zeros from SetUpShip.
  if (!ControlsOpen()) return;
  const InputWord held = gInputHeld;
  const bool sideways = (held & (kInputLeft | kInputRight)) != 0;
  const bool vertical = (held & (kInputUp | kInputDown)) != 0;
  float forward = 0.0f;
  // Up wins over Down, and Left over Right, when both are held. Opposite keys still count as a
  // second direction, so Up with Left and Right moves at the diagonal speed.
  if (held & kInputUp) {
    forward = sideways ? kDiagonalSpeed : kStraightSpeed;
  } else if (held & kInputDown) {
    forward = sideways ? -kDiagonalSpeed : -kStraightSpeed;
  }
  float lateral = 0.0f;
  if (held & kInputLeft) {
    lateral = vertical ? -kDiagonalSpeed : -kStraightSpeed;
  } else if (held & kInputRight) {
    lateral = vertical ? kDiagonalSpeed : kStraightSpeed;
  }
  a->Word(kWordForward) = forward;
  a->Word(kWordLateral) = lateral;
}

// Leans the fighter into its sideways movement by 5 degrees a frame, reaching the limit of 20 in
// four frames, and levels it at the same rate. The last step goes straight to 0 so that the roll
// doesn't swing around it.
void Bank(Actor* a) {
  const float lateral = a->Word(kWordLateral);
  float& roll = a->rotation.z;
  if (lateral > 0.0f) {
    roll -= 5.0f;
    if (roll < -20.0f) roll = -20.0f;
  } else if (lateral < 0.0f) {
    roll += 5.0f;
    if (roll > 20.0f) roll = 20.0f;
  } else if (roll > 0.0f) {
    roll = roll > 5.0f ? roll - 5.0f : 0.0f;
  } else if (roll < 0.0f) {
    roll = roll < -5.0f ? roll + 5.0f : 0.0f;
  }
}

// Keeps v within [low, high]; true when it had to be moved.
bool ClampInto(float& v, float low, float high) {
  if (v < low) {
    v = low;
    return true;
  }
  if (v > high) {
    v = high;
    return true;
  }
  return false;
}

void ClampToPlayfield(Actor* a) {
  const Vec4* c = gPlayfieldCorners;
  Vec3& p = a->position;
  // The depth is clamped first because the side limits below are interpolated at p.z, which has to
  // lie between the two edges.
  if (ClampInto(p.z, c[0].z, c[2].z)) a->Word(kWordForward) = 0.0f;
  bool clampedX = false;
  if (IsTopViewLayout()) {
    clampedX = ClampInto(p.x, c[0].x, c[1].x);
  } else if (p.x < 0.0f) {
    // The 3D view's playfield narrows toward the near edge.
    const float xmin = c[2].x + (c[0].x - c[2].x) * (p.z - c[2].z) / (c[0].z - c[2].z);
    // Passing p.x as its own upper bound leaves only the outer limit in force.
    clampedX = ClampInto(p.x, xmin, p.x);
  } else if (p.x > 0.0f) {
    const float xmax = c[3].x + (c[1].x - c[3].x) * (p.z - c[3].z) / (c[1].z - c[3].z);
    clampedX = ClampInto(p.x, p.x, xmax);
  }
  if (clampedX) a->Word(kWordLateral) = 0.0f;
}

bool IsFullSalvo(int size) { return (size == 8 && gBombAngleMode == 0) || (size == 4 && gBombAngleMode == 1); }

void ShowChargeCountdown(Actor* a) {
  // The count drops every 20 charge frames: 20 shows 4, 40 shows 3, 80 shows 1 and 100 shows
  // "Ready!!". Below 20 nothing is drawn, so a short tap shows no countdown.
  const int n = gChargeFrames / 20;
  if (n < 1 || n > 5) return;
  const Vec3 at = {a->position.x, a->position.y + 3.0f, a->position.z + gRigSpeed};
  float screen[2];
  ProjectToScreen(&at, screen);
  const int16_t x = static_cast<int16_t>(screen[0] + 4.0f);
  const int16_t y = static_cast<int16_t>(screen[1] + 6.0f);
  if (n == 5) {
    const bool red = a->age % 8 < 4;
    gTextQueue->QueueText("Ready!!", 7, x, y, 255, red ? 0 : 255, 0, 0, 255, 1.5f, 1.5f, 255, 0, 1);
    // The text is queued on each frame, but the glow and its sound must come once per charge.
    // Charge clears the flag when the salvo is released.
    if (!gChargeGlowShown) {
      SpawnActor(&ChargeGlowType, a->position.x, a->position.y + 4.0f, a->position.z + 4.0f, nullptr, nullptr);
      PlaySoundEffect(kSoundKin);
      gChargeGlowShown = 1;
    }
    StopChargeUp(a);
  } else {
    const int length = std::snprintf(gChargeText, sizeof gChargeText, "%d", 5 - n);
    gTextQueue->QueueText(gChargeText, static_cast<uint16_t>(length), x, y, 128, 255, 128, 0, 255, 1.5f, 1.5f, 255, 0,
                          1);
    if (a->Word(kWordChargeUp) == nullptr) {
      a->Word(kWordChargeUp) =
          SpawnActor(&ChargeUpEffectType, a->position.x, a->position.y, a->position.z, nullptr, nullptr);
    }
  }
}

// A press books a single bomb, holding builds up to a full salvo, and letting go releases what was
// booked. During the cooldown holding adds no charge, but the single bomb still works.
void Charge(Actor* a) {
  if (ButtonPressed(kButtonA) && gStageClock > 2) gPendingSalvo = 1;
  if (ButtonHeld(kButtonA) && gStageClock > 2) {
    if (gBombCooldown == 0) {
      gChargeFrames += 1;
      if (gChargeFrames > kFullChargeFrames) {
        // Kept at the limit, so the next held frame passes it again and books the salvo anew. The
        // size thus follows a change of angle mode made while holding.
        gChargeFrames = kFullChargeFrames;
        gPendingSalvo = gBombAngleMode == 0 ? 8 : 4;
      }
    }
    ShowChargeCountdown(a);
    return;
  }
  if (gPendingSalvo > 0) {
    gSalvoRemaining = gSalvoSize = gPendingSalvo;
    gBombDropTimer = 0;
    gChargeFrames = 0;
    gPendingSalvo = 0;
    if (IsFullSalvo(gSalvoSize)) {
      // With the afterimage setting on, the colour clear is skipped for as long as the cooldown
      // lasts; RunShipTail switches it back on.
      if (gAfterimage) gSkipColorClear = 1;
      gBombCooldown = kBombCooldownFrames;
      gChargeBombsUsed += 1;
      gSalvoAngleMode = gBombAngleMode;
    }
    gChargeGlowShown = 0;
  } else {
    gChargeFrames = 0;
  }
  StopChargeUp(a);
}

void DropBombs(Actor* a) {
  if (gSalvoRemaining > 0 && gBombDropTimer == 0) {
    Actor* bomb = SpawnActor(&ChargeBombType, a->position.x, a->position.y - 2.5f, a->position.z, nullptr, nullptr);
    if (bomb != nullptr) {
      bomb->scale.x = 0.9f;
      bomb->rotation = a->rotation;
      // Each bomb is 3 faster than the one before, so the salvo spreads out ahead: 6, 9, 12 and 15
      // for four bombs, up to 27 for the eighth.
      bomb->Word(shot_words::kWordForwardSpeed) = static_cast<float>((gSalvoSize - gSalvoRemaining) * 3 + 6);
    }
    // Counted down even if no bomb could be spawned, so that a salvo always comes to an end.
    gSalvoRemaining -= 1;
    // Four frames count this down and the fifth drops the next bomb, so eight bombs take 36 frames
    // from first to last.
    if (gSalvoRemaining > 0) gBombDropTimer = 4;
  } else if (gBombDropTimer > 0) {
    gBombDropTimer -= 1;
  }
}

void BombsAndCharge(Actor* a) {
  // Charge doesn't run while a salvo is dropping, so a press of button A in that time books
  // nothing. Once the stage is no longer being played, a salvo already released still drops its
  // remaining bombs.
  if (gStageState == kStagePlaying && gSalvoRemaining == 0) {
    Charge(a);
  } else {
    DropBombs(a);
  }
}

void AutoFire(Actor* a) {
  // Fires on every sixth frame, but not while button A is held or in the 60 frames after a full
  // salvo. The shot limit is tested once per volley, so a volley begun just below it can end up to
  // three shots above.
  const bool allowed = gStageState == kStagePlaying && gShotCount < kMaxShots && a->age % 6 == 0 &&
                       gChargeFrames < 20 && gStageClock > 2 && kBombCooldownFrames - gBombCooldown > 60 &&
                       !ButtonHeld(kButtonA);
  if (!allowed) return;
  PlaySoundEffect(kSoundBang01a);
  for (int i = 0; i < 4; ++i) {
    // Only the direction part of the world matrix is applied here; the fighter's position is added
    // separately below.
    const Vec3 off = Vec3TransformNormal(kMuzzles[i], a->world);
    const float jitter = static_cast<float>(NextRandom() % 100 - 50) / 100.0f;
    Actor* shot = SpawnActor(&PlayerShotType, a->position.x + off.x + jitter, a->position.y + off.y,
                             a->position.z + off.z + gRigSpeed, nullptr, nullptr);
    if (shot == nullptr) continue;
    shot->rotation.y = kShotYaws[i];
    gShotCount += 1;
  }
}

void ToggleAngle() {
  if (ButtonPressed(kButtonB) && ControlsOpen()) {
    gBombAngleMode = 1 - gBombAngleMode;
    PlaySoundEffect(kSoundGasa);
  }
}

void Play(Actor* a) {
  a->rotation.y = RigYaw();
  const Matrix m = MatrixRotationY(a->rotation.y * kDegreesToRadians);
  const Vec3 ahead = {m.m[2][0], m.m[2][1], m.m[2][2]};
  const Vec3 side = {m.m[0][0], m.m[0][1], m.m[0][2]};
  ReadControls(a);
  a->position += gScrollDelta;
  // The matrix row points along the fighter's positive z, towards the near edge, so flying forward
  // subtracts it.
  a->position -= ahead * a->Word(kWordForward);
  a->position += side * a->Word(kWordLateral);
  Bank(a);
  // Pushes come before the clamp, so a contact can't leave the fighter outside the playfield.
  ResolveContactPush(a, kContactMask);
  a->velocity *= 0.9f;
  a->spin *= 0.9f;
  ClampToPlayfield(a);
  BombsAndCharge(a);
  AutoFire(a);
  ToggleAngle();
  if (gStageState == kStageReport && gStageClock > 180) {
    StopChargeUp(a);
    BuildShipFlyOutPath(a->position, CameraRigPosition());
    a->step = kShipFlyOut;
  }
  // Tested last, so destruction overrides a fly-out chosen in the same frame.
  if (gPlayerDestroyed) a->step = kShipDestroyed;
}

void FlyOut(Actor* a) {
  const float oldX = a->position.x;
  // The path's roll is 0 at every key; the fighter banks by its actual sideways movement instead.
  float discardedRoll = 0.0f;
  StepShipPath(&a->position, &discardedRoll);
  a->position += CameraRigPosition();
  // Held at the end, the path keeps giving its last key, so the fighter rests in front of the
  // moving rig until the report timer passes 420.
  if (gShipPathFrame > gShipPathEnd) gShipPathFrame = gShipPathEnd;
  float& roll = a->rotation.z;
  if (gShipPathFrame >= gShipPathEnd) {
    if (roll > 0.0f) {
      roll = roll > 1.25f ? roll - 1.25f : 0.0f;
    } else if (roll < 0.0f) {
      roll = roll < -1.25f ? roll + 1.25f : 0.0f;
    }
  } else if (a->position.x > oldX) {
    roll -= 2.5f;
    if (roll < -20.0f) roll = -20.0f;
  } else if (a->position.x < oldX) {
    roll += 2.5f;
    if (roll > 20.0f) roll = 20.0f;
  }
  a->rotation.y = RigYaw();
  if (gStageState == kStageReport && gStageClock > 420 && gStageScore >= 0 && !gPlayerDestroyed) {
    // The exit path starts at 0, 60, 90, exactly where the fly-out path ends, so the change shows
    // no jump.
    SetupShipExitPath();
    PlaySoundEffect(kSoundJet01);
    a->step = kShipExit;
  }
}

void Exit(Actor* a) {
  // Past the last frame the fighter stays at its last position and no longer follows the rig.
  if (gShipPathFrame > gShipPathEnd) return;
  StepShipPath(&a->position, &a->rotation.z);
  a->position += CameraRigPosition();
}

void Explode(Actor* a) {
  Actor* e = SpawnActor(&ExplosionType, a->position.x, a->position.y, a->position.z, nullptr, nullptr);
  Vec3 drift = a->velocity;
  if (e != nullptr) {
    const ExplosionParams p = {.size = 36.0f,
                               .rise = 18.0f,
                               .spin = static_cast<float>(NextRandom() % 8 - 8),
                               .fireCount = 8,
                               .fragmentCount = 5,
                               .particleScale = 1.0f,
                               .perFrame = 16,
                               .smokeFraction = 0.98f,
                               .fragmentScale = 1.0f,
                               .velocity = drift,
                               .fireTexture = 1,
                               .flashVariant = 0};
    WriteExplosionParams(e, p);
  }
  PlaySoundEffect(kSoundBom05a);
  SpawnSparkSpray(a->position.x, a->position.y, a->position.z, 1.0f, 0.35f, 0.0f, 1.0f, 100, 15, drift.x, drift.y,
                  drift.z, 0.97f, 1);
  // Hidden at once, but released on the next frame, when kShipRelease stops the glows, detaches
  // the shadow and frees the contrail billboards.
  a->flags |= kFlagHidden;
  a->step = kShipRelease;
}

void ReleaseShip(Actor* a) {
  for (RefWord word : {kWordLeftGlow, kWordRightGlow}) StopAttachment(a, a->Word(word));
  DetachShadow(a, a->Word(kWordShipShadow));
  a->state = kActorRelease;
}

void FreeContrails(Actor* a) {
  const int set = a->Word(kWordParticleSet);
  if (set < 0) return;
  ParticleSet& ps = gParticleSets[set];
  for (int i = 0; i < kParticlesPerSet; ++i) {
    if (ps.billboards[i] != -1) gBillboardList->FreeBillboard(ps.billboards[i]);
    ps.billboards[i] = -1;
    ps.owners[i] = 0;
  }
}

// Only the depth is real history: each point takes its newer neighbour's z plus the scroll, while
// x and y are copied from the head. This keeps the ribbons straight when the fighter moves
// sideways.
void AdvanceContrailHistory(Actor* a) {
  const int max = gContrailMaxLength;
  for (int k = 0; k < 4; ++k) {
    Vec3* h = gContrailHistory[k];
    // Runs from the oldest point to the newest, so that each value is read before it is
    // overwritten.
    for (int i = max - 1; i >= 1; --i) h[i].z = h[i - 1].z + gScrollDelta.z;
    const Vec4 head = Vec3Transform(gExhaustPoints[k], a->world);
    h[0] = {head.x, head.y, head.z};
    for (int i = max - 1; i >= 1; --i) {
      // A point may not lie ahead of its newer neighbour, or the ribbon would fold over itself.
      if (h[i].z < h[i - 1].z) h[i].z = h[i - 1].z;
    }
  }
  for (int pair = 0; pair < 4; pair += 2) {
    Vec3& l = gContrailHistory[pair][0];
    Vec3& r = gContrailHistory[pair + 1][0];
    // Both edges are set 0.6 to either side of the pair's middle, at one height, whatever the
    // fighter's roll.
    const float mx = (l.x + r.x) * 0.5f;
    const float my = (l.y + r.y) * 0.5f;
    l.x = mx - 0.6f;
    r.x = mx + 0.6f;
    l.y = r.y = my;
  }
  if (gContrailLength < max) {
    gContrailLength += 1;
  } else if (gContrailLength > max) {
    gContrailLength = max;
  }
  for (int k = 0; k < 4; ++k) {
    Vec3* h = gContrailHistory[k];
    for (int i = max - 1; i >= 1; --i) {
      h[i].x = h[0].x;
      h[i].y = h[0].y;
    }
  }
}

void AddContrailQuad(Actor* a, ParticleSet& ps, const Vec3* left, const Vec3* right, int j) {
  int slot = -1;
  for (int i = 0; i < kParticlesPerSet; ++i) {
    if (ps.billboards[i] == -1) {
      slot = i;
      break;
    }
  }
  // With no free slot or billboard the quad is left out. DrawContrails adds both ribbons from the
  // head backwards, so a shortage costs the tail ends first.
  if (slot < 0) return;
  const int b = gBillboardList->SpawnBillboard(nullptr, &kContrailFrame, 1, 0);
  if (b < 0) return;
  gBillboardList->SetBillboardFlags(b, kBillboardWorldCorners);
  gBillboardList->SetBillboardCorners(b, &left[j], &right[j], &left[j + 1], &right[j + 1]);
  gBillboardList->SetBillboardColor(b, 0.2f, 0.2f, 1.0f);
  gBillboardList->SetBillboardBlend(b, plat::kBlendOne);
  // Fades linearly from the head: with 30 points, quad 0 is opaque and quad 15 has an alpha of
  // 0.5.
  gBillboardList->SetBillboardAlpha(b, 1.0f - static_cast<float>(j) / static_cast<float>(gContrailLength));
  gBillboardList->AnimateBillboard(b);
  ps.billboards[slot] = b;
  ps.owners[slot] = ActorSlot(a);
}

// Two straight ribbons 1.2 wide trail from the engines during the entry and
// exit flights and fade out within 30 frames after them.
void DrawContrails(Actor* a) {
  // The quads are built anew each frame, so last frame's billboards must go first or the set would
  // fill up.
  FreeContrails(a);
  if (gContrailMaxLength > 0) AdvanceContrailHistory(a);
  const int set = a->Word(kWordParticleSet);
  if (gContrailLength >= 2 && set >= 0) {
    ParticleSet& ps = gParticleSets[set];
    for (int j = 0; j <= gContrailLength - 2; ++j) {
      AddContrailQuad(a, ps, gContrailHistory[0], gContrailHistory[1], j);
      AddContrailQuad(a, ps, gContrailHistory[2], gContrailHistory[3], j);
    }
  }
  if (a->step == kShipEntry || a->step == kShipExit) {
    if (gContrailMaxLength < kContrailPoints) gContrailMaxLength += 1;
  } else if (gContrailMaxLength > 0) {
    gContrailMaxLength -= 1;
  }
}

void RunShipTail(Actor* a) {
  gBombCooldown -= 1;
  if (gBombCooldown <= 0) {
    gBombCooldown = 0;
    // Written on every frame without a cooldown, so a value set elsewhere doesn't last while the
    // fighter is running.
    gSkipColorClear = 0;
  }
  if (a->step != kShipRelease) DrawContrails(a);
  // Discards any change made to the hit points during the frame; the fighter's destruction goes by
  // gPlayerDestroyed.
  a->hitPoints = -1;
}

}  // namespace

void SetupShipIntroPath() { LoadShipPath(kShipIntroPath); }
void SetupShipFlyOutPath() { LoadShipPath(gShipFlyOutKeys); }
void SetupShipExitPath() { LoadShipPath(kShipExitPath); }

void StepShipPath(Vec3* position, float* roll) {
  // Advances before sampling, so a path loaded at frame 0 is first seen at frame 1. With fewer
  // than two knots the stored result is returned unchanged, which the resting case of
  // BuildShipFlyOutPath relies on.
  gShipPathFrame += 1;
  if (gShipPath.knotCount >= 2) {
    EvaluateSpline(gShipPathFrame, gShipPath.knots, &gShipPath.values[0][0], gShipPath.spacings,
                   &gShipPath.secondDerivatives[0][0], kShipPathChannels, gShipPath.knotCount, gShipPath.result);
  }
  *position = {gShipPath.result[0], gShipPath.result[1], gShipPath.result[2]};
  *roll = gShipPath.result[3];
}

void BuildShipFlyOutPath(const Vec3& shipPosition, const Vec3& rigPosition) {
  const Vec3 p0 = {shipPosition.x - rigPosition.x, 60.0f, shipPosition.z - rigPosition.z};
  const Vec3 p4 = {0.0f, 60.0f, 90.0f};
  const float d = Vec3Length(p4 - p0);
  // The flight time grows with the distance, 180 frames for 250 units: 100 units take 72 frames.
  const float t = d * 180.0f / 250.0f;
  if (t < 1.0f) {
    // Too short to take a frame: the fighter rests at the last key.
    gShipPath.knotCount = 0;
    gShipPath.result[0] = p4.x;
    gShipPath.result[1] = p4.y;
    gShipPath.result[2] = p4.z;
    gShipPath.result[3] = 0.0f;
    gShipPathFrame = 0;
    gShipPathEnd = 0;
    return;
  }
  // The fighter covers two fifths of the way in the first 30 percent of the time and the last
  // fifth in the final 30 percent, so it slows down on arrival. For 72 frames the keys fall at 0,
  // 21.6, 36, 50.4 and 72.
  const float fifths[] = {0.0f, 2.0f, 3.0f, 4.0f, 5.0f};
  const float times[] = {0.0f, 0.3f * t, 0.5f * t, 0.7f * t, t};
  PathKeys<5>& k = gShipFlyOutKeys;
  static_assert(std::size(fifths) == std::size(k.times) && std::size(times) == std::size(k.times));
  for (int i = 0; i < static_cast<int>(std::size(k.times)); ++i) {
    k.times[i] = times[i];
    k.x[i] = p0.x + (p4.x - p0.x) * fifths[i] / 5.0f;
    k.y[i] = 60.0f;
    k.z[i] = p0.z + (p4.z - p0.z) * fifths[i] / 5.0f;
    k.roll[i] = 0.0f;
  }
  // The end keys are set directly so that rounding in the interpolation can't move them.
  k.x[0] = p0.x;
  k.z[0] = p0.z;
  k.x[4] = p4.x;
  k.z[4] = p4.z;
  SetupShipFlyOutPath();
}

void UpdatePlayerShip() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kShipSetUp:
      SetUpShip(a);
      // Without a particle set the fighter is already being released, so it must not go on into
      // the entry flight.
      if (a->state == kActorRelease) return;
      [[fallthrough]];
    case kShipEntry:
      if (!FlyEntry(a)) break;
      [[fallthrough]];
    case kShipPlay:
      Play(a);
      break;
    case kShipFlyOut:
      FlyOut(a);
      break;
    case kShipExit:
      Exit(a);
      break;
    case kShipDestroyed:
      Explode(a);
      break;
    case kShipRelease:
      ReleaseShip(a);
      FreeContrails(a);
      break;
    default:
      ReportUnknownStep(a);
      return;
  }
  RunShipTail(a);
}
