// Pieces the enemies (and the bosses that go down like them) share: the
// shadow under them, the stop requests to their attachments, the shoot-down
// with its blast and debris, the blink of a dying enemy and the steering.
#pragma once

#include "engine/audio/sound.h"
#include "game/actor.h"
#include "game/effects/explosions.h"
#include "platform/maths.h"

struct ActorType;

// A ShadowType at (x, 0.1, z) with the owner's model, the free-slot search
// starting at `searchFrom` (null: the start of the pool); its kWordOwner = the
// owner, the owner's `word` = the shadow (null when the pool is full).
void AttachShadow(Actor* owner, Actor* searchFrom, RefWord word = kWordShadow);
// Clears the owner word of the shadow in kWordShadow while it is still this
// owner's shadow.
void DetachShadow(Actor* owner);

// The set-up every enemy craft starts with: not dying, no thrust, no contact
// push, not swerving, `speedFactor` in kWordSpeedFactor, and its shadow
// (AttachShadow, the search from `shadowSearchFrom`). Word 87 is left alone:
// a formation fighter's spawner links it there before it is set up.
void StartCraft(Actor* a, float speedFactor, Actor* shadowSearchFrom);
// How a craft banks and turns, and what it pays (kWordScore).
struct CraftFlight {
  float maxBank;   // kWordMaxBank, degrees
  float bankRate;  // kWordBankRate, degrees per frame
  float turnStep;  // kWordTurnStep, yaw spin per frame of turning
  int32_t score;
};
// The height enemy craft fly at.
constexpr float kCraftAltitude = 60.0f;
// Scale 1 at kCraftAltitude, with `flight`'s words. A craft that spawns its
// parts at its own position (the snake's pieces, the big helicopter's rotor)
// does so before this.
void PlaceCraft(Actor* a, const CraftFlight& flight);
// Sets kWordStopRequest of the attachment in `word` while that word still
// holds an attachment of `type` owned by `owner`.
void StopAttachment(Actor* owner, RefWord word, const ActorType* type);
// `count` pieces thrown from the actor's position, each with the draws
// direction x, y, z, spin z, y, x and speed, in that order.
void ThrowDebris(const Actor* a, int count, float factor, float addedSpeed);
// What an enemy's explosion looks like, sounds like and sprays.
struct EnemyBlast {
  BlastLook look;
  int spinRange;  // spin = R(spinRange) - spinRange / 2; always named
  int sound = 0;
  float sparkSpeed = 0.0f;
  int sparkLife = 0;
  int sparkCount = 0;
  bool sparksDriftWithBlast = false;  // else they drift by sparkDrift
  Vec3 sparkDrift = {};
  float sparkDamping = 0.0f;
  bool onGround = false;  // the explosion at y 0 (the sparks still at the actor)
};
// The blast of a flying enemy that goes down whole: the formation fighters
// and the big helicopters.
inline constexpr EnemyBlast kAircraftBlast = {
    .look = {.size = 12.0f, .rise = 8.0f, .fireCount = 2, .particleScale = 1.0f, .perFrame = 6, .smokeFraction = 0.98f},
    .spinRange = 8,
    .sound = kSoundBokan,
    .sparkSpeed = 1.0f,
    .sparkLife = 100,
    .sparkCount = 15,
    .sparksDriftWithBlast = true,
    .sparkDamping = 0.97f};
// An explosion at the actor's position (or below it on the ground) drifting by
// `velocity`, with its sound and sparks; nothing of it when the pool is full.
void SpawnEnemyBlast(const Actor* a, const EnemyBlast& blast, const Vec3& velocity);
// The blast of a piece of a chain (the snake's, the serpent boss's): still,
// with a spin of R(8) - 4, the small blast's sound and ten slow sparks that
// drift along x.
EnemyBlast PieceBlast(const BlastLook& look);
// The pieces a shot-down enemy throws (ThrowDebris).
struct DebrisThrow {
  int count;
  float factor;
  float addedSpeed;
};
// How every enemy, mid-boss and chain piece goes down, in this order: its
// blast drifting by `velocity`, age 0 and the dying mark (kWordDying), its
// debris, then its score (kWordScore x kWordMultiplier) unless that is 0.
void ShootDown(Actor* a, const EnemyBlast& blast, const Vec3& velocity, const DebrisThrow& debris);
// A speed factor eased 0.1 per frame back toward 1.0.
void EaseSpeedFactor(float* factor);
// Hidden on the frames a dying enemy is not shown, shown on the others.
void BlinkWhileDying(Actor* a);
// The point `distance` ahead of the fighter (its position when there is none).
Vec3 PointAheadOfPlayer(float distance);
// The fighter is within range of a shot and the actor is well on screen.
bool MayFireAt(const Actor* a, float distanceToPlayer, float minDistance);
// Distance to the fighter; 0 while there is none (nothing is then in range).
float DistanceToPlayer(const Actor* a);
// The near edge of the playfield has been passed by `margin`.
bool IsPastNearEdge(const Actor* a, float margin);
// Roll toward +max (turn < 0) or -max (turn > 0) by `rate`, or 1 degree back
// toward level when the turn is 0.
void BankForTurn(Actor* a, int turn, float maxBank, float rate);
// Turns by the actor's kWordTurnStep toward greater yaw (turn < 0) or smaller
// yaw (turn > 0), banking by `rate` toward the bank limit (kWordMaxBank) on
// that side; a turn of 0 levels the roll by a degree.
void TurnAndBank(Actor* a, int turn, float rate);
// The fighters' look-ahead: a sphere four times their own (twice while
// kWordAvoiding) pushed ahead along the heading; whatever it meets, the
// fighter turns away from it and halves its kWordSpeedFactor.
void LookAhead(Actor* a, const Vec3& heading);
// The probe alone: 0 when it meets nothing, else the side to turn to, as a
// steering answer (-1 toward greater yaw, +1 toward smaller).
int ProbeAhead(Actor* a, const Vec3& heading);
